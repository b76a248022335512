#pragma once
// The identity of the controller simulator's default controller (48 V, 25 A),
// with another maker's and model's name where a test needs one.
#include "settings/Settings.h"

inline ControllerIdentity SimulatorIdentity(const QString &manufacturer = QStringLiteral("TMSL"),
                                            const QString &model = QStringLiteral("QRVL")) {
    ControllerIdentity id;
    id.manufacturer = manufacturer;
    id.model = model;
    id.hardwareVersion = QStringLiteral("V1.2");
    id.firmwareVersion = QStringLiteral("V1.0.2.3");
    id.nominalVoltage = QStringLiteral("48V");
    id.maxCurrent = QStringLiteral("25A");
    id.voltageCode = 2;
    id.maxCurrentAmperes = 25;
    return id;
}
