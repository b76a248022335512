// The console program quorvel, run as a script runs it, against the controller
// simulator on a pseudo-terminal: what goes over the line, what it prints and
// how it exits.
#include "settings/FieldCatalogue.h"
#include "settings/FieldExplanations.h"
#include "support/QuorvelProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A pseudo-terminal to give quorvel as its standard error, so that it shows
// progress as it does to a person.
class Terminal {
public:
    // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal, and
    // O_NONBLOCK lets written() stop when nothing is waiting. The path is set only after the grant
    // and the unlock succeeded, so an empty path stands for a failure of any of the three calls.
    Terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            path_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~Terminal() {
        if (master_ >= 0)
            ::close(master_);
    }
    // A copy would close the same descriptor a second time.
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // The device to open; empty when there is none.
    const QString &path() const { return path_; }
    // What was written to it so far.
    QByteArray written() const {
        // Reading takes the bytes out of the terminal, so a second call returns only what came
        // since. The loop ends at the first read that gives nothing or fails, which is how a
        // non-blocking descriptor reports that no more is waiting.
        QByteArray all;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(master_, chunk, sizeof chunk)) > 0)
            all.append(chunk, n);
        return all;
    }

private:
    int master_ = -1;
    QString path_;
};

} // namespace

class QuorvelTest : public QObject {
    Q_OBJECT

private slots:
    // Read Flash saved as a profile, and that profile written, send the
    // controller back exactly the bytes it held, 0x11 and 0x13 among them. The
    // profile is a new file's, whatever stood at its path before; the backup
    // taken before writing holds the same values, in the window's folder.
    void readThenWriteRoundTripsOnTheWire() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // 0x11 and 0x13 are the XON and XOFF characters, which a port with software flow control
        // would swallow. They stand in all three blocks, so a loss in either direction shows.
        QVERIFY(sim.command("set basic 29 11 05 0A 0F 14 19 1E 23 28 2D 32 "
                            "13 18 1D 22 27 2C 31 36 3B 40 37 43"));
        QVERIFY(sim.command("set pas 03 05 11 13 07 20 2A 64 08 C8 50"));
        QVERIFY(sim.command("set throttle 0C 24 01 03 13 11"));
        // Taken before quorvel runs, in the order in which the blocks are written, so it can be
        // compared with the joined frames below.
        const QByteArray held = sim.block("basic") + sim.block("pas") + sim.block("throttle");

        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.el"));
        const QString replaced = dir.filePath(QStringLiteral("replaced.el"));
        // The old file has a comment and a key of its own; if the read merged into it instead of
        // replacing it, the two saved files would differ.
        QFile old(replaced);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("; notes of another bike\r\n[Basic]\r\nXYZ=1\r\n");
        old.close();
        for (const QString &path : {fresh, replaced}) {
            const QuorvelRun read = RunQuorvel({"read", "--port", sim.portPath(), "-o", path});
            QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));
        }
        // The first two Basic bytes in decimal: 0x29 is 41 and 0x11 is 17.
        QVERIFY(FileContents(fresh).startsWith("[Basic]\r\nLBP=41\r\nLC=17\r\n"));
        QCOMPARE(FileContents(replaced), FileContents(fresh));

        // Forgets the frames of the two reads, so that what follows counts the write alone.
        sim.clearFrames();
        const QuorvelRun write = RunQuorvel({"write", "--port", sim.portPath(), fresh});
        QVERIFY2(write.exitCode == 0, qPrintable(Shown(write)));
        QVERIFY2(write.out.endsWith(QStringLiteral("Flash write successful\n")),
                 qPrintable(Shown(write)));
        const QList<QByteArray> writes = WriteFrames(sim);
        QCOMPARE(writes.size(), 3);
        QByteArray sent;
        // Three bytes before the data and one after it are cut off: a frame with the 24 Basic
        // bytes is 28 long, and mid(3, 24) returns just those.
        for (const QByteArray &frame : writes)
            sent += frame.mid(3, frame.size() - 4); // the data between length and checksum
        QCOMPARE(sent.toHex(' '), held.toHex(' '));

        // The path is taken from the first line printed, after its "Backup: " label.
        const QString backup =
            write.out.section(u'\n', 0, 0).section(QStringLiteral("Backup: "), 1);
        QVERIFY2(backup.startsWith(WindowBackupFolder() + u'/'), qPrintable(Shown(write)));
        const QByteArray kept = FileContents(backup);
        QVERIFY2(kept.startsWith("; Backup of controller TMSL QRVL"), kept.constData());
        // Under the identity, the bytes held, block by block, then the profile.
        const QList<QByteArray> lines = kept.split('\n');
        QByteArray keptBytes;
        for (int i = 1; i <= 3; ++i)
            keptBytes += lines[i].mid(lines[i].indexOf(':') + 1).trimmed() + ' ';
        QCOMPARE(keptBytes.trimmed(), held.toHex(' ').toUpper());
        // Only line feeds were removed by the split, so joining with them restores the profile
        // exactly, carriage returns included.
        QCOMPARE(lines.mid(4).join('\n'), FileContents(fresh));
    }

    // --port demo: the demo controller inside the program answers read and
    // write at line speed, with no port; each run starts from its defaults, so
    // what one run wrote is gone in the next.
    void demoControllerReadsAndWrites() {
        QTemporaryDir dir;
        const QString read = dir.filePath(QStringLiteral("demo.el"));
        const QuorvelRun reading = RunQuorvel({"read", "--port", "demo", "-o", read});
        QVERIFY2(reading.exitCode == 0, qPrintable(Shown(reading)));
        QVERIFY(FileContents(read).startsWith("[Basic]\r\nLBP=41\r\nLC=18\r\n"));
        // The identity and the three blocks, asked and answered at 1200 baud.
        QVERIFY2(reading.elapsedMs >= (5 + 19 + 2 + 27 + 2 + 14 + 2 + 9) * 10 * 1000 / 1200,
                 qPrintable(QString::number(reading.elapsedMs)));

        const QString changed = dir.filePath(QStringLiteral("changed.el"));
        QVERIFY(!ProfileWithChanges(read, changed, {{"Basic/LC", "20"}}).isEmpty());
        const QuorvelRun writing = RunQuorvel({"write", "--port", "Demo controller", changed});
        QVERIFY2(writing.exitCode == 0 &&
                     writing.out.endsWith(QStringLiteral("Flash write successful\n")),
                 qPrintable(Shown(writing)));
        const QuorvelRun next = RunQuorvel({"diff", "--port", "demo", changed});
        QVERIFY2(next.exitCode == 1 && next.out.contains(QRegularExpression(
                                           QStringLiteral("Basic +Current Limit \\[A\\] +18 +20"))),
                 qPrintable(Shown(next)));
    }

    // --explain: each value in its unit, and under the field's row what the
    // field does and its range, as the window's tooltip says it; in JSON too.
    void readExplainsEachField() {
        const QuorvelRun read = RunQuorvel({"read", "--port", "demo", "--explain"});
        QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));
        const QStringList lines = read.out.split(u'\n');
        for (const FieldInfo &f : Catalogue) {
            const QRegularExpression row(
                QStringLiteral("^%1 +%2 +(.+)$")
                    .arg(PageCaption(f.page), QRegularExpression::escape(FieldTitle(f.id))));
            const qsizetype at = lines.indexOf(row);
            QVERIFY2(at > 0, qPrintable(FieldTitle(f.id) + u'\n' + read.out));
            QStringList explained;
            for (const QString &line : Explanation(f.id).split(u'\n'))
                explained << QStringLiteral("    ") + line;
            QCOMPARE(lines.mid(at + 1, explained.size()), explained);
        }
        for (const char *said :
             {"Current Limit \\[A\\] +18 A$", "Stop Delay \\[x10ms\\] +25 \\(250 ms\\)$",
              "Start Voltage \\[x100mV\\] +11 \\(1.1 V\\)$"})
            QVERIFY2(read.out.contains(QRegularExpression(QString::fromLatin1(said),
                                                          QRegularExpression::MultilineOption)),
                     said);

        const QuorvelRun json = RunQuorvel({"read", "--port", "demo", "--explain", "--json"});
        QVERIFY2(json.exitCode == 0, qPrintable(Shown(json)));
        const QJsonArray fields =
            QJsonDocument::fromJson(json.out.toUtf8()).object().value("fields").toArray();
        QCOMPARE(fields.size(), qsizetype(FieldCount));
        const QJsonObject startVoltage = fields[qsizetype(Index(FieldId::ThrStartVolt))].toObject();
        QCOMPARE(startVoltage["valueWithUnit"].toString(), QStringLiteral("11 (1.1 V)"));
        QCOMPARE(startVoltage["explanation"].toString(),
                 Explanation(FieldId::ThrStartVolt).replace(u'\n', u' '));
    }

    // A field the controller rejects ends Write Flash with its message and its
    // field, and no block after it is sent; a field the tool cannot send to
    // this controller stops the write before the first byte.
    void refusedFieldStopsTheWrite_data() {
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("writesSent");
        const QStringList none;
        QTest::newRow("Basic rejected") << none << "limit basic 1 1 10" << none << 1
                                        << "Current Limit out of range, please reset! (Basic: "
                                           "Current Limit [A]) Nothing was written."
                                        << 1;
        QTest::newRow("Pedal Assist rejected")
            << none << "limit pas 3 1 5" << none << 1
            << "Start Current out of range, please reset! (Pedal Assist: Start Current [%]) Basic "
               "was written, Pedal Assist and Throttle Handle were not."
            << 2;
        QTest::newRow("Throttle Handle rejected")
            << none << "limit throttle 5 1 5" << none << 1
            << "(Throttle Handle: Start Current [%]) Basic and Pedal Assist were written, "
               "Throttle Handle was not."
            << 3;
        QTest::newRow("read-back disagrees")
            << none << "fault keepold byte=0" << none << 1
            << "The controller acknowledged the Basic write but holds Low Battery Protection [V] "
               "41, not 42. Write Flash stopped"
            << 1;
        QTest::newRow("not sendable to a 36 V controller")
            << QStringList{"--voltage-class", "1"} << QString() << none << 1
            << "Nothing was sent: \"Low Battery Protection [V]\" holds 42, but this 36V "
               "controller takes 28 to 32"
            << 0;
        QTest::newRow("backup folder unusable")
            << none << QString() << QStringList{"--backup-dir", QStringLiteral(QUORVEL_PROGRAM)}
            << 2 << "The backup could not be saved in" << 0;
        QTest::newRow("record folder unusable")
            << none << QString() << QStringList{"--record-dir", QStringLiteral(QUORVEL_PROGRAM)}
            << 2 << "The service record could not be written in" << 0;
    }
    void refusedFieldStopsTheWrite() {
        QFETCH(QStringList, simArguments);
        QFETCH(QString, fault);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(int, writesSent);
        ControllerSim sim(QStringList{"--no-pacing"} + simArguments);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        if (!fault.isEmpty())
            QVERIFY(sim.command(fault));
        QTemporaryDir dir;
        const QString profile = ChangedProfile(dir, QStringLiteral("bike.el"));

        const QuorvelRun write =
            RunQuorvel(QStringList{"write", "--port", sim.portPath(), profile} + options);
        QVERIFY2(write.exitCode == exitCode, qPrintable(Shown(write)));
        QVERIFY2(write.err.contains(said), qPrintable(Shown(write)));
        QCOMPARE(WriteFrames(sim).size(), writesSent);
    }

    // No link: a controller that never answers, and a port that does not open,
    // end with status 3 once the connect timeout has passed, the identity
    // request repeated meanwhile.
    void noLinkEndsWithinTheTimeout_data() {
        QTest::addColumn<QString>("portKind");
        QTest::addColumn<QString>("said"); // %1: the port
        QTest::newRow("silent controller") << "simulator"
                                           << "did not answer within 1 s";
        QTest::newRow("no such port") << "missing"
                                      << "Error opening serial port: %1 does not exist\n";
        QTest::newRow("a folder")
            << "folder"
            << "Error opening serial port: %1 is a folder, not a serial port\n";
    }
    void noLinkEndsWithinTheTimeout() {
        QFETCH(QString, portKind);
        QFETCH(QString, said);
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.command("fault silent answers=all"));
        QTemporaryDir dir;
        const bool portOpens = portKind == QLatin1String("simulator");
        const QString port = portOpens                              ? sim.portPath()
                             : portKind == QLatin1String("missing") ? dir.filePath("ttyNone")
                                                                    : dir.path();
        if (said.contains(u'%'))
            said = said.arg(port);

        const QuorvelRun info = RunQuorvel({"info", "--port", port, "--connect-timeout", "1"});
        QVERIFY2(info.exitCode == 3, qPrintable(Shown(info)));
        QVERIFY2(info.err.contains(port) && info.err.contains(said), qPrintable(Shown(info)));
        QVERIFY2(info.elapsedMs < 1000 + 5000, qPrintable(QString::number(info.elapsedMs)));
        if (portOpens) // a request at 0 ms and one about 660 ms later
            QVERIFY2(sim.frames().size() >= 2, qPrintable(sim.lines().join(u'\n')));
    }

    // The controller's identity texts are bytes from outside: a terminal is
    // shown their control characters escaped, never given them; JSON keeps them
    // as they are (JSON escapes them itself).
    void identityShownEscaped() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // Manufacturer ESC[8m (hides what follows), model ESC c (clears the
        // screen) with a backslash and the C1 control 0x9b.
        QVERIFY(sim.command("set info 1B 5B 38 6D 1B 63 5C 9B 31 32 31 30 32 33 02 19"));
        const QString manufacturer = QStringLiteral("\\x1b[8m");
        const QString model = QStringLiteral("\\x1bc\\\\\\x9b");

        const QuorvelRun info = RunQuorvel({"info", "--port", sim.portPath()});
        QVERIFY2(info.exitCode == 0, qPrintable(Shown(info)));
        QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Manufacturer: +") +
                                                      QRegularExpression::escape(manufacturer) +
                                                      u'\n')) &&
                     info.out.contains(QRegularExpression(
                         QStringLiteral("Model: +") + QRegularExpression::escape(model) + u'\n')),
                 qPrintable(Shown(info)));
        QVERIFY2(!info.out.contains(QChar(0x1b)), qPrintable(Shown(info)));

        Terminal terminal;
        QVERIFY(!terminal.path().isEmpty());
        const QuorvelRun read =
            RunQuorvel({"read", "--port", sim.portPath()}, {}, {}, terminal.path());
        QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));
        const QString progress = QString::fromUtf8(terminal.written());
        QVERIFY2(progress.contains(QStringLiteral("Connected to %1 %2").arg(manufacturer, model)),
                 qPrintable(progress));
        // Only the progress line's own erase sequence reaches the terminal.
        QVERIFY2(!QString(progress).remove(QStringLiteral("\x1b[K")).contains(QChar(0x1b)),
                 qPrintable(progress));

        const QuorvelRun json = RunQuorvel({"info", "--port", sim.portPath(), "--json"});
        const QJsonObject identity =
            QJsonDocument::fromJson(json.out.toUtf8()).object().value("identity").toObject();
        QCOMPARE(identity.value("manufacturer").toString(), QStringLiteral("\x1b[8m"));
        QCOMPARE(identity.value("model").toString(), QString::fromLatin1("\x1b"
                                                                         "c\\\x9b"));
    }

    // Progress on a terminal is one line drawn over again ("\r", then erased to
    // its end). What is said next on the terminal takes its place (the line is
    // erased first); at the end, with nothing more to say there, the last step
    // stays on its line. Off a terminal there is no progress. Several ports
    // share the line, each step naming its port.
    void progressRedrawsOneLine_data() {
        QTest::addColumn<QStringList>("arguments"); // %1: a folder, %2 and %3: two controllers
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("after"); // what the terminal shows after the last step
        QTest::newRow("read saved")
            << QStringList{"read", "--port", "demo", "-o", "%1/read.el"} << "Connecting to demo..."
            << "Saved %1/read.el"
            << "\n";
        QTest::newRow("write") << QStringList{"write", "--port", "demo", "%1/profile.el"}
                               << "Connecting to demo..."
                               << "Write Flash: reading back Throttle Handle (9 of 9)"
                               << "\n";
        QTest::newRow("port missing")
            << QStringList{"info", "--port", "%1/ttyNone"} << "Connecting to %1/ttyNone..."
            << "Connecting to %1/ttyNone..."
            << "\r\x1b[Kquorvel: Error opening serial port: %1/ttyNone does not exist\n";
        QTest::newRow("two ports")
            << QStringList{"read", "--port", "%2", "--port", "%3", "-o", "%1/read.el"} << ""
            << ""
            << "\n";
    }
    void progressRedrawsOneLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, after);
        QTemporaryDir dir;
        QVERIFY(RunQuorvel({"read", "--port", "demo", "-o", dir.filePath("profile.el")}).exitCode ==
                0);
        ControllerSim one({"--no-pacing"});
        ControllerSim two({"--no-pacing"});
        QVERIFY2(one.start() && two.start(), qPrintable(one.errorString() + two.errorString()));
        const auto filled = [&](QString text) {
            return text.replace("%1", dir.path())
                .replace("%2", one.portPath())
                .replace("%3", two.portPath());
        };
        for (QString &argument : arguments)
            argument = filled(argument);
        after = filled(after);
        const bool severalPorts = arguments.count(QStringLiteral("--port")) > 1;

        Terminal terminal;
        QVERIFY(!terminal.path().isEmpty());
        const QuorvelRun run = RunQuorvel(arguments, {}, {}, terminal.path());
        // The terminal turns each newline into "\r\n".
        const QString shown = QString::fromUtf8(terminal.written()).replace("\r\n", "\n");
        QVERIFY2(shown.endsWith(after), qPrintable(shown));
        const QString line = shown.chopped(after.size());
        QVERIFY2(line.startsWith(u'\r') && !line.contains(u'\n'), qPrintable(shown));
        const QStringList steps = line.mid(1).split(u'\r');
        QVERIFY2(!severalPorts || steps.size() >= 2, qPrintable(shown));
        for (const QString &step : steps)
            QVERIFY2(step.endsWith(QStringLiteral("\x1b[K")) && step.size() > 3 &&
                         (!severalPorts || step.contains(one.portPath()) ||
                          step.contains(two.portPath())),
                     qPrintable(shown));
        if (!severalPorts) {
            QCOMPARE(steps.first().chopped(3), filled(first));
            QCOMPARE(steps.last().chopped(3), filled(last));
            if (first != last)
                QVERIFY2(steps.size() >= 3, qPrintable(shown));
        }

        // Off a terminal the same run tells no progress: only what followed it.
        const QuorvelRun piped = RunQuorvel(arguments);
        QCOMPARE(piped.exitCode, run.exitCode);
        QCOMPARE(piped.err, after == QLatin1String("\n") ? QString() : after.mid(4));
    }

    // A port another program holds is named as such, and is no link (3).
    void busyPortSaysSo() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // Stays open until the test ends, so the port is busy for the whole run of quorvel.
        QSerialPort holder(sim.portPath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));

        const QuorvelRun info =
            RunQuorvel({"info", "--port", sim.portPath(), "--connect-timeout", "5"});
        QVERIFY2(info.exitCode == 3, qPrintable(Shown(info)));
        QVERIFY2(info.err.contains(sim.portPath() + QStringLiteral(": Error opening serial port: "
                                                                   "the port is in use by another "
                                                                   "program")),
                 qPrintable(Shown(info)));
    }

    // --json: one object that parses, with the identity and every field read.
    void jsonHoldsTheValuesRead() {
        ControllerSim sim({"--no-pacing", "--manufacturer", "ABCD", "--max-current", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.command("set pas 03 05 11 13 07 20 2A 64 08 C8 50"));

        const QuorvelRun read = RunQuorvel({"read", "--port", sim.portPath(), "--json"});
        QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(read.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(read.out));
        QCOMPARE(json.value("command").toString(), QStringLiteral("read"));
        // The default of -1 keeps a missing exitStatus from passing as 0.
        QCOMPARE(json.value("exitStatus").toInt(-1), 0);
        QVERIFY(json.value("error").isNull());
        QCOMPARE(json.value("identity")["manufacturer"].toString(), QStringLiteral("ABCD"));
        QCOMPARE(json.value("identity")["maxCurrent"].toString(), QStringLiteral("30A"));
        const QJsonArray fields = json.value("fields").toArray();
        QCOMPARE(fields.size(), 42);
        // The key alone is not unique: SC exists under both Pedal Assist and Throttle Handle, so
        // the page goes in front.
        QMap<QString, QJsonObject> byKey;
        for (const QJsonValue &f : fields)
            byKey.insert(f["page"].toString() + u'/' + f["key"].toString(), f.toObject());
        const QJsonObject speed = byKey.value("Pedal Assist/SL");
        QCOMPARE(speed["field"].toString(), QStringLiteral("Speed Limit"));
        // The shown value and the profile's number are different things: the same field reads
        // "17km/h" and is stored as 3.
        QCOMPARE(speed["value"].toString(), QStringLiteral("17km/h"));
        QCOMPARE(speed["profileValue"].toInt(), 3);
        // Byte 3 of the block set above, 0x13, is 19.
        QCOMPARE(byKey.value("Pedal Assist/SC")["value"].toString(), QStringLiteral("19"));
        QCOMPARE(byKey.value("Basic/LBP")["profileValue"].toInt(), 41);
    }

    // diff: 0 when nothing differs, 1 with the fields that do, 2 for a file
    // that cannot be used; against two files or the controller and a file.
    void diffExitStatus_data() {
        QTest::addColumn<bool>("againstController");
        QTest::addColumn<QString>("second"); // a key's new value, or what stands instead
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a pattern
        // An empty pattern matches any text, so for the equal rows the check that nothing was
        // printed does the work.
        QTest::newRow("same files") << false << QString() << 0 << QString();
        QTest::newRow("files differ")
            << false << "Pedal Assist/SC=15" << 1 << "Pedal Assist +Start Current \\[%\\] +10 +15";
        QTest::newRow("missing file") << false << "missing" << 2 << "not found";
        QTest::newRow("folder") << false << "folder" << 2 << "is not a profile file";
        QTest::newRow("no profile keys") << false << "no keys" << 2 << "none of a profile's keys";
        QTest::newRow("UTF-16") << false << "utf-16" << 2
                                << "is text in UTF-16 \\(little-endian\\)";
        QTest::newRow("controller as read") << true << QString() << 0 << QString();
        QTest::newRow("controller differs") << true << "Throttle Handle/SC=15" << 1
                                            << "Throttle Handle +Start Current \\[%\\] +10 +15";
    }
    void diffExitStatus() {
        QFETCH(bool, againstController);
        QFETCH(QString, second);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("controller.el"));
        // The second file is derived from this one, so any difference reported is the one the row
        // asks for.
        const QuorvelRun read = RunQuorvel({"read", "--port", sim.portPath(), "-o", first});
        QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));
        const QString path = dir.filePath(QStringLiteral("second.el"));
        if (second == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("second.el")));
        } else if (second == QLatin1String("utf-16")) {
            // Written with a byte order mark, from the same valid profile, so the encoding is the
            // only thing wrong with it. The file is closed at the end of the branch, before
            // quorvel opens it.
            QFile wide(path);
            QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
            QVERIFY(wide.open(QIODevice::WriteOnly));
            QVERIFY(wide.write(utf16(QString::fromLatin1(FileContents(first)))) > 0);
        } else if (second == QLatin1String("no keys")) {
            QFile notes(path);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            QVERIFY(notes.write("shopping list\n") > 0);
        } else if (second != QLatin1String("missing")) {
            // "Pedal Assist/SC=15" becomes the key "Pedal Assist/SC" with the value 15; an empty
            // column gives an unchanged copy. For "missing" no branch runs and the path stays
            // free.
            QMap<QString, QString> changes;
            if (!second.isEmpty())
                changes.insert(second.section(u'=', 0, 0), second.section(u'=', 1));
            QVERIFY(!ProfileWithChanges(first, path, changes).isEmpty());
        }

        const QuorvelRun diff = againstController
                                    ? RunQuorvel({"diff", "--port", sim.portPath(), path})
                                    : RunQuorvel({"diff", first, path});
        QVERIFY2(diff.exitCode == exitCode, qPrintable(Shown(diff)));
        // Differences go to the standard output and errors to the standard error; joined, one
        // pattern serves both kinds of row.
        QVERIFY2((diff.out + diff.err).contains(QRegularExpression(said)), qPrintable(Shown(diff)));
        // Something is printed on the standard output exactly when the status is 1, so a script
        // can rely on either.
        QCOMPARE(diff.out.isEmpty(), exitCode != 1);
    }

    // Every write is in the service record, with its note and what it changed;
    // history lists the newest first, as filtered by controller and by day.
    void writesAreInTheHistory() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("record"));
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});
        const QuorvelRun written = RunQuorvel({"write", "--port", sim.portPath(), profile,
                                               "--record-dir", record, "--note", "bike 4, Meyer"});
        QVERIFY2(written.exitCode == 0, qPrintable(Shown(written)));
        QVERIFY(sim.command("limit basic 1 1 10"));
        const QuorvelRun rejected =
            RunQuorvel({"write", "--port", sim.portPath(), profile, "--record-dir", record});
        QVERIFY2(rejected.exitCode == 1, qPrintable(Shown(rejected)));

        const auto entries = [&](const QStringList &filters) {
            const QuorvelRun run =
                RunQuorvel(QStringList{"history", "--json", "--record-dir", record} + filters);
            return QJsonDocument::fromJson(run.out.toUtf8()).object().value("entries").toArray();
        };
        const QJsonArray all = entries({});
        QCOMPARE(all.size(), 2);
        const QJsonObject newest = all[0].toObject(), first = all[1].toObject();
        QCOMPARE(newest["outcome"]["kind"].toString(), QStringLiteral("rejected"));
        QCOMPARE(newest["outcome"]["field"]["key"].toString(), QStringLiteral("LC"));
        QCOMPARE(first["outcome"]["kind"].toString(), QStringLiteral("verified"));
        QCOMPARE(first["notes"].toArray(), QJsonArray{"bike 4, Meyer"});
        QCOMPARE(first["port"].toString(), sim.portPath());
        QCOMPARE(first["profile"].toString(), profile);
        QCOMPARE(first["backup"].toString(),
                 written.out.section(u'\n', 0, 0).section(QStringLiteral("Backup: "), 1));
        QCOMPARE(first["controller"]["model"].toString(), QStringLiteral("QRVL"));
        QJsonObject limit;
        for (const QJsonValue change : first["changes"].toArray())
            if (change["key"] == QStringLiteral("LC"))
                limit = change.toObject();
        QCOMPARE(limit["unit"].toString(), QStringLiteral("A"));
        QCOMPARE(limit["written"].toString(), QStringLiteral("20"));
        QVERIFY(limit["before"].isString() && limit["before"] != limit["written"]);

        QCOMPARE(
            entries({"--controller", "qrvl", "--since", QDate::currentDate().toString(Qt::ISODate)})
                .size(),
            2);
        QCOMPARE(entries({"--controller", "M500"}).size(), 0);
        QCOMPARE(entries({"--since", QDate::currentDate().addDays(1).toString(Qt::ISODate)}).size(),
                 0);
        const QuorvelRun plain = RunQuorvel({"history", "--record-dir", record});
        QVERIFY2(plain.exitCode == 0 && plain.out.contains(QStringLiteral("note: bike 4, Meyer")) &&
                     plain.out.contains(QStringLiteral("Current Limit [A]: ")),
                 qPrintable(Shown(plain)));
    }

    // --dry-run reads the controller, marks what would change and writes nothing.
    void dryRunWritesNothing() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});
        const QByteArray before = sim.block("basic");

        const QuorvelRun dry =
            RunQuorvel({"write", "--port", sim.portPath(), profile, "--dry-run"});
        QVERIFY2(dry.exitCode == 0, qPrintable(Shown(dry)));
        // The row has the mark, the page, the field, the value held (18) and the value the profile
        // would bring (20).
        QVERIFY2(dry.out.contains(QRegularExpression(
                     QStringLiteral("\\*\\s+Basic\\s+Current Limit \\[A\\]\\s+18\\s+20"))),
                 qPrintable(Shown(dry)));
        QVERIFY(WriteFrames(sim).isEmpty());
        // Checks the block besides the frames, so a change by any other request would show too.
        QCOMPARE(sim.block("basic"), before);
    }

    // The profile is read once, before connecting: removed, turned into garbage
    // or replaced by a named pipe while quorvel waits for the controller, it is
    // still written (or compared) as it was first read.
    void profileIsReadOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("write, removed") << "write"
                                        << "removed";
        QTest::newRow("write, garbage") << "write"
                                        << "garbage";
        QTest::newRow("write, pipe") << "write"
                                     << "pipe";
        QTest::newRow("diff, garbage") << "diff"
                                       << "garbage";
    }
    void profileIsReadOnce() {
        QFETCH(QString, command);
        QFETCH(QString, replacement);
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // With the first two answers withheld, quorvel keeps waiting and repeating its request,
        // which gives the callback time to replace the file before the link stands.
        QVERIFY(sim.command("fault silent answers=2"));
        QTemporaryDir dir;
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});

        // The callback runs while quorvel is at work. If it returns false, meanwhileDone is not
        // set and the test fails there instead of judging a run in which the file was never
        // replaced.
        const QuorvelRun run = RunQuorvel({command, "--port", sim.portPath(), profile}, [&] {
            // The first identity request has come: the profile was loaded.
            if (!sim.waitForFrames(1) || !QFile::remove(profile))
                return false;
            // Opening a pipe nobody writes to blocks, so a second reading of the profile would
            // hang rather than just fail.
            if (replacement == QLatin1String("pipe"))
                return ::mkfifo(QFile::encodeName(profile).constData(), 0600) == 0;
            QFile garbage(profile);
            return replacement == QLatin1String("removed") ||
                   (garbage.open(QIODevice::WriteOnly) &&
                    garbage.write("\x01\x02 no profile\n") > 0);
        });
        QVERIFY2(run.meanwhileDone, qPrintable(sim.lines().join(u'\n')));
        if (command == QLatin1String("write")) {
            QVERIFY2(run.exitCode == 0, qPrintable(Shown(run)));
            // The simulator started with 18, so 20 can only have come from the profile loaded
            // before its removal.
            QCOMPARE(int(sim.block("basic").at(1)), 20); // the current limit as first read
        } else {
            QVERIFY2(run.exitCode == 1 && run.out.contains(QRegularExpression(QStringLiteral(
                                              "Basic +Current Limit \\[A\\] +18 +20"))),
                     qPrintable(Shown(run)));
        }
    }

    // A byte the controller holds that no profile can hold (a wheel of 28.5")
    // differs from the profile read from it: diff and --dry-run name the byte.
    void byteNoProfileCanHoldIsADifference() {
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QByteArray basic = sim.block("basic");
        // Byte 22 is the wheel in half inches: 57 is 28.5", which lies between the whole inches a
        // profile can name and is saved as 29.
        basic[22] = char(57);
        QVERIFY(sim.command("set basic " + basic.toHex(' ')));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("controller.el"));
        const QuorvelRun read = RunQuorvel({"read", "--port", sim.portPath(), "-o", path});
        QVERIFY2(read.exitCode == 0, qPrintable(Shown(read)));

        // The left column shows the raw byte, because giving it as 29 would make both sides look
        // the same.
        const QRegularExpression row(
            QStringLiteral("Basic +Wheel Diameler \\[Inch\\] +byte 57 +29"));
        const QuorvelRun diff = RunQuorvel({"diff", "--port", sim.portPath(), path});
        QVERIFY2(diff.exitCode == 1 && diff.out.contains(row), qPrintable(Shown(diff)));
        // The same single difference, but a dry run that finds changes still ends with 0, where
        // diff ends with 1.
        const QuorvelRun dry = RunQuorvel({"write", "--port", sim.portPath(), path, "--dry-run"});
        QVERIFY2(dry.exitCode == 0 && dry.out.contains(row) &&
                     dry.out.contains(QStringLiteral("1 of 42 fields would change")),
                 qPrintable(Shown(dry)));
    }

    // Output that cannot be written (a full device) ends with status 2 and a
    // message, whatever the command would have ended with.
    void unwritableOutputExits2_data() {
        QTest::addColumn<QStringList>("arguments"); // PORT: the simulator's
        QTest::newRow("ports --json") << QStringList{"ports", "--json"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("read") << QStringList{"read", "--port", "PORT"};
        QTest::newRow("read --json") << QStringList{"read", "--port", "PORT", "--json"};
        // Would end with 1 if its output could be written; the failed output has to win over that.
        QTest::newRow("diff that differs") << QStringList{"diff", "--port", "PORT", "PROFILE"};
    }
    void unwritableOutputExits2() {
        QFETCH(QStringList, arguments);
        // /dev/full is a Linux device on which each write fails as on a full disk.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        ControllerSim sim({"--no-pacing"});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        // PORT is replaced before the profile's path goes in, so that a temporary folder with
        // those letters in its name stays as it is. The match is case-sensitive and leaves --port
        // alone.
        arguments.replaceInStrings(QStringLiteral("PORT"), sim.portPath());
        arguments.replaceInStrings(
            QStringLiteral("PROFILE"),
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}}));

        const QuorvelRun run = RunQuorvel(arguments, {}, QStringLiteral("/dev/full"));
        QVERIFY2(run.exitCode == 2, qPrintable(Shown(run)));
        QVERIFY2(
            run.err.contains(QStringLiteral("quorvel: standard output could not be written: ")),
            qPrintable(Shown(run)));
    }

    // Bad usage is status 2, before any port is opened.
    void badUsageExits2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no command") << QStringList() << "no command given";
        QTest::newRow("unknown command") << QStringList{"flash"} << "\"flash\" is no command";
        QTest::newRow("no port") << QStringList{"info"} << "--port is needed";
        QTest::newRow("no profile")
            << QStringList{"write", "--port", "/dev/null"} << "1 profile is needed, 0 given";
        QTest::newRow("one profile to compare")
            << QStringList{"diff", "a.el"} << "2 profiles are needed, 1 given";
        QTest::newRow("option of another command")
            << QStringList{"read", "--port", "/dev/null", "--dry-run"}
            << "--dry-run is no option of read";
        QTest::newRow("timeout no number")
            << QStringList{"info", "--port", "/dev/null", "--connect-timeout", "soon"}
            << "--connect-timeout takes seconds";
        QTest::newRow("empty backup folder")
            << QStringList{"write", "--port", "/dev/null", "a.el", "--backup-dir", ""}
            << "--backup-dir names no folder";
        QTest::newRow("same port twice")
            << QStringList{"info", "--port", "/dev/null", "--port", "/dev/null"}
            << "--port /dev/null is given twice";
        QTest::newRow("same port by another path")
            << QStringList{"info", "--port", "/dev/null", "--port", "/dev/../dev/null"}
            << "--port /dev/../dev/null is given twice";
        QTest::newRow("same port by its bare name")
            << QStringList{"info", "--port", "/dev/null", "--port", "null"}
            << "--port null is given twice";
        QTest::newRow("demo controller twice")
            << QStringList{"info", "--port", "demo", "--port", "Demo controller"}
            << "--port Demo controller is given twice";
        QTest::newRow("empty record folder")
            << QStringList{"history", "--record-dir", ""} << "--record-dir names no folder";
        QTest::newRow("note to a read")
            << QStringList{"read", "--port", "/dev/null", "--note", "bike 4"}
            << "--note is no option of read";
        QTest::newRow("since no day")
            << QStringList{"history", "--since", "2026-13-01"} << "--since takes a day";
        QTest::newRow("explained and saved")
            << QStringList{"read", "--port", "/dev/null", "--explain", "-o", "a.el"}
            << "--explain goes with the table, -o saves a profile instead";
        QTest::newRow("explain to a write")
            << QStringList{"write", "--port", "/dev/null", "a.el", "--explain"}
            << "--explain is no option of write";
        QTest::newRow("output twice")
            << QStringList{"read", "--port", "/dev/null", "-o", "a.el", "--output", "b.el"}
            << "--output is given twice";
    }
    void badUsageExits2() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const QuorvelRun run = RunQuorvel(arguments);
        QVERIFY2(run.exitCode == 2, qPrintable(Shown(run)));
        QVERIFY2(run.err.startsWith(QStringLiteral("quorvel: ")) && run.err.contains(said),
                 qPrintable(Shown(run)));
        QVERIFY(run.out.isEmpty());
    }
};

// Needs no display, as neither the tests nor the program they start show a window.
QTEST_GUILESS_MAIN(QuorvelTest)
#include "tst_quorvel.moc"
