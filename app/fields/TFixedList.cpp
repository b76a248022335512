#include "app/fields/TFixedList.h"

TFixedList::TFixedList(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
}

int TFixedList::indexOfText(const QString &text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFixedList::setItems(const QStringList &items) {
    clear();
    addItems(items);
}
