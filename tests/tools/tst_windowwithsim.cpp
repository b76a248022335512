// The whole chain at line speed: the real window, its serial link on a
// pseudo-terminal, and the controller simulator at 1200 baud. It also shows
// how window tests use SimWindow.
#include "app/fields/TDisplayField.h"
#include "support/SimWindow.h"

class WindowWithSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;
    TMainForm *form = nullptr;
    ControllerSim *sim = nullptr;

    // The window shown with the simulator's terminal at the top of its port list,
    // connected once the controller has identified itself.
    void connectWindow(const QStringList &simArguments) {
        link = std::make_unique<SimWindow>(simArguments);
        sim = &link->sim;
        QVERIFY2(link->start(), qPrintable(link->error));
        form = link->form;
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        QCOMPARE(sim->frames().first(), QByteArray::fromHex("115104B005"));
    }

    // The sizes of the deliveries so far, for a failure's report.
    QString chunkSizes() const {
        QStringList sizes;
        for (const QByteArray &chunk : link->chunks)
            sizes << QString::number(chunk.size());
        return sizes.join(u' ');
    }

private slots:
    void cleanup() { link.reset(); }

    void connectAndReadFlashAtLineSpeed() {
        connectWindow({QStringLiteral("--model"), QStringLiteral("QV36"),
                       QStringLiteral("--voltage-class"), QStringLiteral("1")});
        QCOMPARE(form->lbModel->text(), QStringLiteral("QV36"));
        QCOMPARE(form->lbNomVolt->text(), QStringLiteral("36V"));
        QVERIFY(sim->command(QStringLiteral("set basic 1E 14 00 19 23 2D 37 41 4B 55 5F 64 "
                                            "00 1E 28 32 3C 46 50 5A 64 64 37 41")));
        QVERIFY(sim->command(QStringLiteral("set throttle 0C 24 01 03 19 14")));
        sim->clearFrames();

        form->btnReadFlash->click();
        // At 1200 baud this takes over a second; a loaded machine may take much longer.
        QVERIFY2(link->awaitMessages(1),
                 qPrintable(
                     QStringLiteral("chunks: %1\n%2").arg(chunkSizes(), sim->lines().join('\n'))));
        QCOMPARE(link->w->texts(), QStringList{QStringLiteral("Flash read successful")});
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
        QTRY_COMPARE_WITH_TIMEOUT(link->w->texts(),
                                  QStringList{QStringLiteral("Pedal Assist flash read successful")},
                                  FailureBoundMs);
        QCOMPARE(form->cbbPASSpdLim->currentText(), QStringLiteral("17km/h"));
        QCOMPARE(form->spePASStartCurr->value(), 19);

        // And back: a write of both values reaches the controller intact.
        link->w->messages.clear();
        form->btnPASWrite->click();
        QTRY_COMPARE_WITH_TIMEOUT(link->w->messages.size(), 1, FailureBoundMs);
        QVERIFY2(link->w->texts().first().startsWith(
                     QStringLiteral("Pedal Assist flash write successful")),
                 qPrintable(link->w->texts().first()));
        const QByteArray stored = sim->block(QStringLiteral("pas"));
        QCOMPARE(quint8(stored.at(2)), quint8(0x11));
        QCOMPARE(quint8(stored.at(3)), quint8(0x13));
    }
};

QTEST_MAIN(WindowWithSimTest)
#include "tst_windowwithsim.moc"
