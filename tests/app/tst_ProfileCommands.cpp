// Save, Save As and Load of the File menu, the start-up load and a profile
// dropped onto the window, on the real window with real files. The dialogs and
// boxes are answered by the test.
#include "app/Main.h"
#include "app/ProfilePaths.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "profiles/IniFile.h"
#include "profiles/Profiles.h"
#include "support/Deadline.h"
#include "support/NonProfileFiles.h"
#include "support/TestHooks.h"
#include "system/ApplicationTitle.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The caption while no profile has been taken: expected at start, after Cancel, and after a load
// refused with nothing active.
const QString StartCaption = ApplicationTitle();
const QString MissingFileCaption = QStringLiteral("File load error");

// Takes the bare file name; callers holding a path cut it down first, as saveAsName does with
// QFileInfo.
QString captionFor(const QString &fileName) {
    return QStringLiteral("Quorvel Configuration Tool - ") + fileName;
}

// The refusal as the general error box shows it.
QString notProfileFile(const QString &path, const QString &because) {
    // Both markers are filled in one call, so a "%2" inside the path is not mistaken for a marker.
    return QStringLiteral("\"%1\" is not a profile file: %2.").arg(path, because);
}

// What stands at a path and is refused, and the reason the refusal gives.
void nonProfileFileRows() {
    // kind goes to PlaceNonProfileFile: a word, or a size in bytes written as text. because is the
    // tail of the refusal and must match it word for word, without the full stop notProfileFile()
    // adds.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("because");
    QTest::newRow("named pipe") << "fifo"
                                << "it is a named pipe";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "it is a device";
    // 100 * 1024 * 1024 = 104857600 bytes, a hundred times the limit of 1024 * 1024 = 1048576.
    QTest::newRow("100 MB") << "104857600"
                            << "it holds 104857600 bytes, more than the 1048576 bytes a profile "
                               "may hold";
}
} // namespace

class tst_ProfileCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir; // a fresh one for each test
    std::optional<TestHooks> hooks;     // fresh for each test, and outlives the window
    std::unique_ptr<TMainForm> form;
    // What the next dialog confirms; nothing for Cancel.
    std::optional<QString> confirmed;
    // Written whenever a dialog is answered, so it holds the folder the latest dialog opened in.
    QString dialogInitialDir;

    QString path(const QString &name) const { return dir->filePath(name); }
    // Gives the path back, so a test can create a file and name it in one expression. A fixture
    // that cannot be written ends the whole run, as the checks after it would mean nothing.
    QString write(const QString &file, const QByteArray &content) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(file));
        return file;
    }
    // A missing file and an empty one both give an empty array; a test that must tell them apart
    // asks QFileInfo::exists as well.
    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Joined without a separator, so ProgramFolder() has to end in one.
    static QString profilesFolder() {
        return TMainForm::ProgramFolder() + QStringLiteral("Profiles");
    }
    // The user's own, where the program's cannot be written.
    QString userProfilesFolder() const {
        // Built on the documents folder the hooks name. Native separators are needed because the
        // result is compared as a string with the path the program makes.
        return QDir::toNativeSeparators(
            QDir(hooks->documentsFolder()).filePath(QStringLiteral("Quorvel Profiles")));
    }

    void saveAs(const QString &name) {
        // Must be set before the click, since the dialog is answered while the slot runs. It stays
        // set, so later dialogs get the same answer until it is changed.
        confirmed = name;
        form->mnSaveAsClick();
    }
    void load(const QString &name) {
        confirmed = name;
        form->mnLoadClick();
    }

    // The caption as the window system shows it ("[*]" gone while unedited).
    void expectState(const QString &activeFile, bool saveEnabled, const QString &caption) {
        // A failed QCOMPARE returns from this helper alone: the test is marked as failed, but its
        // next lines still run.
        QCOMPARE(form->ActiveFile, activeFile);
        QCOMPARE(form->mnSave->isEnabled(), saveEnabled);
        // windowHandle() is null until the window has been created on screen, so form must have
        // been shown.
        QCOMPARE(form->windowHandle()->title(), caption);
    }

    // A drag of urls entering target, and its drop there, as the window system
    // delivers them; whether the drop was taken.
    static bool drop(QWidget *target, const QList<QUrl> &urls) {
        // May live on the stack because sendEvent() delivers both events before it returns.
        QMimeData data;
        data.setUrls(urls);
        // The address goes along as plain text too, which is what a text field would insert if it
        // took the drop for itself.
        data.setText(urls.isEmpty() ? QString() : urls.first().toString());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the drag is sent no drop, as on a real desktop.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    void expectMissingFileMessage(const QString &file) {
        // Compared first: on an empty list the helper returns here and messages[0] is not touched.
        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].caption, MissingFileCaption);
        QCOMPARE(hooks->messages[0].text, QStringLiteral("File \"%1\" not found!").arg(file));
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
        QCOMPARE(hooks->messages[0].buttons, MsgButtons::Ok);
    }

private slots:
    // Qt Test calls this before every test function and every data row. The order matters: the
    // default profile goes first and the hooks are in place before the window is built, because
    // the window looks for that profile as it starts and may already report something.
    void init() {
        // This test has a program folder of its own; no default profile in it.
        QDir(profilesFolder()).removeRecursively();
        dir = std::make_unique<QTemporaryDir>();
        hooks.emplace();
        // Stands in for both the Save and the Load dialog. An empty confirmed is returned as it is
        // and counts as Cancel.
        hooks->answerDialog = [this](const TFileDialog &dialog) {
            dialogInitialDir = dialog.InitialDir;
            return confirmed;
        };
        form = std::make_unique<TMainForm>();
        form->show();
    }
    // Called after each test, a failed one too. The window goes before the hooks it works with,
    // and the folder goes so that no profile saved there reaches the next test.
    void cleanup() {
        form.reset();
        hooks.reset();
        QDir(profilesFolder()).removeRecursively();
    }

    void startWithoutDefaultProfile() {
        QVERIFY(hooks->messages.isEmpty());
        expectState(QString(), false, StartCaption);
        // These are the defaults the later tests count on: 10 for the current limit, 26 for the
        // wheel.
        QCOMPARE(form->speBasCurrLim->value(), 10);
        QCOMPARE(form->spePASCurrDecay->value(), 8);
        QCOMPARE(form->cbbBasWheelDiam->currentText(), QStringLiteral("26"));
    }

    void startWithDefaultProfile() {
        QVERIFY(QDir().mkpath(profilesFolder()));
        // WD holds a number that stands for a wheel size, not the size itself: 12 shows as 700C.
        write(profilesFolder() + QStringLiteral("/DefaultProfile.el"),
              "[Basic]\r\nLC=40\r\nWD=12\r\n");
        // A second window is needed, as the one from init() was built before the profile was
        // there.
        TMainForm started;
        started.show();
        QCOMPARE(started.speBasCurrLim->value(), 40);
        QCOMPARE(started.cbbBasWheelDiam->currentText(), QStringLiteral("700C"));
        // The default profile fills the fields but does not become the active file, so Save stays
        // off and cannot overwrite it.
        QCOMPARE(started.ActiveFile, QString());
        QVERIFY(!started.mnSave->isEnabled());
        QCOMPARE(started.windowHandle()->title(), StartCaption);
        QVERIFY(hooks->messages.isEmpty());
    }

    void saveAsName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        // ".el" is added unless the name already ends in exactly that, case included: "a.EL"
        // becomes "a.EL.el". The dot in "my.dir" belongs to the folder and does not count as an
        // extension.
        QTest::newRow("a.el stays") << "a.el"
                                    << "a.el";
        QTest::newRow("a.EL gains .el") << "a.EL"
                                        << "a.EL.el";
        QTest::newRow("a.el.bak gains .el") << "a.el.bak"
                                            << "a.el.bak.el";
        QTest::newRow("only dot in a folder") << "my.dir/a"
                                              << "my.dir/a.el";
    }
    void saveAsName() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("my.dir")));
        saveAs(path(name));

        // Compares pointers: one dialog was opened, and it was the save dialog.
        QCOMPARE(hooks->dialogs, QList<const TFileDialog *>{form->SaveFileDialog.get()});
        QCOMPARE(dialogInitialDir, profilesFolder());
        QVERIFY(hooks->messages.isEmpty());
        expectState(path(written), true, captionFor(QFileInfo(written).fileName()));
        // Read back from the disk, so the file is shown to hold keys and not merely to exist.
        QCOMPARE(TIniFile(path(written))
                     .ReadString(QStringLiteral("Throttle Handle"), QStringLiteral("SC")),
                 QStringLiteral("10"));
        // Where ".el" was added, nothing may be left under the name as typed.
        if (name != written)
            QVERIFY(!QFileInfo::exists(path(name)));
    }

    void saveAsOntoExistingFile_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << "bike.el" << true;
        QTest::newRow("No") << "bike.el" << false;
        // "bike" itself does not exist; the question must be asked about "bike.el", the name that
        // will be written.
        QTest::newRow("existing only once .el is added, No") << "bike" << false;
    }
    void saveAsOntoExistingFile() {
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        const QByteArray old = "; my bike\r\n[Basic]\r\nLC=20\r\n";
        const QString file = write(path(QStringLiteral("bike.el")), old);
        form->speBasCurrLim->setValue(30);
        // Queued ahead of the command, because the box takes its answer while saveAs() runs.
        hooks->answers << (replace ? MsgResult::Yes : MsgResult::No);
        saveAs(path(typed));

        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].caption, QStringLiteral("Question"));
        QCOMPARE(hooks->messages[0].text,
                 QStringLiteral("File already exists. Do you want to replace it?"));
        QCOMPARE(hooks->messages[0].buttons, MsgButtons::YesNo);
        QCOMPARE(hooks->messages[0].defaultButton, MsgResult::Yes);
        QCOMPARE(hooks->messages[0].icon, MsgIcon::None);
        if (replace) {
            expectState(file, true, captionFor(QStringLiteral("bike.el")));
            // The file is updated in place, not written anew: the user's comment stays on top,
            // LC=20 turns into LC=30, and the missing LBP is added after it within [Basic].
            QVERIFY(read(file).startsWith("; my bike\r\n[Basic]\r\nLC=30\r\nLBP=10\r\n"));
        } else {
            expectState(QString(), false, StartCaption);
            QCOMPARE(read(file), old);
        }
    }

    void saveWritesTheActiveProfile() {
        const QString file = path(QStringLiteral("a.el"));
        saveAs(file);
        form->speBasCurrLim->setValue(30);
        form->mnSave->trigger(); // Ctrl+S
        QVERIFY(hooks->messages.isEmpty());
        QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Basic"), QStringLiteral("LC")),
                 QStringLiteral("30"));
        expectState(file, true, captionFor(QStringLiteral("a.el")));
    }

    // Save does not bring a deleted profile back. It reports the missing file and keeps the active
    // path, so the window's state is the same as before.
    void saveAfterProfileWasDeleted() {
        const QString file = path(QStringLiteral("gone.el"));
        saveAs(file);
        QVERIFY(QFile::remove(file));
        form->mnSave->trigger();
        expectMissingFileMessage(file);
        QVERIFY(!QFileInfo::exists(file));
        expectState(file, true, captionFor(QStringLiteral("gone.el")));
    }

    void saveWithoutActiveProfile() {
        // Switched on by hand so that the check below can see the slot switch it off again; with
        // no active file Save neither asks for a name nor shows a message.
        form->mnSave->setEnabled(true);
        form->mnSaveClick();
        QVERIFY(hooks->messages.isEmpty());
        expectState(QString(), false, StartCaption);
    }

    void loadOfMissingName() {
        // Makes the pages edited, so Load asks about the changes before its dialog; Discard
        // answers that question.
        form->speBasCurrLim->setValue(30);
        const QString file = path(QStringLiteral("typed.el"));
        hooks->answers << MsgResult::Discard;
        load(file);
        // Leaves one message, the count expectMissingFileMessage() insists on.
        hooks->messages.removeFirst(); // the edits' question
        QCOMPARE(hooks->dialogs, QList<const TFileDialog *>{form->LoadFileDialog.get()});
        QCOMPARE(dialogInitialDir, profilesFolder());
        expectMissingFileMessage(file);
        // Discard alone does not reset the pages: as the load fails, the edited 30 is still there.
        QCOMPARE(form->speBasCurrLim->value(), 30);
        expectState(QString(), false, StartCaption);
    }

    void loadOfAnotherExtension() {
        const QString file =
            write(path(QStringLiteral("notes.txt")), "hello\r\n[Basic]\r\nLC=40\r\n");
        // Set away from the default 10, so the later check can tell a field that was reset from
        // one left alone.
        form->speBasAssist0CurrLim->setValue(50);
        hooks->answers << MsgResult::Discard;
        load(file);
        QCOMPARE(hooks->messages.size(), 2); // the edits' question, the defaults taken
        expectState(file, true, captionFor(QStringLiteral("notes.txt")));
        QCOMPARE(form->speBasCurrLim->value(), 40);
        QCOMPARE(form->speBasAssist0CurrLim->value(), 10); // missing keys give defaults

        // A later Save writes the keys into that file and keeps the rest.
        form->mnSave->trigger();
        // The stray first line survives, LC keeps the 40 that was loaded, and the keys the file
        // lacked follow in their section with their defaults.
        QVERIFY(read(file).startsWith("hello\r\n[Basic]\r\nLC=40\r\nLBP=10\r\nALC0=10\r\n"));
        QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Throttle Handle"), QStringLiteral("SC")),
                 QStringLiteral("10"));
    }

    void cancelChangesNothing() {
        confirmed.reset();
        // The pages are unedited here, so Load goes straight to its dialog and two dialogs with no
        // message are expected.
        form->mnSaveAsClick();
        form->mnLoadClick();
        QCOMPARE(hooks->dialogs.size(), 2);
        QVERIFY(hooks->messages.isEmpty());
        expectState(QString(), false, StartCaption);
        QVERIFY(QDir(dir->path()).isEmpty());
    }

    void startWithRefusedDefaultProfile_data() { nonProfileFileRows(); }
    // The window comes up with every default; the refusal follows once it is up.
    void startWithRefusedDefaultProfile() {
        QFETCH(QString, kind);
        QFETCH(QString, because);
        QVERIFY(QDir().mkpath(profilesFolder()));
        const QString file = profilesFolder() + QStringLiteral("/DefaultProfile.el");
        // Has to stand there before the window is built, since that is when the default profile is
        // looked for.
        QVERIFY(PlaceNonProfileFile(kind, file));
        TMainForm started;
        {
            // Reading a pipe with no writer waits for ever and /dev/zero has no end, so a careless
            // read would hang the test. The braces confine the time limit to show().
            const Deadline deadline("showing the window", 10s);
            started.show();
        }
        // Nothing may be reported yet; the message needs the event loop, which QTRY_COMPARE below
        // keeps running until it arrives.
        QVERIFY(hooks->messages.isEmpty());
        QCOMPARE(started.speBasCurrLim->value(), 10);
        QCOMPARE(started.cbbBasWheelDiam->currentText(), QStringLiteral("26"));
        QCOMPARE(started.ActiveFile, QString());
        QTRY_COMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].text, notProfileFile(file, because));
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
    }

    void commandOnNonProfileFile_data() {
        nonProfileFileRows();
        QTest::newRow("folder") << "folder"
                                << "it is a folder";
    }
    // Load and Save As of it, and Save once it has taken the active profile's
    // place, each refuse it before anything changes: no question, no field, no
    // state, nothing on the disk.
    void commandOnNonProfileFile() {
        QFETCH(QString, kind);
        QFETCH(QString, because);
        const QString active = path(QStringLiteral("active.el"));
        const QString odd = path(QStringLiteral("odd.el"));
        form->speBasCurrLim->setValue(30);
        // Saving the 30 leaves the pages unedited, so no question about changes can add a message
        // to those counted below.
        saveAs(active);
        QVERIFY(PlaceNonProfileFile(kind, odd));

        // Runs one command under a time limit and checks that it gave a single refusal and left
        // the window on active.el with 30 in the field. file is the path the message must name:
        // odd.el for Load and Save As, active.el for Save. Old messages are cleared first, so each
        // call counts its own.
        const auto refused = [&](const char *command, const QString &file, auto &&run) {
            hooks->messages.clear();
            const QFileInfo before(file);
            {
                const Deadline deadline(command, 5s);
                run();
            }
            QCOMPARE(hooks->messages.size(), 1);
            QCOMPARE(hooks->messages[0].text, notProfileFile(file, because));
            QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
            expectState(active, true, captionFor(QStringLiteral("active.el")));
            QCOMPARE(form->speBasCurrLim->value(), 30);
            const QFileInfo after(file);
            QCOMPARE(after.lastModified(), before.lastModified());
            QCOMPARE(after.size(), before.size());
        };
        refused("Load", odd, [&] { load(odd); });
        refused("Save As", odd, [&] { saveAs(odd); });
        // Save works on the active path, so the odd thing has to take that place while the window
        // still regards active.el as its profile.
        QVERIFY(QFile::remove(active));
        QVERIFY(PlaceNonProfileFile(kind, active));
        refused("Save", active, [&] { form->mnSave->trigger(); });
        // QDir::System makes the listing include pipes and links to devices. Two names and no more
        // also means no temporary file was left behind.
        QCOMPARE(
            QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("active.el"), QStringLiteral("odd.el")}));
    }

    // A profile saved as UTF-16 is refused naming its encoding, before anything
    // changes: Save cannot then write keys into it.
    void loadOfWideText() {
        const QString active = path(QStringLiteral("active.el"));
        form->speBasCurrLim->setValue(30);
        saveAs(active);
        // Writes a byte order mark first and then two bytes for each character of this text, so
        // the section and key are there but not as ASCII.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QString wide =
            write(path(QStringLiteral("wide.el")), utf16(QStringLiteral("[Basic]\r\nLC=20\r\n")));

        load(wide);
        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].text,
                 QStringLiteral("\"%1\" is not a profile: it is text in UTF-16 (little-endian), "
                                "and a profile is text in ASCII or UTF-8.")
                     .arg(wide));
        expectState(active, true, captionFor(QStringLiteral("active.el")));
        QCOMPARE(form->speBasCurrLim->value(), 30);
    }

    void loadOfFileWithoutProfileKey_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // A key counts only in its own section: LC and WD under [Window] are no profile keys.
        QTest::newRow("other sections only") << QByteArray("[Window]\r\nLC=40\r\nWD=3\r\n");
        // The keys are in the right section but hold no number, which counts as not being there.
        QTest::newRow("keys without numbers") << QByteArray("[Basic]\r\nLC=forty\r\nWD=\r\n");
    }
    // Refused as quorvel refuses it: the pages, the current profile and the
    // caption stay as they were.
    void loadOfFileWithoutProfileKey() {
        QFETCH(QByteArray, content);
        const QString active = path(QStringLiteral("active.el"));
        form->speBasCurrLim->setValue(30);
        saveAs(active);
        const QString odd = write(path(QStringLiteral("odd.el")), content);
        load(odd);
        QCOMPARE(hooks->messages.size(), 1);
        // Compared with the shared text and then with the words spelled out, so a change of
        // wording in NoProfileKeyRefusal() is noticed here.
        QCOMPARE(hooks->messages[0].text, NoProfileKeyRefusal(odd) + u'.');
        QCOMPARE(
            hooks->messages[0].text,
            QStringLiteral("\"%1\" is not a profile: it holds none of a profile's keys.").arg(odd));
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
        expectState(active, true, captionFor(QStringLiteral("active.el")));
        QCOMPARE(form->speBasCurrLim->value(), 30);
        QCOMPARE(form->cbbBasWheelDiam->currentText(), QStringLiteral("26"));
        QCOMPARE(read(odd), content);
    }

    // One message names every field the profile did not give.
    void loadOfPartialProfile() {
        // Gives two usable values, LC and SC. DA=x is no number and is listed among the missing
        // fields.
        const QString file =
            write(path(QStringLiteral("part.el")), "[Basic]\r\nLC=40\r\n[Throttle Handle]\r\n"
                                                   "SC=12\r\nDA=x\r\n");
        load(file);
        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Information);
        // The heading is the first line and each field has a line of its own; takeFirst() removes
        // the heading, so the 40 below counts fields alone.
        QStringList lines = hooks->messages[0].text.split(u'\n');
        QCOMPARE(lines.takeFirst(),
                 QStringLiteral("\"%1\" does not hold every field of a profile. These took their "
                                "default and are marked with a grey ring:")
                     .arg(file));
        QCOMPARE(lines.size(), 40);
        QVERIFY(!lines.contains(QStringLiteral("Basic: Current Limit [A]")));
        QVERIFY(!lines.contains(QStringLiteral("Throttle Handle: Start Current [%]")));
        // Pedal Assist has a start current too. The SC under [Throttle Handle] must not pass for
        // it.
        QVERIFY(lines.contains(QStringLiteral("Pedal Assist: Start Current [%]")));
        QVERIFY(lines.contains(QStringLiteral("Throttle Handle: Designated Assist Level"))); // "x"
        // Current Limit was given, so the list opens with the field after it on the Basic page.
        QCOMPARE(lines.first(), QStringLiteral("Basic: Low Battery Protection [V]"));
        QCOMPARE(form->speBasCurrLim->value(), 40);
        expectState(file, true, captionFor(QStringLiteral("part.el")));
    }

    void editedPagesBeforeLoad_data() {
        QTest::addColumn<bool>("restore"); // Restore Backup, else Load
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<int>("shown");    // LC on the page afterwards
        QTest::addColumn<QString>("kept"); // LC in the current profile's file
        // The pages hold 30, the active file 20 and the other file 40, so each outcome can be read
        // from the two numbers. With Save the 30 reaches active.el before the 40 is loaded; with
        // Discard the file keeps 20.
        QTest::newRow("Load, Cancel") << false << MsgResult::Cancel << 30 << "20";
        QTest::newRow("Load, Discard") << false << MsgResult::Discard << 40 << "20";
        QTest::newRow("Load, Save") << false << MsgResult::Save << 40 << "30";
        QTest::newRow("Restore Backup, Cancel") << true << MsgResult::Cancel << 30 << "20";
        QTest::newRow("Restore Backup, Save") << true << MsgResult::Save << 40 << "30";
    }
    // Edited pages are not set aside unasked; Cancel keeps everything, the
    // dialog not even opened.
    void editedPagesBeforeLoad() {
        QFETCH(bool, restore);
        QFETCH(MsgResult, answer);
        QFETCH(int, shown);
        QFETCH(QString, kept);
        // Keeps the backups inside the temporary folder, and the row decides whether other.el is
        // put there or beside active.el.
        form->backupFolder = path(QStringLiteral("Backups"));
        QVERIFY(QDir().mkpath(form->backupFolder));
        const QString active = path(QStringLiteral("active.el"));
        form->speBasCurrLim->setValue(20);
        saveAs(active);
        // A copy of a complete profile with one value changed: no field is missing, so the
        // question stays the only message.
        const QString other =
            write(QDir(restore ? form->backupFolder : dir->path()).filePath("other.el"),
                  read(active).replace("LC=20\r\n", "LC=40\r\n"));
        // Forgets the dialog saveAs() opened, as the count below is for the tested command alone.
        hooks->dialogs.clear();
        form->speBasCurrLim->setValue(30);
        // Waits until the window counts as edited; before that the command would have nothing to
        // ask about.
        QTRY_VERIFY(form->isWindowModified());

        hooks->answers << answer;
        confirmed = other;
        restore ? form->mnRestoreBackup->trigger() : form->mnLoad->trigger();

        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].text, QStringLiteral("Save the changes to active.el?"));
        QCOMPARE(hooks->messages[0].buttons, MsgButtons::SaveDiscardCancel);
        QCOMPARE(hooks->dialogs.size(), answer == MsgResult::Cancel ? 0 : 1);
        QCOMPARE(form->speBasCurrLim->value(), shown);
        QCOMPARE(TIniFile(active).ReadString(QStringLiteral("Basic"), QStringLiteral("LC")), kept);
        QCOMPARE(form->isWindowModified(), answer == MsgResult::Cancel);
        // Load makes the file the active one. Restoring a backup leaves no active file, so a later
        // Save cannot write into the backup.
        if (answer == MsgResult::Cancel)
            QCOMPARE(form->ActiveFile, active);
        else
            QCOMPARE(form->ActiveFile, restore ? QString() : other);
    }

    void droppedFile_data() {
        QTest::addColumn<QString>("target"); // "window", or the field it is dropped on
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("taken");
        const QStringList city{QStringLiteral("city.el")};
        QTest::newRow("profile on the window") << "window" << city << true;
        QTest::newRow("profile on a text field") << "field" << city << true;
        QTest::newRow("profile with a capital extension")
            << "window" << QStringList{QStringLiteral("CITY.EL")} << true;
        // Each of the two would be fine alone; it is the number that is refused.
        QTest::newRow("two profiles")
            << "window" << QStringList{QStringLiteral("city.el"), QStringLiteral("other.el")}
            << false;
        QTest::newRow("another extension")
            << "window" << QStringList{QStringLiteral("city.txt")} << false;
        // The address ends in .el, but it is not a local file.
        QTest::newRow("web address")
            << "window" << QStringList{QStringLiteral("https://x/city.el")} << false;
    }
    // One local profile dropped onto the window, or onto a field that takes
    // dropped text, is loaded as Load loads it; anything else is not taken.
    void droppedFile() {
        QFETCH(QString, target);
        QFETCH(QStringList, names);
        QFETCH(bool, taken);
        QList<QUrl> urls;
        for (const QString &name : names) {
            // A web address is passed on as it is; every other name is first written as a real
            // file, even one whose extension will be refused.
            if (name.startsWith(QLatin1String("https:"))) {
                urls << QUrl(name);
                continue;
            }
            urls << QUrl::fromLocalFile(
                write(path(name), "[Basic]\r\nLC=40\r\nWD=12\r\n[Pedal Assist]\r\nSC=25\r\n"));
        }
        // The low battery box is edited in a line that takes dropped text.
        QLineEdit *text = form->cbbBasLowBat->lineEdit();
        // Without this the "field" row would prove nothing: the drop must meet a widget that would
        // take the text itself.
        QVERIFY(text && text->acceptDrops());
        QWidget *on = target == QLatin1String("window") ? static_cast<QWidget *>(form.get()) : text;

        QCOMPARE(drop(on, urls), taken);
        if (!taken) {
            // Gives a load that was wrongly queued the chance to run before the state is compared.
            QCoreApplication::processEvents();
            expectState(QString(), false, StartCaption);
            QCOMPARE(form->speBasCurrLim->value(), 10);
            return;
        }
        const QString file = urls.first().toLocalFile();
        // Taking the drop and loading the file are separate steps: the load comes later from the
        // event loop, so the test waits up to 10 seconds for it.
        QTRY_COMPARE_WITH_TIMEOUT(form->ActiveFile, file, 10000);
        expectState(file, true, captionFor(names.first()));
        QCOMPARE(form->speBasCurrLim->text(), QStringLiteral("40"));
        QCOMPARE(form->cbbBasWheelDiam->currentText(), QStringLiteral("700C"));
        QCOMPARE(text->text(), QStringLiteral("10")); // the default, not the file's path
        QCOMPARE(hooks->messages.size(), 1);          // the fields it left at their defaults
        QVERIFY(
            hooks->messages[0].text.startsWith(QStringLiteral("\"%1\" does not hold").arg(file)));
        QVERIFY(hooks->dialogs.isEmpty());
    }

    void droppedProfileOverEditedPages_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<int>("shown");    // LC on the page afterwards
        QTest::addColumn<QString>("kept"); // LC in the current profile's file
        // The same three numbers as for Load: 30 on the pages, 20 in active.el, 40 in the dropped
        // file.
        QTest::newRow("Cancel") << MsgResult::Cancel << 30 << "20";
        QTest::newRow("Discard") << MsgResult::Discard << 40 << "20";
        QTest::newRow("Save") << MsgResult::Save << 40 << "30";
    }
    // The question Load asks about edited pages is asked before a drop is loaded.
    void droppedProfileOverEditedPages() {
        QFETCH(MsgResult, answer);
        QFETCH(int, shown);
        QFETCH(QString, kept);
        const QString active = path(QStringLiteral("active.el"));
        form->speBasCurrLim->setValue(20);
        saveAs(active);
        const QString other =
            write(path(QStringLiteral("other.el")), read(active).replace("LC=20\r\n", "LC=40\r\n"));
        form->speBasCurrLim->setValue(30);
        QTRY_VERIFY(form->isWindowModified());

        hooks->answers << answer;
        QVERIFY(drop(form.get(), {QUrl::fromLocalFile(other)}));
        // The checks after this do not wait, so the answer has to be acted on in the same pass of
        // the event loop as the question.
        QTRY_COMPARE_WITH_TIMEOUT(hooks->messages.size(), 1, 10000);
        QCOMPARE(hooks->messages[0].text, QStringLiteral("Save the changes to active.el?"));
        QCOMPARE(hooks->messages[0].buttons, MsgButtons::SaveDiscardCancel);
        QCOMPARE(form->speBasCurrLim->value(), shown);
        QCOMPARE(TIniFile(active).ReadString(QStringLiteral("Basic"), QStringLiteral("LC")), kept);
        QCOMPARE(form->ActiveFile, answer == MsgResult::Cancel ? active : other);
        QCOMPARE(form->isWindowModified(), answer == MsgResult::Cancel);
    }

    // A file refused by Load is refused with Load's message; nothing changes.
    void droppedFileWithoutProfileKey() {
        // Nothing is active and nothing is edited here, so the refusal is the only message and the
        // window keeps its start state.
        const QString odd = write(path(QStringLiteral("odd.el")), "[Window]\r\nLC=40\r\n");
        QVERIFY(drop(form.get(), {QUrl::fromLocalFile(odd)}));
        QTRY_COMPARE_WITH_TIMEOUT(hooks->messages.size(), 1, 10000);
        QCOMPARE(hooks->messages[0].text, NoProfileKeyRefusal(odd) + u'.');
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
        expectState(QString(), false, StartCaption);
        QCOMPARE(form->speBasCurrLim->value(), 10);
    }

    void failingSaveAsShowsTheError() {
        // "plain" is an ordinary file, so "plain/a.el" cannot be created by any user, root
        // included, and the failure does not depend on permissions.
        write(path(QStringLiteral("plain")), "x");
        const QString file = path(QStringLiteral("plain/a.el"));
        saveAs(file);
        QCOMPARE(hooks->messages.size(), 1);
        QCOMPARE(hooks->messages[0].text, QStringLiteral("Unable to write to %1.").arg(file));
        QCOMPARE(hooks->messages[0].icon, MsgIcon::Error);
        // The new path is taken before the save fails; "&Save" and the caption stay.
        expectState(file, false, StartCaption);
    }

    // Load and Save As keep their profiles in File > Recent Profiles, the last
    // eight, newest first, for the next run as well, and their folder for the
    // dialogs. An entry whose file is gone is dropped, with a word.
    void recentProfiles() {
        QVERIFY(!form->mnRecentProfiles->isEnabled()); // none yet
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("bikes")));
        QStringList bikes;
        for (int i = 0; i < 9; ++i) {
            Settings bike;
            bike.setRaw(FieldId::BasCurrLim, 20 + i);
            bike.setLowBattery(QStringLiteral("10"));
            bikes << path(QStringLiteral("bikes/bike%1.el").arg(i));
            SaveSettings(bikes.last(), bike);
            load(bikes.last());
        }
        saveAs(path(QStringLiteral("city.el")));
        QCOMPARE(dialogInitialDir, path(QStringLiteral("bikes")));
        QVERIFY(hooks->messages.isEmpty());

        TMainForm next; // the next run
        next.show();
        auto entries = [&next] {
            QStringList texts;
            for (const QAction *entry : next.mnRecentProfiles->actions())
                texts << entry->text();
            return texts;
        };
        QStringList expected = {QStringLiteral("&1 city.el")};
        for (int i = 8; i > 1; --i)
            expected << QStringLiteral("&%1 bike%2.el").arg(10 - i).arg(i);
        QCOMPARE(entries(), expected);
        confirmed.reset();
        next.mnLoadClick();
        QCOMPARE(dialogInitialDir, dir->path());

        QVERIFY(QFile::remove(bikes[8]));
        next.mnRecentProfiles->actions()[1]->trigger();
        QCOMPARE(hooks->messageTexts(),
                 QStringList{QStringLiteral("File \"%1\" not found! It was taken off the "
                                            "recent profiles.")
                                 .arg(bikes[8])});
        QCOMPARE(entries().mid(0, 2),
                 (QStringList{QStringLiteral("&1 city.el"), QStringLiteral("&2 bike7.el")}));
        QCOMPARE(entries().size(), 7);
        next.mnRecentProfiles->actions()[1]->trigger();
        QCOMPARE(next.ActiveFile, bikes[7]);
        QCOMPARE(next.speBasCurrLim->value(), 27);
        QCOMPARE(entries().first(), QStringLiteral("&1 bike7.el"));
    }

    // Where the program's Profiles folder is the administrator's, the user's
    // profiles live in the documents; otherwise nothing changes.
    void profilesFolderFollowsWhetherTheUserMayWrite_data() {
        QTest::addColumn<bool>("writable");
        QTest::newRow("the user may write: the program's own") << true;
        QTest::newRow("the administrator's: the user's documents") << false;
    }
    void profilesFolderFollowsWhetherTheUserMayWrite() {
        QFETCH(bool, writable);
        const QByteArray shipped = "[Basic]\r\nLC=40\r\n";
        QVERIFY(QDir().mkpath(profilesFolder()));
        write(profilesFolder() + QStringLiteral("/DefaultProfile.el"), shipped);
        QStringList asked;
        // Answers in place of a real check of the folder's permissions and notes which folders
        // were asked about.
        hooks->folderWritable = [&](const QString &folder) {
            asked << folder;
            return writable;
        };
        TMainForm started;
        started.show();

        const QString expected = writable ? profilesFolder() : userProfilesFolder();
        // The program's own folder has to be asked about first. value(0) gives an empty string if
        // none was, so the comparison fails cleanly.
        QCOMPARE(asked.value(0), profilesFolder());
        QCOMPARE(TMainForm::ProfilesFolder(), expected);
        // The default profile at start is the shipped one, or its copy made on first use.
        QCOMPARE(started.speBasCurrLim->value(), 40);
        // The user's folder is made only when it is needed.
        QCOMPARE(QFileInfo::exists(userProfilesFolder()), !writable);
        if (!writable)
            QCOMPARE(read(userProfilesFolder() + QStringLiteral("/DefaultProfile.el")), shipped);
        QVERIFY(hooks->messages.isEmpty());

        const QString city = expected + QDir::separator() + QStringLiteral("city.el");
        confirmed = city;
        started.mnSaveAsClick();
        QCOMPARE(dialogInitialDir, expected);
        QVERIFY(QFileInfo(city).isFile());
        QVERIFY(hooks->messages.isEmpty());
        // Load is cancelled: just the folder its dialog opens in matters here.
        confirmed.reset();
        started.mnLoadClick();
        QCOMPARE(dialogInitialDir, expected);
        // After the start, a save and a load the shipped file must be byte for byte what it was,
        // in either row.
        QCOMPARE(read(profilesFolder() + QStringLiteral("/DefaultProfile.el")), shipped);
    }

    // The user's folder, once made, is the user's: the shipped default is not
    // copied over what it holds, nor again once removed from it.
    void usersProfilesFolderIsKeptAsLeft_data() {
        QTest::addColumn<QByteArray>("usersDefault"); // empty: the user removed it
        QTest::addColumn<int>("currentLimit");
        QTest::newRow("the user's own default") << QByteArray("[Basic]\r\nLC=30\r\n") << 30;
        // The empty content means no file is written: the shipped 40 must not come back, so the
        // limit is the built-in 10.
        QTest::newRow("default removed") << QByteArray() << 10;
    }
    void usersProfilesFolderIsKeptAsLeft() {
        QFETCH(QByteArray, usersDefault);
        QFETCH(int, currentLimit);
        QVERIFY(QDir().mkpath(profilesFolder()));
        // 40 differs from both expected limits, so a copy made by mistake would show in the field
        // at once.
        write(profilesFolder() + QStringLiteral("/DefaultProfile.el"), "[Basic]\r\nLC=40\r\n");
        QVERIFY(QDir().mkpath(userProfilesFolder()));
        const QString users = userProfilesFolder() + QStringLiteral("/DefaultProfile.el");
        if (!usersDefault.isEmpty())
            write(users, usersDefault);
        hooks->folderWritable = [](const QString &) { return false; };
        TMainForm started;
        started.show();
        QCOMPARE(started.speBasCurrLim->value(), currentLimit);
        // read() gives an empty array for a missing file as well; the next line makes sure a
        // removed default has not been created again.
        QCOMPARE(read(users), usersDefault);
        QCOMPARE(QFileInfo::exists(users), !usersDefault.isEmpty());
    }

    // Without the tests' answer the folder itself is asked, by creating a file in it.
    void writableFolderIsFoundOutByWriting() {
        SetFolderWritableSource({});
        const QString programs = path(QStringLiteral("Profiles"));
        // A folder not made yet is asked for its parent, where Save would make it.
        QCOMPARE(UserProfilesFolder(programs), programs);
        QVERIFY(QDir().mkpath(programs));
        QCOMPARE(UserProfilesFolder(programs), programs);
        // The trial file must be gone again once the answer is known.
        QCOMPARE(QDir(programs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(programs + QStringLiteral("/probe"));
        // Root may write in spite of the permissions, so the test tries it and compares the
        // fallback only where the write is really denied.
        const bool rootWritesAnyway = probe.open(QIODevice::WriteOnly);
        probe.remove();
        if (!rootWritesAnyway)
            QCOMPARE(UserProfilesFolder(programs), userProfilesFolder());
        // Put back before QSKIP, which leaves the function, so that the temporary folder can be
        // cleared as usual.
        QVERIFY(QFile::setPermissions(programs,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (rootWritesAnyway)
            QSKIP("permissions do not stop this user from writing");
    }
};

QTEST_MAIN(tst_ProfileCommands)
#include "tst_ProfileCommands.moc"
