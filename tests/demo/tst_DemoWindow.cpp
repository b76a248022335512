// The demo controller in the window: its entry at the end of the port list is
// connected like an adapter; Read Flash fills the pages with the default
// controller's settings, Write Flash stores the pages in it, and the next
// connection reads back what was written.
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "demo/DemoPort.h"
#include "demo/DemoTransport.h"
#include "link/PortTransport.h"
#include "support/ShownWindow.h"

#include <QTemporaryDir>

namespace {
// A bound for waits that only a failure reaches; a loaded machine is slow.
constexpr int FailureBoundMs = 30000;
} // namespace

class DemoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void readFlashAndWriteFlash() {
        ShownWindow w(
            [](TestHooks &hooks) { hooks.setSystemPorts({QStringLiteral("/dev/ttyUSB3")}); });
        QVERIFY(w.active);
        TMainForm &form = *w.form;
        QTemporaryDir backups;
        form.backupFolder = backups.path();
        const auto *line = qobject_cast<PortTransport *>(form.Line);
        QVERIFY(line);

        // The user picks the last entry and connects; true once the
        // controller has identified itself.
        const auto connectDemo = [&] {
            form.cbbPort->setCurrentIndex(form.cbbPort->count() - 1);
            if (form.cbbPort->currentText() != DemoPortName())
                return false;
            form.btnPortConnect->click();
            return QTest::qWaitFor([&] { return form.btnReadFlash->isEnabled(); }, FailureBoundMs);
        };
        // The first line of the message that ends the operation.
        const auto outcome = [&] {
            if (!QTest::qWaitFor([&] { return !w.messages.isEmpty(); }, FailureBoundMs))
                return QString();
            const QString first = w.texts().first().section(u'\n', 0, 0);
            w.messages.clear();
            return first;
        };

        QVERIFY(connectDemo());
        QCOMPARE(form.lbModel->text(), QStringLiteral("QRVL"));
        QCOMPARE(form.lbNomVolt->text(), QStringLiteral("48V"));

        form.btnReadFlash->click();
        QCOMPARE(outcome(), QStringLiteral("Flash read successful"));
        QCOMPARE(form.cbbBasLowBat->text(), QStringLiteral("41"));
        QCOMPARE(form.speBasCurrLim->value(), 18);
        QCOMPARE(form.cbbPASPedalSensType->currentIndex(), 2);
        QCOMPARE(form.speThrStartVolt->value(), 11);

        form.speBasCurrLim->setValue(20);
        form.speThrStartVolt->setValue(12);
        form.btnWriteFlash->click();
        QCOMPARE(outcome(), QStringLiteral("Flash write successful"));
        const sim::ControllerState &held = line->demo().controller().state;
        QCOMPARE(quint8(held.basic.at(1)), quint8(20));
        QCOMPARE(quint8(held.throttle.at(0)), quint8(12));

        form.btnPortDisconnect->click();
        QVERIFY(connectDemo());
        form.btnReadFlash->click();
        QCOMPARE(outcome(), QStringLiteral("Flash read successful"));
        QCOMPARE(form.speBasCurrLim->value(), 20);
        QCOMPARE(form.speThrStartVolt->value(), 12);
    }
};

QTEST_MAIN(DemoWindowTest)
#include "tst_DemoWindow.moc"
