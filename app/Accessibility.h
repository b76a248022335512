#pragma once
// The window without a mouse and through a screen reader: the pictures that act
// take a place in the focus order (the rescan icon after the port list, also on
// F5; the logo after the panel's buttons), and every field, button and display
// gets an accessible name from its label and a description from its hint; a
// field's hint explains it.
// Run once, after the window is built: the pages' fields and labels come from
// the field catalogue, the panel's from a table here, each found by object name.
#include "settings/FieldId.h"

#include <QList>
#include <QString>

class QWidget;
class TMainForm;

struct LabelledField {
    const char *field; // object name of the field or display
    const char *label; // object name of the label in front of it, or null
    const char *name;  // the accessible name; null for the label's text
};

// Every labelled control of the window.
const QList<LabelledField> &LabelledFields();

// The label's text as a name: without the trailing colon and spaces.
QString NameFromLabel(const QString &labelText);

void MakeAccessible(TMainForm &form);

// A field's description and tooltip: what the field does, in which unit and
// range, then its mark's hint ("The controller holds 20 %."), if it has one.
QString FieldDescription(FieldId id, const QString &markHint);
void DescribeField(QWidget *field, FieldId id, const QString &markHint);
