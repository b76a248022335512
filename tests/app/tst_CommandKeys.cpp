// The keys of Connect/Disconnect, Read Flash, Write Flash, Compare and History
// on the real window, its link talking to the controller simulator, and the
// tooltips that name them.
#include "app/CommandKeys.h"
#include "app/TCompareForm.h"
#include "app/THistoryForm.h"
#include "protocol/Frames.h"
#include "support/SimWindow.h"

#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

namespace {
// Pressed where the focus is: in a field being typed in, as often as not.
void press(const QKeySequence &keys) {
    QTest::keyClick(QApplication::focusWidget(), keys[0].key(), keys[0].keyboardModifiers());
}

// The requests of a kind the controller received.
qsizetype requests(const ControllerSim &sim, std::uint8_t kind) {
    qsizetype n = 0;
    for (const QByteArray &frame : sim.frames())
        n += frame.startsWith(char(kind));
    return n;
}

// The tooltip shown where the pointer rests on w.
QString shownTip(QWidget *w) {
    QHelpEvent rest(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &rest);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
}
} // namespace

class tst_CommandKeys : public QObject {
    Q_OBJECT

private slots:
    // Each key runs its command once its button or menu item is offered.
    void keysReachTheirCommands() {
        SimWindow link({"--no-pacing"});
        QVERIFY2(link.start(), qPrintable(link.error));
        QTemporaryDir backups;
        TMainForm &form = *link.form;
        form.backupFolder = backups.path();
        form.speBasCurrLim->setFocus();

        press(CommandKeys::ReadFlash); // not connected: nothing
        press(CommandKeys::ConnectOrDisconnect);
        QVERIFY(!form.btnPortConnect->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return form.btnReadFlash->isEnabled(); }, FailureBoundMs));
        link.sim.clearFrames();

        press(CommandKeys::ReadFlash);
        QVERIFY(link.awaitMessages(1));
        QCOMPARE(requests(link.sim, reqRead), 3);

        press(CommandKeys::WriteFlash);
        QVERIFY(link.awaitMessages(2));
        QCOMPARE(requests(link.sim, reqWrite), 3);

        press(CommandKeys::Compare);
        QVERIFY(form.CompareForm && form.CompareForm->isVisible());
        form.CompareForm->reject();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        press(CommandKeys::History);
        QVERIFY(form.HistoryForm && form.HistoryForm->isVisible());
        form.HistoryForm->reject();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        press(CommandKeys::ConnectOrDisconnect);
        QVERIFY(form.btnPortConnect->isEnabled());
        QVERIFY(!form.btnReadFlash->isEnabled());
        QCOMPARE(link.w->texts().size(), 2);
    }

    // The buttons' hints name their keys; a number field's says that Tab moves on.
    void tipsNameTheKeys() {
        ShownWindow w;
        TMainForm &form = *w.form;
        QCOMPARE(shownTip(form.btnReadFlash),
                 QStringLiteral("Read all settings from controller (Ctrl+R)"));
        QCOMPARE(shownTip(form.btnWriteFlash),
                 QStringLiteral("Write all settings to controller (Ctrl+Shift+W)"));
        QCOMPARE(shownTip(form.btnPortConnect),
                 QStringLiteral("Connect to selected COM port (Ctrl+K)"));
        QCOMPARE(shownTip(form.btnPortDisconnect),
                 QStringLiteral("Disconnect from COM port (Ctrl+K)"));
        const QString hint = form.spePASStartCurr->toolTip();
        QCOMPARE(shownTip(form.spePASStartCurr),
                 hint.isEmpty() ? TabMovesOnText() : hint + u'\n' + TabMovesOnText());
        // The Parts' hints themselves are as they were.
        QCOMPARE(form.btnReadFlash->toolTip(), QStringLiteral("Read all settings from controller"));
    }
};

QTEST_MAIN(tst_CommandKeys)
#include "tst_CommandKeys.moc"
