// The history of the pages as values: steps that change nothing are none, a new
// step drops what was undone, one Read Flash is one step, and the oldest steps
// go once the history is full.
#include "settings/FieldCatalogue.h"
#include "settings/PageHistory.h"

#include <QtTest>

namespace {
Settings with(Settings s, FieldId id, int v) {
    s.setRaw(id, v);
    return s;
}
} // namespace

class tst_PageHistory : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoWalkTheNamedSteps() {
        const Settings start;
        const Settings a = with(start, FieldId::PASStartCurr, 15);
        const Settings b = with(a, FieldId::BasCurrLim, 30);
        PageHistory h(start);
        QVERIFY(!h.record(QStringLiteral("nothing"), start)); // no value changed
        QVERIFY(h.record(QStringLiteral("Load city.el"), a));
        QVERIFY(h.record(QStringLiteral("Read Flash"), b));
        QCOMPARE(h.undoName(), QStringLiteral("Read Flash"));
        QCOMPARE(h.redoName(), QString());

        QVERIFY(h.undo()->sameValues(a));
        QCOMPARE(h.undoName(), QStringLiteral("Load city.el"));
        QCOMPARE(h.redoName(), QStringLiteral("Read Flash"));
        QVERIFY(h.undo()->sameValues(start));
        QVERIFY(!h.undo());
        QVERIFY(h.redo()->sameValues(a));

        // A new step after an undo: what was undone cannot come back.
        const Settings c = with(a, FieldId::ThrStartVolt, 12);
        QVERIFY(h.record(EditStepName(a, c), c));
        QVERIFY(!h.canRedo());
        QCOMPARE(h.undoName(), QStringLiteral("%1: %2 \u2192 12")
                                   .arg(FieldTitle(FieldId::ThrStartVolt))
                                   .arg(a.number(FieldId::ThrStartVolt)));
        QVERIFY(h.current().sameValues(c));
    }

    // A Load begins a span; the edits after it stay in it, over Undo and Redo.
    void aLoadBeginsASpanOfItsOwn() {
        const Settings start;
        const Settings loaded = with(start, FieldId::BasCurrLim, 30);
        const Settings edited = with(loaded, FieldId::PASStartCurr, 15);
        PageHistory h(start);
        const int before = h.profileSpan();
        QVERIFY(h.record(QStringLiteral("Load city.el"), loaded, true));
        const int city = h.profileSpan();
        QVERIFY(city != before);
        QVERIFY(h.record(EditStepName(loaded, edited), edited));
        QCOMPARE(h.profileSpan(), city);
        h.undo();
        QCOMPARE(h.profileSpan(), city);
        h.undo();
        QCOMPARE(h.profileSpan(), before);
        h.redo();
        QCOMPARE(h.profileSpan(), city);
        // A second Load, after the first was undone, is a span of its own.
        h.undo();
        QVERIFY(h.record(QStringLiteral("Load town.el"), edited, true));
        QVERIFY(h.profileSpan() != city && h.profileSpan() != before);
    }

    void extendMakesOneStepOfOneOperation() {
        const Settings start;
        const Settings basic = with(start, FieldId::BasCurrLim, 30);
        const Settings all = with(basic, FieldId::PASStartCurr, 15);
        PageHistory h(start);
        QVERIFY(h.extend(QStringLiteral("Read Flash"), basic));
        QVERIFY(h.extend(QStringLiteral("Read Flash"), all));
        QVERIFY(h.undo()->sameValues(start));
        QVERIFY(!h.canUndo());
        // Extended back to where it started, the step is none.
        QVERIFY(h.redo());
        QVERIFY(!h.extend(QStringLiteral("Read Flash"), start));
        QVERIFY(!h.canUndo());
        QVERIFY(!h.canRedo());
    }

    void theOldestStepsGo() {
        PageHistory h;
        for (int i = 0; i < int(PageHistory::MaxSteps) + 5; ++i)
            h.record(QString::number(i), with(Settings(), FieldId::BasCurrLim, 20 + i));
        int undone = 0;
        while (h.undo())
            ++undone;
        QCOMPARE(undone, int(PageHistory::MaxSteps));
        QCOMPARE(h.current().number(FieldId::BasCurrLim), 20 + 4);
    }
};

QTEST_GUILESS_MAIN(tst_PageHistory)
#include "tst_PageHistory.moc"
