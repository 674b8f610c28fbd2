// The platform layer on Windows: the machine registry through QSettings,
// disk serials through the storage query, version resources, wave sounds.
#include "Platform.h"

#include <QSettings>

#include <string>
#include <vector>

#include <mmsystem.h>
#include <windows.h>
#include <winioctl.h>

namespace platform {

// Writes one string value under HKEY_LOCAL_MACHINE\SOFTWARE plus key, so key must begin with a
// backslash (as in "\\Microsoft\\..."). Returns false at once when the key cannot be written, and
// otherwise reports whether sync flushed the value without error.
bool registryWrite(const QString& key, const QString& valueName, const QString& value) {
    QSettings settings(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE") + key, QSettings::NativeFormat);
    if (!settings.isWritable())
        return false;
    settings.setValue(valueName, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString diskSerial() {
    // PhysicalDrive0..7 stand for the eight classic disk positions in order.
    for (int i = 0; i < 8; ++i) {
        const std::wstring path = L"\\\\.\\PhysicalDrive" + std::to_wstring(i);
        // Desired access 0 opens the device for attribute queries such as
        // IOCTL_STORAGE_QUERY_PROPERTY without needing read rights on the disk.
        HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        std::vector<BYTE> buffer(4096);
        DWORD got = 0;
        const BOOL ok = DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                                        DWORD(buffer.size()), &got, nullptr);
        // The handle is closed right after the query, so every later continue or return leaves no
        // open handle.
        CloseHandle(h);
        // A failed query or a reply shorter than the descriptor header cannot hold a serial
        // offset, so the next drive is tried.
        if (!ok || got < sizeof(STORAGE_DEVICE_DESCRIPTOR))
            continue;
        const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
        const DWORD offset = descriptor->SerialNumberOffset;
        // Offset 0 means the device reports no serial; an offset at or past the received byte
        // count would point outside the reply.
        if (offset == 0 || offset >= got)
            continue;
        const char* text = reinterpret_cast<const char*>(buffer.data() + offset);
        // qstrnlen stops at got - offset, so a serial without a terminator is still read only
        // within the received bytes. The first drive whose filtered serial is not empty wins; if
        // none of the eight gives one, the result is an empty string.
        const QString serial = filterSerial(QString::fromLatin1(text, qstrnlen(text, got - offset)));
        if (!serial.isEmpty())
            return serial;
    }
    return QString();
}

QString productId() {
    const QSettings settings(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
        QSettings::Registry64Format);
    return settings.value(QStringLiteral("ProductId")).toString();
}

QString fileVersion(const QString& path) {
    const std::wstring file = path.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return QString();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
        return QString();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(info->dwFileVersionMS))
        .arg(LOWORD(info->dwFileVersionMS))
        .arg(HIWORD(info->dwFileVersionLS))
        .arg(LOWORD(info->dwFileVersionLS));
}

bool nativePlaySound(const QByteArray& wave) {
    // PlaySound reads the memory while it plays asynchronously: keep a copy.
    static QByteArray playing;
    PlaySoundW(nullptr, nullptr, 0); // stop the sound that still reads the old copy
    playing = wave;
    // With SND_MEMORY the name argument is taken as a pointer to the whole wave image, so the cast
    // only satisfies the signature. The data must stay alive while it plays, which the static copy
    // ensures.
    return PlaySoundW(reinterpret_cast<LPCWSTR>(playing.constData()), nullptr, SND_MEMORY | SND_ASYNC) !=
           FALSE;
}

} // namespace platform
