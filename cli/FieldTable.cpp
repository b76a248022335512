#include "cli/FieldTable.h"

#include "settings/FieldCatalogue.h"
#include "settings/FieldExplanations.h"
#include "system/IntConv.h"

namespace {
QString pageOf(FieldId field) {
    return PageCaption(Info(field).page);
}

// For tables only: the JSON functions pass the empty text on, so a script can tell it from a real
// value.
QString shown(const QString &text) {
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

QJsonValue profileValue(const Settings &settings, FieldId field) {
    // The low battery is held as text, so its number has to be parsed; other fields give theirs
    // directly. Text that does not parse becomes JSON null, not 0.
    if (Info(field).kind != FieldKind::LowBattery)
        return settings.number(field);
    const std::optional<qint32> volts = TryStrToInt(settings.lowBattery());
    return volts ? QJsonValue(*volts) : QJsonValue();
}
} // namespace

QString ShownValue(const Settings &settings, FieldId field) {
    return shown(settings.text(field));
}

QStringList AlignedColumns(const QList<QStringList> &rows) {
    QList<qsizetype> widths;
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows may differ in length. As i rises by one from 0, it is never more than one past
            // the end, so a single append is enough.
            if (i == widths.size())
                widths << 0;
            widths[i] = std::max(widths[i], row[i].size());
        }
    QStringList lines;
    for (const QStringList &row : rows) {
        QString line;
        // The last cell of a row stays unpadded, which avoids trailing blanks. With rows {"a",
        // "bb"} and {"ccc", "d"} the first width is 3, so "a" is padded to 5 and "bb" follows.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        lines << line;
    }
    return lines;
}

QStringList FieldTable(const Settings &settings) {
    QList<QStringList> rows{
        {QStringLiteral("PAGE"), QStringLiteral("FIELD"), QStringLiteral("VALUE")}};
    for (const FieldInfo &f : Catalogue)
        rows << QStringList{pageOf(f.id), FieldTitle(f.id), ShownValue(settings, f.id)};
    return AlignedColumns(rows);
}

QStringList ExplainedFieldTable(const Settings &settings) {
    QList<QStringList> rows{
        {QStringLiteral("PAGE"), QStringLiteral("FIELD"), QStringLiteral("VALUE")}};
    for (const FieldInfo &f : Catalogue)
        rows << QStringList{pageOf(f.id), FieldTitle(f.id),
                            WithUnit(f.id, ShownValue(settings, f.id))};
    const QStringList table = AlignedColumns(rows);
    QStringList lines{table.first()};
    for (const FieldInfo &f : Catalogue) {
        lines << table[qsizetype(Index(f.id)) + 1];
        for (const QString &line : Explanation(f.id).split(u'\n'))
            lines << QStringLiteral("    ") + line;
    }
    return lines;
}

QJsonObject FieldJson(FieldId field) {
    return {{QStringLiteral("page"), pageOf(field)},
            {QStringLiteral("key"), QString::fromLatin1(Info(field).key)},
            {QStringLiteral("field"), FieldTitle(field)}};
}

QJsonArray FieldsJson(const Settings &settings, bool explained) {
    QJsonArray fields;
    for (const FieldInfo &f : Catalogue) {
        QJsonObject row = FieldJson(f.id);
        row.insert(QStringLiteral("value"), settings.text(f.id));
        row.insert(QStringLiteral("profileValue"), profileValue(settings, f.id));
        if (explained) {
            row.insert(QStringLiteral("valueWithUnit"), WithUnit(f.id, settings.text(f.id)));
            row.insert(QStringLiteral("explanation"), Explanation(f.id).replace(u'\n', u' '));
        }
        fields.append(row);
    }
    return fields;
}

QStringList DifferenceTable(const QList<FieldDifference> &differences, const QString &before,
                            const QString &after) {
    QList<QStringList> rows{{QStringLiteral("PAGE"), QStringLiteral("FIELD"), before, after}};
    for (const FieldDifference &d : differences)
        rows << QStringList{pageOf(d.field), FieldTitle(d.field), shown(d.before), shown(d.after)};
    return AlignedColumns(rows);
}

QJsonArray DifferencesJson(const QList<FieldDifference> &differences, const QString &beforeKey,
                           const QString &afterKey) {
    QJsonArray out;
    for (const FieldDifference &d : differences) {
        QJsonObject row = FieldJson(d.field);
        // The caller's keys must differ from "page", "key" and "field", since insert replaces a
        // value already there.
        row.insert(beforeKey, d.before);
        row.insert(afterKey, d.after);
        out.append(row);
    }
    return out;
}
