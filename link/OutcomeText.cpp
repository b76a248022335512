#include "link/OutcomeText.h"

#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"

#include <QStringList>
#include <algorithm>

namespace {
// Read Flash and Write Flash take the blocks in this order.
constexpr std::array<std::uint8_t, 3> Chain = {blkBasic, blkPAS, blkThrottle};

// A number BlockOf does not know gives an empty name, so a message built with it has a gap but can
// still be made.
QString blockName(std::uint8_t block) {
    const BlockFacts *facts = BlockOf(block);
    return facts ? QString::fromLatin1(facts->name) : QString();
}

// The result also indexes the writes array, which is in chain order; -1 means the block is not in
// the chain.
int chainIndex(std::uint8_t block) {
    const auto *at = std::find(Chain.begin(), Chain.end(), block);
    return at == Chain.end() ? -1 : int(at - Chain.begin());
}

// "Basic", "Basic and Pedal Assist", "Basic, Pedal Assist and Throttle Handle".
QString list(const QStringList &names) {
    // No names give an empty text and one name gives itself; names.last() below needs a list that
    // is not empty.
    if (names.size() < 2)
        return names.join(QString());
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

// Agrees with the number of names, not blocks done. An empty list would give "were", so callers
// test for that first.
QString were(const QStringList &names) {
    return names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
}

const QString Check = QStringLiteral("Check the cable and the controller's power, then try again.");

bool anyUnknown(const LinkOutcome &o) {
    return std::find(o.writes.begin(), o.writes.end(), BlockWrite::Unknown) != o.writes.end();
}

// For a page write, the outcome's block is the one block reported; for Write Flash it plays no
// part.
QString summary(const LinkOutcome &o) {
    return WriteSummary(o.op, o.block, o.writes);
}

// The names of the blocks after block in the chain: "Pedal Assist and Throttle Handle".
QString blocksAfter(std::uint8_t block) {
    // At most two names can follow a block of the chain, so a plain " and " is enough. The last
    // block gives an empty text.
    QStringList names;
    for (int i = chainIndex(block) + 1; i < int(Chain.size()); ++i)
        names << blockName(Chain[std::size_t(i)]);
    return names.join(QStringLiteral(" and "));
}

// The page cases use the result of BlockOf unchecked: the outcome of a page operation must carry a
// known block.
QString success(const LinkOutcome &o) {
    switch (o.op) {
    case opReadPage:
        return QString::fromLatin1(BlockOf(o.block)->readSuccess);
    case opReadAll:
        return QStringLiteral("Flash read successful");
    case opWritePage:
        return QString::fromLatin1(BlockOf(o.block)->writeSuccess);
    case opWriteAll:
        return QStringLiteral("Flash write successful");
    // A fetch ends here with no text, which fits the None box that BoxOf gives it.
    default:
        return QString();
    }
}

// A difference in the last block leaves nothing unwritten, so the sentence about stopping is added
// only for earlier ones. At index 1 one block remains ("Throttle Handle was not written"); at
// index 0 two remain, hence "were".
QString readBackDiffers(const LinkOutcome &o) {
    QString message = ReadBackReport(o.block, o.mismatches);
    if (o.op == opWriteAll && o.block != Chain.back())
        message +=
            QStringLiteral(" Write Flash stopped: %1 %2 not written.")
                .arg(blocksAfter(o.block),
                     chainIndex(o.block) == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    return message;
}

QString unacknowledged(const LinkOutcome &o) {
    // Has no full stop, because each of the three messages below carries the sentence on.
    const QString why =
        o.unacknowledged == LinkOutcome::Unacknowledged::Silent
            ? QStringLiteral("The controller did not acknowledge the %1 write")
                  .arg(blockName(o.block))
            : QStringLiteral("The controller answered the %1 write with %2, which is neither a "
                             "success nor a field it rejects")
                  .arg(blockName(o.block))
                  .arg(o.index);
    const QString notKnown =
        QStringLiteral("It is not known whether %1 was written.").arg(blockName(o.block));
    QString message;
    // Tests whether the check read gave an answer at all, not what it was: a stored of false still
    // comes here and reads "not stored".
    if (o.stored)
        message =
            QStringLiteral("%1; reading it back shows it was %2.")
                .arg(why, *o.stored ? QStringLiteral("stored") : QStringLiteral("not stored"));
    else if (o.checkFailed)
        message = QStringLiteral("%1, and did not answer its read-back either. %2 %3")
                      .arg(why, notKnown, Check);
    else
        message = QStringLiteral("%1, and it could not be read back. %2").arg(why, notKnown);
    // With writes of Stored, NotStored and NotSent this adds "Write Flash stopped: Basic was
    // written; Pedal Assist was not stored; Throttle Handle was not sent."
    if (o.op == opWriteAll)
        message += QStringLiteral(" Write Flash stopped: %1.").arg(summary(o));
    return message;
}

// The step decides what may be claimed: before the first write "Nothing was written" holds, while
// a missing read-back follows a write already acknowledged. For a chain with blocks done, the
// progress is added; with none done the sentence stands alone.
QString noAnswer(const LinkOutcome &o) {
    QString message;
    switch (o.step) {
    case LinkStep::Backup:
        message = QStringLiteral("The controller did not answer the %1 read for the backup. %2 "
                                 "Nothing was written.")
                      .arg(blockName(o.block), Check);
        break;
    case LinkStep::ReadBack:
        message = QStringLiteral("The controller acknowledged the %1 write but did not answer its "
                                 "read-back. %2")
                      .arg(blockName(o.block), Check);
        break;
    case LinkStep::Review:
        message = QStringLiteral("The controller did not answer the %1 read before the write. %2 "
                                 "Nothing was written.")
                      .arg(blockName(o.block), Check);
        break;
    case LinkStep::Request:
    case LinkStep::Fetch:
    case LinkStep::Confirm:
        message = QStringLiteral("The controller did not answer the %1 read. %2")
                      .arg(blockName(o.block), Check);
        break;
    }
    // Write Flash counts the blocks acknowledged, Read Flash the blocks read.
    if ((o.op == opReadAll || o.op == opWriteAll) && o.blocksDone > 0)
        message +=
            u' ' + ChainProgress(o.blocksDone, o.op == opReadAll ? "read" : "written") + u'.';
    return message;
}

QString notSent(const LinkOutcome &o) {
    switch (o.op) {
    case opConnect:
        return QStringLiteral("Cannot connect to controller!");
    case opWritePage:
    case opWriteAll:
        // Only the write request itself gets the sending message. A backup, review, read-back or
        // check read that could not be sent falls through to the general one, as reads and fetches
        // do.
        if (o.step == LinkStep::Request)
            return QStringLiteral("Cannot send to controller!");
        break;
    default:
        break;
    }
    return QStringLiteral("Communication error!");
}

QString lineLost(const LinkOutcome &o) {
    switch (o.op) {
    case opReadAll:
        return QStringLiteral("The connection was lost during Read Flash: %1.")
            .arg(ChainProgress(o.blocksDone, "read"));
    // ChainProgress knows only done and not done, so it would call a block in doubt "not written".
    // With writes of Stored, Unknown and NotSent the summary says instead "it is not known whether
    // Pedal Assist was written".
    case opWriteAll:
        return QStringLiteral("The connection was lost during Write Flash: %1.")
            .arg(anyUnknown(o) ? summary(o) : ChainProgress(o.blocksDone, "written"));
    case opReadPage:
        return QStringLiteral("The connection was lost during the %1 read: it was not read.")
            .arg(blockName(o.block));
    case opWritePage:
        if (o.step == LinkStep::Backup || o.step == LinkStep::Review)
            return QStringLiteral("The connection was lost during the %1 write: nothing was "
                                  "written.")
                .arg(blockName(o.block));
        if (o.step == LinkStep::ReadBack)
            return QStringLiteral("The connection was lost during the %1 write: the controller "
                                  "acknowledged it, but it was not read back.")
                .arg(blockName(o.block));
        // Reached when the write went out without a usable acknowledgement, or while the check
        // read was under way, so neither result may be claimed.
        return QStringLiteral("The connection was lost during the %1 write: it is not known "
                              "whether it was written.")
            .arg(blockName(o.block));
    // Also serves a line lost while idle, connecting or fetching, where there is no block progress
    // to tell.
    default:
        return QStringLiteral("The connection to the controller was lost. Check the cable and "
                              "the adapter, then connect again.");
    }
}

// Joins what the operation achieved with the port's own error. Connecting and fetching leave the
// first part empty and get the shorter sentence.
QString portLost(const LinkOutcome &o) {
    QString done;
    switch (o.op) {
    case opWritePage:
    case opWriteAll:
        done = summary(o);
        break;
    case opReadAll:
        done = ChainProgress(o.blocksDone, "read");
        break;
    case opReadPage:
        done = QStringLiteral("%1 %2").arg(blockName(o.block),
                                           o.blocksDone > 0 ? QStringLiteral("was read")
                                                            : QStringLiteral("was not read"));
        break;
    default:
        break;
    }
    QString message =
        done.isEmpty()
            ? QStringLiteral("The serial port could not be opened again.")
            : QStringLiteral("The serial port could not be opened again after the controller's "
                             "reply: %1.")
                  .arg(done);
    // Line breaks and repeated spaces in the port's error become single spaces, and a full stop is
    // added only if it lacks one: "Access denied" becomes "Access denied."
    const QString why = o.reason.simplified();
    if (!why.isEmpty())
        message += u' ' + why + (why.endsWith(u'.') ? QString() : QStringLiteral("."));
    return message;
}
} // namespace

OutcomeBox BoxOf(const LinkOutcome &outcome) {
    switch (outcome.kind) {
    case LinkOutcome::Kind::Done:
        return outcome.op == opFetch ? OutcomeBox::None : OutcomeBox::Information;
    case LinkOutcome::Kind::Cancelled:
        return OutcomeBox::None;
    case LinkOutcome::Kind::Refused:
        return OutcomeBox::General;
    case LinkOutcome::Kind::Rejected:
        return OutcomeBox::Rejection;
    // A kind added to LinkOutcome later is shown as an error unless it gets its own case above.
    default:
        return OutcomeBox::Error;
    }
}

QString OutcomeMessage(const LinkOutcome &o) {
    switch (o.kind) {
    case LinkOutcome::Kind::Done:
        return success(o);
    case LinkOutcome::Kind::Refused:
    case LinkOutcome::Kind::Rejected:
        return o.reason;
    case LinkOutcome::Kind::BackupFailed:
    case LinkOutcome::Kind::RecordFailed:
        return o.reason + QStringLiteral(" Nothing was written.");
    case LinkOutcome::Kind::Cancelled:
        return QStringLiteral("Nothing was written.");
    case LinkOutcome::Kind::ReadBackDiffers:
        return readBackDiffers(o);
    case LinkOutcome::Kind::Unacknowledged:
        return unacknowledged(o);
    case LinkOutcome::Kind::NoAnswer:
        return noAnswer(o);
    case LinkOutcome::Kind::NotSent:
        return notSent(o);
    case LinkOutcome::Kind::LineLost:
        return lineLost(o);
    case LinkOutcome::Kind::PortLost:
        return portLost(o);
    }
    return QString();
}

// Takes the first blocksDone blocks of the chain as done and the others as not. With 1 and "read"
// it gives "Basic was read, Pedal Assist and Throttle Handle were not". The text has no full stop,
// so callers can place it inside a sentence. A count below 0 acts as 0, one above 3 as 3.
QString ChainProgress(int blocksDone, const char *verb) {
    QStringList done, rest;
    for (std::size_t i = 0; i < Chain.size(); ++i)
        (int(i) < blocksDone ? done : rest) << blockName(Chain[i]);
    const QString action = QString::fromLatin1(verb);
    if (done.isEmpty())
        return QStringLiteral("nothing was %1").arg(action);
    if (rest.isEmpty())
        return QStringLiteral("%1 %2 %3").arg(list(done), were(done), action);
    return QStringLiteral("%1 %2 %3, %4 %5 not")
        .arg(list(done), were(done), action, list(rest), were(rest));
}

// Groups blocks by what became of them, so a block in doubt is never counted as written or as
// unwritten. Groups without blocks are left out.
QString WriteSummary(int op, std::uint8_t target, const std::array<BlockWrite, 3> &writes) {
    QStringList stored, unknown, notStored, notSent;
    for (std::size_t i = 0; i < Chain.size(); ++i) {
        // A page write concerns one block; without this the other two would be listed as well, as
        // "not sent" if they were never handed over.
        if (op == opWritePage && Chain[i] != target)
            continue;
        const QString name = blockName(Chain[i]);
        switch (writes[i]) {
        case BlockWrite::Stored:
            stored << name;
            break;
        case BlockWrite::Unknown:
            unknown << name;
            break;
        case BlockWrite::NotStored:
            notStored << name;
            break;
        case BlockWrite::NotSent:
            notSent << name;
            break;
        }
    }
    QStringList parts;
    if (!stored.isEmpty())
        parts << QStringLiteral("%1 %2 written").arg(list(stored), were(stored));
    if (!unknown.isEmpty())
        parts << QStringLiteral("it is not known whether %1 %2 written")
                     .arg(list(unknown), were(unknown));
    if (!notStored.isEmpty())
        parts << QStringLiteral("%1 %2 not stored").arg(list(notStored), were(notStored));
    if (!notSent.isEmpty())
        parts << QStringLiteral("%1 %2 not sent").arg(list(notSent), were(notSent));
    // Semicolons keep the groups apart, since a group may itself contain commas. The result is
    // empty if a page write's target is not in the chain.
    return parts.join(QStringLiteral("; "));
}
