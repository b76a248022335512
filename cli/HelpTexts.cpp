#include "cli/HelpTexts.h"

namespace {
const char *const Program = R"help(Usage: quorvel COMMAND [OPTIONS]

Reads and writes the settings of a Tamsel motor controller through a serial
adapter, from a terminal or a script. It talks to the controller exactly as the
window does (Tamsel_QuorvelConfigTool): the same requests, waits, repetitions,
refusals and messages, and the same profiles (.el).

Commands:
  ports                         the serial ports, with what the system knows of each
  info  --port PORT             the controller's identity (Controller Info)
  read  --port PORT [-o FILE]   all settings (Read Flash): a table, or a profile
  write --port PORT FILE        a profile into the controller (Write Flash)
  diff  --port PORT FILE        the fields in which the controller differs from a profile
  diff  FILE1 FILE2             the fields in which two profiles differ
  history                       the writes of the service record, newest first
  station FILE --port PORT...   write each controller that comes on the ports,
                                one after another, until Ctrl+C

Options:
  --port PORT               the serial port: /dev/ttyUSB0, COM3; or demo, the
                            demo controller simulated inside the program (no
                            bike needed; every run starts from its defaults).
                            Given several times, info, read, write and diff
                            work on every port at once
  --ports-all               every USB adapter plugged in, at once (beside the
                            ports named with --port)
  --connect-timeout SECONDS give up connecting after this long (default 10)
  --json                    one JSON object on standard output instead of text
  -h, --help                this help; "quorvel COMMAND --help" for a command's
  -v, --version             the version

Connecting asks for the controller's identity and repeats the request every
half second until the controller answers, as the window's Connect does.

Several ports at once: each port gets its own conversation, backup, read-back
and entry in the service record, and a port that fails stops nothing else. A
line goes to standard output for each port as it ends,
  OK  /dev/ttyUSB3  TMSL QRVL  12 fields changed, verified
(OK, FAIL, or DIFF for a diff that finds differences; the controller's
manufacturer and model, "-" when none answered; the outcome), then a table of
all ports with their exit status. The exit status is the highest of the
ports'. The same port given twice is bad usage.
Messages and warnings go to standard error; progress too, but only when it is
a terminal, on one line drawn over again that the outcome replaces. The
controller's texts are shown with control characters and other bytes that
cannot be printed escaped (ESC as \x1b, a backslash as \\);
JSON holds them as the controller gave them.

Exit status:
  0  done; diff: no differences
  1  the controller refused a field (or a field cannot be sent to it), or a
     read-back disagreed; diff: the settings differ
  2  bad usage, a file that cannot be used, or output that could not be
     written (a full disk)
  3  no link: the port does not open, or the controller does not answer

JSON (--json): every command prints one object with the keys
  "command"     the command's name
  "exitStatus"  the exit status, as above
  "error"       the message that ended the command, or null
  "warnings"    an array of texts
and the keys of the command (see "quorvel COMMAND --help"). Of several ports,
"ports" holds an entry for each, in the order given, with the command's keys
of that port and its own "port", "exitStatus", "error", "warnings" and
"outcome" (the words of its line); "error" then says how many ports failed.
A field is given as
  {"page": "Basic", "key": "LC", "field": "Current Limit [A]", "value": "18",
   "profileValue": 18}
with "value" the text the window shows (empty for a list without an entry)
and "profileValue" the number a profile holds for it ("key" in the section
named "page"); the fields come in page order.
)help";

// Both pointers refer to string literals, which live as long as the program, so nothing has to be
// freed or copied when the table is set up.
struct CommandText {
    // What the user types after the program name; the lookup compares it exactly, including case.
    const char *name;
    // Ends at the first zero byte, as no length is stored beside it.
    const char *help;
};

// One entry per command, in the order of the command list in Program; the lookup does not depend
// on that order. The array takes its size from the entries, so a new command needs only a new
// entry here, plus its line in Program. The delimiter "help" is needed: the ports text contains
// (FTDI)" and a raw string without a delimiter would end at that parenthesis and quote. The JSON
// keys named in these texts are those the jobs insert, such as "a", "b" and "differences" for
// diff.
const CommandText Commands[] = {
    {"ports", R"help(Usage: quorvel ports [--json]

Lists the serial ports one a line, the ones the system knows first, with what
the system knows of each: for a USB adapter its product name and maker.

JSON: "ports": [{"port": "/dev/ttyUSB0", "description": "FT232R USB UART (FTDI)"}]
("description" is null where the system knows nothing of the port).
)help"},
    {"info", R"help(Usage: quorvel info --port PORT... [--ports-all] [--connect-timeout SECONDS]
                    [--json]

Connects and prints the controller's identity as Controller Info shows it:
Manufacturer, Model, Hardware Ver., Firmware Ver., Nominal Voltage and
Max.Current.

JSON: "port", and "identity": {"manufacturer", "model", "hardwareVersion",
"firmwareVersion", "nominalVoltage", "maxCurrent"} (texts as the controller
gave them, without the escapes of the plain output).
)help"},
    {"read",
     R"help(Usage: quorvel read --port PORT [-o FILE | --explain]
                    [--connect-timeout SECONDS] [--json]
       quorvel read --port PORT... [--ports-all] -o FOLDER
                    [--connect-timeout SECONDS] [--json]

Connects and reads the three blocks as Read Flash does (Basic, Pedal Assist,
Throttle Handle), then prints every field with its page, its name (with the
unit) and its value as the window shows it.

  -o, --output FILE  save the settings as a profile instead, as a new file
                     (a file already there is replaced); of several ports, a
                     folder (made if missing) that gets each port's profile
                     under the port's name: ttyUSB3.el, COM3.el
  --explain          say each value in its unit ("25 (250 ms)") and, under
                     its row, what the field does and its range, as the
                     window's tooltips do

JSON: "port", "identity", "fields" (every field, see "quorvel --help"; with
--explain each also with "valueWithUnit" and "explanation"), "profile" (FILE,
or null).
)help"},
    {"write", R"help(Usage: quorvel write --port PORT... [--ports-all] FILE [--dry-run]
                     [--no-backup] [--no-verify] [--backup-dir DIR]
                     [--record-dir DIR] [--note TEXT]
                     [--connect-timeout SECONDS] [--json]

Loads the profile FILE as the window's Load does (a key that is missing or no
number takes its default, with a warning; a file in UTF-16 or UTF-32 is
refused), connects, checks all three blocks as Write Flash does (a field that
cannot be sent to this controller stops the write before anything is sent) and
writes them, as the window does: first the controller's settings are saved as
a backup profile, and every block written is read back and compared with what
was sent.

  --dry-run         write nothing: read the controller and show every field
                    with the controller's value and the profile's, the ones
                    that would change marked with *
  --no-backup       no backup of the controller's settings before writing
  --no-verify       no read-back of the blocks after writing
  --backup-dir DIR  where the backup goes (not empty); by default the window's
                    folder (Backups in the user's data folder of the tool)
  --record-dir DIR  the folder of the service record (not empty); by default
                    the window's (the user's data folder of the tool)
  --note TEXT       the technician's note in the service record: "bike 4,
                    customer Meyer"

Every write is kept in the service record (ServiceRecord.jsonl), which the
window shares: its start before the first block goes out, and its end with
the outcome (see "quorvel history --help"). A record that cannot be written
stops the write before anything is sent (status 2).

The profile is read once, before connecting: what is written is what the file
held then, whatever becomes of the file meanwhile.

Given several ports (or --ports-all), every controller is written at once,
each with its own backup, read-back and entry in the service record; the line
of a port that was written says how many fields changed.

When the controller rejects a field, the message names it and says which
blocks were written before; nothing is sent after the rejected block. A
read-back that disagrees names every field that did not take (status 1). A
backup that cannot be saved stops the write before anything is sent (status 2).

JSON: "port", "identity", "profile", "dryRun", "fields" (what is written),
"changes" (with --dry-run: [{"page", "key", "field", "controller", "profile"}],
otherwise null), "backup" (the backup's path, or null), "written" (true once
all three blocks were stored, null when one of them may or may not have been:
its acknowledgement was lost and it could not be read), "blocks" (the same for
each block: {"Basic", "Pedal Assist", "Throttle Handle"}), "verified" (true once all three were also read
back and agreed), "message" (the core's last word: "Flash write successful",
or the failure), "refused" (the field refused or read back otherwise:
{"page", "key", "field", "message"}, or null), "record" (the write's "id" in
the service record, or null).
)help"},
    {"diff", R"help(Usage: quorvel diff FILE1 FILE2 [--json]
       quorvel diff --port PORT... [--ports-all] FILE
                    [--connect-timeout SECONDS] [--json]

Prints the fields that differ, with both values: between two profiles, or
between what the controller holds and a profile as writing it to this
controller would send it. Exit status 0 when nothing differs, 1 when
something does.

JSON: "a" and "b" (the files, or the port and the file), "differences":
[{"page", "key", "field", "a", "b"}] (values as the window shows them).
)help"},
    {"history",
     R"help(Usage: quorvel history [--controller TEXT] [--since DATE] [--record-dir DIR] [--json]

Prints the writes of the service record, newest first, as the window's
File > History lists them: when, the controller, the port, what changed
(each field with the controller's value before and the value written), the
outcome, the program, the profile, the backup and the notes. Both programs
record every write. A write that started and never ended (the program was
killed, the power or the adapter lost) is shown as interrupted, with the
blocks written before it stopped; info, read, write and diff tell it once,
as a warning, when they connect to its controller, as the window does. A
damaged line of the record is skipped with a warning naming it.

Exit status: 0, or 2 for bad usage and for a record that cannot be read (it
may not be read, or a folder stands in its place).

  --controller TEXT  only the writes to controllers whose texts hold TEXT
                     (manufacturer and model, versions, voltage, current;
                     regardless of case)
  --since DATE       only the writes from DATE on: a day, 2026-05-12, or a
                     local time, 2026-05-12T14:00
  --record-dir DIR   the folder of the record (not empty); by default the
                     user's data folder of the tool

JSON: "record" (the record file), "entries": one object per write with
  "id"          the write's id
  "time", "end" its start and its end (ISO 8601 with the offset; "end" null
                while it has none)
  "program", "version", "host", "pid", "boot"
                the program that wrote, and where; "boot" the computer's
                boot it ran in (null where not known; older entries lack it)
  "operation"   "Write Flash", or "Basic write" for one page
  "blocks"      the blocks it writes: ["Basic", "Pedal Assist", "Throttle Handle"]
  "port"        the serial port
  "controller"  {"manufacturer", "model", "hardwareVersion", "firmwareVersion",
                "nominalVoltage", "maxCurrent", "voltageClass"}
  "profile"     the profile file the values came from, or null
  "backup"      the backup saved before it, or null
  "notes"       the technician's notes, the one given with the write first
  "changes"     [{"page", "key", "field", "unit", "before", "written"}]: the
                fields whose values change; "before" null where the
                controller was not read (every field of such a block is listed)
  "stored"      the blocks the controller acknowledged, in order
  "outcome"     {"kind", "summary", "message", "blocks", "field", "fields",
                "step"}: "kind" one of "verified" (written and read back),
                "written" (not read back), "refused" (before sending),
                "rejected", "readBackDiffers", "unacknowledged", "noAnswer",
                "notSent", "lineLost", "portLost", "backupFailed",
                "recordFailed", "cancelled", "stopped" (the port was closed),
                "interrupted" (no end, and its program is gone) or "running";
                "summary" a few words and "message" the whole message as the
                program showed it; "blocks" {"Basic": true|false|null, ...}
                (stored, not stored, not known); "field" the field refused or
                rejected ({"page", "key", "field"}, or null); "fields" the
                fields read back otherwise ([{"page", "key", "field", "held",
                "sent"}]); "step" what the controller did not answer, or where
                the line went: "backup", "review", "write", "readBack", "check"
                (or null). An interrupted or running write has the blocks
                stored as true, the one after them null (it may have been
                sent) and the rest false; "field" and "step" null, "fields" []
)help"},
    {"station", R"help(Usage: quorvel station FILE --port PORT... [--ports-all] [--backup-dir DIR]
                       [--record-dir DIR] [--note TEXT]

For the end of an assembly line: waits for controllers on the ports given
(with --ports-all on every USB adapter, also those plugged in later). Whenever
a controller answers on a port (an adapter plugged in, a bike switched on) it
is written from the profile FILE as "quorvel write" writes, with a backup
before and every block read back, and kept in the service record; a line on
standard output tells the outcome:
  OK  /dev/ttyUSB3  TMSL QRVL  12 fields changed, verified
  FAIL  /dev/ttyUSB4  TMSL QRVL  Current Limit out of range, please reset! ...
Then the port waits for that controller to go: it is asked for its identity
every second, and has gone once it does not answer for 2 s or its line is
lost. The next controller to answer there is written in turn. Each port goes
its own way: all of them are written at once.

The profile is read once, when the station starts. A port that is not there
(an adapter not plugged in) is tried again every second.

Ctrl+C, or the end of standard input (Ctrl+D on a terminal; on Windows a
console ends with Ctrl+C), ends the station: the writes under way finish
first, and a second Ctrl+C stops them where they are (the service record says
so). A summary then goes to standard error: how many controllers were
written, how many failed, and the count of each outcome as the service record
names it ("verified", "rejected", "noAnswer", ...). Progress goes to standard
error when it is a terminal. The exit status is the highest of the writes'
(0 when none failed).

  --backup-dir DIR  where the backups go (not empty); by default the window's
                    folder
  --record-dir DIR  the folder of the service record (not empty)
  --note TEXT       the note of every write in the service record
)help"},
};
} // namespace

// Decoded as UTF-8 into a new string on each call, so this source has to stay UTF-8 if other than
// ASCII characters are added.
QString ProgramHelp() {
    return QString::fromUtf8(Program);
}

// Walks the table and returns at the first match, so a second entry with the same name would never
// be shown. "read" finds its text, while "Read" or "read " does not.
QString CommandHelp(const QString &command) {
    for (const CommandText &c : Commands)
        if (command == QLatin1String(c.name))
            return QString::fromUtf8(c.help);
    // Reached for an unknown name and for an empty one. The caller can test the result with
    // isEmpty to tell a command from a mistyped word, since the texts in the table are not empty.
    return {};
}
