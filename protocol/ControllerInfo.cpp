/*
 * Turns the controller's info reply into a ControllerIdentity and derives the low-battery voltages
 * offered for it. One table says where each field lies in the reply, which member receives its
 * text and which rule converts it; DecodeIdentity walks that table. The voltage text it stores is
 * later the key by which the voltage class, and so its list of choices, is found again.
 */
#include "protocol/ControllerInfo.h"

#include "serial/CommonFunctions.h"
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
        // The dot goes before each byte but the first, so two bytes a and b give "Va.b".
        if (i > 0)
            text += u'.';
        text += BytesToText(reply, offset + i, 1);
    }
    return text;
}
} // namespace

// Offsets count from the start of the reply, and each field begins where the previous one ends:
// 2+4=6, 6+4=10, up to offset 17.
const std::array<InfoEntry, 6> ControllerInfo = {{
    {2, 4, &ControllerIdentity::manufacturer, InfoRule::Characters, "Manufacturer:"},
    {6, 4, &ControllerIdentity::model, InfoRule::Characters, "Model:"},
    {10, 2, &ControllerIdentity::hardwareVersion, InfoRule::Version, "Hardware Ver.:"},
    {12, 4, &ControllerIdentity::firmwareVersion, InfoRule::Version, "Firmware Ver.:"},
    {16, 1, &ControllerIdentity::nominalVoltage, InfoRule::VoltageClass, "Nominal Voltage:"},
    {17, 1, &ControllerIdentity::maxCurrent, InfoRule::Amperes, "Max.Current:"},
}};

const VoltageClass &VoltageClassOf(std::uint8_t code) {
    // Clamping keeps the index inside the table: code 9 becomes 5, the "24-60V" row.
    return VoltageClasses[std::min<std::size_t>(code, VoltageClasses.size() - 1)];
}

// Needs an exact match with a row's text; otherwise the result is null, which callers must check.
const VoltageClass *VoltageClassNamed(const QString &text) {
    for (const VoltageClass &vc : VoltageClasses)
        if (text == QLatin1String(vc.text))
            return &vc;
    return nullptr;
}

QStringList LowBatteryChoices(const VoltageClass &vc) {
    QStringList choices;
    // Both ends are included: "24V" gives 18 to 22, five choices.
    for (int volts = vc.lowBatteryFrom; volts <= vc.lowBatteryTo; ++volts)
        choices << QString::number(volts);
    return choices;
}

QStringList LowBatteryChoicesFor(const ControllerIdentity &identity) {
    // Goes by the text, not voltageCode, so an identity not yet decoded yields an empty list.
    if (const VoltageClass *vc = VoltageClassNamed(identity.nominalVoltage))
        return LowBatteryChoices(*vc);
    return {};
}

// The reply must reach offset 17, the last one the table reads.
ControllerIdentity DecodeIdentity(const TRxBuffer &reply) {
    ControllerIdentity id;
    for (const InfoEntry &entry : ControllerInfo) {
        QString &text = id.*entry.text;
        switch (entry.rule) {
        case InfoRule::Characters:
            text = BytesToText(reply, entry.offset, entry.size);
            break;
        case InfoRule::Version:
            text = versionText(reply, entry.offset, entry.size);
            break;
        case InfoRule::VoltageClass:
            // The raw code is kept unclamped beside the text.
            id.voltageCode = reply[entry.offset];
            text = QLatin1String(VoltageClassOf(reply[entry.offset]).text);
            break;
        case InfoRule::Amperes:
            id.maxCurrentAmperes = reply[entry.offset];
            text = QString::number(reply[entry.offset]) + u'A';
            break;
        }
    }
    return id;
}
