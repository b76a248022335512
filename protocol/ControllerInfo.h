#pragma once
// The identity block of the controller's identity reply, the voltage classes and
// the low-battery choices each class offers.
#include "settings/Settings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TRxBuffer;

// A nominal-voltage code, the text shown for it and its low-battery choices.
struct VoltageClass {
    const char *text;
    int lowBatteryFrom; // volts, both ends offered
    int lowBatteryTo;
};

// The class of a code; every code above 4 is the widest class.
const VoltageClass &VoltageClassOf(std::uint8_t code);
// The class whose text equals text exactly; nullptr when none does.
const VoltageClass *VoltageClassNamed(const QString &text);
// The decimal texts of the class's range, ascending.
QStringList LowBatteryChoices(const VoltageClass &vc);
// The low-battery choices the controller of this identity offers: those of the
// class its nominal-voltage text names, none when it names no class.
QStringList LowBatteryChoicesFor(const ControllerIdentity &identity);

// How the bytes of one identity entry become its text.
enum class InfoRule {
    Characters,   // each byte as the character of the same code
    Version,      // "V" and the characters separated by "."
    VoltageClass, // the class text; the low-battery choices follow the class
    Amperes,      // decimal and "A"; the current-limit field's upper bound follows
};

struct InfoEntry {
    int offset; // in the identity reply
    int size;
    QString ControllerIdentity::*text;
    InfoRule rule;
    const char *label; // the caption in front of the text: "Manufacturer:"
};

// The identity block, in the order it is shown.
extern const std::array<InfoEntry, 6> ControllerInfo;

// The identity of an identity reply.
ControllerIdentity DecodeIdentity(const TRxBuffer &reply);
