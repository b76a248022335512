#include "app/Accessibility.h"

#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {
// A display reads as its caption and its value ("Manufacturer: TMSL").
class DisplayAccessible : public QAccessibleWidget {
public:
    explicit DisplayAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString value = static_cast<const QLabel *>(widget())->text();
        const QString caption = widget()->accessibleName();
        return caption.isEmpty() ? value : caption + QStringLiteral(": ") + value;
    }
};

// A picture that acts is a button to a screen reader, and can be pressed by one.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == pressAction())
            emit static_cast<TClickableImage *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *windowInterfaces(const QString &className, QObject *object) {
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("TDisplayField"))
        return new DisplayAccessible(w);
    if (className == QLatin1String("TClickableImage"))
        return new PictureButtonAccessible(w);
    return nullptr;
}

template <class W = QWidget> W *child(const TMainForm &form, const char *name) {
    return form.findChild<W *>(QLatin1String(name));
}
} // namespace

const QList<LabelledField> &LabelledFields() {
    static const QList<LabelledField> fields = [] {
        QList<LabelledField> f = {
            {"cbbBasLowBat", "lbBasLowBatProt", nullptr},
            {"speBasCurrLim", "lbBasCurrLimit", nullptr},
        };
        static const char *const curr[10] = {"speBasAssist0CurrLim", "speBasAssist1CurrLim",
                                             "speBasAssist2CurrLim", "speBasAssist3CurrLim",
                                             "speBasAssist4CurrLim", "speBasAssist5CurrLim",
                                             "speBasAssist6CurrLim", "speBasAssist7CurrLim",
                                             "speBasAssist8CurrLim", "speBasAssist9CurrLim"};
        static const char *const spd[10] = {"speBasAssist0SpdLim", "speBasAssist1SpdLim",
                                            "speBasAssist2SpdLim", "speBasAssist3SpdLim",
                                            "speBasAssist4SpdLim", "speBasAssist5SpdLim",
                                            "speBasAssist6SpdLim", "speBasAssist7SpdLim",
                                            "speBasAssist8SpdLim", "speBasAssist9SpdLim"};
        static const char *const rows[10] = {
            "lbBasAssist0", "lbBasAssist1", "lbBasAssist2", "lbBasAssist3", "lbBasAssist4",
            "lbBasAssist5", "lbBasAssist6", "lbBasAssist7", "lbBasAssist8", "lbBasAssist9"};
        for (int n = 0; n < 10; ++n) {
            f.append({curr[n], rows[n], "lbBasCurrLimTItle"});
            f.append({spd[n], rows[n], "lbBasSpdLimTitle"});
        }
        f += QList<LabelledField>{
            {"cbbBasSpdMtrType", "lbBasSpdMtrType", nullptr},
            {"speBasSpdMtrSig", "lbBasSpdMtrSig", nullptr},
            {"cbbBasWheelDiam", "lbBasWheelDiam", nullptr},
            {"cbbPASPedalSensType", "lbPASPedalSensType", nullptr},
            {"cbbPASDesigAssist", "lbPASDesigAssist", nullptr},
            {"cbbPASSpdLim", "lbPASSpdLim", nullptr},
            {"spePASStartCurr", "lbPASStartCurr", nullptr},
            {"cbbPASSlowStartMode", "lbPASSlowStartMode", nullptr},
            {"spePASStartDeg", "lbPASStartDeg", nullptr},
            {"cbbPASWorkMode", "lbPASWorkMode", nullptr},
            {"spePASStopDelay", "lbPASStopDelay", nullptr},
            {"spePASCurrDecay", "lbPASCurrDecay", nullptr},
            {"spePASStopDecay", "lbPASStopDecay", nullptr},
            {"spePASKeepCurr", "lbPASKeepCurr", nullptr},
            {"speThrStartVolt", "lbThrStartVolt", nullptr},
            {"speThrEndVolt", "lbThrEndVolt", nullptr},
            {"cbbThrMode", "lbThrMode", nullptr},
            {"cbbThrAssistLvl", "lbThrAsistLevel", nullptr},
            {"edThrSpeedLim", "lbThrSpdLim", nullptr},
            {"speThrStartCurr", "lbThrStartCurr", nullptr},
            {"cbbPort", "lbCOMPort", nullptr},
            {"lbManuf", "lbManufTitle", nullptr},
            {"lbModel", "lbModelTitle", nullptr},
            {"lbHWVer", "lbHWVerTitle", nullptr},
            {"lbFWVer", "lbFWVerTitle", nullptr},
            {"lbNomVolt", "lbNomVoltTitle", nullptr},
            {"lbMaxCurr", "lbMaxCurrTitle", nullptr},
        };
        return f;
    }();
    return fields;
}

QString NameFromLabel(const QString &labelText) {
    QString name = labelText.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void MakeAccessible(TMainForm &form) {
    static const bool installed = (QAccessible::installFactory(windowInterfaces), true);
    Q_UNUSED(installed);

    for (const LabelledField &entry : LabelledFields()) {
        QWidget *field = child(form, entry.field);
        auto *label = child<QLabel>(form, entry.label);
        if (!field || !label)
            continue;
        QString name = NameFromLabel(label->text());
        if (entry.column) {
            if (const auto *column = child<QLabel>(form, entry.column))
                name += QLatin1Char(' ') + NameFromLabel(column->text());
        } else if (field->focusPolicy() != Qt::NoFocus) {
            label->setBuddy(field);
        }
        field->setAccessibleName(name);
        if (!field->toolTip().isEmpty())
            field->setAccessibleDescription(field->toolTip());
    }
    for (QPushButton *button : form.findChildren<QPushButton *>())
        button->setAccessibleDescription(button->toolTip());

    form.imgSearchPorts->setFocusPolicy(Qt::StrongFocus);
    form.imgSearchPorts->setAccessibleName(QStringLiteral("Rescan ports"));
    form.imgSearchPorts->setAccessibleDescription(form.imgSearchPorts->toolTip());
    QWidget::setTabOrder(form.cbbPort, form.imgSearchPorts);
    auto *rescan = new QShortcut(QKeySequence(Qt::Key_F5), &form);
    rescan->setObjectName(QStringLiteral("scRescanPorts"));
    QObject::connect(rescan, &QShortcut::activated, form.imgSearchPorts, &TClickableImage::clicked);

    form.imgTamsel->setFocusPolicy(Qt::StrongFocus);
    form.imgTamsel->setAccessibleName(QStringLiteral("Tamsel"));
    form.imgTamsel->setAccessibleDescription(QStringLiteral("Opens the maker's web site"));
    QWidget::setTabOrder(form.btnWriteFlash, form.imgTamsel);
}
