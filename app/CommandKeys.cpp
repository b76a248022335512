#include "app/CommandKeys.h"

#include <QHelpEvent>
#include <QKeySequence>
#include <QObject>
#include <QToolTip>
#include <QWidget>
#include <functional>
#include <utility>

namespace {
// Shows the widget's hint with an addition of its own, whatever hint the
// widget holds at the moment: the hints of the fields follow their marks.
class TipAddition : public QObject {
public:
    TipAddition(QWidget *w, std::function<QString(const QString &)> shown)
        : QObject(w), shown_(std::move(shown)) {
        w->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const QString text = shown_(w->toolTip());
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, w);
        return true;
    }

private:
    std::function<QString(const QString &)> shown_;
};
} // namespace

void ShowKeyInTip(QWidget *w, const QKeySequence &key) {
    new TipAddition(w, [key](const QString &hint) {
        return QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText));
    });
}

void ShowTabInTip(QWidget *numberField) {
    new TipAddition(numberField, [](const QString &hint) {
        return hint.isEmpty() ? TabMovesOnText() : hint + u'\n' + TabMovesOnText();
    });
}

QString TabMovesOnText() {
    return QStringLiteral("Tab moves on to the next field; Enter does not.");
}
