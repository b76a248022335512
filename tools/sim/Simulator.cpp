#include "Simulator.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sim {

namespace {
// Bytes that form no request are reported once the line has been quiet this long.
constexpr int RestSilenceMs = 100;
} // namespace

Simulator::Simulator(Output output)
    : output_(std::move(output)), transmitter_(
                                      terminal_,
                                      [this](const QByteArray &bytes) {
                                          if (!bytes.isEmpty())
                                              log(QStringLiteral("TX ") + Hex(bytes));
                                      },
                                      [this](bool bytesSent) {
                                          if (bytesSent)
                                              hangUpWhenRead();
                                          else
                                              hangUp();
                                      }) {
    silence_.setSingleShot(true);
    silence_.setInterval(RestSilenceMs);
    connect(&silence_, &QTimer::timeout, this, [this] { endOfSilence(); });
}

// main() has already called shutdown() on a normal exit, so shutdown() must bear a second call.
Simulator::~Simulator() {
    shutdown();
}

bool Simulator::start(QString &error) {
    if (!terminal_.open(&error))
        return false;
    // Needs the descriptor of an open terminal, so it is made after open(). hangUp() and
    // shutdown() drop it before they close that descriptor.
    notifier_ = std::make_unique<QSocketNotifier>(terminal_.masterFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readTerminal(); });
    // A new terminal may have another path, so the link is renewed before the path is announced.
    updateLink();
    log(QStringLiteral("PTY ") + terminal_.slavePath());
    return true;
}

bool Simulator::setLinkPath(const QString &path, QString &error) {
    const QFileInfo existing(path);
    // exists() follows links, so a dangling link left behind passes, and so does a link with a
    // live target. A real file or directory is refused, because updateLink() unlinks whatever
    // stands at the path.
    if (existing.exists() && !existing.isSymLink()) {
        error = QStringLiteral("%1 exists and is no symbolic link").arg(path);
        return false;
    }
    link_ = path;
    updateLink();
    return true;
}

void Simulator::updateLink() {
    // start() and setLinkPath() may come in either order. The first call returns here, and the
    // second has both path and terminal and makes the link.
    if (link_.isEmpty() || !terminal_.isOpen())
        return;
    // symlink() fails if the name is taken, so the old entry goes first; there may be none, so
    // that result is ignored. A failed link is only logged, and the terminal stays usable by its
    // own path.
    const QByteArray linkPath = link_.toLocal8Bit();
    ::unlink(linkPath.constData());
    if (::symlink(terminal_.slavePath().toLocal8Bit().constData(), linkPath.constData()) != 0)
        log(QStringLiteral("NOTE cannot link %1: %2")
                .arg(link_, QString::fromLocal8Bit(std::strerror(errno))));
}

void Simulator::shutdown() {
    // Stops the send timer first, so that no tick writes to a closed terminal.
    transmitter_.clear();
    notifier_.reset();
    terminal_.close();
    // The name is tested again because something other than a link may have taken it since.
    if (!link_.isEmpty() && QFileInfo(link_).isSymLink())
        ::unlink(link_.toLocal8Bit().constData());
}

void Simulator::readTerminal() {
    const QByteArray bytes = terminal_.readAvailable();
    if (terminal_.hungUp()) {
        // Cannot happen while we keep the slave side open; stop listening anyway.
        notifier_->setEnabled(false);
        return;
    }
    if (bytes.isEmpty())
        return;
    // Read from the transmitter's clock, because notBeforeNs is later compared with that clock.
    // Every frame from this read gets the same arrival time.
    const qint64 receivedNs = transmitter_.now();
    parser_.feed(bytes);
    for (const Frame &frame : parser_.takeFrames())
        handle(frame, receivedNs);
    // start() on a running timer restarts it, so the 100 ms count from the latest bytes: pieces 60
    // ms apart cause no report.
    if (parser_.hasRest())
        silence_.start();
    else
        silence_.stop();
}

// Taking the bytes also empties the parser, so an abandoned request is not continued by bytes that
// come later.
void Simulator::endOfSilence() {
    const QByteArray unknown = parser_.takeUnknown();
    if (!unknown.isEmpty()) {
        log(QStringLiteral("RX ") + Hex(unknown));
        log(QStringLiteral("IGNORED unknown"));
    }
    const QByteArray incomplete = parser_.takeIncomplete();
    if (!incomplete.isEmpty()) {
        log(QStringLiteral("RX ") + Hex(incomplete));
        log(QStringLiteral("IGNORED incomplete"));
    }
}

void Simulator::handle(const Frame &frame, qint64 receivedNs) {
    log(QStringLiteral("RX ") + Hex(frame.bytes));
    switch (frame.kind) {
    case Frame::Identity:
        answer(controller_.dataReply(BlkInfo), true, receivedNs, int(frame.bytes.size()));
        return;
    case Frame::Read:
        answer(controller_.dataReply(std::uint8_t(frame.bytes.at(1))), true, receivedNs,
               int(frame.bytes.size()));
        return;
    case Frame::Write:
        handleWrite(frame, receivedNs);
        return;
    case Frame::Unknown:
        log(QStringLiteral("IGNORED unknown"));
        return;
    }
}

void Simulator::handleWrite(const Frame &frame, qint64 receivedNs) {
    const WriteVerdict verdict = controller_.judgeWrite(frame);
    const std::uint8_t block = verdict.block;
    switch (verdict.kind) {
    case WriteVerdict::WrongLength:
        log(QStringLiteral("IGNORED length %1, the block has %2")
                .arg(verdict.length)
                .arg(DataLength(block)));
        return;
    case WriteVerdict::WrongChecksum:
        log(QStringLiteral("IGNORED checksum %1, expected %2")
                .arg(Hex(QByteArray(1, char(verdict.checksum))),
                     Hex(QByteArray(1, char(verdict.expected)))));
        return;
    case WriteVerdict::Rejected:
        log(QStringLiteral("REJECTED %1 %2 k=%3 %4")
                .arg(BlockName(block))
                .arg(verdict.rejected->index)
                .arg(verdict.rejected->k)
                .arg(QLatin1String(verdict.rejected->name)));
        break;
    case WriteVerdict::Accepted: {
        QByteArray stored = verdict.data;
        QStringList applied;
        if (const std::optional<int> kept = faults_.keptByte(applied);
            kept && *kept >= 0 && *kept < stored.size()) {
            stored[*kept] = controller_.state.block(block)->at(*kept);
            log(QStringLiteral("FAULT ") + applied.join(QLatin1Char(' ')));
        }
        controller_.store(block, stored);
        log(QStringLiteral("STORED %1 %2").arg(BlockName(block), Hex(stored)));
        break;
    }
    }
    answer(verdict.acknowledgement, false, receivedNs, int(frame.bytes.size()));
}

void Simulator::answer(const QByteArray &reply, bool isDataReply, qint64 receivedNs,
                       int requestSize) {
    QStringList applied;
    const QList<TxStep> steps =
        faults_.shape(reply, isDataReply, pacing_, controller_.framing, applied);
    if (!applied.isEmpty())
        log(QStringLiteral("FAULT ") + applied.join(QLatin1Char(' ')));
    if (steps.isEmpty())
        return;
    Answer a;
    // The request has only fully arrived once its bytes crossed the line.
    a.notBeforeNs = receivedNs + (pacing_ ? requestSize * ByteTimeNs : 0);
    a.steps = steps;
    transmitter_.queue(a);
}

void Simulator::hangUpWhenRead(int waitedMs, bool seenUnread) {
    // The bytes reach the slave side a moment after they were written, so
    // "nothing unread" counts only once they were seen waiting.
    constexpr int StepMs = 2, MostMs = 500;
    // The wait ends when bytes were seen unread at one poll and are gone at a later one. If the
    // tool never reads, or reads between two polls so that they are never seen, it ends after 500
    // ms.
    const bool unread = terminal_.unreadBySlave() > 0;
    if ((unread || !seenUnread) && waitedMs < MostMs) {
        QTimer::singleShot(StepMs, this, [this, waitedMs, seen = seenUnread || unread] {
            hangUpWhenRead(waitedMs + StepMs, seen);
        });
        return;
    }
    hangUp();
}

// The parser is emptied so that half a request is not joined to bytes from the next terminal. The
// link stays until start() renews it or shutdown() removes it.
void Simulator::hangUp() {
    transmitter_.clear();
    silence_.stop();
    parser_.takeUnknown();
    parser_.takeIncomplete();
    parser_.takeFrames();
    notifier_.reset();
    terminal_.close();
    log(QStringLiteral("HANGUP"));
}

// Stops at the first failing command; those before it stay in effect.
bool Simulator::runStateFile(const QString &path, QString &error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        const int hash = line.indexOf(QLatin1Char('#'));
        // "pacing off # quick" becomes "pacing off". Lines left empty are skipped but counted, so
        // the reported number matches the file.
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QString result = execute(line);
        if (result.startsWith(QLatin1String("ERR"))) {
            error = QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(result.mid(4));
            return false;
        }
    }
    return true;
}

} // namespace sim
