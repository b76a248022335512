#pragma once
// A pseudo-terminal pair: the program keeps the master side, and the slave
// side's path is what a serial program opens as its port. The pair is in raw
// mode, so every byte value passes unchanged in both directions.
#include <QByteArray>
#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Opens a new pair; on failure error (when given) tells why.
    bool open(QString *error = nullptr);
    bool isOpen() const { return master_ >= 0; }
    // The master side, non-blocking; -1 when closed.
    int masterFd() const { return master_; }
    // Our own descriptor of the slave side (for its line settings); -1 when closed.
    int slaveFd() const { return slaveKeeper_; }
    // The device path of the slave side, e.g. /dev/pts/3.
    QString slavePath() const { return slavePath_; }

    // Writes what the terminal takes now (it never blocks); -1 on failure.
    qint64 write(const QByteArray &bytes);
    // Everything received so far; empty when nothing waits.
    QByteArray readAvailable();
    // Bytes written to the master that the slave side has not read yet.
    int unreadBySlave() const;
    // True once the slave side has been closed for good or the pair is closed.
    bool hungUp() const { return hungUp_ || master_ < 0; }

    // Hangs up: the program on the slave side sees its device go away.
    void close();

private:
    int master_ = -1;
    // Held open by us, so that the master does not see a hang-up each time the
    // program on the slave side closes and reopens its port.
    int slaveKeeper_ = -1;
    QString slavePath_;
    bool hungUp_ = false;
};
