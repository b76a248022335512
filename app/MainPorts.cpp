// TMainForm: the port list. Filled when the window is shown and on a rescan, it
// follows adapters being plugged in and pulled out while no port is in use.
// Each entry names its adapter where the system knows it and holds the port
// Connect opens; the demo controller's entry comes last.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TFixedList.h"
#include "demo/DemoPort.h"
#include "serial/SerialPortWatch.h"
#include "system/Exceptions.h"
#include "system/Preferences.h"

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

#include <dbt.h>

namespace {
// Windows tells every top-level window that a device came or went
// (WM_DEVICECHANGE; ports need no registration), so an adapter shows at once
// rather than at the watch's next tick. The tick stays: the registry's list
// of ports may be written a moment after the message.
class DeviceChangeFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DeviceChangeFilter(SerialPortWatch *watch) : QObject(watch), watch_(watch) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DEVICECHANGE &&
            (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE ||
             msg->wParam == DBT_DEVNODES_CHANGED))
            // Queued: the filter runs inside the window procedure, where no box may open.
            QMetaObject::invokeMethod(watch_, &SerialPortWatch::lookNow, Qt::QueuedConnection);
        return false;
    }

private:
    SerialPortWatch *watch_;
};
} // namespace
#endif

void TMainForm::connectPortHandlers() {
    ConnectGuarded(this, imgSearchPorts, &TClickableImage::clicked,
                   &TMainForm::imgSearchPortsClick);
    ConnectGuarded(this, PortWatch, &SerialPortWatch::portsChanged, &TMainForm::followPorts);
#ifdef Q_OS_WIN
    new DeviceChangeFilter(PortWatch);
#endif
    // Only the user's own choice: a refill of the list is none.
    connect(cbbPort, &QComboBox::activated, this, [this] { portPicked_ = true; });
}

QString TMainForm::selectedPort() const {
    return cbbPort->currentData().toString();
}

void TMainForm::refreshPortList() {
    // A port that comes while the list is made is told by the next look.
    PortWatch->takeCurrent();
    // A failing listing ends here, in the general error box; the items stay.
    const QList<SerialPortEntry> entries = ListSerialPorts();
    portPicked_ = false;
    fillPortList(entries, PreferredPort(entries, LoadLastPort()));
}

void TMainForm::imgSearchPortsClick() {
    refreshPortList();
}

void TMainForm::followPorts() {
    QList<SerialPortEntry> entries;
    try {
        entries = ListSerialPorts();
    } catch (const EError &) {
        return; // the list stays as it is; a rescan tells why
    }
    if (entries == shownPorts_)
        return;
    const QString selected = selectedPort();
    const bool stays = [&] {
        if (!portPicked_)
            return false;
        if (IsDemoPort(selected))
            return true;
        return std::any_of(entries.begin(), entries.end(),
                           [&](const SerialPortEntry &e) { return e.port == selected; });
    }();
    // The user's choice stays for as long as its port does.
    portPicked_ = stays;
    fillPortList(entries, stays ? selected : PreferredPort(entries, LoadLastPort(), selected));
}

void TMainForm::fillPortList(const QList<SerialPortEntry> &entries, const QString &selected) {
    shownPorts_ = entries;
    cbbPort->clear();
    for (const SerialPortEntry &entry : entries)
        if (!IsDemoPort(entry.port)) // "--port demo" names the entry below
            cbbPort->addItem(PortEntryText(entry), entry.port);
    // Always there, and never chosen but by the user (or by "--port demo").
    cbbPort->addItem(DemoPortName(), DemoPortName());
    const QString wanted = IsDemoPort(selected) ? DemoPortName() : selected;
    cbbPort->setCurrentIndex(wanted.isEmpty() ? -1 : cbbPort->findData(wanted));
}
