// The portable part of the platform layer: identifiers Qt can read on every
// system, the single-instance lock and the hooks.
#include "Platform.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkInterface>
#include <QTemporaryFile>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
// PLATFORM_HAS_CPUID is defined only for x86 and x64 targets built with MSVC, GCC or Clang; on any
// other target processorId() compiles to the branch that returns an empty text.
#define PLATFORM_HAS_CPUID 1
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define PLATFORM_HAS_CPUID 1
#endif

namespace platform {

// Platform_linux.cpp / Platform_win.cpp
bool nativePlaySound(const QByteArray& wave);

namespace {

// One std::function per window-system service; an empty function means no hook is installed, and
// each caller then falls back on its own way (log, refusal or the native player).
struct Hooks {
    SystemErrorHook systemError;
    OpenUrlHook openUrl;
    PlaySoundHook playSound;
};

// A function-local static is built on first use, so setting or calling a hook works whichever
// comes first, even from static initialisers in other files.
Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace

// Only ASCII letters, digits and '-' survive, checked by UTF-16 code unit: " WD-AB 12_3\n" becomes
// "WD-AB123".
QString filterSerial(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'-')
            out.append(c);
    }
    return out;
}

QString processorId() {
#ifdef PLATFORM_HAS_CPUID
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
#ifdef _MSC_VER
    int regs[4] = {};
    // On MSVC, regs[0] holds EAX and regs[3] holds EDX; EBX and ECX are not used in the result.
    __cpuid(regs, 1);
    eax = unsigned(regs[0]);
    edx = unsigned(regs[3]);
#else
    // __get_cpuid fails when leaf 1 is above the highest leaf the processor supports, and the
    // identifier is then empty.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return QString();
#endif
    // EDX comes first, then EAX, each padded to eight hex digits: edx 0x178BFBFF and eax 0xA20F12
    // give "178BFBFF00A20F12".
    return QStringLiteral("%1%2")
        .arg(edx, 8, 16, QLatin1Char('0'))
        .arg(eax, 8, 16, QLatin1Char('0'))
        .toUpper();
#else
    return QString();
#endif
}

QString localIpAddress() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    // The first matching address in Qt's interface order wins, so on a machine with several
    // adapters the result follows that order.
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nic.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            const QHostAddress ip = e.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return QString();
}

// ------------------------------------------------------- single instance

SingleInstance::SingleInstance(const QString& installationFolder, QObject* parent, const QString& lockFolder)
    : QObject(parent) {
    // The path is made absolute and cleaned; on Windows it is also lower-cased, so "C:\App" and
    // "c:\app\" give the same key.
    QString path = QDir::cleanPath(QFileInfo(installationFolder).absoluteFilePath());
#ifdef Q_OS_WIN
    path = path.toLower();
#endif
    // The first 24 hex digits of the SHA-256 keep the name short and free of path characters, so
    // it works both as a file name and as a local socket name.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    m_key = QStringLiteral("siparis-") + QString::fromLatin1(hash.left(24));

    const QDir folder(lockFolder.isEmpty() ? QDir::tempPath() : lockFolder);
    const QString lockPath = folder.filePath(m_key + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    // A timeout of 0 tries once and returns at once instead of waiting for the other copy.
    m_first = m_lock->tryLock(0);
    if (!m_first) {
        // LockFailedError means another live process holds the lock; any other error means the
        // file could not be made, and only then is lockError set.
        if (m_lock->error() != QLockFile::LockFailedError) {
            // Not another copy: the lock file itself cannot be made. A file
            // created beside it gives the system's reason.
            QTemporaryFile probe(folder.filePath(m_key + QStringLiteral("-XXXXXX")));
            // If the probe opens, the folder is writable and the fault lies with the lock file
            // alone; otherwise the probe's own error text is the reason.
            const QString reason =
                probe.open() ? QStringLiteral("kilit dosyası yazılamadı") : probe.errorString();
            m_lockError = QDir::toNativeSeparators(lockPath) + QStringLiteral(": ") + reason;
        }
        // A later copy has no server, so m_server stays null and the destructor skips close().
        return;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_key); // left behind by a copy that crashed
    // A failed listen is only logged; this copy still counts as first, but later copies cannot
    // reach it.
    if (!m_server->listen(m_key))
        qWarning().noquote() << "single instance: cannot listen on" << m_key << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // All pending connections are drained in one pass; each socket deletes itself when its
        // peer disconnects.
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("activate"))
                    emit activationRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::activateFirst(int timeoutMs) {
    // The first copy has nobody to activate.
    if (m_first)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("activate\n");
    // The result only says the bytes left within the timeout; no reply from the first copy is
    // awaited.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

// --------------------------------------------------------------- hooks

void setSystemErrorHook(SystemErrorHook hook) {
    hooks().systemError = std::move(hook);
}

void showSystemError(const QString& title, const QString& text) {
    if (hooks().systemError)
        hooks().systemError(title, text);
    else
        qWarning().noquote() << title << ":" << text;
}

void setOpenUrlHook(OpenUrlHook hook) {
    hooks().openUrl = std::move(hook);
}

bool openUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The check runs before the hook, so an invalid address or another scheme is refused even when
    // a hook is installed.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto"))) {
        qWarning().noquote() << "refusing to open" << url.toString();
        return false;
    }
    if (!hooks().openUrl) {
        qWarning().noquote() << "no handler to open" << url.toString();
        return false;
    }
    return hooks().openUrl(url);
}

void setPlaySoundHook(PlaySoundHook hook) {
    hooks().playSound = std::move(hook);
}

bool playSound(const QByteArray& wave) {
    // An installed hook always takes precedence over the native player, which on Linux returns
    // false.
    return hooks().playSound ? hooks().playSound(wave) : nativePlaySound(wave);
}

} // namespace platform
