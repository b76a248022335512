// A long service record: the writes of years of a busy shop. Measures reading
// it, opening it in File > History until the table has painted, looking for a
// text among all its writes, appending a line to it (put on the disk, as
// before the first frame of a write), and the look for interrupted writes at
// each Connect.
// Usage: bench_service_record [writes] (default 100000); under the X server of
// DISPLAY when there is one. Each write is a start, three stored blocks and an
// end, with five fields changed.
#include "app/THistoryForm.h"
#include "desktop/ThemeManager.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "record/History.h"
#include "record/RecordEntries.h"
#include "record/RecordFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>

namespace {
// Notes when the table first paints.
class TablePainted : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    double paintedMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && paintedMs < 0)
            paintedMs = double(clock->nsecsElapsed()) / 1e6;
        return false;
    }
};

double ms(const QElapsedTimer &clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The lines of a record of writes, to two controllers in turn, every tenth
// with a note.
bool writeRecord(const QString &folder, int writes, qint64 &bytes) {
    WriteFacts facts;
    facts.op = opWriteAll;
    ControllerIdentity identity;
    identity.manufacturer = QStringLiteral("TMSL");
    identity.hardwareVersion = QStringLiteral("V1.2");
    identity.firmwareVersion = QStringLiteral("V1.0.2.3");
    identity.nominalVoltage = QStringLiteral("48V");
    identity.maxCurrent = QStringLiteral("25A");
    identity.voltageCode = 2;
    // Two controllers, each as read before the write.
    std::array<HeldValues, 2> held;
    for (std::size_t i = 0; i < held.size(); ++i) {
        identity.model = i == 0 ? QStringLiteral("QRVL") : QStringLiteral("M500");
        held[i].reset(identity);
        held[i].take(blkBasic,
                     QByteArray::fromHex("1E14001113 2D37414B555F6400 1E28323C46505A6464 394A"));
        held[i].take(blkPAS, QByteArray::fromHex("0305111307202A6408C850"));
        held[i].take(blkThrottle, QByteArray::fromHex("0C2401031311"));
    }
    facts.written = held[0].values();
    facts.written.set(FieldId::BasCurrLim, 20);
    facts.written.set(FieldId::BasAssist1CurrLim, 25);
    facts.written.set(FieldId::PASStartCurr, 10);
    facts.written.set(FieldId::PASKeepCurr, 60);
    facts.written.set(FieldId::ThrStartCurr, 30);
    facts.backup = folder + QStringLiteral("/Backups/TMSL-QRVL-20260512-140211.el");
    facts.writes.fill(BlockWrite::Stored);
    facts.started = true;
    RecordContext context{QStringLiteral("quorvel"), QStringLiteral("1.0.0"),
                          QStringLiteral("/dev/ttyUSB0"), folder + QStringLiteral("/city.el"),
                          QString()};
    QFile file(RecordFilePath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDateTime when(QDate(2024, 1, 1), QTime(8, 0));
    QByteArray chunk;
    for (int i = 0; i < writes; ++i) {
        facts.before = held[std::size_t(i % 2)];
        context.note = i % 10 == 0 ? QStringLiteral("bike %1, customer Meyer").arg(i) : QString();
        const QString id = NewWriteId();
        chunk += StartLine(id, when, context, facts) + '\n';
        for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
            chunk += StoredLine(id, when.addSecs(1), block) + '\n';
        chunk += EndLine(id, when.addSecs(2), facts, LinkOutcome{}) + '\n';
        when = when.addSecs(600);
        if (chunk.size() > (1 << 22)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    bytes = file.size();
    return file.error() == QFile::NoError;
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int writes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    ApplyTheme(app, QStringLiteral("Emerald Light Slate"));
    QTemporaryDir dir;
    // QUORVEL_BENCH_KEEP=1 leaves the record there, to look at.
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("record: %s\n", qPrintable(RecordFilePath(dir.path())));
    }
    qint64 bytes = 0;
    if (!writeRecord(dir.path(), writes, bytes))
        return 1;

    std::vector<double> reads, lines;
    QElapsedTimer clock;
    for (int i = 0; i < 3; ++i) {
        clock.start();
        ReadRecordLines(RecordFilePath(dir.path()));
        lines.push_back(ms(clock));
    }
    qsizetype entries = 0;
    for (int i = 0; i < 3; ++i) {
        clock.start();
        entries = ReadHistory(dir.path()).entries.size();
        reads.push_back(ms(clock));
    }
    if (entries != writes)
        return 1;

    std::vector<double> opens, finds;
    for (int i = 0; i < 3; ++i) {
        THistoryForm form(nullptr);
        TablePainted watch;
        watch.clock = &clock;
        form.tblHistory->viewport()->installEventFilter(&watch);
        clock.start();
        form.showHistory(ReadHistory(dir.path()));
        form.show();
        while (watch.paintedMs < 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        opens.push_back(watch.paintedMs);

        clock.start();
        form.edHistoryFind->setText(QStringLiteral("bike 4200,"));
        if (!QTest::qWaitFor([&] { return form.shownRows() == 1; }, 60000))
            return 1;
        // The filter waits for typing to pause: that wait is no cost.
        finds.push_back(ms(clock) - 200);
    }

    std::vector<double> appends;
    for (int i = 0; i < 20; ++i) {
        clock.start();
        if (!AppendRecordLines(dir.path(), {NoteLine(NewWriteId(), QDateTime::currentDateTime(),
                                                     QStringLiteral("appended"))})
                 .isEmpty())
            return 1;
        appends.push_back(ms(clock));
    }

    // The look for interrupted writes at each Connect: the record whole at the
    // first, then what one write appended.
    std::vector<double> firstLooks, laterLooks;
    for (int i = 0; i < 3; ++i) {
        UnfinishedWrites following;
        clock.start();
        following.update(dir.path());
        firstLooks.push_back(ms(clock));
        if (!following.untoldInterrupted().isEmpty())
            return 1;
        if (i > 0)
            continue;
        for (int k = 0; k < 20; ++k) {
            const QString id = NewWriteId();
            const QDateTime now = QDateTime::currentDateTime();
            if (!AppendRecordLines(dir.path(), {NoteLine(id, now, QStringLiteral("a")),
                                                NoteLine(id, now, QStringLiteral("b"))})
                     .isEmpty())
                return 1;
            clock.start();
            following.update(dir.path());
            laterLooks.push_back(ms(clock));
        }
    }

    std::printf("service record of %d writes (%lld lines, %.1f MB), %s:\n", writes,
                static_cast<long long>(writes) * 5, double(bytes) / 1e6,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  lines read and parsed: %.0f ms median of 3\n", median(lines));
    std::printf("  read and joined: %.0f ms median of 3\n", median(reads));
    std::printf("  opened in History, to the table's first paint: %.0f ms median of 3\n",
                median(opens));
    std::printf("  a text looked for among all writes: %.0f ms median of 3\n", median(finds));
    std::printf("  one line appended and put on the disk: %.1f ms median of 20\n", median(appends));
    std::printf("  Connect's look for interrupted writes: %.0f ms the first (median of 3), "
                "%.2f ms after lines appended (median of 20)\n",
                median(firstLooks), median(laterLooks));
    return 0;
}
