#include "protocol/WriteAcknowledgements.h"

#include "app/Main.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "platform/MessageBoxes.h"
#include "protocol/Frames.h"

#include <QTabWidget>
#include <array>

namespace {
using M = TMainForm;

template <auto Member> QWidget *focus(const TMainForm &form) {
    return form.*Member;
}

// The controller counts the assist levels' limits level by level, current first.
const std::array<Rejection, 24> BasicRejections = {{
    {"Low Battery Protection out of range, please reset!", focus<&M::cbbBasLowBat>},
    {"Current Limit out of range, please reset!", focus<&M::speBasCurrLim>},
    {"Current Limit for PAS0 out of range, please reset!", focus<&M::speBasAssist0CurrLim>},
    {"Speed Limit for PAS0 out of range, please reset!", focus<&M::speBasAssist0SpdLim>},
    {"Current Limit for PAS1 out of range, please reset!", focus<&M::speBasAssist1CurrLim>},
    {"Speed Limit for PAS1 out of range, please reset!", focus<&M::speBasAssist1SpdLim>},
    {"Current Limit for PAS2 out of range, please reset!", focus<&M::speBasAssist2CurrLim>},
    {"Speed Limit for PAS2 out of range, please reset!", focus<&M::speBasAssist2SpdLim>},
    {"Current Limit for PAS3 out of range, please reset!", focus<&M::speBasAssist3CurrLim>},
    {"Speed Limit for PAS3 out of range, please reset!", focus<&M::speBasAssist3SpdLim>},
    {"Current Limit for PAS4 out of range, please reset!", focus<&M::speBasAssist4CurrLim>},
    {"Speed Limit for PAS4 out of range, please reset!", focus<&M::speBasAssist4SpdLim>},
    {"Current Limit for PAS5 out of range, please reset!", focus<&M::speBasAssist5CurrLim>},
    {"Speed Limit for PAS5 out of range, please reset!", focus<&M::speBasAssist5SpdLim>},
    {"Current Limit for PAS6 out of range, please reset!", focus<&M::speBasAssist6CurrLim>},
    {"Speed Limit for PAS6 out of range, please reset!", focus<&M::speBasAssist6SpdLim>},
    {"Current Limit for PAS7 out of range, please reset!", focus<&M::speBasAssist7CurrLim>},
    {"Speed Limit for PAS7 out of range, please reset!", focus<&M::speBasAssist7SpdLim>},
    {"Current Limit for PAS8 out of range, please reset!", focus<&M::speBasAssist8CurrLim>},
    {"Speed Limit for PAS8 out of range, please reset!", focus<&M::speBasAssist8SpdLim>},
    {"Current Limit for PAS9 out of range, please reset!", focus<&M::speBasAssist9CurrLim>},
    {"Speed Limit for PAS9 out of range, please reset!", focus<&M::speBasAssist9SpdLim>},
    {"Wheel Diameter out of range, plese reset!", focus<&M::cbbBasWheelDiam>},
    {"Speed Meter Signals out of range, please reset!", focus<&M::speBasSpdMtrSig>},
}};

const std::array<Rejection, 11> PASRejections = {{
    {"Pedal Sensor Type error, please reset!", focus<&M::cbbPASPedalSensType>},
    {"Designated Assist Level error, please reset!", focus<&M::cbbPASDesigAssist>},
    {"Speed Limit error, please reset!", focus<&M::cbbPASSpdLim>},
    {"Start Current out of range, please reset!", focus<&M::spePASStartCurr>},
    {"Slow-start Mode error, please reset!", focus<&M::cbbPASSlowStartMode>},
    {"Start Degree out of range, please reset!", focus<&M::spePASStartDeg>},
    {"Work Mode error, please reset!", focus<&M::cbbPASWorkMode>},
    {"Stop Delay out of range, please reset!", focus<&M::spePASStopDelay>},
    {"Current Decay out of range, please reset!", focus<&M::spePASCurrDecay>},
    {"Stop Decay out of range, please reset!", focus<&M::spePASStopDecay>},
    {"Keep Current out of range, please reset!", focus<&M::spePASKeepCurr>},
}};

const std::array<Rejection, 6> ThrottleRejections = {{
    {"Start Voltage out of range, please reset!", focus<&M::speThrStartVolt>},
    {"End Voltage out of range, please reset!", focus<&M::speThrEndVolt>},
    {"Mode error, please reset!", focus<&M::cbbThrMode>},
    {"Designated Assist error, please reset!", focus<&M::cbbThrAssistLvl>},
    {"Speed Limit error, please reset!", focus<&M::edThrSpeedLim>},
    {"Start Current out of range, please reset!", focus<&M::speThrStartCurr>},
}};

// The success index follows the last field the controller can reject.
const std::array<AckTable, 3> AckTables = {{
    {blkBasic, 24, 0, BasicRejections},
    {blkPAS, 11, 1, PASRejections},
    {blkThrottle, 6, 2, ThrottleRejections},
}};
} // namespace

const AckTable *AckTableOf(std::uint8_t block) {
    for (const AckTable &table : AckTables)
        if (table.block == block)
            return &table;
    return nullptr;
}

bool ReportRejection(TMainForm &form, std::uint8_t block, int index) {
    const AckTable *table = AckTableOf(block);
    if (!table || index < 0 || index >= int(table->rejections.size()))
        return false;
    const Rejection &rejection = table->rejections[std::size_t(index)];
    // The page shown while the box is open stays until the user has read it.
    ShowMessage({&form, QStringLiteral("Error"), QString::fromLatin1(rejection.message),
                 MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok});
    form.pctrlProfile->setCurrentIndex(table->page);
    rejection.field(form)->setFocus();
    return true;
}
