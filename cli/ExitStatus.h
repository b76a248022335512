#pragma once
// What the exit status of quorvel tells a script.
enum class ExitStatus : int {
    Done = 0,    // done; for diff: no differences
    Refused = 1, // a field was refused or a read-back disagreed; for diff: differences
    Usage = 2,   // bad usage, or a file that cannot be used
    NoLink = 3,  // the port does not open, or the controller does not answer
};
