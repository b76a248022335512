#include "FieldTables.h"

#include "settings/FieldExplanations.h"

namespace {
QString row(const QString &field, FieldId id) {
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
        .arg(field.toHtmlEscaped(), RangeText(id).toHtmlEscaped(), Meaning(id).toHtmlEscaped());
}
} // namespace

QString FieldRows(Page page) {
    QString rows;
    QString lastGroup;
    for (const FieldInfo &f : Catalogue) {
        if (f.page != page)
            continue;
        const QString group = GuideGroup(f.id);
        if (group.isEmpty())
            rows += row(FieldTitle(f.id), f.id);
        else if (group != lastGroup)
            rows += row(group, f.id);
        lastGroup = group;
    }
    return rows;
}

QString FieldRowsMark(Page page) {
    return QStringLiteral("@FIELDS %1@").arg(PageCaption(page));
}

QString WithFieldTables(QString guide, QStringList &missing) {
    for (const Page page : {Page::Basic, Page::PedalAssist, Page::ThrottleHandle}) {
        const QString mark = FieldRowsMark(page);
        if (guide.contains(mark))
            guide.replace(mark, FieldRows(page));
        else
            missing << mark;
    }
    return guide;
}
