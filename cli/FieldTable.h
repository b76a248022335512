#pragma once
// The settings as the window shows them, one row per field in page order: as
// aligned text for a person, and as JSON for a script.
#include "settings/Settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// A field's value as a table shows it: the window's text, "(none)" for a list
// without an entry.
QString ShownValue(const Settings &settings, FieldId field);

// PAGE, FIELD (its name with the unit), VALUE.
QStringList FieldTable(const Settings &settings);
// The same table with each value said in its unit ("25 (250 ms)"), and under
// each field's row, indented, what the field does and its range.
QStringList ExplainedFieldTable(const Settings &settings);
// {"page", "key", "field", "value", "profileValue"} for each field: the shown
// text, and the number a profile holds for it (null for a low-battery text that
// is no number). Explained, each also has "valueWithUnit" ("25 (250 ms)") and
// "explanation", what the field does and its range in one paragraph.
QJsonArray FieldsJson(const Settings &settings, bool explained = false);
// The page, profile key and name of one field.
QJsonObject FieldJson(FieldId field);

// PAGE, FIELD, then the two values under the given headings, for each difference.
QStringList DifferenceTable(const QList<FieldDifference> &differences, const QString &before,
                            const QString &after);
// {"page", "key", "field", beforeKey, afterKey} for each difference.
QJsonArray DifferencesJson(const QList<FieldDifference> &differences, const QString &beforeKey,
                           const QString &afterKey);

// Rows of cells as columns, each as wide as its widest cell, two blanks apart.
QStringList AlignedColumns(const QList<QStringList> &rows);
