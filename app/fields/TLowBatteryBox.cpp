/*
 * Takes typed characters away from the combo box and edits the text itself, so that each digit can
 * be completed from the items. keyPressEvent offers the character to onKeyPress, then hands what
 * is left of it to backspace or typeDigit. Edits by the user end in changed, while the setters
 * block the box's signals. The current index is -1 whenever the text stands by itself and not as a
 * selected item.
 */
#include "app/fields/TLowBatteryBox.h"

#include "app/fields/FieldInput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TLowBatteryBox::TLowBatteryBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // completion is ours: first item from the top, no popup
    SetFieldFocusPolicy(this);
    // textEdited comes only from edits by the user, not from setText on the line edit, so text set
    // by the program doesn't reach onChange.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { changed(); });
    connect(this, &QComboBox::activated, this, [this] { changed(); });
}

void TLowBatteryBox::showPopup() {
    PrepareDropDown(this);
    QComboBox::showPopup();
}

void TLowBatteryBox::wheelEvent(QWheelEvent *event) {
    if (FieldTakesWheel(this, event))
        QComboBox::wheelEvent(event);
}

QString TLowBatteryBox::text() const {
    return lineEdit()->text();
}

// The selection is dropped first because setting the index to -1 empties the line edit; the text
// and caret are put in afterwards.
void TLowBatteryBox::replaceText(const QString &text, int caret) {
    QSignalBlocker block(this);
    if (currentIndex() != -1)
        setCurrentIndex(-1);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(caret);
}

void TLowBatteryBox::setText(const QString &text) {
    replaceText(text, int(text.size()));
}

void TLowBatteryBox::clearItems() {
    // Saved beforehand, because clear also empties the edit of an editable box.
    const QString shown = text();
    QSignalBlocker block(this);
    clear();
    lineEdit()->setText(shown);
}

void TLowBatteryBox::setItems(const QStringList &items) {
    clearItems();
    QSignalBlocker block(this);
    const QString shown = text();
    addItems(items);
    // Adding to an empty list may select the first item; the text must stay.
    if (currentIndex() != -1)
        setCurrentIndex(-1);
    lineEdit()->setText(shown);
}

QStringList TLowBatteryBox::items() const {
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void TLowBatteryBox::setItemIndex(int i) {
    QSignalBlocker block(this);
    if (i >= 0 && i < count()) {
        setCurrentIndex(i);
        lineEdit()->setText(itemText(i));
    } else {
        replaceText(text(), lineEdit()->cursorPosition());
    }
}

int TLowBatteryBox::indexOfText(const QString &text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TLowBatteryBox::changed() {
    if (onChange)
        onChange();
}

void TLowBatteryBox::keyPressEvent(QKeyEvent *event) {
    const bool isBackspace = event->key() == Qt::Key_Backspace;
    const QString typed = event->text();
    // Keys that are no characters (arrows, Home, End, Delete, F4) keep their usual work.
    const bool isCharacter = isBackspace || (!typed.isEmpty() && event->key() != Qt::Key_Delete);
    if (!isCharacter) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    // onKeyPress gets key by reference, and the choice below looks at what it left there: 0, or
    // anything but a digit or backspace, changes nothing.
    QChar key = isBackspace ? QChar(8) : typed.front();
    if (typed.size() > 1)
        return;
    if (onKeyPress)
        onKeyPress(key);
    if (key == QChar(8))
        backspace();
    else if (key >= u'0' && key <= u'9')
        typeDigit(key);
}

// Removes the selection, or else the character before the caret, and doesn't complete again;
// otherwise a completed ending would come straight back.
void TLowBatteryBox::backspace() {
    QLineEdit *edit = lineEdit();
    QString t = edit->text();
    int caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        t.remove(caret, edit->selectedText().size());
    } else if (caret > 0) {
        t.remove(--caret, 1);
    }
    replaceText(t, caret);
    changed();
}

// The first item that begins with the new text wins. With items 30 and 35, typing 3 shows 30 with
// the 0 selected; typing 5 then replaces the 0, and 35 matches. Without a match the typed text
// stays as it is.
void TLowBatteryBox::typeDigit(QChar digit) {
    QLineEdit *edit = lineEdit();
    QString typed = edit->text();
    int caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        typed.remove(caret, edit->selectedText().size());
    }
    typed.insert(caret, digit);
    ++caret;

    int match = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
            match = i;
            break;
        }
    }
    if (match < 0) {
        replaceText(typed, caret);
        changed();
        return;
    }
    const int before = currentIndex();
    const QString item = itemText(match);
    {
        QSignalBlocker block(this);
        setCurrentIndex(match);
        edit->setText(item);
        // Highlight what completion added, so that the next digit replaces it.
        edit->setSelection(int(item.size()), int(typed.size()) - int(item.size()));
    }
    if (match != before)
        changed();
}
