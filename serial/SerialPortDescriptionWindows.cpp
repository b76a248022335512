#include "serial/SerialPortDescription.h"

#include <windows.h>

#include <setupapi.h>

#include <cwchar>

namespace {
// The device class of serial and parallel ports.
const GUID PortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// The product name the USB device itself reports ("FT232R USB UART"), where the
// driver's own description is only "USB Serial Port".
const DEVPROPKEY BusReportedDescription = {
    {0x540b947e, 0x8b40, 0x45bc, {0xa8, 0xa2, 0x6a, 0x0b, 0x89, 0x4c, 0xbd, 0xa2}}, 4};

// Stops at the first zero or at capacity, whichever comes first, so an unterminated text is not
// read past its buffer.
QString wideText(const wchar_t *text, std::size_t capacity) {
    return QString::fromWCharArray(text, int(wcsnlen(text, capacity)));
}

// The COM name the device's key gives it; empty when it has none.
QString portNameOf(HDEVINFO set, SP_DEVINFO_DATA &device) {
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t name[256] = {};
    // One character is held back, so the zeroed buffer stays terminated even when the registry
    // value has no terminator.
    DWORD type = 0, size = sizeof(name) - sizeof(wchar_t);
    const bool read = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                       reinterpret_cast<BYTE *>(name), &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    // By now size holds the bytes read: COM3 stored with its terminator gives 10, thus 5
    // characters, of which wideText keeps 4.
    return read ? wideText(name, size / sizeof(wchar_t)) : QString();
}

QString registryText(HDEVINFO set, SP_DEVINFO_DATA &device, DWORD property) {
    wchar_t text[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                           reinterpret_cast<BYTE *>(text),
                                           sizeof(text) - sizeof(wchar_t), nullptr))
        return {};
    return wideText(text, std::size(text)).trimmed();
}

QString busReportedText(HDEVINFO set, SP_DEVINFO_DATA &device) {
    wchar_t text[512] = {};
    DEVPROPTYPE type = 0;
    if (!SetupDiGetDevicePropertyW(set, &device, &BusReportedDescription, &type,
                                   reinterpret_cast<BYTE *>(text), sizeof(text) - sizeof(wchar_t),
                                   nullptr, 0) ||
        type != DEVPROP_TYPE_STRING)
        return {};
    return wideText(text, std::size(text)).trimmed();
}
// Plugged in over USB: the device's hardware identifiers carry a USB vendor
// number ("USB\\VID_10C4&PID_EA60", "FTDIBUS\\COMPORT&VID_0403&PID_6001");
// a Bluetooth port's carry it in another form, a built-in port's none.
bool isUsb(HDEVINFO set, SP_DEVINFO_DATA &device) {
    wchar_t ids[1024] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, nullptr,
                                           reinterpret_cast<BYTE *>(ids),
                                           sizeof(ids) - 2 * sizeof(wchar_t), nullptr))
        return false;
    // A list of strings, each ending in a null character, ended by an empty one.
    for (const wchar_t *id = ids; *id != L'\0'; id += wcslen(id) + 1)
        if (QString::fromWCharArray(id).contains(QLatin1String("VID_"), Qt::CaseInsensitive))
            return true;
    return false;
}

QString descriptionOf(HDEVINFO set, SP_DEVINFO_DATA &device) {
    QString product = busReportedText(set, device);
    if (product.isEmpty())
        product = registryText(set, device, SPDRP_DEVICEDESC);
    const QString maker = registryText(set, device, SPDRP_MFG);
    return product.isEmpty() || maker.isEmpty() || product.contains(maker)
               ? (product.isEmpty() ? maker : product)
               : QStringLiteral("%1 (%2)").arg(product, maker);
}
} // namespace

void DescribeSerialPorts(QList<SerialPortEntry> &entries) {
    const HDEVINFO set = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const QString port = portNameOf(set, device);
        for (SerialPortEntry &entry : entries) {
            if (port.isEmpty() || port.compare(entry.port, Qt::CaseInsensitive) != 0)
                continue;
            entry.description = descriptionOf(set, device);
            entry.usb = isUsb(set, device);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
}
