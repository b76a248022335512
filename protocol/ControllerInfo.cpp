#include "protocol/ControllerInfo.h"

#include "app/Main.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "common/CommonFunctions.h"
#include "protocol/Frames.h"

#include <algorithm>

namespace {
// By code 0 to 5; codes above 5 share the last row.
const std::array<VoltageClass, 6> VoltageClasses = {{
    {"24V", 18, 22},
    {"36V", 28, 32},
    {"48V", 38, 43},
    {"60V", 48, 55},
    {"24-48V", 18, 43},
    {"24-60V", 18, 55},
}};

QString versionText(const TRxBuffer &reply, int offset, int size) {
    QString text = QStringLiteral("V");
    for (int i = 0; i < size; ++i) {
        if (i > 0)
            text += u'.';
        text += BytesToText(reply, offset + i, 1);
    }
    return text;
}
} // namespace

const std::array<InfoEntry, 6> ControllerInfo = {{
    {2, 4, &TMainForm::lbManuf, InfoRule::Characters},
    {6, 4, &TMainForm::lbModel, InfoRule::Characters},
    {10, 2, &TMainForm::lbHWVer, InfoRule::Version},
    {12, 4, &TMainForm::lbFWVer, InfoRule::Version},
    {16, 1, &TMainForm::lbNomVolt, InfoRule::VoltageClass},
    {17, 1, &TMainForm::lbMaxCurr, InfoRule::Amperes},
}};

const VoltageClass &VoltageClassOf(std::uint8_t code) {
    return VoltageClasses[std::min<std::size_t>(code, VoltageClasses.size() - 1)];
}

const VoltageClass *VoltageClassNamed(const QString &text) {
    for (const VoltageClass &vc : VoltageClasses)
        if (text == QLatin1String(vc.text))
            return &vc;
    return nullptr;
}

QStringList LowBatteryChoices(const VoltageClass &vc) {
    QStringList choices;
    for (int volts = vc.lowBatteryFrom; volts <= vc.lowBatteryTo; ++volts)
        choices << QString::number(volts);
    return choices;
}

void ShowControllerInfo(TMainForm &form, const TRxBuffer &reply) {
    for (const InfoEntry &entry : ControllerInfo) {
        TDisplayField *shown = form.*entry.shownIn;
        switch (entry.rule) {
        case InfoRule::Characters:
            shown->setText(BytesToText(reply, entry.offset, entry.size));
            break;
        case InfoRule::Version:
            shown->setText(versionText(reply, entry.offset, entry.size));
            break;
        case InfoRule::VoltageClass: {
            // The choices of an earlier controller go first; the typed text stays.
            form.cbbBasLowBat->clearItems();
            const VoltageClass &vc = VoltageClassOf(reply[entry.offset]);
            shown->setText(QLatin1String(vc.text));
            form.cbbBasLowBat->setItems(LowBatteryChoices(vc));
            break;
        }
        case InfoRule::Amperes: {
            // The bound takes effect at the next set; the value shown stays as it is.
            const int amperes = reply[entry.offset];
            shown->setText(QString::number(amperes) + u'A');
            form.speBasCurrLim->setMaximum(amperes);
            break;
        }
        }
    }
}
