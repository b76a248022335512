// The rows of the Compare dialog and what taking a column into the pages
// changes: the pages against the controller's blocks read and a profile's
// values. Pure values, no window.
#include "marks/Comparison.h"
#include "settings/FieldCatalogue.h"
#include "support/FieldSets.h"

#include <QTest>

namespace {
using F = FieldId;

// The result refers into the list passed in, so a caller that passes a temporary has to copy the
// row within the same statement. Header rows are skipped whatever their field holds, and a field
// without a row aborts the whole run.
const ComparisonRow &rowOf(const QList<ComparisonRow> &rows, FieldId field) {
    for (const ComparisonRow &row : rows)
        if (!row.header && row.field == field)
            return row;
    qFatal("no row of %s", qPrintable(FieldTitle(field)));
}
} // namespace

class ComparisonTest : public QObject {
    Q_OBJECT
private slots:
    // Every field once, in page order under its page's header row.
    void rowsAreGroupedByPage() {
        const QList<ComparisonRow> rows = CompareRows(Settings(), std::nullopt, std::nullopt);
        QCOMPARE(rows.size(), qsizetype(FieldCount + PageCount));
        QStringList headers;
        // Counts field rows only. Header rows leave the loop body early, so the position in
        // FieldAt() does not shift at a new page.
        std::size_t next = 0;
        for (const ComparisonRow &row : rows) {
            if (row.header) {
                headers << row.title;
                continue;
            }
            QCOMPARE(row.field, FieldAt(next++));
            QCOMPARE(row.page, Info(row.field).page);
            QCOMPARE(row.title, FieldTitle(row.field));
            // Without a controller its column says so; without a file it is empty.
            QCOMPARE(row.controller, QStringLiteral("not read"));
            // A source that is missing altogether is not a difference, so neither column may be
            // marked.
            QVERIFY(row.file.isEmpty() && !row.controllerDiffers && !row.fileDiffers);
        }
        QCOMPARE(headers, (QStringList{"Basic", "Pedal Assist", "Throttle Handle"}));
        QCOMPARE(rows[0].title, QStringLiteral("Basic"));
        // Header rows stand at 0, 26 and 38, which puts 25 Basic fields in rows 1 to 25 and 11
        // Pedal Assist fields in rows 27 to 37. A field added to either page moves these numbers.
        QVERIFY(rows[26].header && rows[38].header);
    }

    void columnsSayWhatEachSourceHolds_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("controller");
        QTest::addColumn<bool>("controllerDiffers");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fileDiffers");
        // The controller's and the file's values differ from each other.
        QTest::addColumn<bool>("sourcesDiffer");
        QTest::newRow("both agree") << int(F::PASKeepCurr) << "1"
                                    << "1" << false << "1" << false << false;
        QTest::newRow("controller differs") << int(F::PASStartCurr) << "1"
                                            << "12" << true << "1" << false << true;
        QTest::newRow("block not read") << int(F::BasCurrLim) << "1"
                                        << "not read" << false << "40" << true << false;
        QTest::newRow("list texts") << int(F::ThrMode) << "Speed"
                                    << "Current" << true << "Speed" << false << true;
        QTest::newRow("no choice on the pages") << int(F::PASSpdLim) << "(none)"
                                                << "(none)" << false << "20km/h" << true << true;
        QTest::newRow("low battery text") << int(F::BasLowBat) << "(none)"
                                          << "not read" << false << "42" << true << false;
        QTest::newRow("key missing from the file")
            << int(F::ThrStartCurr) << "1"
            << "1" << false << "10 (default)" << true << true;
        QTest::newRow("a byte the field cannot show") << int(F::PASStopDelay) << "1"
                                                      << "byte 200" << true << "1" << false << true;
        // A number field's text that is no whole number, as it stands.
        QTest::newRow("a text that is no whole number") << int(F::PASCurrDecay) << "2.9"
                                                        << "1" << true << "1" << true << false;
        QTest::newRow("an emptied number field") << int(F::ThrStartVolt) << "(empty)"
                                                 << "1" << true << "1" << true << false;
    }
    void columnsSayWhatEachSourceHolds() {
        QFETCH(int, field);
        QFETCH(QString, pages);
        QFETCH(QString, controller);
        QFETCH(bool, controllerDiffers);
        QFETCH(QString, file);
        QFETCH(bool, fileDiffers);
        QFETCH(bool, sourcesDiffer);
        Settings onPages;
        onPages.setLowBattery(QString());
        onPages.setNonNumberText(F::PASCurrDecay, QStringLiteral("2.9"));
        onPages.setNonNumberText(F::ThrStartVolt, QString());
        ComparedValues held{
            Settings(), FieldsOfPage(Page::PedalAssist) | FieldsOfPage(Page::ThrottleHandle), {}};
        held.values.setRaw(F::PASStartCurr, 12);
        held.values.setRaw(F::ThrMode, 1);
        held.bytes[Index(F::PASStopDelay)] = QStringLiteral("byte 200");
        ComparedValues profile{Settings(), FieldSet().set(), fields({F::ThrStartCurr})};
        profile.values.setRaw(F::BasCurrLim, 40);
        profile.values.setRaw(F::PASSpdLim, 6);
        profile.values.setLowBattery(QStringLiteral("42"));
        profile.values.setRaw(F::ThrStartCurr, 10);

        const ComparisonRow row = rowOf(CompareRows(onPages, held, profile), FieldId(field));
        QCOMPARE(row.pages, pages);
        QCOMPARE(row.controller, controller);
        QCOMPARE(row.controllerDiffers, controllerDiffers);
        QCOMPARE(row.file, file);
        QCOMPARE(row.fileDiffers, fileDiffers);
        QCOMPARE(row.fileDiffersFromController, sourcesDiffer);
    }

    // Only the rows chosen, and of them only the fields the source knows.
    void takingChangesTheChosenFieldsTheSourceKnows() {
        Settings pages;
        // Only the Basic fields are known, although a Pedal Assist value is set below.
        // PASStartCurr is chosen but not known, and BasSpdMtrSig is known but not chosen, so
        // neither may be taken.
        ComparedValues source{Settings(), FieldsOfPage(Page::Basic), {}};
        source.values.setRaw(F::BasCurrLim, 30);
        source.values.setRaw(F::BasSpdMtrSig, 20);
        source.values.setLowBattery(QStringLiteral("39"));
        source.values.setRaw(F::PASStartCurr, 15);

        const TakenValues taken =
            TakeChosen(pages, source, fields({F::BasCurrLim, F::BasLowBat, F::PASStartCurr}));

        // The fields reported are those both chosen and known, so PASStartCurr drops out of the
        // three asked for.
        QCOMPARE(taken.fields, fields({F::BasCurrLim, F::BasLowBat}));
        QCOMPARE(taken.pages.number(F::BasCurrLim), 30);
        QCOMPARE(taken.pages.lowBattery(), QStringLiteral("39"));
        QCOMPARE(taken.pages.number(F::BasSpdMtrSig), pages.number(F::BasSpdMtrSig));
        QCOMPARE(taken.pages.number(F::PASStartCurr), pages.number(F::PASStartCurr));
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(ComparisonTest)
#include "tst_Comparison.moc"
