#include "serial/SystemSerialPorts.h"

#include "system/Exceptions.h"

#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Closes the key on every way out, also when a value raises an error.
class RegistryKey {
public:
    RegistryKey(HKEY root, const wchar_t *path) {
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~RegistryKey() {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;
    HKEY handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The names of all values of the key, index 0 upward.
std::vector<std::wstring> ValueNames(HKEY key) {
    std::vector<std::wstring> names;
    DWORD count = 0, longestName = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    std::vector<wchar_t> name(longestName + 1);
    for (DWORD index = 0; index < count; ++index) {
        DWORD length = DWORD(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            names.emplace_back(name.data(), length);
    }
    return names;
}

// The value's data as text: a plain or an expandable string, unexpanded.
QString ValueText(HKEY key, const std::wstring &name) {
    DWORD type = 0, size = 0;
    const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    const QString shownName = QString::fromStdWString(name);
    if (status != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryError(QStringLiteral("Invalid data type for '%1'").arg(shownName));
    if (size == 0)
        return {};
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = DWORD(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                         &bytes) != ERROR_SUCCESS)
        return {};
    // The stored string may or may not end in a null character.
    return QString::fromWCharArray(data.data(), int(wcsnlen(data.data(), bytes / sizeof(wchar_t))));
}

} // namespace

QStringList SystemSerialPorts() {
    QStringList ports;
    // A missing key (no serial ports at all) gives an empty list.
    const RegistryKey key(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
    if (key.handle() == nullptr)
        return ports;
    for (const std::wstring &name : ValueNames(key.handle()))
        ports.append(ValueText(key.handle(), name));
    return ports;
}

// Reading the registry's list opens no device; a value that holds no text is
// told by the rescan that lists it.
QStringList SystemSerialPortPresence() {
    try {
        return SystemSerialPorts();
    } catch (const ERegistryError &e) {
        return {e.message()};
    }
}
