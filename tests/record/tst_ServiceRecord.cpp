// The service record in a real folder, written through the conversation with
// a scripted controller: the entry each way a write can end leaves, the start
// that is on the disk before the first frame, a record that cannot be written,
// a start without its end, a damaged line, and two programs appending at once.
#include "link/ControllerLink.h"
#include "link/OutcomeText.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "record/History.h"
#include "record/JsonLine.h"
#include "record/RecordFile.h"
#include "record/ServiceRecorder.h"
#include "support/ScriptedFrames.h"
#include "support/ScriptedTransport.h"
#include "support/WritablePages.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray Identity = QByteArray("TMSLQRVL121023") + char(1) + char(30);

// The link on a scripted line, connected to a controller that holds 0x21 in
// every byte, recording into a folder of its own.
struct Bench {
    QTemporaryDir dir;
    ScriptedTransport line;
    ControllerLink link{line};
    ServiceRecorder recorder{QStringLiteral("test"), QStringLiteral("1.0")};
    QMap<std::uint8_t, QByteArray> stored;
    QString backupError;
    // The record's lines as they stood when the first write frame went out.
    std::optional<RecordLines> atFirstWrite;

    Bench() {
        for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
            stored[block] = QByteArray(BlockLength(block), char(0x21));
        recorder.folder = dir.path();
        recorder.context.port = QStringLiteral("/dev/ttyTEST");
        link.setBackupSaver([this](const HeldValues &) {
            return backupError.isEmpty() ? BackupResult{dir.filePath("backup.el"), QString()}
                                         : BackupResult{QString(), backupError};
        });
        link.setWriteRecorder(recorder.hooks());
        line.onSend = [this](const QByteArray &frame) {
            if (std::uint8_t(frame[0]) == reqWrite && !atFirstWrite)
                atFirstWrite = ReadRecordLines(RecordFilePath(dir.path()));
        };
    }
    bool connectController() {
        if (link.connectTo(QStringLiteral("scripted")))
            return false;
        line.deliver(FramedReply(blkInfo, Identity));
        line.frames.clear();
        return link.connected();
    }
    // "ok" (answered as the controller does), "silent" (nothing comes),
    // "reject 3", "differs" (a read-back holding another first byte), "lost"
    // (the line goes), "disconnect" (the port is closed).
    void run(const QStringList &script) {
        for (const QString &step : script) {
            const QByteArray last = line.frames.last();
            const std::uint8_t block = std::uint8_t(last[1]);
            if (step == QLatin1String("ok") && std::uint8_t(last[0]) == reqWrite) {
                stored[block] = last.mid(3, BlockLength(block));
                line.deliver(QByteArray(1, char(block)) + char(BlockOf(block)->successIndex));
            } else if (step == QLatin1String("ok")) {
                line.deliver(FramedReply(block, stored.value(block)));
            } else if (step == QLatin1String("silent")) {
                link.HandleReplyTimeout();
            } else if (step.startsWith(QLatin1String("reject "))) {
                line.deliver(QByteArray(1, char(block)) + char(step.mid(7).toInt()));
            } else if (step == QLatin1String("differs")) {
                QByteArray data = stored.value(block);
                data[0] = char(data[0] + 1);
                line.deliver(FramedReply(block, data));
            } else if (step == QLatin1String("lost")) {
                line.hangUp();
            } else if (step == QLatin1String("disconnect")) {
                link.disconnectPort();
            }
        }
    }
    History history() const { return ReadHistory(dir.path()); }
};

// The record with every start's host named otherwise: the program that wrote
// it no longer runs here.
bool moveAway(const QString &folder) {
    QFile file(RecordFilePath(folder));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray content = file.readAll();
    content.replace("\"host\":\"" + QSysInfo::machineHostName().toUtf8() + '"',
                    "\"host\":\"elsewhere\"");
    return file.resize(0) && file.write(content) == content.size();
}

constexpr int WriterLines = 300;
// Long enough that one write of a line takes several pages.
constexpr int WriterLineLength = 20000;

// The other program of appendingAtOnce: appends its lines one at a time.
int appendLines(const QString &folder, const QString &tag) {
    for (int i = 0; i < WriterLines; ++i) {
        const QByteArray line =
            QStringLiteral("{\"type\":\"note\",\"id\":\"%1-%2\",\"note\":\"%3\"}")
                .arg(tag)
                .arg(i)
                .arg(QString(WriterLineLength, tag.at(0)))
                .toUtf8();
        if (!AppendRecordLines(folder, {line}).isEmpty())
            return 1;
    }
    return 0;
}
} // namespace

class ServiceRecordTest : public QObject {
    Q_OBJECT
private slots:
    void entryForEachOutcome_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QString>("lowBattery");
        QTest::addColumn<QString>("backupError");
        // "line refuses" (no frame can be sent), "review cancels" (the changes
        // shown, the user says no).
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("stored");
        // The outcome's blocks in chain order ("true false null"), the key of
        // its field, the keys of its fields, its step; empty for null.
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("step");
        const QStringList all{"Basic", "Pedal Assist", "Throttle Handle"};
        const QStringList none;
        QTest::newRow("verified") << "Write Flash" << true << true << "30" << QString() << ""
                                  << QStringList(9, "ok") << "verified"
                                  << "written and verified" << all << "true true true"
                                  << "" << none << "";
        QTest::newRow("not read back") << "Write Flash" << false << false << "30" << QString() << ""
                                       << QStringList(3, "ok") << "written"
                                       << "written, not read back" << all << "true true true"
                                       << "" << none << "";
        QTest::newRow("refused") << "Write Flash" << true << true << "20" << QString() << ""
                                 << QStringList() << "refused"
                                 << "refused before sending: Low Battery Protection [V]" << none
                                 << "false false false"
                                 << "LBP" << none << "";
        QTest::newRow("rejected")
            << "Write Flash" << false << true << "30" << QString() << ""
            << QStringList{"ok", "ok", "reject 3"} << "rejected"
            << "rejected by the controller: Start Current [%]; Basic was written; Pedal Assist "
               "was not stored; Throttle Handle was not sent"
            << QStringList{"Basic"} << "true false false"
            << "SC" << none << "write";
        QTest::newRow("read-back differs")
            << "write Pedal Assist" << false << true << "30" << QString() << ""
            << QStringList{"ok", "differs"} << "readBackDiffers"
            << "read-back differs: Pedal Sensor Type" << QStringList{"Pedal Assist"} << "true"
            << "PT" << QStringList{"PT"} << "readBack";
        QTest::newRow("not acknowledged")
            << "Write Flash" << false << true << "30" << QString() << ""
            << QStringList{"reject 99", "ok"} << "unacknowledged"
            << "not acknowledged: Basic was not stored; Pedal Assist and Throttle Handle were "
               "not sent"
            << none << "false false false"
            << "" << none << "check";
        QTest::newRow("no answer")
            << "Write Flash" << false << true << "30" << QString() << ""
            << QStringList{"ok", "silent"} << "noAnswer"
            << "no answer to the Basic read-back: Basic was written; Pedal Assist and Throttle "
               "Handle were not sent"
            << QStringList{"Basic"} << "true false false"
            << "" << none << "readBack";
        QTest::newRow("not sent") << "Write Flash" << false << true << "30" << QString()
                                  << "line refuses" << QStringList() << "notSent"
                                  << "could not be sent: nothing was written" << none
                                  << "false false false"
                                  << "" << none << "write";
        QTest::newRow("line lost")
            << "Write Flash" << false << true << "30" << QString() << ""
            << QStringList{"ok", "ok", "ok", "lost"} << "lineLost"
            << "line lost: Basic and Pedal Assist were written; Throttle Handle was not sent"
            << QStringList{"Basic", "Pedal Assist"} << "true true false"
            << "" << none << "readBack";
        QTest::newRow("backup failed")
            << "Write Flash" << true << true << "30"
            << "The backup could not be saved."
            << "" << QStringList(3, "ok") << "backupFailed"
            << "the backup failed: nothing was written" << none << "false false false"
            << "" << none << "backup";
        QTest::newRow("cancelled")
            << "Write Flash" << false << true << "30" << QString() << "review cancels"
            << QStringList(3, "ok") << "cancelled"
            << "cancelled: nothing was written" << none << "false false false"
            << "" << none << "";
        QTest::newRow("stopped")
            << "Write Flash" << false << true << "30" << QString() << ""
            << QStringList{"ok", "disconnect"} << "stopped"
            << "stopped by closing the port: Basic was written; Pedal Assist and Throttle Handle "
               "were not sent"
            << QStringList{"Basic"} << "true false false"
            << "" << none << "";
    }
    void entryForEachOutcome() {
        QFETCH(QString, operation);
        QFETCH(bool, backup);
        QFETCH(bool, readBack);
        QFETCH(QString, lowBattery);
        QFETCH(QString, backupError);
        QFETCH(QString, setup);
        QFETCH(QStringList, script);
        QFETCH(QString, kind);
        QFETCH(QString, summary);
        QFETCH(QStringList, stored);
        QFETCH(QString, blocks);
        QFETCH(QString, field);
        QFETCH(QStringList, fields);
        QFETCH(QString, step);
        Bench bench;
        QVERIFY(bench.connectController());
        bench.link.backupBeforeWriting = backup;
        bench.link.readBackAfterWriting = readBack;
        bench.backupError = backupError;
        bench.line.accepts = setup != QLatin1String("line refuses");
        if (setup == QLatin1String("review cancels"))
            bench.link.setWriteReview({[](std::span<const std::uint8_t>) { return true; },
                                       [](const HeldValues &) { return false; }});
        bench.recorder.context.note = QStringLiteral("bike 4");
        Settings pages = WritablePages();
        pages.setLowBattery(lowBattery);
        if (operation == QLatin1String("Write Flash"))
            bench.link.writeAll(pages);
        else
            bench.link.writeBlock(blkPAS, pages);
        bench.run(script);

        const History history = bench.history();
        QVERIFY2(history.warnings.isEmpty(), qPrintable(history.warnings.join(u'\n')));
        QCOMPARE(history.entries.size(), 1);
        const WriteEntry &entry = history.entries.first();
        QVERIFY(entry.ended);
        QCOMPARE(OutcomeKind(entry), kind);
        QCOMPARE(OutcomeSummary(entry), summary);
        QCOMPARE(entry.stored, stored);
        // The outcome as quorvel history --json gives it.
        const QJsonObject outcome = EntryJson(entry).value("outcome").toObject();
        QStringList blocksGiven;
        for (const QString &block : Details(entry).blocks) {
            const QJsonValue value = outcome["blocks"][block];
            blocksGiven << (value.isBool() ? QString(value.toBool() ? "true" : "false")
                                           : QStringLiteral("null"));
        }
        QCOMPARE(blocksGiven.join(u' '), blocks);
        QCOMPARE(outcome["field"].isNull(), field.isEmpty());
        QCOMPARE(outcome["field"]["key"].toString(), field);
        QStringList fieldsGiven;
        for (const QJsonValue f : outcome["fields"].toArray())
            fieldsGiven << f["key"].toString();
        QCOMPARE(fieldsGiven, fields);
        QCOMPARE(outcome["step"].isNull(), step.isEmpty());
        QCOMPARE(outcome["step"].toString(), step);
        QCOMPARE(Details(entry).port, QStringLiteral("/dev/ttyTEST"));
        QCOMPARE(entry.notes, QStringList{"bike 4"});
        QCOMPARE(entry.controller, QStringLiteral("TMSL QRVL"));
        QCOMPARE(Details(entry).identity.firmwareVersion, QStringLiteral("V1.0.2.3"));
        // A write that sent a frame had its start on the disk before the first one.
        if (bench.atFirstWrite) {
            QCOMPARE(bench.atFirstWrite->lines.size(), 1);
            QCOMPARE(bench.atFirstWrite->lines[0].object().value("type").toString(), "start");
        }
        // The controller held 33, beyond its 30 A; the pages write 1 A. Before
        // it was read (for the backup or the review), the record does not
        // claim to know.
        const QList<HistoryChange> &changes = Details(entry).changes;
        const auto limit = std::find_if(changes.begin(), changes.end(),
                                        [](const HistoryChange &c) { return c.key == "LC"; });
        if (operation == QLatin1String("Write Flash")) {
            QVERIFY(limit != changes.end());
            QCOMPARE(limit->unit, QStringLiteral("A"));
            QCOMPARE(limit->written, QStringLiteral("1"));
            const bool read = (backup || setup == QLatin1String("review cancels")) &&
                              lowBattery == QLatin1String("30");
            QCOMPARE(limit->before.value_or(QStringLiteral("(not read)")),
                     read ? QStringLiteral("byte 33") : QStringLiteral("(not read)"));
        }
    }

    // A record that cannot be written stops the write before its first frame.
    void unwritableRecordStopsTheWrite() {
        Bench bench;
        QFile blocker(bench.dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        bench.recorder.folder = blocker.fileName() + QStringLiteral("/record");
        QList<LinkOutcome> outcomes;
        QObject::connect(&bench.link, &ControllerLink::finished,
                         [&](const LinkOutcome &o) { outcomes << o; });
        QVERIFY(bench.connectController());
        bench.link.writeAll(WritablePages());
        bench.run(QStringList(3, "ok"));

        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(int(outcomes[0].kind), int(LinkOutcome::Kind::RecordFailed));
        QCOMPARE(OutcomeMessage(outcomes[0]),
                 QStringLiteral("The service record could not be written in %1: the folder "
                                "cannot be made. Nothing was written.")
                     .arg(QDir::toNativeSeparators(bench.recorder.folder)));
        for (const QByteArray &frame : bench.line.frames)
            QVERIFY(std::uint8_t(frame[0]) != reqWrite);
        QCOMPARE(bench.link.operation(), int(opIdle));
    }

    // A start without its end: running while its program runs, interrupted
    // once that program is gone, and told once.
    void startWithoutEndIsInterrupted() {
        Bench bench;
        QVERIFY(bench.connectController());
        bench.link.writeAll(WritablePages());
        // Backed up, Basic written and read back, Pedal Assist on its way.
        bench.run(QStringList(5, "ok"));
        QCOMPARE(bench.link.operation(), int(opWriteAll));
        const ControllerIdentity identity = bench.link.identity();
        ControllerIdentity other = identity;
        other.firmwareVersion = QStringLiteral("V2.4");

        QCOMPARE(OutcomeSummary(bench.history().entries.value(0)), QStringLiteral("running"));
        QVERIFY(UntoldInterrupted(bench.history()).isEmpty());

        QVERIFY(moveAway(bench.dir.path()));
        const History history = bench.history();
        QCOMPARE(UntoldInterrupted(history, other).size(), 0);
        const QList<WriteEntry> found = UntoldInterrupted(history, identity);
        QCOMPARE(found.size(), 1);
        const QString when =
            QLocale::c().toString(EntryTime(found[0]), QStringLiteral("d MMM HH:mm"));
        QCOMPARE(InterruptedText(found[0]),
                 QStringLiteral("The Write Flash of %1 to TMSL QRVL on /dev/ttyTEST did not "
                                "finish: Basic was written, Pedal Assist and Throttle Handle were "
                                "not. What it held before is in the backup %2.")
                     .arg(when, QDir::toNativeSeparators(bench.dir.filePath("backup.el"))));
        // Basic stored, Pedal Assist perhaps, Throttle Handle not sent.
        const QJsonObject outcome = EntryJson(found[0]).value("outcome").toObject();
        QCOMPARE(outcome["kind"].toString(), QStringLiteral("interrupted"));
        QCOMPARE(outcome["blocks"].toObject(),
                 (QJsonObject{
                     {"Basic", true}, {"Pedal Assist", QJsonValue()}, {"Throttle Handle", false}}));
        QVERIFY(outcome["field"].isNull() && outcome["step"].isNull());
        QCOMPARE(outcome["fields"].toArray(), QJsonArray());

        QCOMPARE(bench.recorder.markSeen(found[0].id), QString());
        QVERIFY(UntoldInterrupted(bench.history()).isEmpty());
        QCOMPARE(bench.history().entries.size(), 1);
    }

    // A start without its end whose pid runs: a program of another boot is
    // gone (after a power cut the pid is some other program's); a start
    // recorded before boots were has only its pid to tell.
    void startOfAnotherBootIsInterrupted_data() {
        QTest::addColumn<QJsonValue>("boot"); // undefined: the start names none
        QTest::addColumn<QString>("kind");
        QTest::newRow("another boot") << QJsonValue("another") << "interrupted";
        QTest::newRow("no boot recorded") << QJsonValue(QJsonValue::Undefined) << "running";
    }
    void startOfAnotherBootIsInterrupted() {
        QFETCH(QJsonValue, boot);
        QFETCH(QString, kind);
        Bench bench;
        QVERIFY(bench.connectController());
        bench.link.writeAll(WritablePages());
        bench.run(QStringList(5, "ok"));
        QCOMPARE(OutcomeKind(bench.history().entries.value(0)), QStringLiteral("running"));

        QFile file(RecordFilePath(bench.dir.path()));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QList<QByteArray> lines = file.readAll().split('\n');
        QJsonObject start = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(start["boot"].toString(), ThisBoot());
        start.remove("boot");
        if (!boot.isUndefined())
            start.insert("boot", boot);
        lines[0] = QJsonDocument(start).toJson(QJsonDocument::Compact);
        const QByteArray content = lines.join('\n');
        QVERIFY(file.resize(0) && file.write(content) == content.size());
        file.close();
        QCOMPARE(OutcomeKind(bench.history().entries.value(0)), kind);
    }

    // A damaged line is skipped with a warning that names it; the lines around
    // it are kept, and a line cut off at the end does not swallow the next.
    void damagedLineSkipped() {
        QTemporaryDir dir;
        ServiceRecorder recorder{QStringLiteral("test"), QStringLiteral("1.0")};
        recorder.folder = dir.path();
        const QString path = RecordFilePath(dir.path());
        WriteFacts facts;
        facts.op = opWriteAll;
        facts.writes.fill(BlockWrite::Stored);
        const WriteRecorder hooks = recorder.hooks();
        hooks.ended(facts, LinkOutcome{});
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("{\"type\": \"start\", \"id\": \n") > 0);
        QVERIFY(file.write("{\"type\":\"end\",\"id\":\"never\"}\n") > 0);
        QVERIFY(file.write("{\"type\": \"start\", \"id\": \"cut") > 0);
        file.close();
        hooks.ended(facts, LinkOutcome{});

        const History history = ReadHistory(dir.path());
        QCOMPARE(history.entries.size(), 2);
        QStringList warnings = history.warnings;
        warnings.sort();
        QCOMPARE(warnings.size(), 3);
        const QString of = QStringLiteral(" of %1 ").arg(QDir::toNativeSeparators(path));
        QVERIFY2(warnings[0].startsWith("line 3" + of + "is damaged and was skipped"),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].startsWith("line 4" + of + "names a write that never started"),
                 qPrintable(warnings[1]));
        QVERIFY2(warnings[2].startsWith("line 5" + of + "is damaged and was skipped"),
                 qPrintable(warnings[2]));
        QCOMPARE(history.entries[1].line, 6);
        QCOMPARE(OutcomeSummary(history.entries[1]), QStringLiteral("written and verified"));
    }

    // A line is taken as the JSON reader would take it, without being built.
    void linesCheckedAsJsonReadsThem_data() {
        QTest::addColumn<QByteArray>("line");
        const QByteArray deep =
            QByteArray("{\"a\":") + QByteArray(70, '[') + QByteArray(70, ']') + '}';
        for (const QByteArray &line :
             {QByteArray("{}"), QByteArray(" {\"a\" : -0.5e+3 , \"b\":[true,false,null,{}]} "),
              QByteArray("{\"a\":\"\\u00e9\\n\\\"\"}"), QByteArray("{\"a\":\"\xc3\xa9\"}"),
              QByteArray("{\"a\":01}"), QByteArray("{\"a\":1.}"), QByteArray("{\"a\":\"\\x\"}"),
              QByteArray("{\"a\":\"\\u12g4\"}"), QByteArray("{\"a\":[1,2,]}"),
              QByteArray("{\"a\":tru}"), QByteArray("{\"a\":1}x"), QByteArray("{\"a\" 1}"),
              QByteArray("{\"a\":1,}"), QByteArray("{,}"), QByteArray("[1]"),
              QByteArray("{\"a\":\"tab\there\"}"), QByteArray("{\"a\":\"cut"), deep})
            QTest::newRow(line.left(24).constData()) << line;
    }
    void linesCheckedAsJsonReadsThem() {
        QFETCH(QByteArray, line);
        const QJsonDocument built = QJsonDocument::fromJson(line);
        const JsonLine read = ReadJsonLine(line);
        QCOMPARE(read.ok(), built.isObject());
        if (read.ok() && !read.members.isEmpty())
            QCOMPARE(read.members.size(), built.object().size());
        if (read.ok() && built.object().value("a").isString())
            QCOMPARE(JsonText(read.value("a")), built.object().value("a").toString());
    }

    // Two programs appending at once: every line whole, none lost.
    void appendingAtOnce() {
        QTemporaryDir dir;
        QList<QProcess *> writers;
        for (const char *tag : {"a", "b"}) {
            auto *writer = new QProcess(this);
            writer->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--append"), dir.path(), QLatin1String(tag)});
            writers << writer;
        }
        for (QProcess *writer : writers) {
            QVERIFY(writer->waitForFinished(60000));
            QCOMPARE(writer->exitCode(), 0);
        }
        const RecordLines read = ReadRecordLines(RecordFilePath(dir.path()));
        QVERIFY2(read.warnings.isEmpty(), qPrintable(read.warnings.value(0)));
        QCOMPARE(read.lines.size(), 2 * WriterLines);
        QMap<QChar, int> byWriter;
        for (const RecordLine &line : read.lines) {
            const QString note = line.object().value("note").toString();
            QCOMPARE(note.size(), WriterLineLength);
            QCOMPARE(note.count(note.at(0)), WriterLineLength);
            ++byWriter[note.at(0)];
        }
        QCOMPARE(byWriter.value(u'a'), WriterLines);
        QCOMPARE(byWriter.value(u'b'), WriterLines);
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--append"))
        return appendLines(arguments.value(2), arguments.value(3));
    ServiceRecordTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ServiceRecord.moc"
