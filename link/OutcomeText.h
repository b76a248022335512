#pragma once
// The words the user reads at the end of an operation, made from its outcome
// in one place for the window and quorvel alike.
#include "link/LinkOutcome.h"

// How the window shows an outcome.
enum class OutcomeBox {
    None,        // nothing to say (a fetch that is done)
    Information, // "Information", a success
    Error,       // "ERROR", a failure of the line, the port or the backup
    Rejection,   // "Error" with a warning icon: a field the controller rejected
    General,     // the general error box: a value the tool refused
};

OutcomeBox BoxOf(const LinkOutcome &outcome);
// "Flash write successful", "The controller did not answer the Basic read. ...".
QString OutcomeMessage(const LinkOutcome &outcome);

// What an operation did before it stopped: "Basic and Pedal Assist were
// written, Throttle Handle was not".
QString ChainProgress(int blocksDone, const char *verb);
// What a write did to each of its blocks (only its block, for a page write):
// "Basic was written; it is not known whether Pedal Assist was written;
// Throttle Handle was not sent".
QString WriteSummary(int op, std::uint8_t target, const std::array<BlockWrite, 3> &writes);
