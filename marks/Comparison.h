#pragma once
// The comparison of the pages with what the controller holds and with a
// profile file: one row per field, grouped by page under a header row, with
// the text of each column and whether it differs from the pages.
#include "settings/Settings.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Values compared with the pages: those of the fields in known; the others were
// not read. Fields in defaulted took their default (a key the file lacks).
// A field with a text in bytes holds a byte it cannot show ("byte 57"), which
// differs from the pages whatever they show.
struct ComparedValues {
    Settings values;
    FieldSet known;
    FieldSet defaulted;
    std::array<QString, FieldCount> bytes = {};
};

struct ComparisonRow {
    // A page's header row names the page only; its other members stay empty.
    bool header = false;
    Page page = Page::Basic;
    FieldId field = FieldId::BasLowBat;
    QString title; // the field's title, or the page's caption
    QString pages;
    QString controller;             // "not read" for a block the controller was not read of
    QString file;                   // empty without a file
    bool controllerDiffers = false; // from the pages
    bool fileDiffers = false;       // from the pages
    // The controller and the file, both known, hold different values.
    bool fileDiffersFromController = false;

    // Whether any of the three differs from another.
    bool anyDifference() const {
        return controllerDiffers || fileDiffers || fileDiffersFromController;
    }
};

// The rows of the 42 fields in page order, each page opened by its header row.
// Without controller values the controller's column says that it was not read;
// without file values the file's column stays empty.
QList<ComparisonRow> CompareRows(const Settings &pages,
                                 const std::optional<ComparedValues> &controller,
                                 const std::optional<ComparedValues> &file);

// What the controller's column says of a field it was not read of.
QString NotReadText();

// The pages with the fields of chosen that source knows taken from it; fields
// says which of them changed hands.
struct TakenValues {
    Settings pages;
    FieldSet fields;
};
TakenValues TakeChosen(const Settings &pages, const ComparedValues &source, FieldSet chosen);
