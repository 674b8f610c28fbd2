#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// Everything the client asks of the operating system: the registry, machine
// identifiers, the single-instance lock, opening addresses, sounds and the
// system error box. Platform_linux.cpp and Platform_win.cpp implement the
// parts that differ; the rest is portable Qt. Things that need a window
// system (opening an address, the error box, sounds) are hooks that the
// windows library installs (shell/ui/PlatformUi.h); without a hook they
// report on the log and do nothing.
namespace platform {

// ------------------------------------------------------------- registry

// Writes a string value under HKEY_LOCAL_MACHINE\SOFTWARE + key (key starts
// with a backslash, e.g. "\Microsoft\MSSQLServer\Client\ConnectTo"), creating
// the key when missing. True on success. Platforms without a machine registry
// (Linux) write nothing and return false.
bool registryWrite(const QString& key, const QString& valueName, const QString& value);

// ---------------------------------------------------- machine identifiers
// Each is an empty text when the platform reports nothing.

// Serial number of the first disk that reports one (in the order of the
// classic disk positions on Windows, in device-name order on Linux), keeping
// only 0-9, A-Z, a-z and '-'.
QString diskSerial();
// Processor identifier: EDX and EAX of CPUID leaf 1 as 16 upper-case
// hexadecimal digits (the form Windows reports as ProcessorId) on x86.
QString processorId();
// The operating system's product identifier (Windows: ProductId; Linux: the
// ID and VERSION_ID of os-release, "debian-12").
QString productId();
// First IPv4 address of an interface that is up, running and not loopback.
QString localIpAddress();

// Keeps only 0-9, A-Z, a-z and '-'.
QString filterSerial(const QString& raw);

#ifdef Q_OS_LINUX
// Disk serial read below a sysfs block folder (normally "/sys/block") and a
// by-id folder (normally "/dev/disk/by-id"); the parts of diskSerial() that
// tests can point at a made-up tree. At most eight disks are asked.
QString diskSerialFrom(const QString& sysBlockDir, const QString& byIdDir);
// productId() read from an os-release file.
QString productIdFrom(const QString& osReleasePath);
#endif

// --------------------------------------------------------------- versions

// "%d.%d.%d.%d" from the version resource of an executable; empty when the
// platform has no such resource (Linux) or the file has none.
QString fileVersion(const QString& path);

// ------------------------------------------------------- single instance

// Allows one running copy per installation folder. The first copy holds a
// lock named after the folder's full path and listens for later copies; a
// later copy finds the lock taken, tells the first one (which emits
// activationRequested, so the main window can restore itself) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // lockFolder holds the lock file; empty means the system's temporary
    // folder.
    explicit SingleInstance(const QString& installationFolder, QObject* parent = nullptr,
                            const QString& lockFolder = QString());
    ~SingleInstance() override;

    // True when this process is the first copy (the lock is held).
    bool isFirst() const { return m_first; }
    // Why the lock could not be created at all (the lock file's path and the
    // system's reason); empty when this is the first copy or when another
    // copy holds the lock.
    QString lockError() const { return m_lockError; }
    // From a later copy: asks the first copy to come forward. True when the
    // first copy received the request within timeoutMs.
    bool activateFirst(int timeoutMs = 2000);
    // Name of the lock and of the local socket (derived from the full path).
    QString key() const { return m_key; }

signals:
    void activationRequested();

private:
    QString m_key;
    bool m_first = false;
    QString m_lockError;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

// --------------------------------------------------------------- hooks

using SystemErrorHook = std::function<void(const QString& title, const QString& text)>;
using OpenUrlHook = std::function<bool(const QUrl& url)>;
using PlaySoundHook = std::function<bool(const QByteArray& wave)>;

// The system's modal error box (title, text, error icon).
void setSystemErrorHook(SystemErrorHook hook);
void showSystemError(const QString& title, const QString& text);

// Opens an address with the default handler. Only http, https and mailto
// addresses are opened; anything else (file:, custom schemes) is refused.
void setOpenUrlHook(OpenUrlHook hook);
bool openUrl(const QUrl& url);

// Plays a wave sound held in memory; false when nothing can play it.
void setPlaySoundHook(PlaySoundHook hook);
bool playSound(const QByteArray& wave);

} // namespace platform
