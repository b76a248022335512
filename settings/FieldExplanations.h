#pragma once
// What each field of the catalogue means to the technician: what it does, the
// unit of the number the page shows and how it maps to the real quantity
// ("11 means 1.1 V"), its range, and what its ends do. The window's tooltips
// and screen-reader descriptions, the marks' hints, the user's guide's tables,
// quorvel read --explain and Compare all take it from here.
#include "settings/FieldId.h"

#include <QString>

// The explanation of a field: its sentences, then its range ("Range: 1 to
// 255 A, at most the controller's Max.Current."), broken into lines short
// enough for a tooltip.
QString Explanation(FieldId id);
// The sentences alone, one paragraph (the guide's column "Meaning").
QString Meaning(FieldId id);
// The range in words (the guide's column "Range"): "0 to 50 (0 to 5.0 V)".
QString RangeText(FieldId id);
// Where the guide gives several alike fields one row, that row's name ("Assist
// 0: to Assist 9:, column Current Limit [%]"); empty for a field of its own.
QString GuideGroup(FieldId id);

// A value the field shows, said with its real unit: "18 A", "36 V", a scaled
// number with what it means, "11 (1.1 V)", "25 (250 ms)". A text that is no
// whole number, and the value of a field without a unit, stays as it is
// ("700C", "15km/h", "By Display's Command").
QString WithUnit(FieldId id, const QString &shown);
