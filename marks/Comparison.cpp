#include "marks/Comparison.h"

#include "settings/FieldCatalogue.h"

namespace {
QString shown(const Settings &values, FieldId field) {
    const QString text = values.text(field);
    if (!text.isEmpty())
        return text; // a number field's text that is no whole number too, as it stands
    // An emptied number field holds no number; a list shows no entry.
    return values.nonNumberText(field) ? QStringLiteral("(empty)") : QStringLiteral("(none)");
}

bool differs(const Settings &a, const Settings &b, FieldId field) {
    // Differences works on a set of fields, so a set holding one field asks about that field
    // alone.
    FieldSet one;
    one.set(Index(field));
    return !Differences(a, b, one).isEmpty();
}

// A column's text of a field, and whether it differs from the pages.
std::pair<QString, bool> column(const Settings &pages, const ComparedValues &source,
                                FieldId field) {
    if (!source.known.test(Index(field)))
        return {NotReadText(), false};
    if (!source.bytes[Index(field)].isEmpty())
        return {source.bytes[Index(field)], true};
    QString text = shown(source.values, field);
    if (source.defaulted.test(Index(field)))
        text += QStringLiteral(" (default)");
    return {text, differs(pages, source.values, field)};
}

bool sourcesDiffer(const ComparedValues &controller, const ComparedValues &file, FieldId field) {
    if (!controller.known.test(Index(field)) || !file.known.test(Index(field)))
        return false;
    // A byte the field cannot show is in no profile.
    return !controller.bytes[Index(field)].isEmpty() || !file.bytes[Index(field)].isEmpty() ||
           differs(controller.values, file.values, field);
}
} // namespace

QString NotReadText() {
    return QStringLiteral("not read");
}

QList<ComparisonRow> CompareRows(const Settings &pages,
                                 const std::optional<ComparedValues> &controller,
                                 const std::optional<ComparedValues> &file) {
    QList<ComparisonRow> rows;
    for (std::size_t p = 0; p < PageCount; ++p) {
        const Page page = Page(int(p));
        ComparisonRow header;
        header.header = true;
        header.page = page;
        header.title = PageCaption(page);
        rows.append(header);
        for (const FieldInfo &f : Catalogue) {
            if (f.page != page)
                continue;
            ComparisonRow row;
            row.page = page;
            row.field = f.id;
            row.title = FieldTitle(f.id);
            row.pages = shown(pages, f.id);
            if (controller)
                std::tie(row.controller, row.controllerDiffers) = column(pages, *controller, f.id);
            else
                row.controller = NotReadText();
            if (file)
                std::tie(row.file, row.fileDiffers) = column(pages, *file, f.id);
            row.fileDiffersFromController =
                controller && file && sourcesDiffer(*controller, *file, f.id);
            rows.append(row);
        }
    }
    return rows;
}

TakenValues TakeChosen(const Settings &pages, const ComparedValues &source, FieldSet chosen) {
    // Starts from a copy of the pages. With fields 1, 2 and 3 chosen and 2, 3 and 4 known, only 2
    // and 3 are taken.
    TakenValues taken{pages, chosen & source.known};
    for (std::size_t i = 0; i < FieldCount; ++i) {
        if (!taken.fields.test(i))
            continue;
        const FieldId field = FieldAt(i);
        // The low battery value goes through its own accessors; the other kinds are copied as raw
        // numbers.
        if (Info(field).kind == FieldKind::LowBattery)
            taken.pages.setLowBattery(source.values.lowBattery());
        else
            taken.pages.setRaw(field, source.values.number(field));
    }
    return taken;
}
