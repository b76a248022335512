#pragma once
// The controller answers every write with an acknowledgement index: below the
// block's success index it names the field it rejected.
#include <QWidget>
#include <cstdint>
#include <span>

class TMainForm;

struct Rejection {
    const char *message;
    QWidget *(*field)(const TMainForm &form);
};

struct AckTable {
    std::uint8_t block;
    int successIndex;
    int page; // of pctrlProfile, made active after the report
    std::span<const Rejection> rejections;
};

// The table of a block command; nullptr for anything else.
const AckTable *AckTableOf(std::uint8_t block);

// When index names a rejected field of the block: shows its message in the
// "Error" box, then the block's page, then puts the focus on the field. Any other
// index reports nothing. True when a rejection was reported.
bool ReportRejection(TMainForm &form, std::uint8_t block, int index);
