#pragma once
// The controller answers every write with an acknowledgement index: below the
// block's success index it names the field it rejected.
#include "settings/FieldId.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

struct Rejection {
    const char *message;
    FieldId field;
};

// The rejections of a block, by acknowledgement index; empty for no block.
std::span<const Rejection> RejectionsOf(std::uint8_t block);

// What to tell the user of a rejected write: the message of the "Error" box, and
// the field to show on its page with the focus.
struct RejectionReport {
    QString message;
    FieldId field;
    Page page;
};

// The report of an acknowledgement index that names a rejected field of the
// block; nothing for any other index.
std::optional<RejectionReport> RejectionFor(std::uint8_t block, int index);
