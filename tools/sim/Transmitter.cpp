/*
 * Sends queued answers one after another. tick() does all that is due, arms the one-shot timer for
 * the next due time and returns; step_, byte_ and stepStarted_ tell the next call where to go on.
 * Due times count from the start of a step, not from the last wake-up, so late timers do not add
 * up.
 */
#include "Transmitter.h"

#include "PseudoTerminal.h"

namespace sim {

Transmitter::Transmitter(PseudoTerminal &terminal, Sent sent, HangUp hangUp)
    : terminal_(terminal), sent_(std::move(sent)), hangUp_(std::move(hangUp)) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void Transmitter::queue(Answer answer) {
    answers_.append(std::move(answer));
    // With more than one answer queued, tick() is already waiting on the timer and reaches this
    // one in turn.
    if (answers_.size() == 1)
        tick();
}

void Transmitter::clear() {
    timer_.stop();
    answers_.clear();
    step_ = byte_ = 0;
    stepStarted_ = false;
    sentOfAnswer_.clear();
}

void Transmitter::schedule(qint64 dueNs) {
    // 8,333,333 ns become 9 ms; the next byte's due time does not inherit the excess.
    const qint64 waitNs = dueNs - now();
    // Round up, so that a byte never leaves before its time.
    timer_.start(int(waitNs <= 0 ? 0 : (waitNs + 999999) / 1000000));
}

void Transmitter::tick() {
    while (!answers_.isEmpty()) {
        Answer &answer = answers_.first();
        if (step_ >= answer.steps.size()) {
            sent_(sentOfAnswer_);
            answers_.removeFirst();
            step_ = byte_ = 0;
            stepStarted_ = false;
            sentOfAnswer_.clear();
            continue;
        }
        const TxStep &step = answer.steps.at(step_);
        if (!stepStarted_) {
            // An answer starts once its request is in and the line is free.
            const qint64 start = step_ == 0 ? std::max(answer.notBeforeNs, lastEndNs_) : lastEndNs_;
            stepDueNs_ = start + step.pauseNs;
            stepStarted_ = true;
            byte_ = 0;
        }
        if (now() < stepDueNs_) {
            schedule(stepDueNs_);
            return;
        }
        if (step.hangUp) {
            // Copied because clear() empties sentOfAnswer_. It also destroys the answer that step
            // refers to, so neither may be used afterwards.
            const QByteArray sentSoFar = sentOfAnswer_;
            clear();
            sent_(sentSoFar);
            hangUp_(!sentSoFar.isEmpty());
            return;
        }
        if (!step.paced) {
            terminal_.write(step.bytes);
            sentOfAnswer_.append(step.bytes);
            lastEndNs_ = now();
        } else {
            // Byte i leaves at the step's start plus i byte times.
            while (byte_ < step.bytes.size()) {
                // Byte 3 is due 25 ms after the start. After a late wake-up, all bytes already due
                // go out in one pass.
                const qint64 due = stepDueNs_ + byte_ * ByteTimeNs;
                if (now() < due) {
                    schedule(due);
                    return;
                }
                terminal_.write(step.bytes.mid(byte_, 1));
                sentOfAnswer_.append(step.bytes.at(byte_));
                ++byte_;
            }
            lastEndNs_ = stepDueNs_ + step.bytes.size() * ByteTimeNs;
        }
        ++step_;
        stepStarted_ = false;
    }
}

} // namespace sim
