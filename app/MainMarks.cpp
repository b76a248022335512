// TMainForm: the marks beside the pages' fields. The core says which mark each
// field carries; here they follow the pages, what the controller holds and the
// last profile load.
#include "app/Accessibility.h"
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/TCompareForm.h"
#include "app/TFieldMark.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "link/ControllerLink.h"
#include "settings/FieldCatalogue.h"

#include <QTimer>

void TMainForm::connectMarkHandlers() {
    auto changed = [this] { Guarded([this] { FieldChange(); }); };
    for (const FieldInfo &f : Catalogue) {
        QWidget *field = FieldWidget(*this, f.id);
        // Every change counts, the program's as well as the user's.
        if (auto *number = qobject_cast<TNumberField *>(field)) {
            connect(number, &TNumberField::textChanged, this, changed);
            // A text that is no whole number is marked once the field is left.
            connect(number, &TNumberField::left, this, changed);
        } else if (auto *list = qobject_cast<TFixedList *>(field))
            connect(list, &QComboBox::currentIndexChanged, this, changed);
        else if (auto *box = qobject_cast<TLowBatteryBox *>(field))
            connect(box, &QComboBox::editTextChanged, this, changed);
    }
    ConnectGuarded(this, TimerMarks, &QTimer::timeout, &TMainForm::TimerMarksTimer);
}

void TMainForm::FieldChange() {
    TimerMarks->start();
}

void TMainForm::heldChanged() {
    TimerMarks->start();
}

void TMainForm::TimerMarksTimer() {
    refreshMarks();
    // An open comparison shows the values as they are now.
    if (CompareForm && CompareForm->isVisible())
        showComparison();
}

void TMainForm::refreshMarks() {
    // The number field being typed in, whose text is not yet meant to stand.
    std::optional<FieldId> typing;
    for (const FieldInfo &f : Catalogue)
        if (f.kind == FieldKind::Number && FieldWidget(*this, f.id)->hasFocus())
            typing = f.id;
    const FieldMarks marks =
        MarkFields(CaptureSettings(*this), Link->held().values(), Link->held().knownFields(),
                   profileDefaults_, UnshownBytes(Link->held()), typing);
    for (const FieldInfo &f : Catalogue) {
        const FieldMark &mark = marks[Index(f.id)];
        FieldMarkWidgets[Index(f.id)]->setMark(mark);
        DescribeField(FieldWidget(*this, f.id), f.id, mark.hint);
    }
}
