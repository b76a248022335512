#pragma once
// Page values every block can be sent with to a 36 V controller of 30 A.
#include "settings/FieldCatalogue.h"
#include "settings/Settings.h"

inline Settings WritablePages() {
    Settings s;
    s.identity.nominalVoltage = QStringLiteral("36V");
    s.identity.voltageCode = 1;
    s.identity.maxCurrentAmperes = 30;
    s.setLowBattery(QStringLiteral("30"));
    for (const FieldInfo &f : Catalogue)
        if (f.kind == FieldKind::FixedList)
            s.set(f.id, 0);
    return s;
}
