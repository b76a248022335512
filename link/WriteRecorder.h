#pragma once
// What the link tells the service record of each write: that it is about to
// send its first frame, that a block was stored, and how it ended. The link
// opens no files and reads no clock; the recorder does.
#include "link/LinkOperation.h"
#include "link/LinkOutcome.h"
#include "protocol/HeldValues.h"
#include "settings/Settings.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct WriteFacts {
    int op = opIdle; // opWritePage or opWriteAll
    // The block of a page write.
    std::uint8_t target = 0;
    // What the controller held as far as the connection had read it, just
    // before the first frame (or the end, for a write that sent nothing).
    HeldValues before;
    // The values the write sends, as the pages gave them.
    Settings written;
    // The backup saved before the write, if one was.
    QString backup;
    // Every block written is read back.
    bool readBack = true;
    // What became of each block, in chain order.
    std::array<BlockWrite, 3> writes{};
    // The start was recorded before the first frame went out.
    bool started = false;
};

struct WriteRecorder {
    // Before the first frame of a write goes out. The message of a start that
    // could not be recorded stops the write ("The service record could not be
    // written in ..."); empty when it was recorded.
    std::function<QString(const WriteFacts &)> started;
    // A block of the write was stored (acknowledged).
    std::function<void(const WriteFacts &, std::uint8_t block)> stored;
    // The write ended with outcome; without one, it was stopped by closing the
    // port. A write that sent nothing ends without having started.
    std::function<void(const WriteFacts &, const std::optional<LinkOutcome> &outcome)> ended;
};
