// Which field carries which mark, and the hint it shows: the pages against
// what the controller holds of the blocks read, and against the defaults the
// last profile load took. Pure values, no window.
#include "marks/FieldMarks.h"
#include "settings/FieldCatalogue.h"
#include "support/FieldSets.h"

#include <QTest>
#include <functional>

namespace {
using F = FieldId;

// The controller holds the pages' start values but for two fields.
Settings held() {
    Settings s;
    // Both values have to differ from what a fresh Settings holds, or the case that edits nothing
    // would expect no marks.
    s.setRaw(F::PASStartCurr, 12);
    s.setRaw(F::PASSpdLim, 99); // beyond the list's items
    return s;
}

// One row of the table. The test runs edit on a copy of the loaded values, hands the sets to
// MarkFields and compares the whole result, so a field that marks leaves out is expected to carry
// no mark and no hint.
struct Case {
    const char *name;
    FieldSet known;     // the fields of the blocks read
    FieldSet defaulted; // the fields the load gave their defaults
    // May be empty, which leaves the pages as the load left them.
    std::function<void(Settings &)> edit;
    QMap<FieldId, FieldMark> marks;  // every other field: none
    QList<UnshownByte> unshown = {}; // bytes held that their fields cannot show
    // The field whose text is still being typed: its text is not marked as refused, and the
    // comparison with the controller applies instead.
    std::optional<FieldId> typing = {};
};
} // namespace

class FieldMarksTest : public QObject {
    Q_OBJECT
private slots:
    void marksFollowTheControllerAndTheLoad() {
        const FieldSet pas = FieldsOfPage(Page::PedalAssist);
        const QString defaulted = QStringLiteral("Not in the profile: the default was taken.");
        const Case cases[] = {
            {"nothing read, nothing loaded", {}, {}, {}, {}},
            {"a block read: its fields that differ",
             pas,
             {},
             {},
             {{F::PASStartCurr, {MarkKind::Changed, "The controller holds 12 %."}},
              {F::PASSpdLim,
               {MarkKind::Changed, "The controller holds a value this list does not offer."}}}},
            {"edited back to the controller's value",
             pas,
             {},
             [](Settings &s) {
                 s.setRaw(F::PASStartCurr, 12);
                 s.setRaw(F::PASSpdLim, 99);
             },
             {}},
            {"a block not read marks nothing", FieldsOfPage(Page::Basic), {}, {}, {}},
            {"a default the load took",
             {},
             fields({F::BasCurrLim, F::ThrMode}),
             {},
             {{F::BasCurrLim, {MarkKind::Defaulted, defaulted}},
              {F::ThrMode, {MarkKind::Defaulted, defaulted}}}},
            {"a default edited since",
             {},
             fields({F::BasCurrLim, F::ThrMode}),
             [](Settings &s) { s.setRaw(F::ThrMode, 1); },
             {{F::BasCurrLim, {MarkKind::Defaulted, defaulted}}}},
            {"a default that differs from the controller",
             pas,
             fields({F::PASStartCurr}),
             [](Settings &s) { s.setRaw(F::PASSpdLim, 99); },
             {{F::PASStartCurr,
               {MarkKind::Changed, QStringLiteral("The controller holds 12 %.\n") + defaulted}}}},
            // The page shows what the byte reads as, but a write would change it.
            {"a byte its field cannot show, the page as read",
             pas,
             {},
             [](Settings &s) {
                 s.setRaw(F::PASStartCurr, 12);
                 s.setRaw(F::PASSpdLim, 99);
             },
             {{F::PASStartCurr,
               {MarkKind::Changed, "The controller holds byte 200 here, which this field cannot "
                                   "show; a write sends what the field shows."}}},
             {{F::PASStartCurr, 200, 20}}},
            {"a byte its field cannot show, the page edited",
             pas,
             {},
             [](Settings &s) { s.setRaw(F::PASSpdLim, 99); },
             {{F::PASStartCurr,
               {MarkKind::Changed, "The controller holds byte 200 here, which this field cannot "
                                   "show; a write sends what the field shows."}}},
             {{F::PASStartCurr, 200, 20}}},
            {"a byte of a block not read", {}, {}, {}, {}, {{F::PASStartCurr, 200, 20}}},
            // Writes and Save refuse it, whatever the controller holds.
            {"a text that is no whole number",
             {},
             {},
             [](Settings &s) { s.setNonNumberText(F::BasCurrLim, "12.5"); },
             {{F::BasCurrLim,
               {MarkKind::NonNumber, "\"Current Limit [A]\" holds \"12.5\", which is not a "
                                     "whole number: a write and Save refuse it."}}}},
            {"a text that is no whole number, the controller's value differs",
             pas,
             fields({F::PASStartCurr}),
             [](Settings &s) {
                 s.setRaw(F::PASSpdLim, 99);
                 s.setNonNumberText(F::PASStartCurr, "");
             },
             {{F::PASStartCurr,
               {MarkKind::NonNumber,
                "\"Start Current [%]\" holds \"\", which is not a whole number: a write and Save "
                "refuse it.\nThe controller holds 12 %."}}}},
            {"a text still being typed",
             pas,
             {},
             [](Settings &s) {
                 s.setRaw(F::PASSpdLim, 99);
                 s.setNonNumberText(F::PASStartCurr, "-");
                 s.setNonNumberText(F::PASKeepCurr, "-");
             },
             {{F::PASStartCurr, {MarkKind::Changed, "The controller holds 12 %."}},
              {F::PASKeepCurr,
               {MarkKind::NonNumber,
                "\"Keep Current [%]\" holds \"-\", which is not a whole "
                "number: a write and Save refuse it.\nThe controller holds 1 %."}}},
             {},
             F::PASStartCurr},
        };
        for (const Case &c : cases) {
            // The load left the pages in their start state; then the user edits.
            const Settings loaded;
            Settings pages = loaded;
            if (c.edit)
                c.edit(pages);
            const FieldMarks marks =
                MarkFields(pages, held(), c.known, {c.defaulted, loaded}, c.unshown, c.typing);
            for (const FieldInfo &f : Catalogue) {
                const FieldMark expected = c.marks.value(f.id);
                const FieldMark &got = marks[Index(f.id)];
                QVERIFY2(got.kind == expected.kind && got.hint == expected.hint,
                         qPrintable(QStringLiteral("%1, %2: \"%3\"")
                                        .arg(QLatin1String(c.name), FieldTitle(f.id), got.hint)));
            }
        }
    }

    // The value held is said in the field's real unit; a list's item and a
    // text that is no number stay as they are.
    void changedHintSaysTheUnit() {
        const struct {
            FieldId field;
            const char *held;
            const char *hint;
        } cases[] = {
            {F::BasCurrLim, "18", "The controller holds 18 A."},
            {F::BasLowBat, "36", "The controller holds 36 V."},
            {F::ThrStartVolt, "11", "The controller holds 11 (1.1 V)."},
            {F::PASStopDelay, "25", "The controller holds 25 (250 ms)."},
            {F::BasAssist3SpdLim, "80", "The controller holds 80 %."},
            {F::BasWheelDiam, "28", "The controller holds 28 inches."},
            {F::BasWheelDiam, "700C", "The controller holds 700C."},
            {F::PASSpdLim, "25km/h", "The controller holds 25km/h."},
            {F::PASCurrDecay, "8", "The controller holds 8."},
        };
        for (const auto &c : cases)
            QCOMPARE(ChangedHint(c.field, QString::fromLatin1(c.held)),
                     QString::fromLatin1(c.hint));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// meta-object code would be missing at link time.
QTEST_MAIN(FieldMarksTest)
#include "tst_FieldMarks.moc"
