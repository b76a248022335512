#pragma once
// Follows the serial ports while the port list may change: looks at them once a
// second, and at once when told of a device change, and tells when one has come
// or gone since the list was made.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class SerialPortWatch : public QObject {
    Q_OBJECT
public:
    explicit SerialPortWatch(QObject *parent = nullptr);

    // The ports as they are now are the ones the list shows; taken as a list
    // is made, before the system is asked for it.
    void takeCurrent();
    // Looks while started; nothing is told before the first takeCurrent.
    void start();
    void stop();
    bool isActive() const { return timer_.isActive(); }
    // Looks at once, as the next tick would, while started: the system has
    // just said that a device came or went.
    void lookNow();

signals:
    // The ports differ from the last ones taken.
    void portsChanged();

private:
    void look();
    QTimer timer_;
    // The ports last taken; none when that look failed.
    std::optional<QStringList> current_;
    bool taken_ = false;
};
