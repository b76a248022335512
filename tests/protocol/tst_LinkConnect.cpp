// Connecting to the controller through the real window and serial link, with the
// controller simulator on a pseudo-terminal: the identity requests and their
// spacing, the identity display, late identity replies, Disconnect while the
// tool waits (and shows its attempts), and a port that cannot be opened.
#include "support/SimWindow.h"

#include "app/TProgressLine.h"
#include "app/fields/TDisplayField.h"
#include "protocol/Frames.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace {
const QByteArray IdentityRequest = QByteArray::fromHex("115104B005");

void VerifyBlockButtons(const TMainForm &form, bool enabled) {
    for (const QPushButton *b : form.blockButtons())
        QVERIFY2(b->isEnabled() == enabled, qPrintable(b->objectName()));
}
} // namespace

class LinkConnectTest : public QObject {
    Q_OBJECT

private slots:
    void connectRetriesUntilTheControllerAnswers_data() {
        QTest::addColumn<int>("unanswered");
        QTest::newRow("answered at once") << 0;
        QTest::newRow("after two unanswered requests") << 2;
    }
    void connectRetriesUntilTheControllerAnswers() {
        QFETCH(int, unanswered);
        SimWindow link({"--no-pacing", "--manufacturer", "ABCD", "--model", "QV36", "--hw-version",
                        "21", "--fw-version", "3141", "--voltage-class", "1", "--max-current",
                        "30"});
        QVERIFY2(link.start(), qPrintable(link.error));
        if (unanswered > 0)
            QVERIFY(link.sim.command(QStringLiteral("fault silent answers=%1").arg(unanswered)));
        // When each request reached the controller. Every request is followed by the
        // same fixed wait before the log can be read here, so the spacing holds.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        QObject::connect(&link.sim, &ControllerSim::lineArrived, [&](const QString &line) {
            if (line.startsWith(QLatin1String("RX ")))
                arrivals << clock.elapsed();
        });

        QVERIFY2(link.connectLink(), qPrintable(link.error));

        TMainForm &form = *link.form;
        QCOMPARE(link.sim.frames(), QList<QByteArray>(unanswered + 1, IdentityRequest));
        for (int i = 1; i < arrivals.size(); ++i) {
            const qint64 spacing = arrivals[i] - arrivals[i - 1];
            // 500 ms of the timer and the two 80 ms waits; the upper bound only
            // catches a lost retry on a busy machine.
            QVERIFY2(spacing >= 600 && spacing <= 2500, qPrintable(QString::number(spacing)));
        }
        QCOMPARE(form.lbManuf->text(), QStringLiteral("ABCD"));
        QCOMPARE(form.lbModel->text(), QStringLiteral("QV36"));
        QCOMPARE(form.lbHWVer->text(), QStringLiteral("V2.1"));
        QCOMPARE(form.lbFWVer->text(), QStringLiteral("V3.1.4.1"));
        QCOMPARE(form.lbNomVolt->text(), QStringLiteral("36V"));
        QCOMPARE(form.lbMaxCurr->text(), QStringLiteral("30A"));
        QCOMPARE(form.speBasCurrLim->maximum(), 30);
        QCOMPARE(form.cbbBasLowBat->items(), (QStringList{"28", "29", "30", "31", "32"}));
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(!form.TimerConnect->isActive());
        QVERIFY(form.CommPort->IsOpen());
        QVERIFY(!form.btnPortConnect->isEnabled());
        QVERIFY(form.btnPortDisconnect->isEnabled());
        VerifyBlockButtons(form, true);
        QVERIFY(link.w->messages.isEmpty());
    }

    // An identity reply that answers an earlier repetition of the request, and
    // comes after the first reply was handled, finds next_op at opIdle.
    void lateIdentityReplyIsIgnored() {
        SimWindow link({"--no-pacing", "--model", "EARL"});
        QVERIFY2(link.start(), qPrintable(link.error));
        // Each of the first two replies comes 800 ms late: the tool repeats its
        // request before the first reply arrives, and the second reply comes
        // 800 ms after the first, as a delivery of its own.
        QVERIFY(link.sim.command(QStringLiteral("fault split at=0 pause=800 answers=2")));
        link.form->btnPortConnect->click();
        QVERIFY(link.sim.waitForFrames(1));
        // The reply to the repetition tells itself apart.
        QVERIFY(link.sim.command(QStringLiteral("identity model=LATE")));

        QVERIFY(link.awaitChunks(2));

        TMainForm &form = *link.form;
        QVERIFY2(link.chunks.last().contains("LATE"), link.chunks.last().toHex(' ').constData());
        QCOMPARE(quint8(link.chunks.last().at(0)), blkInfo);
        QCOMPARE(form.lbModel->text(), QStringLiteral("EARL"));
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(!form.TimerConnect->isActive());
        QVERIFY(form.CommPort->IsOpen());
        VerifyBlockButtons(form, true);
        QVERIFY(link.w->messages.isEmpty());
    }

    void disconnectWhileWaitingForTheIdentity() {
        SimWindow link({"--no-pacing"});
        QVERIFY2(link.start(), qPrintable(link.error));
        QVERIFY(link.sim.command(QStringLiteral("fault silent answers=all")));
        TMainForm &form = *link.form;
        form.btnPortConnect->click();
        QVERIFY(link.sim.waitForFrames(1));
        QVERIFY(form.TimerConnect->isActive());
        // A wait that lasts shows which attempt the tool is at, and from the
        // third on what is most often the cause; the port cannot be changed.
        const QString port = form.selectedPort();
        QTRY_COMPARE_WITH_TIMEOUT(
            form.StatusLine->text(),
            QStringLiteral("Connecting to %1: no answer yet (attempt 2).").arg(port),
            FailureBoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            form.StatusLine->text(),
            QStringLiteral("Connecting to %1: no answer yet (attempt 3). Is the controller "
                           "switched on, and is this its adapter?")
                .arg(port),
            FailureBoundMs);
        QVERIFY(form.StatusLine->isVisible());
        QVERIFY(!form.ProgressLine->isVisible());
        QVERIFY(!form.cbbPort->isEnabled());

        form.btnPortDisconnect->click();

        QCOMPARE(form.StatusLine->text(), QStringLiteral("Not connected"));
        QVERIFY(form.cbbPort->isEnabled());
        QVERIFY(!form.ProgressLine->isVisible());
        QVERIFY(!form.TimerConnect->isActive());
        QVERIFY(!form.CommPort->IsOpen());
        QCOMPARE(form.next_op, int(opConnect));
        QVERIFY(form.btnPortConnect->isEnabled());
        QVERIFY(!form.btnPortDisconnect->isEnabled());
        VerifyBlockButtons(form, false);
        QVERIFY(link.w->messages.isEmpty());

        // The next Connect starts afresh.
        QVERIFY(link.sim.command(QStringLiteral("fault none")));
        link.sim.clearFrames();
        QVERIFY2(link.connectLink(), qPrintable(link.error));
        QCOMPARE(link.sim.frames().first(), IdentityRequest);
        QCOMPARE(form.next_op, int(opIdle));
    }

    void connectWithAPortThatCannotBeOpened() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ShownWindow w([&](TestHooks &hooks) {
            hooks.setCommandLinePorts({dir.filePath(QStringLiteral("ttyGone"))});
        });
        QVERIFY(w.active);
        TMainForm &form = *w.form;

        form.btnPortConnect->click();

        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(w.messages[0].caption, QCoreApplication::applicationName());
        QCOMPARE(w.messages[0].text, QStringLiteral("Error opening serial port."));
        QCOMPARE(w.messages[0].icon, MsgIcon::Error);
        QVERIFY(!form.CommPort->IsOpen());
        QVERIFY(!form.TimerConnect->isActive());
        QCOMPARE(form.next_op, int(opIdle));
        QVERIFY(form.btnPortConnect->isEnabled());
        QVERIFY(!form.btnPortDisconnect->isEnabled());
        VerifyBlockButtons(form, false);
    }
};

QTEST_MAIN(LinkConnectTest)
#include "tst_LinkConnect.moc"
