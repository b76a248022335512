#include "demo/DemoTransport.h"

#include <algorithm>

namespace {
// The controller forgets the bytes of an unfinished request after the line has
// been quiet this long.
constexpr qint64 RestSilenceNs = 100'000'000;
} // namespace

DemoTransport::DemoTransport(QObject *parent) : Transport(parent) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { deliverDue(); });
}

std::optional<QString> DemoTransport::open(const QString &, quint32 baud) {
    dropPending();
    baud_ = baud;
    open_ = true;
    return std::nullopt;
}

qint64 DemoTransport::byteNs() const {
    // 8 data bits, a start bit and a stop bit.
    return baud_ == 0 ? 0 : 10LL * 1'000'000'000LL / baud_;
}

bool DemoTransport::send(const QByteArray &frame) {
    if (!open_)
        return false;
    const qint64 now = clock_.nsecsElapsed();
    const qint64 start = std::max(now, requestEndNs_);
    if (start - requestEndNs_ >= RestSilenceNs) {
        parser_.takeUnknown();
        parser_.takeIncomplete();
    }
    requestEndNs_ = start + frame.size() * byteNs();
    parser_.feed(frame);
    for (const sim::Frame &request : parser_.takeFrames()) {
        const QByteArray answer = controller_.answer(request);
        if (answer.isEmpty())
            continue;
        answerEndNs_ = std::max(requestEndNs_, answerEndNs_) + answer.size() * byteNs();
        replies_.append({answerEndNs_, answer});
    }
    schedule();
    return true;
}

std::optional<QString> DemoTransport::restart() {
    dropPending();
    return std::nullopt;
}

void DemoTransport::close() {
    dropPending();
    open_ = false;
}

void DemoTransport::dropPending() {
    timer_.stop();
    replies_.clear();
    parser_.takeFrames();
    parser_.takeUnknown();
    parser_.takeIncomplete();
    requestEndNs_ = answerEndNs_ = 0;
}

void DemoTransport::schedule() {
    if (replies_.isEmpty())
        return;
    const qint64 waitNs = replies_.first().dueNs - clock_.nsecsElapsed();
    // Rounded up: no answer arrives before its time.
    timer_.start(int(waitNs <= 0 ? 0 : (waitNs + 999'999) / 1'000'000));
}

void DemoTransport::deliverDue() {
    // Each answer is a delivery of its own; the link may restart or close the
    // line as it takes one, which drops the rest.
    while (open_ && !replies_.isEmpty() && replies_.first().dueNs <= clock_.nsecsElapsed())
        emit received(replies_.takeFirst().bytes);
    schedule();
}
