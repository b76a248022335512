/*
 * A pick-only list that passes its popup, wheel and focus set-up to the helpers shared by the
 * fields.
 */
#include "app/fields/TFixedList.h"

#include "app/fields/FieldInput.h"

#include <QWheelEvent>

TFixedList::TFixedList(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    SetFieldFocusPolicy(this);
}

int TFixedList::indexOfText(const QString &text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFixedList::showPopup() {
    // Must run before the popup opens, since it sets the row height and how many rows show at
    // once.
    PrepareDropDown(this);
    QComboBox::showPopup();
}

void TFixedList::wheelEvent(QWheelEvent *event) {
    if (FieldTakesWheel(this, event))
        QComboBox::wheelEvent(event);
}

void TFixedList::setItems(const QStringList &items) {
    clear();
    addItems(items);
}
