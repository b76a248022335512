// Exit and the close button on the real window: the question while an operation
// runs (against a controller held in memory, whose answers the test can hold
// back), and the question before edited pages are left.
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/fields/TNumberField.h"
#include "link/ControllerLink.h"
#include "profiles/IniFile.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "support/ScriptedFrames.h"
#include "support/ScriptedTransport.h"
#include "support/ShownWindow.h"
#include "support/WritablePages.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {
// Upper limit in milliseconds for one wait. The waits end as soon as their condition holds, so
// only a failing test takes this long.
constexpr int FailureBoundMs = 10000;

// A controller on a line held in memory. It answers each request once the
// current event is handled, as a port would, and stores what is written;
// the first request named holdAt (after one named holdAfter, when given) gets
// no answer until release().
struct Controller {
    // The window is given the address of this line, so the controller has to outlive the window.
    ScriptedTransport line;
    QMap<std::uint8_t, QByteArray> stored;
    // Names of all requests in order of arrival, the one held back included.
    QStringList received;
    QString holdAt, holdAfter;
    // The request waiting for release(); empty while none is held.
    QByteArray held;

    // Every block starts at its full length with one filler byte, so a read gets a complete reply
    // before anything was written.
    Controller() {
        for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
            stored[block] = QByteArray(BlockLength(block), char(0x21));
        line.onSend = [this](const QByteArray &frame) {
            const QString name = FrameName(frame);
            received << name;
            // With holdAfter "write Basic" and holdAt "read Basic", a Basic read before the write
            // is answered, and the read back after it is held. Only one request is held at a time;
            // once release() has emptied held, a later match would be held again.
            if (held.isEmpty() && name == holdAt &&
                (holdAfter.isEmpty() || received.contains(holdAfter))) {
                held = frame;
                return;
            }
            // Answering from the event loop keeps the reply from arriving inside the call that is
            // still sending the request.
            QTimer::singleShot(0, [this, frame] { answer(frame); });
        };
    }
    // The identity request is recognised as a whole frame. In the others, byte 0 tells a write
    // from a read and byte 1 names the block.
    void answer(const QByteArray &frame) {
        if (frame == BuildIdentityRequest()) {
            // The last two bytes are the voltage code and the maximum current, so this controller
            // allows 30 A and the limit of 25 set in a test below fits.
            line.deliver(FramedReply(blkInfo, QByteArray("TMSLQRVL121023") + char(1) + char(30)));
            return;
        }
        const std::uint8_t block = std::uint8_t(frame[1]);
        if (std::uint8_t(frame[0]) == reqWrite) {
            // The block's data starts at byte 3; cutting it to the block's length drops whatever
            // follows. A later read returns these bytes, so the read back agrees with the write.
            stored[block] = frame.mid(3, BlockLength(block));
            // A write is acknowledged with two bare bytes, the block and its success index, not
            // with a framed reply.
            line.deliver(QByteArray(1, char(block)) + char(BlockOf(block)->successIndex));
            return;
        }
        line.deliver(FramedReply(block, stored.value(block)));
    }
    // The held frame is taken out before it is answered, because the answer can bring the next
    // request, which tests held again. Call it only while a frame is held: answer() reads the
    // first two bytes.
    void release() { answer(std::exchange(held, QByteArray())); }
};

// Standard error, caught in a file while it lives.
class CaughtStandardError {
public:
    // Text already buffered is flushed to the real standard error first. Then a duplicate of
    // descriptor 2 is kept for restoring, and descriptor 2 is pointed at the file.
    CaughtStandardError() {
        std::fflush(stderr);
        saved_ = dup(2);
        if (!file_.open() || dup2(file_.handle(), 2) < 0)
            qFatal("cannot catch standard error");
    }
    // Also covers a test that returns early on a failed check.
    ~CaughtStandardError() { restore(); }
    // Ends the catching before it reads, so that the file is complete and later output goes to the
    // real standard error again.
    QString text() {
        restore();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        // Flushed while descriptor 2 still leads to the file; afterwards the buffered text would
        // come out on the real standard error.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        // Marks the descriptor as restored, so the destructor does nothing after text().
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// The caption as the window system shows it: "[*]" gone, or "*" while edited.
QString shownCaption(const TMainForm &form) {
    // The native window exists only once the form has been created on screen, so the form must
    // have been shown.
    return form.windowHandle()->title();
}

// Picks the questions out of all recorded messages, in the order they were asked, leaving out
// warnings and reports.
QList<MessageRequest> questions(const TestHooks &hooks) {
    QList<MessageRequest> asked;
    for (const MessageRequest &m : hooks.messages)
        if (m.caption == QLatin1String("Question"))
            asked << m;
    return asked;
}
} // namespace

class tst_ExitQuestions : public QObject {
    Q_OBJECT

    // The window on the controller, connected, its backups in a folder of the test.
    struct Connected {
        // The order of these members matters: the window is built last and destroyed first, while
        // the line it talks over and the backup folder still exist.
        QTemporaryDir backups;
        Controller controller;
        ShownWindow w{[](TestHooks &hooks) { hooks.setCommandLinePorts({"scripted"}); },
                      &controller.line};
        TMainForm *form = w.form.get();
        // Until the controller holds back its answer; the frames and messages when it does not.
        QString awaitHeld() {
            // Empty means success, so comparing with an empty string prints the frames and
            // messages whenever the request never came.
            if (QTest::qWaitFor([this] { return !controller.held.isEmpty(); }, FailureBoundMs))
                return {};
            return controller.received.join(u',') + u'|' + w.texts().join(u'|');
        }
        // Pages every block can be written with.
        void writablePages() {
            ApplySettings(*form, WritablePages(), FieldSet().set(), LowBatteryTake::Text);
        }
        // The backup folder is set before connecting, so backups land in the temporary folder.
        // Write Flash becoming enabled is taken as the sign that the connection is ready.
        bool start() {
            form->backupFolder = backups.path();
            form->btnPortConnect->click();
            return QTest::qWaitFor([this] { return form->btnWriteFlash->isEnabled(); },
                                   FailureBoundMs);
        }
    };

private slots:
    // Answered No, the write goes on to its end: every block written and read back.
    void exitDuringWriteFlashAnsweredNo() {
        Connected c;
        QVERIFY(c.start());
        // The hold is set only after the connection is made. Basic is then acknowledged and the
        // operation stops at its read back, with two blocks still to come.
        c.controller.holdAfter = QStringLiteral("write Basic");
        c.controller.holdAt = QStringLiteral("read Basic");
        c.writablePages();
        c.form->speBasCurrLim->setValue(25);
        c.form->btnWriteFlash->click();
        QCOMPARE(c.awaitHeld(), QString());

        // Queued beforehand, because the question is asked and answered inside trigger().
        c.w.hooks.answers << MsgResult::No;
        c.form->mnExit->trigger();
        const QList<MessageRequest> asked = questions(c.w.hooks);
        // Basic is absent from the question's list, since its write was already acknowledged.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("Write Flash is running: Pedal Assist and Throttle "
                                               "Handle are not written yet. Quit anyway?"));
        QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
        QCOMPARE(asked[0].defaultButton, MsgResult::No);
        QVERIFY(c.form->isVisible());

        c.controller.release();
        QTRY_COMPARE_WITH_TIMEOUT(c.form->Link->operation(), int(opIdle), FailureBoundMs);
        for (BlockWrite state : c.form->Link->writes())
            QCOMPARE(state, BlockWrite::Stored);
        // Each block was sent once and in this order, so the question neither repeated nor skipped
        // a write.
        const QStringList writes = c.controller.received.filter(QStringLiteral("write "));
        QCOMPARE(writes,
                 QStringList({"write Basic", "write Pedal Assist", "write Throttle Handle"}));
        // Byte 1 of the Basic block is the current limit, so 25 has travelled from the field
        // through the frame into the controller.
        QCOMPARE(int(std::uint8_t(c.controller.stored[blkBasic][1])), 25); // the current limit
        QVERIFY(!c.w.texts()
                     .filter(QRegularExpression(QStringLiteral("^Flash write successful")))
                     .isEmpty());
    }

    void exitDuringOperationAnsweredYes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("holdAfter");
        QTest::addColumn<QString>("holdAt");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("leftUndone");
        QTest::newRow("Write Flash, Basic read back")
            << "btnWriteFlash"
            << "write Basic"
            << "read Basic"
            << "Write Flash is running: Pedal Assist and Throttle Handle are not written yet. Quit "
               "anyway?"
            << "Write Flash was stopped by quitting: Basic was written; Pedal Assist and Throttle "
               "Handle were not sent.";
        // An empty holdAfter holds the first Basic write itself. It has left without an
        // acknowledgement, so the message can claim neither that Basic was written nor that it was
        // not.
        QTest::newRow("Basic write, no acknowledgement yet")
            << "btnBasWrite"
            << ""
            << "write Basic"
            << "The Basic write is running: Basic is not written yet. Quit anyway?"
            << "The Basic write was stopped by quitting: it is not known whether Basic was "
               "written.";
        // Basic has been answered and the next read is held, which leaves one block read and two
        // not.
        QTest::newRow("Read Flash, Basic read")
            << "btnReadFlash"
            << ""
            << "read Pedal Assist"
            << "Read Flash is running: Pedal Assist and Throttle Handle are not read yet. Quit "
               "anyway?"
            << "Read Flash was stopped by quitting: Basic was read, Pedal Assist and Throttle "
               "Handle were not.";
    }
    // Answered Yes, the tool quits and says what was left undone, in a message
    // and on standard error; nothing more goes to the controller.
    void exitDuringOperationAnsweredYes() {
        QFETCH(QString, button);
        QFETCH(QString, holdAfter);
        QFETCH(QString, holdAt);
        QFETCH(QString, question);
        QFETCH(QString, leftUndone);
        Connected c;
        QVERIFY(c.start());
        c.controller.holdAfter = holdAfter;
        c.controller.holdAt = holdAt;
        c.writablePages();
        c.form->findChild<QPushButton *>(button)->click();
        QCOMPARE(c.awaitHeld(), QString());
        // The pages differ from what the window started with: that question is answered too.
        c.w.hooks.answers << MsgResult::Yes << MsgResult::Discard;
        // Counted before quitting and compared at the end, which shows that no further request
        // went out.
        const qsizetype sent = c.controller.received.size();

        // Catching spans just the key press, and text() ends it before the checks, so their
        // failure reports still reach the real standard error.
        CaughtStandardError standardError;
        QTest::keyClick(c.form, Qt::Key_X, Qt::AltModifier);
        const QString said = standardError.text();

        QVERIFY(!c.form->isVisible());
        // value(0) gives an empty request when nothing was asked, so the comparison fails instead
        // of the access.
        QCOMPARE(questions(c.w.hooks).value(0).text, question);
        QCOMPARE(c.w.messages.last().text, leftUndone);
        QCOMPARE(c.w.messages.last().icon, MsgIcon::Warning);
        // The whole of standard error must be this one line; any other output during quitting
        // fails the test.
        QCOMPARE(said, leftUndone + u'\n');
        QCOMPARE(c.form->Link->operation(), int(opIdle));
        QCOMPARE(c.controller.received.size(), sent);
    }

    // inFile is the current limit found in the file afterwards: 20 as first written, or 30 when
    // the edit was saved.
    void leavingEditedPages_data() {
        QTest::addColumn<bool>("byExit"); // else by the close button
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("inFile");
        QTest::newRow("Exit, Cancel") << true << MsgResult::Cancel << false << "20";
        QTest::newRow("close button, Cancel") << false << MsgResult::Cancel << false << "20";
        QTest::newRow("Exit, Discard") << true << MsgResult::Discard << true << "20";
        QTest::newRow("close button, Save") << false << MsgResult::Save << true << "30";
    }
    void leavingEditedPages() {
        QFETCH(bool, byExit);
        QFETCH(MsgResult, answer);
        QFETCH(bool, closes);
        QFETCH(QString, inFile);
        QTemporaryDir dir;
        const QString city = dir.filePath(QStringLiteral("city.el"));
        QFile file(city);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Basic]\r\nLC=20\r\n");
        file.close();
        ShownWindow w;
        TMainForm *form = w.form.get();
        // Stands in for the file dialog, so Load gets this path without anything being shown.
        w.hooks.answerDialog = [&](const TFileDialog &) { return city; };
        form->mnLoad->trigger();
        w.messages.clear(); // the defaults taken
        // Loading has produced messages of its own; without the clearing, the comparison with the
        // single question below would fail.
        w.hooks.messages.clear();
        QCOMPARE(shownCaption(*form), QStringLiteral("Quorvel Configuration Tool - city.el"));

        form->speBasCurrLim->setValue(30);
        // Polled, as the edited mark need not be there when setValue() returns.
        QTRY_COMPARE(shownCaption(*form), QStringLiteral("Quorvel Configuration Tool - city.el*"));
        w.hooks.answers << answer;
        if (byExit)
            form->mnExit->trigger();
        else
            form->close();

        QCOMPARE(w.texts(), QStringList{QStringLiteral("Save the changes to city.el?")});
        QCOMPARE(w.hooks.messages[0].buttons, MsgButtons::SaveDiscardCancel);
        QCOMPARE(w.hooks.messages[0].defaultButton, MsgResult::Save);
        QCOMPARE(form->isVisible(), !closes);
        // Whatever the answer, the pages keep the edited value and the profile stays the current
        // one.
        QCOMPARE(form->speBasCurrLim->value(), 30);
        QCOMPARE(form->ActiveFile, city);
        // The file is read afresh from disk, so this shows what was really saved and not what the
        // window holds.
        QCOMPARE(TIniFile(city).ReadString(QStringLiteral("Basic"), QStringLiteral("LC")), inFile);
    }

    // An edit taken back is no edit: Exit closes at once, as it does untouched.
    void leavingUneditedPages() {
        ShownWindow w;
        TMainForm *form = w.form.get();
        form->speBasCurrLim->setValue(30);
        QTRY_VERIFY(form->isWindowModified());
        // The edited state comes from comparing the pages with where they started, here 10, and
        // not from having been touched.
        form->speBasCurrLim->setValue(10);
        QTRY_VERIFY(!form->isWindowModified());
        QCOMPARE(shownCaption(*form), QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        form->mnExit->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(w.messages.isEmpty());
    }

    void saveWithoutProfileIsSaveAs_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("a name given") << true;
        QTest::newRow("the dialog cancelled") << false;
    }
    // Without a current profile, Save asks for a name; without one nothing closes.
    void saveWithoutProfileIsSaveAs() {
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString bike = dir.filePath(QStringLiteral("bike.el"));
        ShownWindow w;
        TMainForm *form = w.form.get();
        // An empty optional stands for a cancelled dialog.
        w.hooks.answerDialog = [&](const TFileDialog &) -> std::optional<QString> {
            return named ? std::optional(bike) : std::nullopt;
        };
        form->speBasCurrLim->setValue(30);
        w.hooks.answers << MsgResult::Save;
        form->mnExit->trigger();

        QCOMPARE(w.texts(),
                 QStringList{QStringLiteral("The pages were changed. Save them as a profile?")});
        // Exactly one dialog was opened, and it was the one for saving.
        QCOMPARE(w.hooks.dialogs, QList<const TFileDialog *>{form->SaveFileDialog.get()});
        // A cancelled dialog cancels the exit too: the window stays and no file appears.
        QCOMPARE(form->isVisible(), !named);
        QCOMPARE(QFile::exists(bike), named);
        if (named)
            QCOMPARE(TIniFile(bike).ReadString(QStringLiteral("Basic"), QStringLiteral("LC")),
                     QStringLiteral("30"));
    }

    // Pages a read changed differ from the file they came from.
    void readOntoThePagesIsAnEdit() {
        Connected c;
        QVERIFY(c.start());
        // Connecting alone does not count as an edit; the read that follows does, because the
        // controller's filler bytes differ from the starting values.
        QVERIFY(!c.form->isWindowModified());
        c.form->btnBasRead->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.form->Link->operation(), int(opIdle), FailureBoundMs);
        QTRY_VERIFY(c.form->isWindowModified());
        c.w.hooks.answers << MsgResult::Cancel;
        c.form->mnExit->trigger();
        // Only the last message is compared, since connecting and reading may have left others
        // before it.
        QCOMPARE(c.w.texts().last(),
                 QStringLiteral("The pages were changed. Save them as a profile?"));
        QVERIFY(c.form->isVisible());
    }
};

QTEST_MAIN(tst_ExitQuestions)
#include "tst_ExitQuestions.moc"
