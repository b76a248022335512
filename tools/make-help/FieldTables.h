#pragma once
// The guide's tables of the pages' fields, made from the explanations of the
// field catalogue, so that the guide and the window's tooltips never disagree.
// In the guide, "@FIELDS Basic@" stands for the rows of the Basic page (the
// page's tab caption after FIELDS), inside a table of the columns Field, Range
// and Meaning.
#include "settings/FieldCatalogue.h"

#include <QString>
#include <QStringList>

// A page's rows: one per field, and one for each run of alike fields that the
// guide names together (the ten assist levels of a column).
QString FieldRows(Page page);

// Where a page's rows stand in the guide.
QString FieldRowsMark(Page page);

// The guide with each page's mark replaced by its rows; the marks it lacks are
// added to missing.
QString WithFieldTables(QString guide, QStringList &missing);
