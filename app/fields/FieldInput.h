#pragma once
// What the window's fields share beyond their kind: the mouse wheel changes only
// the field that has the keyboard focus, so scrolling over a page changes no
// value by accident; and a drop-down shows its whole list where the screen has
// room, in rows tall enough to hit.
class QComboBox;
class QWheelEvent;
class QWidget;

// Takes the focus by Tab and click only, not by the wheel passing over it.
void SetFieldFocusPolicy(QWidget *field);

// True when the field may act on the wheel; otherwise the event is left to the
// page under the field.
bool FieldTakesWheel(QWidget *field, QWheelEvent *event);

// Sets the rows and their height before the list opens.
void PrepareDropDown(QComboBox *list);
