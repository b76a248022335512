// The whole chain at line speed: the real window, its serial link on a
// pseudo-terminal, and the controller simulator at 1200 baud. It also shows
// how window tests use ControllerSim.
#include "app/Main.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "common/CommonFunctions.h"
#include "platform/MessageBoxes.h"
#include "platform/TComm.h"
#include "support/ControllerSim.h"

#include <QPushButton>
#include <QTest>

class WindowWithSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<TMainForm> form;
    QStringList messages;

    // The window shown with the simulator's terminal at the top of its port list,
    // connected once the controller has identified itself.
    void connectWindow(const QStringList &simArguments) {
        sim = std::make_unique<ControllerSim>(simArguments);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        SetCommandLinePorts({sim->portPath()});
        form = std::make_unique<TMainForm>();
        form->show();
        form->btnPortConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(form->btnReadFlash->isEnabled(), 30000);
        QCOMPARE(sim->frames().first(), QByteArray::fromHex("115104B005"));
    }

private slots:
    void init() {
        messages.clear();
        SetMessageHandler([this](const MessageRequest &r) {
            messages.append(r.text);
            return MsgResult::Ok;
        });
    }

    void cleanup() {
        form.reset();
        sim.reset();
        SetMessageHandler({});
        SetCommandLinePorts({});
    }

    void connectAndReadFlashAtLineSpeed() {
        connectWindow({QStringLiteral("--model"), QStringLiteral("QV36"),
                       QStringLiteral("--voltage-class"), QStringLiteral("1")});
        QCOMPARE(form->lbModel->text(), QStringLiteral("QV36"));
        QCOMPARE(form->lbNomVolt->text(), QStringLiteral("36V"));
        QVERIFY(sim->command(QStringLiteral("set basic 1E 14 00 19 23 2D 37 41 4B 55 5F 64 "
                                            "00 1E 28 32 3C 46 50 5A 64 64 37 41")));
        QVERIFY(sim->command(QStringLiteral("set throttle 0C 24 01 03 19 14")));
        sim->clearFrames();

        QStringList chunks;
        connect(
            form->CommPort, &TComm::OnReceiveData, this,
            [&](QObject *, const char *, quint16 length) { chunks << QString::number(length); });
        form->btnReadFlash->click();
        // At 1200 baud this takes over a second; a loaded machine may take much longer.
        QVERIFY2(
            QTest::qWaitFor([&] { return !messages.isEmpty(); }, 30000),
            qPrintable(
                QStringLiteral("chunks: %1\n%2").arg(chunks.join(' '), sim->lines().join('\n'))));
        QCOMPARE(messages, QStringList{QStringLiteral("Flash read successful")});
        QCOMPARE(sim->frames(),
                 (QList<QByteArray>{QByteArray::fromHex("1152"), QByteArray::fromHex("1153"),
                                    QByteArray::fromHex("1154")}));
        QCOMPARE(form->cbbBasLowBat->text(), QStringLiteral("30"));
        QCOMPARE(form->speBasCurrLim->value(), 20);
        QCOMPARE(form->cbbBasWheelDiam->currentText(), QStringLiteral("700C"));
        QCOMPARE(form->cbbThrMode->currentText(), QStringLiteral("Current"));
        QCOMPARE(form->edThrSpeedLim->currentText(), QStringLiteral("25km/h"));
    }

    void xonAndXoffArriveAsValues() {
        connectWindow({QStringLiteral("--no-pacing")});
        QVERIFY(sim->command(QStringLiteral("fault xonxoff")));
        form->btnPASRead->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            messages, QStringList{QStringLiteral("Pedal Assist flash read successful")}, 30000);
        QCOMPARE(form->cbbPASSpdLim->currentText(), QStringLiteral("17km/h"));
        QCOMPARE(form->spePASStartCurr->value(), 19);

        // And back: a write of both values reaches the controller intact.
        messages.clear();
        form->btnPASWrite->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            messages, QStringList{QStringLiteral("Pedal Assist flash write successful")}, 30000);
        const QByteArray stored = sim->block(QStringLiteral("pas"));
        QCOMPARE(quint8(stored.at(2)), quint8(0x11));
        QCOMPARE(quint8(stored.at(3)), quint8(0x13));
    }
};

QTEST_MAIN(WindowWithSimTest)
#include "tst_windowwithsim.moc"
