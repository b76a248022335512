// The connection shown is the connection, through the real window against the
// controller simulator: the status line under the pages' buttons, the port
// list that cannot change under an open link, and Controller Info dimmed once
// its controller is no longer connected.
#include "support/SimWindow.h"

#include "app/TClickableImage.h"
#include "app/TProgressLine.h"
#include "app/fields/TDisplayField.h"
#include "serial/SerialPortWatch.h"

#include <QShortcut>

class ConnectionStateTest : public QObject {
    Q_OBJECT

    static QList<TDisplayField *> info(const TMainForm &form) {
        return {form.lbManuf, form.lbModel,   form.lbHWVer,
                form.lbFWVer, form.lbNomVolt, form.lbMaxCurr};
    }

private slots:
    void endsAsItIs_data() {
        QTest::addColumn<bool>("lineLost");
        QTest::newRow("Disconnect") << false;
        QTest::newRow("line lost") << true;
    }
    void endsAsItIs() {
        QFETCH(bool, lineLost);
        SimWindow link({"--no-pacing"});
        QVERIFY2(link.start(), qPrintable(link.error));
        TMainForm &form = *link.form;
        const QString port = form.selectedPort();
        QCOMPARE(form.StatusLine->text(), QStringLiteral("Not connected"));
        QVERIFY(form.StatusLine->isVisible());
        QVERIFY(form.cbbPort->isEnabled());

        QVERIFY2(link.connectLink(), qPrintable(link.error));
        QTRY_COMPARE(form.StatusLine->text(),
                     QStringLiteral("Connected to TMSL QRVL on %1").arg(port));
        QVERIFY(!form.cbbPort->isEnabled());
        QVERIFY(!form.imgSearchPorts->isEnabled());
        // F5 neither: a rescan would show another port than the one in use.
        QVERIFY(!form.findChild<QShortcut *>(QStringLiteral("scRescanPorts"))->isEnabled());
        // Nor does the list follow the ports then.
        QVERIFY(!form.PortWatch->isActive());
        for (TDisplayField *label : info(form)) {
            QVERIFY(label->isEnabled());
            QVERIFY(label->accessibleDescription().isEmpty());
        }

        if (lineLost) {
            QVERIFY(link.sim.hangUp());
            QVERIFY(link.awaitMessages(1));
        } else {
            form.btnPortDisconnect->click();
        }

        QTRY_COMPARE(form.StatusLine->text(), QStringLiteral("Not connected"));
        QVERIFY(form.cbbPort->isEnabled());
        QVERIFY(form.imgSearchPorts->isEnabled());
        QVERIFY(form.findChild<QShortcut *>(QStringLiteral("scRescanPorts"))->isEnabled());
        QVERIFY(form.PortWatch->isActive());
        // The last controller's texts stay, dimmed, and say whose they are.
        QCOMPARE(form.lbModel->text(), QStringLiteral("QRVL"));
        for (TDisplayField *label : info(form)) {
            QVERIFY(!label->isEnabled());
            QCOMPARE(label->accessibleDescription(),
                     QStringLiteral("last connected controller, not connected now"));
        }
    }
};

QTEST_MAIN(ConnectionStateTest)
#include "tst_ConnectionState.moc"
