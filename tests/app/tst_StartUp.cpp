// The window from its first showing on: the start-up steps, the profile named
// on the command line, a port list that fails, the enabling rules of the link,
// shortcuts, help, the logo and exit.
#include "app/ProgramStart.h"
#include "app/TClickableImage.h"
#include "app/fields/TDisplayField.h"
#include "support/SimWindow.h"
#include "system/ApplicationTitle.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// Enabled states: Connect, Disconnect, the eight block buttons (all alike or "mixed").
struct LinkState {
    // On the form the two flags are independent: failingPortListEndsTheShowing expects both true
    // at once, which none of the three named states allows.
    bool connect, disconnect;
    QString blocks;
    // QCOMPARE needs an equality operator, and the defaulted one compares both flags and the text,
    // so a difference in any of the three fails the test.
    bool operator==(const LinkState &) const = default;
};

// Qt Test finds this overload through the argument's namespace and prints both states when a
// QCOMPARE fails. It frees the returned text with delete[], so the text has to come from qstrdup
// and not from a temporary's buffer.
char *toString(const LinkState &s) {
    return qstrdup(qPrintable(QStringLiteral("connect %1, disconnect %2, blocks %3")
                                  .arg(s.connect)
                                  .arg(s.disconnect)
                                  .arg(s.blocks)));
}

// Reads the state from the widgets themselves, so it shows what a user could click at that moment.
// isEnabled is also false for a button whose parent is disabled, so disabling a whole group counts
// as disabling its buttons.
LinkState linkState(const TMainForm &f) {
    int enabled = 0;
    for (QPushButton *b : f.blockButtons())
        enabled += b->isEnabled();
    // The 8 has to match the number of buttons in blockButtons. With 3 of 8 enabled the result is
    // "mixed", which equals none of the named states, so a half-switched group fails a comparison;
    // a ninth button would turn a fully enabled group into "mixed" as well.
    const QString blocks = enabled == 8   ? QStringLiteral("enabled")
                           : enabled == 0 ? QStringLiteral("disabled")
                                          : QStringLiteral("mixed");
    return {f.btnPortConnect->isEnabled(), f.btnPortDisconnect->isEnabled(), blocks};
}

// The three states a link passes through: no port open, port open but no identity answer yet, and
// identity received. Waiting and Connected differ in the block buttons alone.
const LinkState Idle{true, false, QStringLiteral("disabled")};
const LinkState Waiting{false, true, QStringLiteral("disabled")};
const LinkState Connected{false, true, QStringLiteral("enabled")};
} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

    // The window shown on hooks that list two system ports; before sets up the
    // hooks further before the window is made.
    static std::unique_ptr<ShownWindow> show(const std::function<void(TestHooks &)> &before = {}) {
        return std::make_unique<ShownWindow>([&](TestHooks &hooks) {
            // The two default ports are set first, so that before can replace them:
            // noSerialPortAtAll empties the list this way, and startState adds a command line port
            // to it.
            hooks.setSystemPorts({QStringLiteral("/dev/ttyS9"), QStringLiteral("/dev/ttyUSB3")});
            if (before)
                before(hooks);
        });
    }

private slots:
    void initTestCase() {
        // failingPortListEndsTheShowing expects this same text as the caption of its message box.
        QCoreApplication::setApplicationName(QStringLiteral("Tamsel - Quorvel Configuration Tool"));
    }

    void startState() {
        auto w = show(
            [](TestHooks &hooks) { hooks.setCommandLinePorts({QStringLiteral("/dev/ttyGIVEN")}); });
        TMainForm *form = w->form.get();
        QCOMPARE(form->cbbPort->count(), 4);
        QCOMPARE(form->cbbPort->itemText(0), QStringLiteral("/dev/ttyGIVEN"));
        QCOMPARE(form->cbbPort->itemText(2), QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(form->cbbPort->itemText(3), QStringLiteral("Demo controller"));
        QCOMPARE(form->cbbPort->currentIndex(), 0);
        QCOMPARE(linkState(*form), Idle);
        QCOMPARE(form->pctrlProfile->currentIndex(), 0);
        QCOMPARE(form->cbbBasWheelDiam->count(), 16);
        QCOMPARE(form->cbbBasSpdMtrType->count(), 3);
        QCOMPARE(form->next_op, int(opIdle));
        QVERIFY(!form->mnSave->isEnabled());
        QCOMPARE(form->ActiveFile, QString());
        QVERIFY(!form->TimerConnect->isActive());
        QVERIFY(w->messages.isEmpty());
        // Without a default profile beside the program every field has its default.
        QCOMPARE(form->cbbBasLowBat->text(), QStringLiteral("10"));
        QCOMPARE(form->cbbBasWheelDiam->currentText(), QStringLiteral("26"));
    }

    void profileNamedOnTheCommandLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // none: no file there
        QTest::addColumn<bool>("loaded");        // becomes the current profile
        QTest::addColumn<int>("currentLimit");   // on the page afterwards
        QTest::addColumn<QString>("message");    // "%1" the path; empty: none
        QTest::newRow("profile") << "city.el" << QByteArray("[Basic]\r\nLC=40\r\nWD=12\r\n") << true
                                 << 40
                                 << "\"%1\" does not hold every field of a profile. These "
                                    "took their default and are marked with a grey ring:";
        // The name lies in the folder that the test sets as backupFolder. The values reach the
        // page, yet ActiveFile stays empty and Save disabled, so saving cannot overwrite the
        // backup.
        QTest::newRow("backup: loaded, never the current profile")
            << "Backups/TMSL-QRVL-20261216-101502.el"
            << QByteArray("; TMSL QRVL\r\n[Basic]\r\nLC=35\r\n") << false << 35
            << "\"%1\" does not hold every field of a profile. These took their default "
               "and are marked with a grey ring:";
        QTest::newRow("missing") << "gone.el" << QByteArray() << false << 10
                                 << "File \"%1\" not found!";
        // LC=40 stands under [Window] here instead of [Basic], so it does not count as a profile
        // key and the limit keeps its start value of 10.
        QTest::newRow("no profile key")
            << "notes.el" << QByteArray("[Window]\r\nLC=40\r\n") << false << 10
            << "\"%1\" is not a profile: it holds none of a profile's keys.";
    }
    // Loaded as Load loads it once the window is up (and the backup folder set),
    // or refused with Load's message, the window keeping its start values.
    void profileNamedOnTheCommandLine() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(int, currentLimit);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (!content.isEmpty()) {
            // The backup row needs its Backups folder made first. For the other rows the folder
            // exists already, and mkpath succeeds on an existing one.
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            // This file object closes at the end of the block, which puts the content on disk
            // before the window reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        auto w = show();
        TMainForm *form = w->form.get();
        // LoadProfileAtStart only arranges the load, so the folder has to be set before the event
        // loop runs and the path is compared with it.
        form->backupFolder = dir.filePath(QStringLiteral("Backups"));
        LoadProfileAtStart(*form, file);
        QCOMPARE(form->speBasCurrLim->value(), 10); // not before the event loop runs

        // Runs the event loop until the message arrives, for 10 seconds at most. Every row expects
        // one message, even the successful load, because its file lacks most fields.
        QTRY_COMPARE_WITH_TIMEOUT(w->messages.size(), 1, 10000);
        // Only the text up to the first line break is compared; whatever follows the colon in the
        // first two rows is left out.
        QCOMPARE(w->messages[0].text.section(u'\n', 0, 0), message.arg(file));
        QCOMPARE(form->speBasCurrLim->value(), currentLimit);
        QCOMPARE(form->ActiveFile, loaded ? file : QString());
        QCOMPARE(form->mnSave->isEnabled(), loaded);
        // For city.el the title becomes "Quorvel Configuration Tool - city.el". The backup and the
        // two refused files leave the plain application title.
        QCOMPARE(form->windowHandle()->title(),
                 loaded
                     ? QStringLiteral("Quorvel Configuration Tool - ") + QFileInfo(file).fileName()
                     : ApplicationTitle());
        // Filling missing fields with their defaults does not count as an edit.
        QVERIFY(!form->isWindowModified());
        // WD=12 selects 700C. The backup has no WD and takes the default 26, and the refused file
        // leaves the 26 from the start.
        if (!content.isEmpty())
            QCOMPARE(form->cbbBasWheelDiam->currentText(),
                     content.contains("WD=12") ? QStringLiteral("700C") : QStringLiteral("26"));
    }

    void noProfileNamedLoadsNothing() {
        auto w = show();
        TMainForm *form = w->form.get();
        LoadProfileAtStart(*form, QString());
        // A load that was wrongly arranged would run here; without this step the checks below
        // would pass before it had its chance.
        QCoreApplication::processEvents();
        QVERIFY(w->messages.isEmpty());
        QCOMPARE(form->ActiveFile, QString());
        QCOMPARE(form->windowHandle()->title(), ApplicationTitle());
    }

    void noSerialPortAtAll() {
        auto w = show([](TestHooks &hooks) { hooks.setSystemPorts({}); });
        TMainForm *form = w->form.get();
        // The demo controller's entry alone, which only the user selects.
        QCOMPARE(form->cbbPort->count(), 1);
        QCOMPARE(form->cbbPort->currentText(), QString());
        QCOMPARE(form->selectedPort(), QString());
        QVERIFY(form->btnPortConnect->isEnabled());
        form->btnPortConnect->click();
        QCOMPARE(w->messages.size(), 1);
        QCOMPARE(w->messages[0].text, QStringLiteral("Error opening serial port."));
        QCOMPARE(linkState(*form), Idle);
    }

    void failingPortListEndsTheShowing() {
        auto w = show([](TestHooks &hooks) {
            // The source throws while the window is being shown. The error has to end up as one
            // message box and not leave show as an exception.
            hooks.setSystemPortSource([]() -> QStringList {
                throw ERegistryError(QStringLiteral("Invalid data type for '\\Device\\Serial0'"));
            });
        });
        TMainForm *form = w->form.get();
        QCOMPARE(w->messages.size(), 1);
        // The quote is below the full stop: no full stop is added.
        QCOMPARE(w->messages[0].text, QStringLiteral("Invalid data type for '\\Device\\Serial0'"));
        QCOMPARE(w->messages[0].caption, QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        QCOMPARE(w->messages[0].icon, MsgIcon::Error);
        // Steps 1 to 5 ran; the port list kept its items and the rest did not run.
        QVERIFY(!form->mnSave->isEnabled());
        QCOMPARE(form->next_op, int(opIdle));
        QCOMPARE(form->cbbPort->itemText(0), QStringLiteral("COM1"));
        // The step that sets the buttons was never reached, so all of them are still enabled. The
        // outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(linkState(*form), (LinkState{true, true, QStringLiteral("enabled")}));
        // startState finds 16 entries here after a full start, and 10 as the low battery default;
        // the empty list and field show that the filling steps were skipped.
        QCOMPARE(form->cbbBasWheelDiam->count(), 0);
        QCOMPARE(form->speBasCurrLim->text(), QStringLiteral("1"));
        QCOMPARE(form->cbbBasLowBat->text(), QString());
    }

    void rescanSelectsTheFirstPortAgain() {
        auto w = show();
        TMainForm *form = w->form.get();
        form->cbbPort->setCurrentIndex(1);
        w->hooks.setSystemPorts({QStringLiteral("/dev/ttyACM0")});
        QTest::mouseClick(form->imgSearchPorts, Qt::LeftButton);
        QCOMPARE(form->cbbPort->count(), 2);
        QCOMPARE(form->selectedPort(), QStringLiteral("/dev/ttyACM0"));
    }

    void generalErrorBoxForPortsThatDoNotOpen_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing device gains a full stop") << "missing"
                                                          << "Error opening serial port.";
        QTest::newRow("no serial device keeps its trailing space")
            << "file"
            << "File handle is not a comm handle ";
    }
    void generalErrorBoxForPortsThatDoNotOpen() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString port = dir.filePath(QStringLiteral("ttyNONE"));
        // The first row leaves the path without a file. This one puts an ordinary file there, so
        // the path exists but is no serial device, which leads to a different error text.
        if (kind == QLatin1String("file")) {
            QFile f(port);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto w = show([&](TestHooks &hooks) { hooks.setCommandLinePorts({port}); });
        TMainForm *form = w->form.get();
        form->btnPortConnect->click();
        QCOMPARE(w->messages.size(), 1);
        QCOMPARE(w->messages[0].text.section(u'\n', 0, 0), text);
        QCOMPARE(linkState(*form), Idle);
        QVERIFY(!form->CommPort->IsOpen());
    }

    void linkStatesFollowConnectIdentityAndDisconnect() {
        SimWindow link({QStringLiteral("--no-pacing")});
        QVERIFY2(link.start(), qPrintable(link.error));
        ControllerSim &sim = link.sim;
        // With the simulator silent the link stays in Waiting long enough to be observed.
        QVERIFY(sim.command(QStringLiteral("fault silent answers=all")));
        TMainForm *form = link.form;

        form->btnPortConnect->click();
        QCOMPARE(linkState(*form), Waiting);
        QVERIFY(sim.waitForFrames(2, 10000)); // the identity request is repeated
        QCOMPARE(linkState(*form), Waiting);

        // The form is not clicked again: one of its repeated identity requests gets the answer and
        // enables the block buttons.
        QVERIFY(sim.command(QStringLiteral("fault none")));
        QTRY_COMPARE_WITH_TIMEOUT(linkState(*form), Connected, 10000);
        QVERIFY(link.w->messages.isEmpty());

        form->btnPortDisconnect->click();
        QCOMPARE(linkState(*form), Idle);
        QVERIFY(!form->TimerConnect->isActive());
        QVERIFY(!form->CommPort->IsOpen());
        QCOMPARE(form->lbModel->text(), QStringLiteral("QRVL")); // stays on show
    }

    void disabledSaveShortcutDoesNothing() {
        QTemporaryDir dir;
        const QString profile = dir.filePath(QStringLiteral("bike.el"));
        QFile f(profile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Basic]\r\nLC=40\r\n");
        // Closing flushes the content and lets the same object be opened again for reading below.
        f.close();
        auto w = show();
        TMainForm *form = w->form.get();
        form->ActiveFile = profile; // would be written if Save ran
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Basic]\r\nLC=40\r\n"));
        QVERIFY(w->messages.isEmpty());
        // Ctrl+L is enabled and opens the load dialog.
        QTest::keyClick(form, Qt::Key_L, Qt::ControlModifier);
        // This also proves that key presses reach the form, so the silence after Ctrl+S comes from
        // the disabled action and not from a lost key.
        QCOMPARE(w->hooks.dialogs.size(), 1);
    }

    void helpAndLogoGoToTheShell() {
        // The guide is there: F1 hands it to the desktop.
        const QString guide = TMainForm::ProgramFolder() + QStringLiteral("Help.pdf");
        const bool placed = !QFileInfo::exists(guide);
        if (placed) {
            QFile pdf(guide);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
        }
        // A failed check returns from the test early, and the guard still removes the placeholder.
        // A guide that was there beforehand is left alone.
        const auto removeGuide = qScopeGuard([&] {
            if (placed)
                QFile::remove(guide);
        });
        auto w = show();
        TMainForm *form = w->form.get();
        QTest::keyClick(form, Qt::Key_F1);
        QTest::mouseClick(form->imgTamsel, Qt::LeftButton);
        const QStringList &opened = w->hooks.opened;
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], TMainForm::ProgramFolder() + QStringLiteral("Help.pdf"));
        QVERIFY(opened[1].startsWith(QLatin1String("https://")));
        QVERIFY(w->messages.isEmpty());
    }

    void altXClosesAtOnceWhileConnected() {
        SimWindow link({QStringLiteral("--no-pacing")});
        QVERIFY2(link.start(), qPrintable(link.error));
        TMainForm *form = link.form;
        form->btnPortConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(linkState(*form), Connected, 10000);
        // The port is still open at this point, and the window has to close without asking first.
        QTest::keyClick(form, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!form->isVisible());
        QVERIFY(link.w->messages.isEmpty());
        // The link's thread ends with the window.
        link.w.reset();
    }

    void minimizeAndRestoreIsNoNewShowing() {
        auto w = show();
        TMainForm *form = w->form.get();
        // A new showing would start on page 0, as startState sees it, so page 2 surviving shows
        // that the start-up steps did not run again.
        form->pctrlProfile->setCurrentIndex(2);
        form->showMinimized();
        form->showNormal();
        QCOMPARE(form->pctrlProfile->currentIndex(), 2);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_StartUp.moc"
