#include "app/PageFields.h"

#include "app/Main.h"
#include "app/UiFonts.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "settings/FieldCatalogue.h"

#include <QLabel>
#include <QPushButton>
#include <variant>

namespace {
constexpr int ListHeight = 21;
constexpr int NumberHeight = 22;
constexpr int LabelHeight = 13;
constexpr int LabelLeft = 12;
// Stands in labelTop for a field without a label of its own. The test in build is for exactly this
// value, so no real label may be placed at -1.
constexpr int NoLabel = -1;

using Member = std::variant<TNumberField * TMainForm::*, TFixedList * TMainForm::*,
                            TLowBatteryBox * TMainForm::*>;

// One row of the table, in pixels relative to the page widget. The label has its own top because
// its distance from the field varies: 4 pixels on most rows here, 3 on several of the Thr rows
// (field at 42, label at 45).
struct FieldPlace {
    FieldId id;
    Member member;
    int left, top, width;
    int labelTop;
};

using M = TMainForm;
using F = FieldId;

// Rows of the Basic page are 30 pixels apart, labels 4 pixels below their field.
constexpr int levelTop(int n) {
    // Row 0 stands at 102, one step below the field at 42 and another at 72 left free for it by
    // the formula's start; row 9 comes to 372, so the next field at 402 keeps the step of 30.
    return 102 + 30 * n;
}
// The Pedal Assist page's rows, from top 12.
constexpr int pasTop(int r) {
    return 12 + 30 * r;
}

// The digit is pasted into both names, so n must be a plain digit and not an expression. LEVEL(3)
// pairs F::BasAssist3CurrLim with speBasAssist3CurrLim at top 192 and its label at 196.
#define LEVEL(n)                                                                                   \
    FieldPlace {                                                                                   \
        F::BasAssist##n##CurrLim, &M::speBasAssist##n##CurrLim, 147, levelTop(n), 100,             \
            levelTop(n) + 4                                                                        \
    }
// The second column of the same rows: the first column ends at 147 + 100 = 247 and this one begins
// at 283. The label made by LEVEL(n) serves both fields, hence NoLabel.
#define LEVEL_SPEED(n)                                                                             \
    FieldPlace {                                                                                   \
        F::BasAssist##n##SpdLim, &M::speBasAssist##n##SpdLim, 283, levelTop(n), 100, NoLabel       \
    }
// The two PAS macros differ only in the prefix of the member. The declared type of that member,
// not the macro, decides how the field is built and read.
#define PAS(field, r)                                                                              \
    FieldPlace {                                                                                   \
        F::field, &M::cbb##field, 245, pasTop(r), 148, pasTop(r) + 4                               \
    }
#define PAS_NUMBER(field, r)                                                                       \
    FieldPlace {                                                                                   \
        F::field, &M::spe##field, 245, pasTop(r), 148, pasTop(r) + 4                               \
    }

// clang-format off
constexpr auto Places = std::to_array<FieldPlace>({
    {F::BasLowBat, &M::cbbBasLowBat, 147, 12, 100, 16},
    {F::BasCurrLim, &M::speBasCurrLim, 147, 42, 100, 46},
    LEVEL(0), LEVEL(1), LEVEL(2), LEVEL(3), LEVEL(4), LEVEL(5), LEVEL(6), LEVEL(7), LEVEL(8), LEVEL(9),
    LEVEL_SPEED(0), LEVEL_SPEED(1), LEVEL_SPEED(2), LEVEL_SPEED(3), LEVEL_SPEED(4),
    LEVEL_SPEED(5), LEVEL_SPEED(6), LEVEL_SPEED(7), LEVEL_SPEED(8), LEVEL_SPEED(9),
    {F::BasSpdMtrType, &M::cbbBasSpdMtrType, 147, 402, 150, 406},
    {F::BasSpdMtrSig, &M::speBasSpdMtrSig, 147, 432, 100, 436},
    {F::BasWheelDiam, &M::cbbBasWheelDiam, 147, 462, 100, 466},
    PAS(PASPedalSensType, 0), PAS(PASDesigAssist, 1), PAS(PASSpdLim, 2),
    PAS_NUMBER(PASStartCurr, 3), PAS(PASSlowStartMode, 4), PAS_NUMBER(PASStartDeg, 5),
    PAS(PASWorkMode, 6), PAS_NUMBER(PASStopDelay, 7), PAS_NUMBER(PASCurrDecay, 8),
    PAS_NUMBER(PASStopDecay, 9), PAS_NUMBER(PASKeepCurr, 10),
    {F::ThrStartVolt, &M::speThrStartVolt, 147, 12, 148, 16},
    {F::ThrEndVolt, &M::speThrEndVolt, 147, 42, 148, 45},
    {F::ThrMode, &M::cbbThrMode, 147, 72, 148, 75},
    {F::ThrAssistLvl, &M::cbbThrAssistLvl, 147, 102, 148, 105},
    {F::ThrSpeedLim, &M::edThrSpeedLim, 147, 132, 148, 135},
    {F::ThrStartCurr, &M::speThrStartCurr, 147, 162, 148, 165},
});
// clang-format on
#undef LEVEL
#undef LEVEL_SPEED
#undef PAS
#undef PAS_NUMBER

// Proves at compile time that row i holds the field whose index is i, which placeOf relies on. Two
// rows swapped, or a field added to the catalogue without a row, stop the build.
constexpr bool PlacesInOrder() {
    // The size comes first so that the loop never reads past the end of a shorter table.
    if (Places.size() != FieldCount)
        return false;
    for (std::size_t i = 0; i < FieldCount; ++i)
        if (Index(Places[i].id) != i)
            return false;
    return true;
}

// The number fields of the Basic page take the focus in this order; the other
// pages' from top to bottom.
// clang-format off
constexpr std::array<FieldId, FieldCount> FocusOrder = {
    F::BasLowBat, F::BasSpdMtrType, F::BasWheelDiam,
    F::BasCurrLim, F::BasSpdMtrSig,
    F::BasAssist0CurrLim, F::BasAssist1CurrLim, F::BasAssist2CurrLim, F::BasAssist3CurrLim,
    F::BasAssist4CurrLim, F::BasAssist5CurrLim, F::BasAssist6CurrLim, F::BasAssist7CurrLim,
    F::BasAssist8CurrLim, F::BasAssist9CurrLim,
    F::BasAssist0SpdLim, F::BasAssist1SpdLim, F::BasAssist2SpdLim, F::BasAssist3SpdLim,
    F::BasAssist4SpdLim, F::BasAssist5SpdLim, F::BasAssist6SpdLim, F::BasAssist7SpdLim,
    F::BasAssist8SpdLim, F::BasAssist9SpdLim,
    F::PASPedalSensType, F::PASDesigAssist, F::PASSpdLim, F::PASSlowStartMode, F::PASWorkMode,
    F::PASStartCurr, F::PASStartDeg, F::PASStopDelay, F::PASCurrDecay, F::PASStopDecay,
    F::PASKeepCurr,
    F::ThrMode, F::ThrAssistLvl, F::ThrSpeedLim,
    F::ThrStartVolt, F::ThrEndVolt, F::ThrStartCurr,
};
// clang-format on
static_assert(EachFieldOnce(FocusOrder), "every field takes the focus once");

static_assert(PlacesInOrder(), "one place per field, in catalogue order");

// A direct look-up without a search, correct only as long as the assertion on the order of the
// table holds.
const FieldPlace &placeOf(FieldId id) {
    return Places[Index(id)];
}

// The parent given here owns the widget and deletes it; the pointer returned is only for use.
template <class W> W *create(QWidget *parent, const FieldInfo &f) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(f.name));
    return w;
}

// Makes the label, if there is one, and then the widget, whose class is deduced from the member
// pointer in the table. The page owns both, while the form keeps a plain pointer to the widget
// alone.
QWidget *build(TMainForm &form, const FieldInfo &f, const FieldPlace &p, QWidget *page) {
    if (p.labelTop != NoLabel) {
        auto *label = new QLabel(page);
        label->setObjectName(QLatin1String(f.labelName));
        label->setText(QString::fromLatin1(f.labelText));
        label->setFont(UiFont(11));
        // The width is measured from the text and the font, so both must be set before this line.
        label->setGeometry(LabelLeft, p.labelTop, label->sizeHint().width(), LabelHeight);
    }
    // Each branch compiles only for its own widget class, so it may call methods the other classes
    // lack. The return type is spelled out because visit needs the same one from every
    // alternative.
    return std::visit(
        [&](auto member) -> QWidget * {
            using W = std::remove_pointer_t<std::remove_reference_t<decltype(form.*member)>>;
            W *w = create<W>(page, f);
            form.*member = w;
            if constexpr (std::is_same_v<W, TNumberField>) {
                // Fields carry their font themselves: a style sheet resets inherited
                // fonts of controls on the pages of a tab widget.
                w->setFont(UiFont(11));
                w->setGeometry(p.left, p.top, p.width, NumberHeight);
                // The range comes before the start value, since a number that is set is limited to
                // the range in force at that moment.
                w->setRange(f.minimum, f.maximum);
                w->setValue(f.start);
            } else if constexpr (std::is_same_v<W, TFixedList>) {
                // Lists take the application's font: a font set on a list builds its
                // drop-down at once, which costs more than all the rest of the window.
                // The wheel and meter lists get their items when the window is shown.
                w->setGeometry(p.left, p.top, p.width, ListHeight);
                // Items go in before the index, because an index that names no item selects
                // nothing. The two lists left empty here therefore have no selection after this
                // step.
                if (f.items != ItemSet::WheelSizes && f.items != ItemSet::SpeedMeterTypes)
                    w->addItems(ItemsOf(f.items));
                w->setCurrentIndex(f.start);
            } else {
                w->setGeometry(p.left, p.top, p.width, ListHeight);
                w->setItems(ItemsOf(f.items));
                // The box starts with its choices filled in but no text shown; the catalogue's
                // start value is not used for it.
                w->setText(QString());
            }
            return w;
        },
        p.member);
}
} // namespace

// Meant to run once for each page: a second call would create another set of widgets and point the
// form's members at those, leaving the first set on the page.
void BuildPageFields(TMainForm &form, Page page, QWidget *pageWidget) {
    for (const FieldInfo &f : Catalogue)
        if (f.page == page)
            build(form, f, placeOf(f.id), pageWidget);
}

// Reads the pointer stored by build, so the result is of use only after the field's page has been
// built.
QWidget *FieldWidget(const TMainForm &form, FieldId id) {
    return std::visit([&](auto member) -> QWidget * { return form.*member; }, placeOf(id).member);
}

// Goes through the whole table whatever page is in front, so all pages must have been built: each
// member pointer is followed without a check.
Settings CaptureSettings(const TMainForm &form) {
    Settings s;
    s.identity = form.Identity;
    for (const FieldPlace &p : Places) {
        std::visit(
            [&](auto member) {
                const auto *w = form.*member;
                using W = std::remove_cv_t<std::remove_pointer_t<decltype(w)>>;
                if constexpr (std::is_same_v<W, TNumberField>) {
                    // A number field gives either a number or a text, never both. ApplySettings
                    // asks for the text first and so takes the same branch on the way back.
                    if (w->holdsNumber())
                        s.setRaw(p.id, w->value());
                    else
                        s.setNonNumberText(p.id, w->text());
                } else if constexpr (std::is_same_v<W, TFixedList>)
                    s.setRaw(p.id, w->currentIndex());
                else
                    s.setLowBattery(w->text());
            },
            p.member);
    }
    return s;
}

// Fields outside which keep what they show. The lowBattery argument matters only when the
// low-battery box is among the chosen fields.
void ApplySettings(TMainForm &form, const Settings &settings, FieldSet which,
                   LowBatteryTake lowBattery) {
    for (const FieldPlace &p : Places) {
        // The bit of a field in a FieldSet is its catalogue index, the same number that orders the
        // table.
        if (!which.test(Index(p.id)))
            continue;
        std::visit(
            [&](auto member) {
                auto *w = form.*member;
                using W = std::remove_pointer_t<decltype(w)>;
                if constexpr (std::is_same_v<W, TNumberField>) {
                    // A stored text goes in unchanged and wins over the number, which would
                    // otherwise be limited to the field's range.
                    if (const std::optional<QString> text = settings.nonNumberText(p.id))
                        w->setText(*text);
                    else
                        w->setValue(settings.number(p.id));
                } else if constexpr (std::is_same_v<W, TFixedList>) {
                    // An index that names no item leaves nothing selected.
                    w->setCurrentIndex(settings.number(p.id));
                } else if (lowBattery == LowBatteryTake::Choice) {
                    // The text is looked up among the box's own choices and selected by position,
                    // unlike the branch below, which passes the choices by.
                    w->setItemIndex(w->indexOfText(settings.lowBattery()));
                } else {
                    // The number's text as it is: neither the items nor the range rule apply.
                    w->setText(settings.lowBattery());
                }
            },
            p.member);
    }
}

void RestoreSettings(TMainForm &form, const Settings &settings) {
    for (const FieldPlace &p : Places) {
        std::visit(
            [&](auto member) {
                auto *w = form.*member;
                using W = std::remove_pointer_t<decltype(w)>;
                if constexpr (std::is_same_v<W, TNumberField>)
                    w->setText(settings.nonNumberText(p.id).value_or(
                        QString::number(settings.number(p.id))));
                else if constexpr (std::is_same_v<W, TFixedList>)
                    w->setCurrentIndex(settings.number(p.id));
                else
                    w->setText(settings.lowBattery());
            },
            p.member);
    }
}

// One pass over FocusOrder sorts the page's fields into two groups, and each group keeps its order
// from there. Any kind other than Number goes with the lists, so where a number stands among the
// lists in FocusOrder makes no difference to the result.
QList<QWidget *> PageFocusOrder(const TMainForm &form, Page page) {
    QList<QWidget *> lists, numbers;
    for (FieldId id : FocusOrder) {
        if (Info(id).page != page)
            continue;
        (Info(id).kind == FieldKind::Number ? numbers : lists) << FieldWidget(form, id);
    }
    // The page's two buttons go between the groups, so they are reached before any number field.
    const auto [read, write] = form.BlockButtons(page);
    return lists + QList<QWidget *>{read, write} + numbers;
}
