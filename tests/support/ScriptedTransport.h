#pragma once
// A line to a controller held in memory, for tests of the link without a port:
// it records every frame sent, and the test (or onSend) delivers the answers,
// hangs the line up, or makes the next opening fail.
#include "link/Transport.h"

#include <QList>
#include <functional>

class ScriptedTransport final : public Transport {
public:
    using Transport::Transport;

    // Every frame handed over, oldest first.
    QList<QByteArray> frames;
    // Runs as each frame is handed over.
    std::function<void(const QByteArray &)> onSend;
    // When set, open() fails with it.
    QString openError;
    // When set, the next restart() fails with it (and the line stays closed).
    QString restartError;
    // False: send() refuses the next frames.
    bool accepts = true;
    int restarts = 0;

    std::optional<QString> open(const QString &, quint32) override {
        if (!openError.isEmpty())
            return openError;
        open_ = true;
        return std::nullopt;
    }
    bool send(const QByteArray &frame) override {
        if (!open_ || !accepts)
            return false;
        frames << frame;
        if (onSend)
            onSend(frame);
        return true;
    }
    void setSpeed(quint32) override {}
    std::optional<QString> restart() override {
        if (!open_)
            return std::nullopt;
        ++restarts;
        if (!restartError.isEmpty()) {
            open_ = false;
            return std::exchange(restartError, QString());
        }
        return std::nullopt;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    void deliver(const QByteArray &bytes) { emit received(bytes); }
    void hangUp() { emit lineLost(); }

private:
    bool open_ = false;
};
