#pragma once
// The controller's own idea of a valid setting: one row per field of each
// parameter block, in the order in which the controller checks them and numbers
// them in its acknowledgement. This table is the controller's, not the tool's:
// the two may disagree, and tests narrow it at run time to make them disagree.
#include "demo/ControllerState.h"

#include <QList>

namespace sim {

enum class Check {
    Range,        // min to max
    RangeOrUnset, // min to max, or 0xFF ("by display's command", "undetermined")
    LowBattery,   // the range of the controller's voltage class
    CurrentLimit, // 1 to the controller's maximum current
    SpeedMeter,   // meter type 0, 1 or 3 in bits 7-6; 1 to 36 signals in bits 5-0
};

struct FieldLimit {
    int index; // number in the acknowledgement
    int k;     // data byte within the block
    const char *name;
    Check check;
    int min;
    int max;
};

// The rows of a block in acknowledgement order; empty for no parameter block.
QList<FieldLimit> DefaultLimits(std::uint8_t block);
// The index that acknowledges a whole block: its number of fields.
int SuccessIndex(std::uint8_t block);

// Whether the byte passes the row's check for a controller in this state.
bool Accepts(const FieldLimit &row, std::uint8_t value, const ControllerState &state);
// The first row, in acknowledgement order, that rejects its byte; nullptr when
// all pass.
const FieldLimit *FirstRejected(const QList<FieldLimit> &rows, const QByteArray &data,
                                const ControllerState &state);

} // namespace sim
