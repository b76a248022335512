/*
 * Creates a pseudo-terminal pair and moves bytes through its master side without blocking. open()
 * sets up the master, then the slave descriptor that is kept open, and puts the line into raw
 * mode; the reads and writes then work on master_. A descriptor of -1 means closed, and the
 * methods test for it before they touch the system.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString SystemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open(QString *error) {
    close();
    hungUp_ = false;
    // The message is built before close(), whose system calls could change errno.
    auto fail = [&](const char *what) {
        if (error)
            *error = SystemError(what);
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("unlockpt");
    const char *name = ::ptsname(master_);
    if (name == nullptr)
        return fail("ptsname");
    slavePath_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveKeeper_ < 0)
        return fail("open slave");
    // Raw, 8 bits, no echo and no flow control, until a program sets its own.
    termios tio{};
    if (::tcgetattr(slaveKeeper_, &tio) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&tio);
    // Turns flow control off whatever cfmakeraw() has left set. With IXON on, 0x13 would halt the
    // output and 0x11 restart it, and neither would reach the reader as data.
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(slaveKeeper_, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    return true;
}

qint64 PseudoTerminal::write(const QByteArray &bytes) {
    if (master_ < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An error after some bytes went out is reported as that short count; -1 means that none
        // were written.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return done > 0 ? done : -1;
        break; // the terminal's queue is full: the rest is lost, as on a line
    }
    return done;
}

QByteArray PseudoTerminal::readAvailable() {
    QByteArray result;
    if (master_ < 0)
        return result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            result.append(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // On Linux the master reads EIO once no descriptor of the slave side is open, which
        // slaveKeeper_ prevents while it is held.
        if (n < 0 && errno == EIO)
            hungUp_ = true;
        break;
    }
    return result;
}

int PseudoTerminal::unreadBySlave() const {
    int count = 0;
    if (slaveKeeper_ < 0 || ::ioctl(slaveKeeper_, FIONREAD, &count) != 0)
        return 0;
    return count;
}

// Can be called repeatedly, since both descriptors go back to -1. From then on hungUp() is true,
// while slavePath_ keeps the last path.
void PseudoTerminal::close() {
    if (slaveKeeper_ >= 0)
        ::close(slaveKeeper_);
    if (master_ >= 0)
        ::close(master_);
    slaveKeeper_ = -1;
    master_ = -1;
}
