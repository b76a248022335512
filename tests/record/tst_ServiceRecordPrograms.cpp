// The service record through the real programs, both on one record: the
// window's Write Flash, with the note typed where it shows what changes, is
// listed by quorvel history as the window's History lists it, and names no
// profile once Read Flash has filled the pages; a quorvel write killed after
// its first block is told by the window as it starts, once, and so is each
// write that did not finish when its controller connects; quorvel tells one
// when it connects, and the window then does not.
#include "app/ProgramStart.h"
#include "app/TCompareForm.h"
#include "app/THistoryForm.h"
#include "record/RecordFile.h"
#include "support/QuorvelProcess.h"
#include "support/SimWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace {
// The entries of quorvel history --json, newest first.
QJsonArray historyEntries(const QString &record) {
    const QuorvelRun run = RunQuorvel({"history", "--json", "--record-dir", record});
    return QJsonDocument::fromJson(run.out.toUtf8()).object().value("entries").toArray();
}

const QJsonObject newestEntry(const QString &record) {
    return historyEntries(record).first().toObject();
}

// The write request of the Basic block, then its read-back.
bool basicWrittenAndReadBack(const ControllerSim &sim) {
    const QList<QByteArray> frames = sim.frames();
    for (qsizetype i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].startsWith("\x16\x52") && frames[i + 1].startsWith("\x11\x52"))
            return true;
    return false;
}
} // namespace

class ServiceRecordProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void windowWriteInQuorvelHistory() {
        SimWindow window({"--no-pacing"});
        QVERIFY2(window.start(), qPrintable(window.error));
        TMainForm *form = window.form;
        QTemporaryDir dir;
        form->backupFolder = dir.filePath(QStringLiteral("Backups"));
        form->recordFolder = dir.filePath(QStringLiteral("record"));
        // The pages were not read: the write shows what it changes, with the note's line.
        form->mnShowChangesBeforeWriting->setChecked(true);
        window.w->onMessage = [](const MessageRequest &r) {
            if (r.input)
                *r.input = QStringLiteral("bike 4, Meyer");
        };
        QVERIFY2(window.connectLink(), qPrintable(window.error));
        form->openProfile(QStringLiteral(QUORVEL_DEFAULT_PROFILE));
        form->speBasCurrLim->setValue(20);
        form->btnWriteFlash->click();
        QVERIFY2(window.awaitMessages(2), qPrintable(window.w->texts().join(u'\n')));
        QCOMPARE(window.w->messages[0].caption, QStringLiteral("Changes to Write"));
        QVERIFY2(window.w->messages[1].text.startsWith(QStringLiteral("Flash write successful")),
                 qPrintable(window.w->messages[1].text));

        const QJsonArray entries = historyEntries(form->recordFolder);
        QCOMPARE(entries.size(), 1);
        const QJsonObject entry = entries[0].toObject();
        QCOMPARE(entry["program"].toString(),
                 QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        QCOMPARE(entry["port"].toString(), window.sim.portPath());
        QCOMPARE(entry["outcome"]["kind"].toString(), QStringLiteral("verified"));
        QCOMPARE(entry["notes"].toArray(), QJsonArray{"bike 4, Meyer"});
        QVERIFY(entry["backup"].toString().startsWith(form->backupFolder));
        QCOMPARE(entry["profile"].toString(), QStringLiteral(QUORVEL_DEFAULT_PROFILE));
        QJsonObject limit;
        for (const QJsonValue change : entry["changes"].toArray())
            if (change["key"] == QStringLiteral("LC"))
                limit = change.toObject();
        QCOMPARE(limit["written"].toString(), QStringLiteral("20"));
        QCOMPARE(limit["unit"].toString(), QStringLiteral("A"));

        // The window's History shows the same write; a note added there is in the record.
        form->mnHistory->trigger();
        THistoryForm *history = form->HistoryForm;
        QVERIFY(history && history->isVisible());
        QCOMPARE(history->shownRows(), 1);
        QCOMPARE(history->shownEntry(0).id, entry["id"].toString());
        QVERIFY(history->selected());
        history->edHistoryNote->setText(QStringLiteral("brakes checked"));
        history->btnHistoryAddNote->click();
        QCOMPARE(newestEntry(form->recordFolder)["notes"].toArray(),
                 (QJsonArray{"bike 4, Meyer", "brakes checked"}));
        history->accept();

        // Pages read from the controller come from no profile; Undo of the read
        // gives the pages back with the profile they came from.
        const auto writeFlash = [&](int messages) {
            form->btnWriteFlash->click();
            return window.awaitMessages(messages) &&
                   window.w->messages[messages - 1].text.startsWith(
                       QStringLiteral("Flash write successful"));
        };
        form->speBasCurrLim->setValue(19);
        form->btnReadFlash->click();
        QVERIFY(window.awaitMessages(3));
        QCOMPARE(form->speBasCurrLim->value(), 20);
        form->speBasCurrLim->setValue(21);
        QVERIFY2(writeFlash(4), qPrintable(window.w->texts().join(u'\n')));
        QVERIFY(newestEntry(form->recordFolder)["profile"].isNull());
        form->mnUndo->trigger();
        QCOMPARE(form->speBasCurrLim->value(), 20);
        form->mnUndo->trigger();
        QCOMPARE(form->speBasCurrLim->value(), 19);
        QVERIFY2(writeFlash(5), qPrintable(window.w->texts().join(u'\n')));
        QCOMPARE(newestEntry(form->recordFolder)["profile"].toString(),
                 QStringLiteral(QUORVEL_DEFAULT_PROFILE));
        form->mnRedo->trigger();
        QCOMPARE(form->speBasCurrLim->value(), 20);
        QVERIFY2(writeFlash(6), qPrintable(window.w->texts().join(u'\n')));
        QVERIFY(newestEntry(form->recordFolder)["profile"].isNull());
    }

    void killedWriteToldAtStart() {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("record"));
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});
        {
            // At line pace: the rest of the write takes a second, the kill a moment.
            ControllerSim sim;
            QVERIFY2(sim.start(), qPrintable(sim.errorString()));
            bool firstBlockWritten = false;
            const QuorvelRun killed = RunQuorvel(
                {"write", "--port", sim.portPath(), profile, "--record-dir", record}, [&] {
                    firstBlockWritten = QTest::qWaitFor(
                        [&] { return basicWrittenAndReadBack(sim); }, FailureBoundMs);
                    return false; // quorvel is killed here
                });
            QVERIFY2(firstBlockWritten, qPrintable(sim.lines().join(u'\n')));
            QCOMPARE(killed.exitCode, -1);
            QCOMPARE(WriteFrames(sim).size(), 1);
        }
        QCOMPARE(newestEntry(record)["outcome"]["kind"].toString(), QStringLiteral("interrupted"));

        SimWindow window({"--no-pacing"});
        QVERIFY2(window.start(), qPrintable(window.error));
        TMainForm *form = window.form;
        form->recordFolder = record;
        TellInterruptedWritesAtStart(*form);
        QVERIFY(window.awaitMessages(1));
        const ShownMessage told = window.w->messages[0];
        QCOMPARE(told.caption, QStringLiteral("Interrupted Write"));
        const QJsonObject newest = newestEntry(record);
        const QString backup = newest["backup"].toString();
        QVERIFY2(told.text.contains(QStringLiteral(" to TMSL QRVL on %1 did not finish: Basic was "
                                                   "written, Pedal Assist and Throttle Handle "
                                                   "were not. What it held before is in the "
                                                   "backup %2.")
                                        .arg(newest["port"].toString(), backup)),
                 qPrintable(told.text));
        // Answered Yes: Compare shows the backup beside the pages.
        QVERIFY(form->CompareForm && form->CompareForm->isVisible());
        QCOMPARE(form->CompareForm->lbCompareProfile->text(), QFileInfo(backup).fileName());
        form->CompareForm->accept();

        // Two more writes of that controller cut off meanwhile are told when it
        // connects, each once; Compare, offered until chosen, follows them.
        QFile file(RecordFilePath(record));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray start = file.readLine().trimmed();
        file.close();
        const QByteArray id = newest["id"].toString().toUtf8();
        QCOMPARE(AppendRecordLines(record, {QByteArray(start).replace(id, "another-write"),
                                            QByteArray(start).replace(id, "a-third-write")}),
                 QString());
        QVERIFY2(window.connectLink(), qPrintable(window.error));
        QVERIFY(window.awaitMessages(3));
        QCOMPARE(window.w->messages[1].caption, QStringLiteral("Interrupted Write"));
        QCOMPARE(window.w->messages[2].caption, QStringLiteral("Interrupted Write"));
        QVERIFY(!window.w->messages[2].text.contains(QStringLiteral("Compare")));
        QVERIFY(QTest::qWaitFor([&] { return form->CompareForm->isVisible(); }, FailureBoundMs));
        form->CompareForm->accept();
        form->tellInterruptedWrites(form->Identity);
        form->tellInterruptedWrites();
        QCOMPARE(window.w->messages.size(), 3);
    }

    // quorvel tells a write to the controller it connects to that did not
    // finish, once; the window then does not tell it again, and its History
    // still offers the backup to Compare.
    void interruptedWriteToldByQuorvel() {
        SimWindow window({"--no-pacing"});
        QVERIFY2(window.start(), qPrintable(window.error));
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("record"));
        const QString profile =
            ChangedProfile(dir, QStringLiteral("bike.el"), {{"Basic/LC", "20"}});
        const QString port = window.sim.portPath();
        const QStringList write{"write", "--port", port, profile, "--record-dir", record};
        const QuorvelRun written = RunQuorvel(write);
        QVERIFY2(written.exitCode == 0, qPrintable(Shown(written)));
        // Its start once more, as a write whose program went before its end.
        QFile file(RecordFilePath(record));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray start = file.readLine().trimmed();
        file.close();
        const QByteArray id = newestEntry(record)["id"].toString().toUtf8();
        QCOMPARE(AppendRecordLines(record, {QByteArray(start).replace(id, "cut-off")}), QString());
        const QList<WriteEntry> untold = UntoldInterrupted(ReadHistory(record));
        QCOMPARE(untold.size(), 1);

        const QStringList dryRun = write + QStringList{"--dry-run"};
        const QuorvelRun first = RunQuorvel(dryRun);
        QVERIFY2(first.exitCode == 0 && first.err.contains(InterruptedText(untold[0])),
                 qPrintable(Shown(first)));
        const QuorvelRun second = RunQuorvel(dryRun);
        QVERIFY2(second.exitCode == 0 && !second.err.contains(QStringLiteral("did not finish")),
                 qPrintable(Shown(second)));

        TMainForm *form = window.form;
        form->recordFolder = record;
        form->tellInterruptedWrites();
        QCOMPARE(window.w->messages.size(), 0);
        form->mnHistory->trigger();
        THistoryForm *history = form->HistoryForm;
        history->select(QStringLiteral("cut-off"));
        QVERIFY(history->selected());
        QCOMPARE(OutcomeKind(*history->selected()), QStringLiteral("interrupted"));
        QVERIFY(history->btnHistoryCompare->isEnabled());
    }
};

QTEST_MAIN(ServiceRecordProgramsTest)
#include "tst_ServiceRecordPrograms.moc"
