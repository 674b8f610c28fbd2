// The platform layer on Linux (and other Unix systems): no machine registry,
// no version resources; identifiers come from sysfs and os-release.
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

// At most 4096 bytes are read; a missing or unreadable file gives an empty array, which callers
// treat as "no serial".
QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(4096);
}

bool isPhysicalDiskName(const QString& name) {
    // Names beginning with these prefixes are skipped, so "loop0" or "dm-1" are passed over while
    // "sda" or "nvme0n1" are asked.
    static const QRegularExpression virtualNames(QStringLiteral("^(loop|ram|zram|dm-|md|sr|fd|nbd|zd)"));
    return !virtualNames.match(name).hasMatch();
}

// SCSI inquiry page 0x80 (unit serial number): 4 header bytes, then the serial.
QString serialFromVpdPage80(const QByteArray& page) {
    // Byte 1 must be the page code 0x80; bytes 2 and 3 hold the serial's length big-endian, e.g.
    // 00 80 00 08 followed by eight serial bytes. mid() stops at the end of the data if the length
    // claims more.
    if (page.size() < 4 || quint8(page.at(1)) != 0x80)
        return QString();
    const int length = (quint8(page.at(2)) << 8) | quint8(page.at(3));
    return QString::fromLatin1(page.mid(4, length)).trimmed();
}

// /dev/disk/by-id names end in _SERIAL: ata-MODEL_SERIAL, nvme-MODEL_SERIAL,
// scsi-SATA_MODEL_SERIAL, usb-VENDOR_MODEL_SERIAL-0:0.
QString serialFromById(const QString& byIdDir, const QString& device) {
    const QDir dir(byIdDir);
    // Names come sorted, so when several links point at the same device the first one by name
    // decides.
    const QStringList names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Partition links, wwn- and nvme-eui. identifiers, and names without an underscore carry
        // no serial after a '_', so they are skipped.
        if (name.contains(QLatin1String("-part")) || name.startsWith(QLatin1String("wwn-")) ||
            name.startsWith(QLatin1String("nvme-eui.")) || !name.contains(QLatin1Char('_')))
            continue;
        const QFileInfo link(dir.filePath(name));
        // Only a symlink whose target ends in this device name counts, e.g. "../../sda" for device
        // "sda".
        if (!link.isSymLink() || QFileInfo(link.symLinkTarget()).fileName() != device)
            continue;
        // "usb-VENDOR_MODEL_ABC123-0:0" gives "ABC123-0:0" here, and the LUN cut below leaves
        // "ABC123".
        QString serial = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
        if (name.startsWith(QLatin1String("usb-"))) {
            const qsizetype lun = serial.lastIndexOf(QLatin1Char('-'));
            if (lun > 0)
                serial.truncate(lun);
        }
        return serial;
    }
    return QString();
}

} // namespace

bool registryWrite(const QString&, const QString&, const QString&) {
    return false; // no machine registry here
}

QString diskSerialFrom(const QString& sysBlockDir, const QString& byIdDir) {
    const QStringList devices =
        QDir(sysBlockDir).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    int asked = 0;
    for (const QString& device : devices) {
        if (!isPhysicalDiskName(device))
            continue;
        // Only physical names are counted, so the ninth physical disk ends the search however many
        // virtual devices came before.
        if (++asked > 8)
            break;
        const QString deviceDir = sysBlockDir + QLatin1Char('/') + device + QStringLiteral("/device/");
        // The sysfs serial file is tried first, then the SCSI page, then the by-id links.
        QString serial = QString::fromLatin1(readSmallFile(deviceDir + QStringLiteral("serial"))).trimmed();
        if (serial.isEmpty())
            serial = serialFromVpdPage80(readSmallFile(deviceDir + QStringLiteral("vpd_pg80")));
        if (serial.isEmpty())
            serial = serialFromById(byIdDir, device);
        serial = filterSerial(serial);
        // A disk whose serial filters to nothing does not end the search; the next disk is tried.
        if (!serial.isEmpty())
            return serial;
    }
    return QString();
}

QString diskSerial() {
    return diskSerialFrom(QStringLiteral("/sys/block"), QStringLiteral("/dev/disk/by-id"));
}

QString productIdFrom(const QString& osReleasePath) {
    QFile f(osReleasePath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString id, version;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(1024)).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' (or starting with it) are skipped, which also passes over blank lines
        // and most comments.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // One matching pair of quotes is stripped: VERSION_ID="12" gives 12, while a value with
        // mismatched quotes is kept as it stands.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QStringView key = QStringView(line).left(eq);
        if (key == QLatin1String("ID"))
            id = value;
        else if (key == QLatin1String("VERSION_ID"))
            version = value;
    }
    if (id.isEmpty())
        return QString();
    // ID=debian with VERSION_ID="12" gives "debian-12"; without a VERSION_ID line the result is
    // just "debian".
    return version.isEmpty() ? id : id + QLatin1Char('-') + version;
}

QString productId() {
    const QString id = productIdFrom(QStringLiteral("/etc/os-release"));
    // /etc/os-release takes precedence; /usr/lib/os-release is read only when the first gives no
    // ID.
    return id.isEmpty() ? productIdFrom(QStringLiteral("/usr/lib/os-release")) : id;
}

QString fileVersion(const QString&) {
    return QString(); // ELF files carry no version resource
}

bool nativePlaySound(const QByteArray&) {
    return false;
}

} // namespace platform
