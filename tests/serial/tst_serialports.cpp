// The port list: ports named with --port first, then the system's own, and the
// window's refresh of its port list.
#include "PseudoTerminal.h"
#include "app/Main.h"
#include "app/fields/TFixedList.h"
#include "serial/CommonFunctions.h"
#include "serial/TComm.h"
#include "support/TestHooks.h"

#include <QSerialPortInfo>
#include <QTest>

namespace {
// Compares GetSerialPorts with a list taken straight from QSerialPortInfo, then checks the
// window's drop-down list against GetSerialPorts. Named ports are set through the test hooks,
// which are made anew for each test so that none carry over. The window test opens a link over a
// pseudo-terminal, refreshes the list with other ports and sends bytes to show that the link
// survived.
QStringList SystemPorts() {
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    return ports;
}

QStringList Items(const TFixedList &list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.itemText(i));
    return items;
}
} // namespace

class SerialPortsTest : public QObject {
    Q_OBJECT
    std::optional<TestHooks> hooks;

private slots:
    void init() { hooks.emplace(); }
    void cleanup() { hooks.reset(); }

    void commandLinePortsHeadEveryScan() {
        // With no ports named, the scan is the system's list and nothing else.
        QCOMPARE(GetSerialPorts(), SystemPorts());
        // Given order, not sorted; a name the system also lists is not merged.
        const QStringList given = {QStringLiteral("/dev/ttyQUORVEL9"), QStringLiteral("COM7"),
                                   QStringLiteral("/dev/ttyQUORVEL1")};
        hooks->setCommandLinePorts(given);
        QCOMPARE(GetSerialPorts(), given + SystemPorts());
        // A second scan gives the same list, so the named ports are neither used up nor added
        // twice.
        QCOMPARE(GetSerialPorts(), given + SystemPorts());
    }

    void refreshSelectsTheFirstPortAndLeavesTheLinkAlone() {
        PseudoTerminal controller;
        QString error;
        QVERIFY2(controller.open(&error), qPrintable(error));
        hooks->setCommandLinePorts({controller.slavePath(), QStringLiteral("/dev/ttyQUORVEL2")});

        TMainForm form;
        form.show();
        QCOMPARE(Items(*form.cbbPort).mid(0, 2), GetSerialPorts().mid(0, 2));
        QCOMPARE(form.cbbPort->currentIndex(), 0);

        form.CommPort->SetCommName(form.cbbPort->currentText());
        form.CommPort->StartComm();
        // Moves the selection off the first entry, so that the index 0 checked after the refresh
        // must come from the refresh.
        form.cbbPort->setCurrentIndex(1);
        // The open port moves from first to second place, so selecting the first entry now means
        // selecting a port other than the open one.
        hooks->setCommandLinePorts({QStringLiteral("/dev/ttyQUORVEL3"), controller.slavePath()});
        form.imgSearchPortsClick();
        QCOMPARE(Items(*form.cbbPort), GetSerialPorts());
        QCOMPARE(form.cbbPort->currentIndex(), 0);
        QVERIFY(form.CommPort->IsOpen());
        // IsOpen alone could be true for a link to the wrong port; bytes arriving at this terminal
        // show that it is still the same one.
        QVERIFY(form.CommPort->WriteCommData("\x11\x52", 2));
        QByteArray got;
        // A read may return only part of the bytes, so the pieces are added up until both are
        // there.
        QVERIFY(QTest::qWaitFor([&] { return (got += controller.readAvailable()).size() >= 2; }));
        QCOMPARE(got, QByteArray("\x11\x52"));
    }
};

QTEST_MAIN(SerialPortsTest)
#include "tst_serialports.moc"
