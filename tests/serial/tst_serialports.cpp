// The port list: ports named with --port first, then the system's own with USB
// adapters first, the port offered, the window's refresh of its port list, and
// the list following adapters that come and go.
#include "PseudoTerminal.h"
#include "app/Main.h"
#include "app/TProgressLine.h"
#include "app/fields/TFixedList.h"
#include "serial/CommonFunctions.h"
#include "serial/SerialPortDescription.h"
#include "serial/SerialPortList.h"
#include "serial/SerialPortWatch.h"
#include "serial/TComm.h"
#include "support/ControllerSim.h"
#include "support/TestHooks.h"
#include "system/Preferences.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTemporaryDir>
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

// What the list's entries show.
QStringList Texts(const TFixedList &list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.itemText(i));
    return texts;
}

// The ports of the list's entries, what Connect opens.
QStringList Items(const TFixedList &list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.itemData(i).toString());
    return items;
}
// Longer than the watch's second between looks, on a loaded machine.
constexpr int FollowMs = 10000;
} // namespace

Q_DECLARE_METATYPE(QList<SerialPortEntry>)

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

        form.CommPort->SetCommName(form.selectedPort());
        form.CommPort->StartComm();
        form.cbbPort->setCurrentIndex(1);
        hooks->setCommandLinePorts({QStringLiteral("/dev/ttyQUORVEL3"), controller.slavePath()});
        form.imgSearchPortsClick();
        QCOMPARE(Items(*form.cbbPort), GetSerialPorts() << QStringLiteral("Demo controller"));
        QCOMPARE(form.cbbPort->currentIndex(), 0);
        QVERIFY(form.CommPort->IsOpen());
        QVERIFY(form.CommPort->WriteCommData("\x11\x52", 2));
        QByteArray got;
        QVERIFY(QTest::qWaitFor([&] { return (got += controller.readAvailable()).size() >= 2; }));
        QCOMPARE(got, QByteArray("\x11\x52"));
    }

    // "--port demo" chooses the demo entry at the end; it makes no second one.
    void demoGivenOnTheCommandLineIsTheOneDemoEntry() {
        hooks->setCommandLinePorts({QStringLiteral("demo")});
        TMainForm form;
        form.show();
        QCOMPARE(Items(*form.cbbPort).count(QStringLiteral("Demo controller")), 1);
        QVERIFY(!Items(*form.cbbPort).contains(QStringLiteral("demo")));
        QCOMPARE(form.selectedPort(), QStringLiteral("Demo controller"));
        QCOMPARE(form.cbbPort->currentIndex(), form.cbbPort->count() - 1);
    }

    void orderAndOffer_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QList<SerialPortEntry>>("system");
        QTest::addColumn<QString>("lastPort");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("offered");
        const SerialPortEntry s0(QStringLiteral("/dev/ttyS0"));
        const SerialPortEntry s1(QStringLiteral("/dev/ttyS1"));
        const SerialPortEntry usb0(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R"), true);
        const SerialPortEntry acm0(QStringLiteral("/dev/ttyACM0"), QStringLiteral("CDC"), true);
        const QStringList usbFirst = {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1"};
        const QList<SerialPortEntry> mixed = {s0, usb0, s1, acm0};
        QTest::newRow("none") << QStringList() << QList<SerialPortEntry>() << ""
                              << "" << QStringList() << "";
        QTest::newRow("built-in ports only: the first")
            << QStringList() << QList<SerialPortEntry>{s0, s1} << "/dev/ttyUSB0"
            << "" << QStringList{"/dev/ttyS0", "/dev/ttyS1"} << "/dev/ttyS0";
        QTest::newRow("the only USB adapter, after the built-in port")
            << QStringList() << QList<SerialPortEntry>{s0, usb0} << ""
            << "/dev/ttyS0" << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"} << "/dev/ttyUSB0";
        QTest::newRow("two adapters: the current one stays")
            << QStringList() << mixed << ""
            << "/dev/ttyACM0" << usbFirst << "/dev/ttyACM0";
        QTest::newRow("two adapters, the current gone: the first")
            << QStringList() << mixed << ""
            << "/dev/ttyUSB1" << usbFirst << "/dev/ttyUSB0";
        QTest::newRow("the last port before the only adapter")
            << QStringList() << QList<SerialPortEntry>{s0, usb0, s1} << "/dev/ttyS1"
            << "" << QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"} << "/dev/ttyS1";
        QTest::newRow("a port given on the command line before all")
            << QStringList{"/dev/ttyGIVEN"} << mixed << "/dev/ttyS1"
            << "/dev/ttyS0" << (QStringList{"/dev/ttyGIVEN"} + usbFirst) << "/dev/ttyGIVEN";
    }
    // USB adapters come before the built-in ports, each group in the system's
    // order, behind the ports given on the command line.
    void orderAndOffer() {
        QFETCH(QStringList, given);
        QFETCH(QList<SerialPortEntry>, system);
        QFETCH(QString, lastPort);
        QFETCH(QString, current);
        QFETCH(QStringList, order);
        QFETCH(QString, offered);
        hooks->setCommandLinePorts(given);
        hooks->setSystemPortEntries(system);
        const QList<SerialPortEntry> entries = ListSerialPorts();
        QCOMPARE(GetSerialPorts(), order);
        QCOMPARE(PreferredPort(entries, lastPort, current), offered);
    }

#ifdef Q_OS_LINUX
    void adapterNamesFromTheKernelsDeviceTree_data() {
        QTest::addColumn<QString>("interfaceToTerminal");
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("usb");
        // The USB device is always at devices/pci0000:00/0000:00:14.0/usb1/1-2.
        const QString bus = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2");
        // A USB-serial driver puts the terminal below the interface; a modem
        // class adapter's terminal device is the interface itself.
        QTest::newRow("usb-serial: product and maker")
            << bus + "/1-2:1.0/ttyUSB0" << QStringList{"FT232R USB UART\n", "FTDI\n"}
            << "FT232R USB UART (FTDI)" << true;
        QTest::newRow("modem class: the interface")
            << bus + "/1-2:1.0" << QStringList{"CP2102 USB to UART", "Silicon Labs"}
            << "CP2102 USB to UART (Silicon Labs)" << true;
        QTest::newRow("the maker already in the product")
            << bus + "/1-2:1.0/ttyUSB0" << QStringList{"FTDI FT232R", "FTDI"} << "FTDI FT232R"
            << true;
        QTest::newRow("no maker") << bus + "/1-2:1.0/ttyUSB0" << QStringList{"USB2.0-Serial", ""}
                                  << "USB2.0-Serial" << true;
        QTest::newRow("an adapter that tells nothing")
            << bus + "/1-2:1.0/ttyUSB0" << QStringList{} << "" << true;
        // An adapter's strings are its maker's to choose: kept as given, shown
        // escaped (a terminal's control sequence, a reversal of the text).
        QTest::newRow("control characters in the strings")
            << bus + "/1-2:1.0/ttyUSB0"
            << QStringList{QStringLiteral("UART\x1b]0;owned\x07"), QStringLiteral("Ev\u202eil")}
            << QStringLiteral("UART\x1b]0;owned\x07 (Ev\u202eil)") << true;
        QTest::newRow("a port of the machine")
            << QStringLiteral("devices/platform/serial8250/tty/ttyS0")
            << QStringList{"not read", "not read"} << "" << false;
    }
    // The adapter's name is read from the USB device holding the terminal,
    // through the links the kernel's device tree is made of.
    void adapterNamesFromTheKernelsDeviceTree() {
        QFETCH(QString, interfaceToTerminal);
        QFETCH(QStringList, strings);
        QFETCH(QString, description);
        QFETCH(bool, usb);
        QTemporaryDir sys;
        QVERIFY(sys.isValid());
        const QString place = sys.filePath(interfaceToTerminal);
        QVERIFY(QDir().mkpath(place));
        QVERIFY(QDir().mkpath(sys.filePath(QStringLiteral("class/tty/ttyX0"))));
        QVERIFY(QFile::link(place, sys.filePath(QStringLiteral("class/tty/ttyX0/device"))));
        // The USB device is the first folder up with a vendor's number; the
        // strings of the interface below it and of the hub above must not be
        // taken.
        const QString usbDevice =
            sys.filePath(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2"));
        QVERIFY(QDir().mkpath(usbDevice));
        const auto write = [](const QString &path, const QString &text) {
            QFile file(path);
            const QByteArray bytes = text.toUtf8();
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(usbDevice + "/idVendor", "0403\n"));
        const char *names[] = {"product", "manufacturer"};
        for (int i = 0; i < strings.size(); ++i)
            QVERIFY(write(usbDevice + "/" + names[i], strings[i]));
        QVERIFY(write(place + "/product", "an interface is no adapter"));
        // The bus's root hub above it is a USB device too, with strings of its own.
        const QString hub = QFileInfo(usbDevice).path();
        QVERIFY(write(hub + "/idVendor", "1d6b\n"));
        QVERIFY(write(hub + "/product", "xHCI Host Controller\n"));
        QVERIFY(write(hub + "/manufacturer", "Linux xhci-hcd\n"));
        QList<SerialPortEntry> entries{SerialPortEntry(QStringLiteral("/dev/ttyX0"))};
        DescribeSerialPorts(entries, sys.path());
        QCOMPARE(entries.first().description, description);
        QCOMPARE(entries.first().usb, usb);
        const QString shown = PortEntryText(entries.first());
        QVERIFY2(std::none_of(shown.cbegin(), shown.cend(),
                              [](QChar c) { return c.unicode() < 0x20 || !c.isPrint(); }),
                 qPrintable(shown));
    }
#endif

    // Without a rescan the list follows an adapter plugged in and pulled out:
    // the new adapter shows by name, before the built-in port, and is selected
    // unless the user chose another port; Connect opens the port of the entry;
    // watching rests while the port is in use.
    void followsAdaptersThatComeAndGo() {
        ControllerSim sim({QStringLiteral("--no-pacing")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        const SerialPortEntry builtIn(QStringLiteral("/dev/ttyS0"));
        const SerialPortEntry adapter(sim.portPath(),
                                      QStringLiteral("CP2102 USB to UART (Silicon Labs)"), true);
        const QString adapterText =
            sim.portPath() + QStringLiteral(" \u2014 CP2102 USB to UART (Silicon Labs)");
        const QString demo = QStringLiteral("Demo controller");
        hooks->setSystemPortEntries({builtIn});
        TMainForm form;
        form.show();
        QCOMPARE(Texts(*form.cbbPort), (QStringList{"/dev/ttyS0", demo}));
        QCOMPARE(form.selectedPort(), QStringLiteral("/dev/ttyS0"));

        hooks->setSystemPortEntries({builtIn, adapter});
        QTRY_COMPARE_WITH_TIMEOUT(Texts(*form.cbbPort),
                                  (QStringList{adapterText, "/dev/ttyS0", demo}), FollowMs);
        QCOMPARE(form.selectedPort(), sim.portPath());

        form.btnPortConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.btnReadFlash->isEnabled(), FollowMs);
        QCOMPARE(form.StatusLine->text(),
                 QStringLiteral("Connected to TMSL QRVL on %1").arg(sim.portPath()));
        QCOMPARE(LoadLastPort(), sim.portPath());
        QVERIFY(!form.PortWatch->isActive());

        // Pulled while connected: the link has lost its line, and the list
        // follows again.
        QVERIFY(sim.hangUp());
        hooks->setSystemPortEntries({builtIn});
        QTRY_VERIFY_WITH_TIMEOUT(form.btnPortConnect->isEnabled(), FollowMs);
        QVERIFY(form.PortWatch->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(Texts(*form.cbbPort), (QStringList{"/dev/ttyS0", demo}),
                                  FollowMs);

        // The user's own choice stays while another adapter comes.
        form.cbbPort->setFocus();
        QTest::keyClick(form.cbbPort, Qt::Key_Down);
        QCOMPARE(form.selectedPort(), demo);
        hooks->setSystemPortEntries({builtIn, adapter});
        QTRY_COMPARE_WITH_TIMEOUT(form.cbbPort->count(), 3, FollowMs);
        QCOMPARE(form.selectedPort(), demo);
    }
};

QTEST_MAIN(SerialPortsTest)
#include "tst_serialports.moc"
