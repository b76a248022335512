#pragma once
// The fields of the three pages as widgets of the window: where each field of
// the catalogue stands, which member of the window holds it, and how values move
// between the widgets and Settings.
#include "settings/Settings.h"

class QWidget;
class TMainForm;

// Creates the fields of a page with their labels, ranges, items and start states.
void BuildPageFields(TMainForm &form, Page page, QWidget *pageWidget);

// The widget of a field.
QWidget *FieldWidget(const TMainForm &form, FieldId id);

// The fields' values as they stand, with the connected controller's identity.
// A number field's text outside its range is taken as it is, a text that is no
// whole number as that text.
Settings CaptureSettings(const TMainForm &form);

// How the low-battery box takes a text: a read reply selects one of its choices,
// a profile sets the text as it is.
enum class LowBatteryTake { Choice, Text };

// Sets the fields of which from settings, as the program sets a field (a number
// limited to its range, a list index that names no item selecting nothing).
void ApplySettings(TMainForm &form, const Settings &settings, FieldSet which,
                   LowBatteryTake lowBattery);

// Shows every field exactly as settings hold it, a number outside its range as
// well: Undo and Redo put back what the fields showed.
void RestoreSettings(TMainForm &form, const Settings &settings);

// The focus order of a page's fields and buttons: its lists from top to bottom,
// READ, WRITE, then its number fields.
QList<QWidget *> PageFocusOrder(const TMainForm &form, Page page);
