// TMainForm: Edit > Undo and Redo over the pages. Every change of the pages is
// a named step: an edit once it is committed (the field left, a list's choice),
// a Load, a read from the controller, values taken from Compare. Undo and Redo
// set the pages, and over a Load the profile in use with them (its caption,
// what Save writes); the controller and the files are left as they are, and
// the edited marker follows the pages as after any change.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "link/LinkOperation.h"
#include "settings/FieldCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
// A field's own undo would take back the typing alone, and only while the field
// holds the focus: the window's Undo and Redo keys reach the Edit menu from
// every field instead, and the edit being typed is the step they take back.
class WindowUndoKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo))
            return false;
        // Not taken by the field: the menu's shortcut acts on it.
        event->ignore();
        return true;
    }
};

// "&Undo Load city.el": a name's "&" is no access key.
QString itemText(const QString &command, const QString &step) {
    QString name = step;
    name.replace(u'&', QStringLiteral("&&"));
    return step.isEmpty() ? command : command + u' ' + name;
}
} // namespace

void TMainForm::connectUndoHandlers() {
    ConnectGuarded(this, mnUndo, &QAction::triggered, &TMainForm::mnUndoClick);
    ConnectGuarded(this, mnRedo, &QAction::triggered, &TMainForm::mnRedoClick);
    // After every change of the pages: an edit no longer being typed is a step.
    connect(TimerMarks, &QTimer::timeout, this, [this] {
        Guarded([this] {
            recordEdits(false);
            refreshUndoActions();
        });
    });
    auto *keys = new WindowUndoKeys(this);
    for (const FieldInfo &f : Catalogue) {
        QWidget *field = FieldWidget(*this, f.id);
        field->installEventFilter(keys);
        for (QLineEdit *edit : field->findChildren<QLineEdit *>())
            edit->installEventFilter(keys);
    }
    startPageHistory();
}

void TMainForm::startPageHistory() {
    pageHistory_.reset(CaptureSettings(*this));
    profilesInUse_.clear();
    keepProfileInUse();
    refreshUndoActions();
}

void TMainForm::keepProfileInUse() {
    profilesInUse_[pageHistory_.profileSpan()] = {ActiveFile, pagesProfile_, savedPages_,
                                                  profileDefaults_};
}

void TMainForm::recordEdits(bool typingToo) {
    if (!typingToo)
        if (QWidget *focus = QApplication::focusWidget())
            for (const FieldInfo &f : Catalogue) {
                QWidget *field = FieldWidget(*this, f.id);
                const bool typedIn = f.kind != FieldKind::FixedList;
                if (typedIn && (field == focus || field->isAncestorOf(focus)))
                    return;
            }
    const Settings pages = CaptureSettings(*this);
    pageHistory_.record(EditStepName(pageHistory_.current(), pages), pages);
}

void TMainForm::recordPageStep(const QString &name, bool extend, bool opensProfile) {
    const Settings pages = CaptureSettings(*this);
    if (extend)
        pageHistory_.extend(name, pages, opensProfile);
    else
        pageHistory_.record(name, pages, opensProfile);
    refreshUndoActions();
}

void TMainForm::refreshUndoActions() {
    const bool running = BlockOperationRunning(next_op);
    // An edit still being typed is the step Undo takes back, and leaves nothing
    // to redo.
    const Settings pages = CaptureSettings(*this);
    const bool typed = !pages.sameValues(pageHistory_.current());
    const QString undoName =
        typed ? EditStepName(pageHistory_.current(), pages) : pageHistory_.undoName();
    const QString redoName = typed ? QString() : pageHistory_.redoName();
    mnUndo->setText(itemText(QStringLiteral("&Undo"), undoName));
    mnRedo->setText(itemText(QStringLiteral("&Redo"), redoName));
    mnUndo->setEnabled(!running && !undoName.isEmpty());
    mnRedo->setEnabled(!running && !redoName.isEmpty());
}

void TMainForm::mnUndoClick() {
    if (BlockOperationRunning(next_op))
        return;
    recordEdits(true);
    if (const std::optional<Settings> pages = pageHistory_.undo())
        showHistoryPages(*pages);
}

void TMainForm::mnRedoClick() {
    if (BlockOperationRunning(next_op))
        return;
    recordEdits(true);
    if (const std::optional<Settings> pages = pageHistory_.redo())
        showHistoryPages(*pages);
}

void TMainForm::showHistoryPages(const Settings &pages) {
    RestoreSettings(*this, pages);
    // Over a Load, the profile in use goes back (or forward) with the pages.
    if (const auto profile = profilesInUse_.find(pageHistory_.profileSpan());
        profile != profilesInUse_.end())
        showProfileInUse(profile->second);
    // The marks, the edited marker and the menu follow once the fields have settled.
    TimerMarks->start();
    refreshUndoActions();
}
