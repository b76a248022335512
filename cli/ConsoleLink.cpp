#include "cli/ConsoleLink.h"

#include "platform/Exceptions.h"
#include "protocol/Communication.h"
#include "protocol/WriteAcknowledgements.h"

namespace {
// The window's connect timer: the identity request is repeated this long after
// the last one until the controller answers.
constexpr int ConnectRetryMs = 500;
// The line speed the port opens with.
constexpr quint32 OpeningSpeed = 1200;
} // namespace

ConsoleLink::ConsoleLink(QObject *parent) : QObject(parent) {
    connectTimer_.setInterval(ConnectRetryMs);
    replyTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        guarded([this] {
            connectTimer_.stop();
            SendConnectRequest(*this);
        });
    });
    connect(&replyTimer_, &QTimer::timeout, this, [this] {
        guarded([this] {
            if (pending.active() && pending.kind() != ReplyKind::Identity)
                lineFailed_ = true;
            HandleReplyTimeout(*this);
        });
    });
    connect(&comm_, &TComm::OnReceiveData, this,
            [this](QObject *, const char *bytes, quint16 length) {
                guarded([&] { RouteReply(*this, QByteArray(bytes, length)); });
            });
    connect(&comm_, &TComm::OnLinkLost, this, [this](QObject *) {
        guarded([this] {
            lineFailed_ = true;
            HandleLinkLost(*this);
        });
    });
}

ConsoleLink::~ConsoleLink() {
    connectTimer_.stop();
    replyTimer_.stop();
    comm_.disconnect(this);
}

template <class Start> ConsoleLink::Outcome ConsoleLink::run(Start &&start) {
    outcome_ = {};
    shownField_.reset();
    lineFailed_ = false;
    finished_ = false;
    start();
    // An operation may have ended while it started (a request that could not be sent).
    if (!finished_)
        loop_.exec();
    // A read-back that disagrees names its first field after its message.
    if (outcome_.status == ExitStatus::Refused && !outcome_.field)
        outcome_.field = shownField_;
    return outcome_;
}

template <class Handler> void ConsoleLink::guarded(Handler &&handler) noexcept {
    try {
        handler();
        return;
    } catch (const EError &e) {
        record(ExitStatus::NoLink, e.message());
    } catch (const std::exception &e) {
        record(ExitStatus::NoLink, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        record(ExitStatus::NoLink, QStringLiteral("Unknown failure"));
    }
    finish();
}

void ConsoleLink::record(ExitStatus status, const QString &message) {
    // The first failure is the one to tell; a success gives way to a later failure.
    if (outcome_.status != ExitStatus::Done)
        return;
    outcome_.status = status;
    outcome_.message = message;
}

void ConsoleLink::finish() {
    finished_ = true;
    // The loop ends once the running handler has returned, so that what the
    // handler does after this is recorded too.
    loop_.quit();
}

ConsoleLink::Outcome ConsoleLink::connectTo(const QString &port, int timeoutMs) {
    comm_.SetCommName(port);
    comm_.SetBaudRate(OpeningSpeed);
    try {
        comm_.StartComm();
    } catch (const ECommsError &e) {
        return {ExitStatus::NoLink, e.message(), std::nullopt, QString(), false};
    }
    connectTimer_.stop();
    pending.clear();
    setNextOp(opConnect);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [&] { guarded([&] { giveUp(port, timeoutMs); }); });
    deadline.start(timeoutMs);
    connecting_ = true;
    Outcome outcome = run([this] { SendConnectRequest(*this); });
    connecting_ = false;
    return outcome;
}

void ConsoleLink::giveUp(const QString &port, int timeoutMs) {
    // The identity came in the same turn of the event loop.
    if (finished_)
        return;
    connectTimer_.stop();
    pending.clear();
    comm_.StopComm();
    nextOp_ = opIdle;
    record(ExitStatus::NoLink,
           QStringLiteral("The controller on %1 did not answer within %2 s. Check the cable and "
                          "the controller's power, then try again.")
               .arg(port, QString::number(timeoutMs / 1000.0)));
    finish();
}

ConsoleLink::Outcome ConsoleLink::readAll() {
    return run([this] { StartReadAll(*this); });
}

ConsoleLink::Outcome ConsoleLink::fetch() {
    return run([this] { StartFetch(*this); });
}

ConsoleLink::Outcome ConsoleLink::writeAll(const Settings &settings) {
    values_ = settings;
    values_.identity = identity();
    writing_ = true;
    Outcome outcome;
    try {
        outcome = run([this] { StartWriteAll(*this); });
    } catch (const EError &refusal) {
        // Nothing was sent: the operation never began.
        finished_ = true;
        outcome = {ExitStatus::Refused, refusal.message(), shownField_, QString(), true};
    }
    writing_ = false;
    return outcome;
}

// --- LinkHost ---

void ConsoleLink::setNextOp(int op) {
    const bool ended = nextOp_ != opIdle && nextOp_ != opConnect && op == opIdle;
    nextOp_ = op;
    if (ended)
        finish();
}

bool ConsoleLink::sendFrame(const QByteArray &frame) {
    const bool sent = comm_.WriteCommData(frame.constData(), quint16(frame.size()));
    if (!sent)
        lineFailed_ = true;
    return sent;
}

void ConsoleLink::setLineSpeed(quint32 baud) {
    comm_.SetBaudRate(baud);
}

void ConsoleLink::restartPort() {
    // A port closed meanwhile (a lost line) stays closed.
    if (!comm_.IsOpen())
        return;
    comm_.StopComm();
    comm_.StartComm();
}

void ConsoleLink::closePort() {
    comm_.StopComm();
}

void ConsoleLink::startConnectTimer() {
    connectTimer_.start();
}

void ConsoleLink::stopConnectTimer() {
    connectTimer_.stop();
}

void ConsoleLink::startReplyTimer(int ms) {
    replyTimer_.start(ms);
}

void ConsoleLink::stopReplyTimer() {
    replyTimer_.stop();
}

Settings ConsoleLink::pageValues() const {
    return values_;
}

void ConsoleLink::takeIdentity(const ControllerIdentity &identity) {
    values_.identity = identity;
}

void ConsoleLink::linkReady() {
    if (connecting_)
        finish();
}

void ConsoleLink::linkLost() {
    connectTimer_.stop();
    lineFailed_ = true;
    finish();
}

void ConsoleLink::takeBlock(std::uint8_t, const Settings &settings, FieldSet) {
    values_ = settings;
}

void ConsoleLink::showField(FieldId field) {
    shownField_ = field;
}

void ConsoleLink::showError(const QString &text) {
    // Every failure of the line is the line's. Otherwise a write that fails
    // before its backup is saved failed for the backup folder; after it, the
    // controller took a block with neither a success nor a rejection, or a
    // read-back disagreed.
    ExitStatus status = ExitStatus::Refused;
    if (lineFailed_ || connecting_)
        status = ExitStatus::NoLink;
    else if (writing_ && backupBeforeWriting && lastBackup.isEmpty())
        status = ExitStatus::Usage;
    record(status, text);
    finish();
}

void ConsoleLink::showSuccess(const QString &text) {
    if (outcome_.message.isEmpty())
        outcome_.message = text;
}

void ConsoleLink::showProgress(const LinkProgress &progress) {
    if (onProgress)
        onProgress(progress.text());
}

void ConsoleLink::showRejection(const RejectionReport &report) {
    const bool chain = nextOp_ == opWriteAll;
    record(ExitStatus::Refused, report.message);
    outcome_.field = report.field;
    if (chain)
        outcome_.progress = ChainProgress(blocksDone, "written");
}
