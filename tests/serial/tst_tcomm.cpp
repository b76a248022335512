// TComm on a real pseudo-terminal: this test holds the other end and plays
// the controller byte by byte.
#include "PseudoTerminal.h"
#include "system/Exceptions.h"
#include "serial/TComm.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// One piece of what the peer sends: a pause, then bytes.
struct Piece {
    // Counted from the end of the previous piece, so in the first piece it delays the start.
    int pauseMs;
    QByteArray bytes;
};
using Schedule = QList<Piece>;

// Sends the pieces at their times from a thread of its own, so that the pauses
// are real while the test's event loop runs.
class TimedSender {
public:
    // The schedule is copied into the thread, but the peer is held by reference and must stay open
    // until the destructor has returned.
    TimedSender(PseudoTerminal &peer, Schedule schedule)
        : thread_([&peer, schedule] {
              for (const Piece &piece : schedule) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMs));
                  peer.write(piece.bytes);
              }
          }) {}
    // Blocks until the last piece is sent. Destroying a std::thread that is still joinable would
    // end the program, and this also covers a test that returns early.
    ~TimedSender() { thread_.join(); }

private:
    std::thread thread_;
};

// Runs from 0 to 255, so it includes zero bytes, line ends and the XON and XOFF characters that a
// terminal might swallow or change.
QByteArray AllByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

QByteArray Joined(const QList<QByteArray> &chunks) {
    QByteArray all;
    for (const QByteArray &c : chunks)
        all += c;
    return all;
}

QList<int> Sizes(const QList<QByteArray> &chunks) {
    QList<int> sizes;
    for (const QByteArray &c : chunks)
        sizes.append(int(c.size()));
    return sizes;
}

// What the peer received, once count bytes are there (or the time is up).
QByteArray ReadPeer(PseudoTerminal &peer, int count, int timeoutMs = 5000) {
    // qWaitFor runs the event loop between reads. Its result is dropped on purpose: after a
    // timeout the bytes so far are returned, and the caller's comparison fails showing them. More
    // than count bytes may come back if they arrive together.
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += peer.readAvailable();
            return got.size() >= count;
        },
        timeoutMs);
    return got;
}

termios LineOf(const PseudoTerminal &peer) {
    termios tio{};
    // The settings belong to the terminal and not to one descriptor, so the peer's own descriptor
    // for the slave side shows what TComm has set.
    tcgetattr(peer.slaveFd(), &tio);
    return tio;
}

speed_t SpeedOf(const PseudoTerminal &peer) {
    const termios tio = LineOf(peer);
    return cfgetospeed(&tio);
}

double CpuSeconds() {
    rusage usage{};
    // RUSAGE_SELF adds up all threads of the process, so a reader spinning in a thread of its own
    // is counted too.
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Turns the outcome into a text that can be compared: the exception's message, or "(opened)" when
// no error was raised, so that an unexpected success is readable in the failure.
QString StartFailure(TComm &comm) {
    try {
        comm.StartComm();
    } catch (const ECommsError &e) {
        return e.message();
    }
    return QStringLiteral("(opened)");
}

} // namespace

Q_DECLARE_METATYPE(Schedule)

class TCommTest : public QObject {
    Q_OBJECT

    PseudoTerminal peer;
    // Held by pointer so that each test gets a fresh object and can destroy it in the middle of
    // its run.
    std::unique_ptr<TComm> comm;
    QList<QByteArray> chunks;

    // A link open on the peer's terminal at 1200 baud, recording every chunk.
    void openLink() {
        comm->SetCommName(peer.slavePath());
        comm->SetBaudRate(1200);
        comm->StartComm();
    }

private slots:
    void init() {
        QString error;
        QVERIFY2(peer.open(&error), qPrintable(error));
        chunks.clear();
        comm = std::make_unique<TComm>();
        connect(comm.get(), &TComm::OnReceiveData, this,
                [this](QObject *sender, const char *buffer, quint16 length) {
                    QCOMPARE(sender, comm.get());
                    // Makes a copy of its own, since the buffer is only lent for the length of the
                    // call.
                    chunks.append(QByteArray(buffer, length));
                });
    }

    void cleanup() {
        // The link goes first, so that it closes a line whose other end still exists and not one
        // that has been hung up.
        comm.reset();
        peer.close();
    }

    void receivedBytesAreCutIntoChunks_data() {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QList<int>>("expected");
        Schedule spaced;
        for (int i = 0; i < 7; ++i)
            spaced.append({8, QByteArray(1, char(0x50 + i))});
        QTest::newRow("7 bytes 8 ms apart: one chunk") << spaced << QList<int>{7};
        Schedule paused = spaced;
        // Each pause comes before its piece, so the long one at index 3 follows three bytes and
        // leaves four.
        paused[3].pauseMs = 150;
        QTest::newRow("150 ms pause after the third byte: 3 and 4") << paused << QList<int>{3, 4};
        QByteArray long1500;
        // Seven is odd, so the pattern runs through all 256 values before it repeats; lost or
        // swapped bytes show in the comparison.
        for (int i = 0; i < 1500; ++i)
            long1500.append(char(i * 7));
        // 1500 bytes are 1024 + 476: a chunk ends when it is full, even without a pause.
        QTest::newRow("1500 bytes back to back: 1024 and 476")
            << Schedule{{0, long1500}} << QList<int>{1024, 476};
        // A gap of 40 ms does not end a chunk, while the 150 ms above does.
        QTest::newRow("two replies 40 ms apart: one chunk")
            << Schedule{{0, "\x52\x18"}, {40, "\x53\x0B"}} << QList<int>{4};
    }

    void receivedBytesAreCutIntoChunks() {
        QFETCH(Schedule, schedule);
        QFETCH(QList<int>, expected);
        openLink();
        QByteArray sent;
        for (const Piece &p : schedule)
            sent += p.bytes;
        {
            // The inner block joins the sender before the chunks are checked. The wait is for the
            // total number of bytes, so a wrong cut fails below with the sizes shown and not as a
            // timeout.
            TimedSender sender(peer, schedule);
            QTRY_COMPARE_WITH_TIMEOUT(Joined(chunks).size(), sent.size(), 10000);
        }
        QCOMPARE(Sizes(chunks), expected);
        QCOMPARE(Joined(chunks), sent);
    }

    void everyByteValuePassesBothWays() {
        openLink();
        peer.write(AllByteValues());
        QTRY_COMPARE(Joined(chunks), AllByteValues());

        const QByteArray out = AllByteValues();
        // The length parameter has 16 bits; 256 fits.
        QVERIFY(comm->WriteCommData(out.constData(), quint16(out.size())));
        QCOMPARE(ReadPeer(peer, 256), out);
    }

    void lineSettingsAreTheControllers() {
        openLink();
        const termios tio = LineOf(peer);
        QCOMPARE(cfgetospeed(&tio), speed_t(B1200));
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        // Both bits clear means no parity and one stop bit.
        QCOMPARE(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        // Binary data: no flow-control characters, no line editing, no echo.
        QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
        QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    }

    void baudRateAppliesAtOnceAndOnlyWhenChanged() {
        comm->SetCommName(peer.slavePath());
        comm->SetBaudRate(9600);
        comm->StartComm();
        QCOMPARE(SpeedOf(peer), speed_t(B9600));

        comm->SetBaudRate(1200);
        // Read while the port is open: the new rate must reach the line without a restart.
        QCOMPARE(SpeedOf(peer), speed_t(B1200));

        // Someone else changes the line; the value already set touches nothing.
        termios tio = LineOf(peer);
        // Sets a rate that the component does not know of. If SetBaudRate(1200) wrote to the line
        // again, 4800 would be gone and the check below would fail.
        cfsetospeed(&tio, B4800);
        cfsetispeed(&tio, B4800);
        tcsetattr(peer.slaveFd(), TCSANOW, &tio);
        comm->SetBaudRate(1200);
        QCOMPARE(SpeedOf(peer), speed_t(B4800));

        // A closed port keeps the value for its next opening.
        comm->StopComm();
        comm->SetBaudRate(2400);
        QCOMPARE(comm->BaudRate(), 2400u);
        comm->StartComm();
        QCOMPARE(SpeedOf(peer), speed_t(B2400));
    }

    void startFailuresCarryTheirTexts_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing device") << QStringLiteral("/dev/quorvel-no-such-port")
                                        << QStringLiteral("Error opening serial port");
        QTest::newRow("empty name") << QString() << QStringLiteral("Error opening serial port");
        QTest::newRow("regular file")
            << QStringLiteral("<file>") << QStringLiteral("File handle is not a comm handle ");
        QTest::newRow("/dev/null")
            << QStringLiteral("/dev/null") << QStringLiteral("File handle is not a comm handle ");
        QTest::newRow("held by another link")
            << QStringLiteral("<held>")
            << QStringLiteral("Error opening serial port: the port is in use by another program");
    }

    void startFailuresCarryTheirTexts() {
        QFETCH(QString, device);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Declared out here because it must keep the terminal open until after the failed start;
        // in the other rows it is never opened.
        TComm holder;
        if (device == QLatin1String("<file>")) {
            device = dir.filePath(QStringLiteral("port"));
            QFile file(device);
            // Opening for writing creates the empty file; it exists, but it is not a terminal.
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (device == QLatin1String("<held>")) {
            device = peer.slavePath();
            holder.SetCommName(device);
            holder.StartComm();
        }
        comm->SetCommName(device);
        // The failed start must also leave the object closed and refusing writes, which the next
        // two checks cover.
        QCOMPARE(StartFailure(*comm), message);
        QVERIFY(!comm->IsOpen());
        QVERIFY(!comm->WriteCommData("\x11\x52", 2));

        // Nothing is left half open: the same component opens a good port.
        holder.StopComm();
        // The held row needs the holder to have let go by now, as both use the same terminal.
        comm->SetCommName(peer.slavePath());
        comm->StartComm();
        QVERIFY(comm->IsOpen());
    }

    // The hint names the device behind a link, and the group only when joining
    // it would help; otherwise it says that the device needs a rule.
    void deniedAccessNamesTheDeviceAndTheGroup_data() {
        QTest::addColumn<bool>("groupMayUse");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("hint");
        QTest::newRow("group dialout may use it") << true << false << "dialout group, then log out";
        QTest::newRow("through a link") << true << true << "dialout group, then log out";
        QTest::newRow("only root may") << false << false << "needs a rule";
    }
    void deniedAccessNamesTheDeviceAndTheGroup() {
        QFETCH(bool, groupMayUse);
        QFETCH(bool, throughLink);
        QFETCH(QString, hint);
        QTemporaryDir dir;
        // Another user must be able to look at the device, as at /dev.
        QVERIFY(chmod(dir.path().toLocal8Bit().constData(), 0755) == 0);
        // A plain file stands in for the device: access is refused before it matters what kind of
        // file it is.
        const QString device = dir.filePath(QStringLiteral("ttyUSB7"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (groupMayUse) {
            const group *dialout = getgrnam("dialout");
            // Only root may give a file to a group it does not belong to; others pass only when
            // dialout is their effective group.
            if (dialout == nullptr || (geteuid() != 0 && getegid() != dialout->gr_gid))
                QSKIP("cannot give a file to the dialout group here");
            // A user id of -1 leaves the owner as it is.
            QVERIFY(chown(device.toLocal8Bit().constData(), uid_t(-1), dialout->gr_gid) == 0);
            // Mode 0060 lets the group read and write but not the owner. The owner's bits are the
            // ones that count for the owner, so the start is refused even when the test itself
            // owns the file.
            QVERIFY(chmod(device.toLocal8Bit().constData(), 0060) == 0);
        } else {
            QVERIFY(file.setPermissions({}));
        }
        // In the link row the component gets the link's name, while the message is expected to
        // name the file behind it.
        const QString name = throughLink ? dir.filePath(QStringLiteral("ttyQuorvel")) : device;
        if (throughLink)
            QVERIFY(QFile::link(device, name));
        comm->SetCommName(name);
        QString message;
        if (geteuid() == 0) {
            // Root may use anything; try as an ordinary user.
            const passwd *nobody = getpwnam("nobody");
            if (nobody == nullptr)
                QSKIP("no user 'nobody' to try as");
            // Only the effective user changes, so the process can become root again two lines
            // below.
            QVERIFY(seteuid(nobody->pw_uid) == 0);
            // The text is stored and checked later, after root is back, so a failed check cannot
            // leave the process running as the other user.
            message = StartFailure(*comm);
            QVERIFY(seteuid(0) == 0);
        } else {
            message = StartFailure(*comm);
        }
        const QStringList lines = message.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 2, qPrintable(message));
        QCOMPARE(lines.at(0), QStringLiteral("Error opening serial port."));
        // Compares with device and not with name, so the row with the link fails if the link
        // itself is named.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("You may not use %1").arg(device)),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).contains(hint), qPrintable(lines.at(1)));
    }

    void secondStartLeavesThePortWorking() {
        openLink();
        // The second start must raise its error without disturbing the open port, so bytes are
        // then sent in both directions.
        QCOMPARE(StartFailure(*comm), QStringLiteral("This serial port already opened"));
        QVERIFY(comm->IsOpen());
        peer.write("\x51\x10");
        QTRY_COMPARE(Joined(chunks), QByteArray("\x51\x10"));
        QVERIFY(comm->WriteCommData("\x11\x53", 2));
        QCOMPARE(ReadPeer(peer, 2), QByteArray("\x11\x53"));
    }

    void writesAreRefusedOnAClosedPortAndForNoBytes() {
        QVERIFY(!comm->WriteCommData("\x11\x52", 2));
        openLink();
        QVERIFY(!comm->WriteCommData("\x11\x52", 0));
        comm->StopComm();
        QVERIFY(!comm->WriteCommData("\x11\x52", 2));
        comm->StopComm(); // on a closed port: nothing

        // Nothing of the refused writes went out: the first byte is the next one.
        comm->StartComm();
        // "Z" does not occur in the refused writes, so if one of them had gone out, the first byte
        // read would be a different one.
        QVERIFY(comm->WriteCommData("Z", 1));
        QCOMPARE(ReadPeer(peer, 1), QByteArray("Z"));
    }

    void unpluggedPortFallsSilentAndClosesQuietly() {
        openLink();
        peer.write("\x52\x18");
        // Waits for the first chunk to be delivered, so that the later byte cannot join it.
        QTRY_COMPARE(chunks.size(), 1);

        peer.write("\x53"); // an unfinished chunk, lost with the line
        peer.close();
        // The hang-up may be noticed only after a while, so writing is repeated until it is
        // refused.
        QVERIFY(QTest::qWaitFor([&] { return !comm->WriteCommData("\x11\x52", 2); }, 5000));
        // A device left open after a hang-up reports its error in a busy loop.
        const double cpuBefore = CpuSeconds();
        QTest::qWait(500);
        // In half a second of waiting a spinning thread would use close to 0.5 s; the limit of 0.1
        // s leaves room for the event loop.
        QVERIFY2(CpuSeconds() - cpuBefore < 0.1,
                 qPrintable(QStringLiteral("%1 s of CPU").arg(CpuSeconds() - cpuBefore)));
        QCOMPARE(chunks.size(), 1);
        // The hang-up does not close the port by itself: writes are refused, but IsOpen stays true
        // until StopComm.
        QVERIFY(comm->IsOpen());
        comm->StopComm();
        QVERIFY(!comm->IsOpen());
    }

    void handlerMayRestartThePort() {
        openLink();
        int restarts = 0;
        // Slots run in the order they were connected, so the one from init has stored the chunk
        // before this one stops the port.
        connect(comm.get(), &TComm::OnReceiveData, this, [&] {
            comm->StopComm();
            comm->StartComm();
            ++restarts;
        });
        peer.write("\x51\x10\x54\x4D");
        // Bytes are sent only after the restart has happened; until then they could belong to the
        // old opening.
        QTRY_COMPARE(restarts, 1);
        QVERIFY(comm->WriteCommData("\x11\x52", 2));
        QCOMPARE(ReadPeer(peer, 2), QByteArray("\x11\x52"));
        peer.write("\x52\x18");
        // Two chunks in all: the restart neither loses the second one nor delivers the first
        // again.
        QTRY_COMPARE(chunks.size(), 2);
        QCOMPARE(chunks.at(1), QByteArray("\x52\x18"));
    }

    void chunksFinishedBeforeStopAreStillDelivered() {
        openLink();
        peer.write("\x54\x06");
        // The user-interface thread is busy (as in the link's fixed waits)
        // while the chunk is finished; then the port is restarted.
        QThread::msleep(300);
        comm->StopComm();
        // StopComm must not call the handler itself; delivery waits for the event loop, which runs
        // again in QTRY_COMPARE.
        QVERIFY(chunks.isEmpty());
        comm->StartComm();
        QTRY_COMPARE(chunks, QList<QByteArray>{QByteArray("\x54\x06")});
    }

    void stopDropsBytesNotYetSent() {
        openLink();
        // The peer reads nothing, so the bytes pile up on our side.
        const QByteArray block(65535, '\x16');
        for (int i = 0; i < 16; ++i)
            QVERIFY(comm->WriteCommData(block.constData(), quint16(block.size())));
        comm->StopComm();
        QByteArray reached;
        // Reads until nothing more is there. Fewer bytes than were written means that StopComm
        // dropped the rest and did not send it later.
        for (QByteArray got; !(got = peer.readAvailable()).isEmpty();)
            reached += got;
        QVERIFY2(reached.size() < 16 * block.size(), qPrintable(QString::number(reached.size())));
    }

    void modalLoopsKeepDelivering() {
        openLink();
        // depth counts handler calls that have not returned, and deepest keeps the highest value:
        // 2 means that a chunk was delivered inside the handler of another.
        int depth = 0, deepest = 0;
        connect(comm.get(), &TComm::OnReceiveData, this, [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            // Only the first chunk opens the local loop; the nested call finds two chunks and
            // returns at once.
            if (chunks.size() == 1) {
                // As a message box does: wait in a local loop for the user.
                peer.write("\x53\x0B");
                QEventLoop box;
                // Ends the loop after five seconds if no second chunk comes, so that a failure
                // does not hang the test.
                QTimer::singleShot(5000, &box, &QEventLoop::quit);
                // Using the loop as context removes the connection together with it. The queued
                // call makes the loop quit after the nested delivery has returned.
                connect(comm.get(), &TComm::OnReceiveData, &box, &QEventLoop::quit,
                        Qt::QueuedConnection);
                box.exec();
            }
            --depth;
        });
        peer.write("\x52\x18");
        QTRY_COMPARE(chunks.size(), 2);
        // The second chunk is stored while the first handler is still running, so this waits until
        // the handlers have returned; they refer to local variables of this function.
        QTRY_COMPARE(depth, 0);
        QCOMPARE(deepest, 2);
        QCOMPARE(chunks.at(1), QByteArray("\x53\x0B"));
    }

    void destroyingAnOpenLinkClosesTheDevice() {
        openLink();
        // Leaves traffic in both directions that nobody has handled, so that the link is destroyed
        // while it may still be busy.
        peer.write("\x52\x18");
        QVERIFY(comm->WriteCommData("\x11\x52", 2));
        comm.reset();
        // The device is free again for the next program.
        TComm next;
        next.SetCommName(peer.slavePath());
        // A device still held by the old link would make this raise the "in use" error.
        next.StartComm();
        QVERIFY(next.IsOpen());
    }
};

// A core application is enough here: the tests need an event loop but no windows.
QTEST_GUILESS_MAIN(TCommTest)
#include "tst_tcomm.moc"
