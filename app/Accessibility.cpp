#include "app/Accessibility.h"

#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "settings/FieldCatalogue.h"
#include "settings/FieldExplanations.h"

#include <QAccessibleWidget>
#include <QHash>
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
        // The press goes out as the widget's own clicked signal, so whatever is connected to a
        // mouse click runs here too.
        if (action == pressAction())
            emit static_cast<TClickableImage *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt calls this with the object's class name, then with those of its base classes; null passes the
// question on, so other widgets keep their standard interfaces.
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

} // namespace

const QList<LabelledField> &LabelledFields() {
    static const QList<LabelledField> fields = [] {
        QList<LabelledField> f;
        // The pages' fields, from the catalogue: a field without a label of its
        // own (a level's speed limit) is named by its row and column.
        for (const FieldInfo &info : Catalogue)
            f.append({info.name, info.labelName, info.title});
        // The panel's.
        f += QList<LabelledField>{
            {"cbbPort", "lbCOMPort", nullptr},        {"lbManuf", "lbManufTitle", nullptr},
            {"lbModel", "lbModelTitle", nullptr},     {"lbHWVer", "lbHWVerTitle", nullptr},
            {"lbFWVer", "lbFWVerTitle", nullptr},     {"lbNomVolt", "lbNomVoltTitle", nullptr},
            {"lbMaxCurr", "lbMaxCurrTitle", nullptr},
        };
        return f;
    }();
    return fields;
}

QString NameFromLabel(const QString &labelText) {
    // " Port : " becomes "Port :", then "Port ", then "Port"; hence the second trim. One colon
    // goes at most.
    QString name = labelText.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void MakeAccessible(TMainForm &form) {
    static const bool installed = (QAccessible::installFactory(windowInterfaces), true);
    Q_UNUSED(installed);

    // One walk over the window's widgets, not one per name looked up (the
    // window's names are its own, each given once).
    QHash<QString, QWidget *> named;
    QList<QPushButton *> buttons;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty())
            named.insert(w->objectName(), w);
        if (auto *button = qobject_cast<QPushButton *>(w))
            buttons.append(button);
    }
    for (const LabelledField &entry : LabelledFields()) {
        QWidget *field = named.value(QLatin1String(entry.field));
        auto *label =
            entry.label ? qobject_cast<QLabel *>(named.value(QLatin1String(entry.label))) : nullptr;
        if (!field)
            continue;
        if (label && field->focusPolicy() != Qt::NoFocus)
            label->setBuddy(field);
        const QString name = entry.name ? QString::fromUtf8(entry.name)
                             : label    ? NameFromLabel(label->text())
                                        : QString();
        field->setAccessibleName(name);
        if (const std::optional<FieldId> id = FieldNamed(field->objectName()))
            DescribeField(field, *id, QString());
        else if (!field->toolTip().isEmpty())
            field->setAccessibleDescription(field->toolTip());
    }
    for (QPushButton *button : buttons)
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

QString FieldDescription(FieldId id, const QString &markHint) {
    const QString explanation = Explanation(id);
    return markHint.isEmpty() ? explanation : explanation + QStringLiteral("\n\n") + markHint;
}

void DescribeField(QWidget *field, FieldId id, const QString &markHint) {
    const QString text = FieldDescription(id, markHint);
    if (field->accessibleDescription() != text)
        field->setAccessibleDescription(text);
    if (field->toolTip() != text)
        field->setToolTip(text);
}
