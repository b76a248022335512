/*
 * Turns the acknowledgement index of a rejected write into the message, field and page to show the
 * user. Each parameter block has a compile-time table in which a row's position is the index
 * itself, so the order of the rows is part of the protocol. RejectionsOf picks the table by block
 * command, and RejectionFor checks the index against it before it adds the page from the block's
 * facts. Nothing here changes at run time.
 */
#include "protocol/WriteAcknowledgements.h"

#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"

#include <array>

namespace {
using F = FieldId;

// The array takes its length from the number of rows given, so the size checks below count real
// rows; a length written by hand would fill missing rows with null messages.
template <class... Rows> constexpr auto Rejections(Rows... rows) {
    return std::array<Rejection, sizeof...(Rows)>{rows...};
}

// The controller counts the assist levels' limits level by level, current first.
constexpr auto BasicRejections = Rejections(
    Rejection{"Low Battery Protection out of range, please reset!", F::BasLowBat},
    Rejection{"Current Limit out of range, please reset!", F::BasCurrLim},
    Rejection{"Current Limit for PAS0 out of range, please reset!", F::BasAssist0CurrLim},
    Rejection{"Speed Limit for PAS0 out of range, please reset!", F::BasAssist0SpdLim},
    Rejection{"Current Limit for PAS1 out of range, please reset!", F::BasAssist1CurrLim},
    Rejection{"Speed Limit for PAS1 out of range, please reset!", F::BasAssist1SpdLim},
    Rejection{"Current Limit for PAS2 out of range, please reset!", F::BasAssist2CurrLim},
    Rejection{"Speed Limit for PAS2 out of range, please reset!", F::BasAssist2SpdLim},
    Rejection{"Current Limit for PAS3 out of range, please reset!", F::BasAssist3CurrLim},
    Rejection{"Speed Limit for PAS3 out of range, please reset!", F::BasAssist3SpdLim},
    Rejection{"Current Limit for PAS4 out of range, please reset!", F::BasAssist4CurrLim},
    Rejection{"Speed Limit for PAS4 out of range, please reset!", F::BasAssist4SpdLim},
    Rejection{"Current Limit for PAS5 out of range, please reset!", F::BasAssist5CurrLim},
    Rejection{"Speed Limit for PAS5 out of range, please reset!", F::BasAssist5SpdLim},
    Rejection{"Current Limit for PAS6 out of range, please reset!", F::BasAssist6CurrLim},
    Rejection{"Speed Limit for PAS6 out of range, please reset!", F::BasAssist6SpdLim},
    Rejection{"Current Limit for PAS7 out of range, please reset!", F::BasAssist7CurrLim},
    Rejection{"Speed Limit for PAS7 out of range, please reset!", F::BasAssist7SpdLim},
    Rejection{"Current Limit for PAS8 out of range, please reset!", F::BasAssist8CurrLim},
    Rejection{"Speed Limit for PAS8 out of range, please reset!", F::BasAssist8SpdLim},
    Rejection{"Current Limit for PAS9 out of range, please reset!", F::BasAssist9CurrLim},
    Rejection{"Speed Limit for PAS9 out of range, please reset!", F::BasAssist9SpdLim},
    Rejection{"Wheel Diameter out of range, plese reset!", F::BasWheelDiam},
    Rejection{"Speed Meter Signals out of range, please reset!", F::BasSpdMtrSig});

// Counted from 0, index 3 names the start current and index 10, the last, the keep current.
constexpr auto PASRejections =
    Rejections(Rejection{"Pedal Sensor Type error, please reset!", F::PASPedalSensType},
               Rejection{"Designated Assist Level error, please reset!", F::PASDesigAssist},
               Rejection{"Speed Limit error, please reset!", F::PASSpdLim},
               Rejection{"Start Current out of range, please reset!", F::PASStartCurr},
               Rejection{"Slow-start Mode error, please reset!", F::PASSlowStartMode},
               Rejection{"Start Degree out of range, please reset!", F::PASStartDeg},
               Rejection{"Work Mode error, please reset!", F::PASWorkMode},
               Rejection{"Stop Delay out of range, please reset!", F::PASStopDelay},
               Rejection{"Current Decay out of range, please reset!", F::PASCurrDecay},
               Rejection{"Stop Decay out of range, please reset!", F::PASStopDecay},
               Rejection{"Keep Current out of range, please reset!", F::PASKeepCurr});

constexpr auto ThrottleRejections =
    Rejections(Rejection{"Start Voltage out of range, please reset!", F::ThrStartVolt},
               Rejection{"End Voltage out of range, please reset!", F::ThrEndVolt},
               Rejection{"Mode error, please reset!", F::ThrMode},
               Rejection{"Designated Assist error, please reset!", F::ThrAssistLvl},
               Rejection{"Speed Limit error, please reset!", F::ThrSpeedLim},
               Rejection{"Start Current out of range, please reset!", F::ThrStartCurr});

// The controller can reject each data byte of a block (the speed meter's byte by
// its number of signals), so the success index is the block's length.
static_assert(BasicRejections.size() == BasicLength, "one rejection per Basic data byte");
// These checks catch a missing or surplus row at compile time, but not two rows that changed
// places.
static_assert(PASRejections.size() == PASLength, "one rejection per Pedal Assist data byte");
static_assert(ThrottleRejections.size() == ThrottleLength,
              "one rejection per Throttle Handle data byte");
} // namespace

// The spans point into the constant tables above, which live as long as the program, so a caller
// may keep them.
std::span<const Rejection> RejectionsOf(std::uint8_t block) {
    switch (block) {
    case blkBasic:
        return BasicRejections;
    case blkPAS:
        return PASRejections;
    case blkThrottle:
        return ThrottleRejections;
    default:
        // An empty list makes RejectionFor turn down every index of an unknown block.
        return {};
    }
}

std::optional<RejectionReport> RejectionFor(std::uint8_t block, int index) {
    const auto rejections = RejectionsOf(block);
    // The size becomes an int so that the comparison stays signed. The success index drops out
    // here too: for the throttle block, 5 still names a field and 6 gives nothing.
    if (index < 0 || index >= int(rejections.size()))
        return std::nullopt;
    // In the Basic table the current limit for PAS n is at 2 + 2n and its speed limit at 3 + 2n,
    // so index 7 is the speed limit for PAS2.
    const Rejection &r = rejections[std::size_t(index)];
    // BlockOf gives null for an unknown block, but such a block has no rejections and has already
    // returned above.
    return RejectionReport{QString::fromLatin1(r.message), r.field, BlockOf(block)->page};
}
