// Every field explains itself from one text: what it does, its unit, its
// range. The window shows it as the field's tooltip and gives it to a screen
// reader as the field's description; the user's guide shows it in the row of
// its page's table, as make-help fills the tables in.
#include "FieldTables.h"
#include "app/PageFields.h"
#include "settings/FieldExplanations.h"
#include "support/ShownWindow.h"

#include <QAccessible>
#include <QFile>
#include <QTextDocument>

namespace {
QString guideText() {
    QFile source(QStringLiteral(HELP_SOURCE));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", HELP_SOURCE);
    QStringList missing;
    QTextDocument guide;
    guide.setHtml(WithFieldTables(QString::fromUtf8(source.readAll()), missing));
    if (!missing.isEmpty())
        qFatal("the guide lacks %s", qPrintable(missing.join(QStringLiteral(", "))));
    return guide.toPlainText().simplified();
}

// The guide's chapter of a page: from its heading to the next chapter's.
QString chapterOf(const QString &guide, Page page) {
    const QStringList headings = {"5. The Basic page", "6. The Pedal Assist page",
                                  "7. The Throttle Handle page", "8. Reading and writing settings"};
    // The last time the heading is named: the contents name it first.
    const qsizetype start = guide.lastIndexOf(headings[int(page)]);
    const qsizetype end = guide.indexOf(headings[int(page) + 1], start);
    return start < 0 || end < 0 ? QString() : guide.mid(start, end - start);
}
} // namespace

class TestFieldExplanations : public QObject {
    Q_OBJECT
private slots:
    void everyFieldExplainedInTheWindowAndTheGuide() {
        ShownWindow w;
        TMainForm &form = *w.form;
        QTRY_VERIFY(!form.TimerMarks->isActive());
        const QString guide = guideText();
        for (const FieldInfo &f : Catalogue) {
            const QString title = FieldTitle(f.id);
            const QString explanation = Explanation(f.id);
            QVERIFY2(Meaning(f.id).size() > 40, qPrintable(title));
            QVERIFY2(explanation.contains(QStringLiteral("Range: ") + RangeText(f.id)),
                     qPrintable(title));

            QWidget *field = FieldWidget(form, f.id);
            QCOMPARE(field->toolTip(), explanation);
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(field);
            QVERIFY(reader);
            QCOMPARE(reader->text(QAccessible::Description), explanation);

            // In the table of its own page, by its name or its group's.
            const QString chapter = chapterOf(guide, f.page);
            const QString name = GuideGroup(f.id).isEmpty() ? title : GuideGroup(f.id);
            const QString row = name + u' ' + RangeText(f.id) + u' ' + Meaning(f.id);
            QVERIFY2(chapter.contains(row),
                     qPrintable(QStringLiteral("%1 in \"%2\"").arg(row, chapter)));
        }
    }
};

QTEST_MAIN(TestFieldExplanations)
#include "tst_FieldExplanations.moc"
