#include "serial/SerialDeviceWindows.h"

namespace {

void ApplyLineSettings(HANDLE handle, const SerialLineSettings &settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        return;
    dcb.BaudRate = settings.baudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    // Off unless asked for: the controller's data bytes 0x11 and 0x13 would
    // be taken for XON and XOFF.
    dcb.fOutX = settings.xonXoff ? TRUE : FALSE;
    dcb.fInX = settings.xonXoff ? TRUE : FALSE;
    dcb.XonLim = 500;
    dcb.XoffLim = 500;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    // A line error must not cancel reads and writes in progress.
    dcb.fAbortOnError = FALSE;
    // A refusal is not reported: the port stays open with what the driver kept.
    SetCommState(handle, &dcb);
}

} // namespace

std::wstring SerialDevicePath(const QString &name) {
    const bool isPath = name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
                        name.contains(QLatin1Char(':'));
    return (isPath ? name : QStringLiteral("\\\\.\\") + name).toStdWString();
}

SerialOpenResult OpenSerialDevice(const SerialLineSettings &settings, HANDLE &handle) {
    // No sharing: a port that another program holds is refused.
    handle = CreateFileW(SerialDevicePath(settings.device).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        // A port that another program has open is denied to every other.
        return GetLastError() == ERROR_ACCESS_DENIED ? SerialOpenResult::InUse
                                                     : SerialOpenResult::CannotOpen;
    const auto refuse = [&handle](SerialOpenResult result) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        return result;
    };
    DCB probe{};
    probe.DCBlength = sizeof probe;
    if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &probe))
        return refuse(SerialOpenResult::NotSerial);
    if (!SetupComm(handle, 4096, 4096))
        return refuse(SerialOpenResult::BufferSetupFailed);
    ApplyLineSettings(handle, settings);
    // The driver cuts the chunks: a read ends at 100 ms of silence after a
    // byte, or full; while nothing arrives it waits without limit. Writes
    // last as long as the driver needs.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = SerialChunking::SilenceMs;
    SetCommTimeouts(handle, &timeouts);
    // Whatever waited in either direction belongs to nobody.
    if (!PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR))
        return refuse(SerialOpenResult::BufferSetupFailed);
    return SerialOpenResult::Opened;
}

void SetSerialSpeed(HANDLE handle, quint32 baud) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        return;
    dcb.BaudRate = baud;
    SetCommState(handle, &dcb);
}
