// The platform layer: machine identifiers (against made-up sysfs trees),
// the single-instance lock and the hooks.
#include "Platform.h"
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // filterSerial keeps only ASCII letters, digits and '-'. For example, "  WD-WCC4 N0:12_3.\n"
    // loses its spaces, ':', '_', '.' and newline and becomes "WD-WCC4N0123".
    void filterSerial_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept") << QStringLiteral("AZaz09-") << QStringLiteral("AZaz09-");
        QTest::newRow("spaces and punctuation")
            << QStringLiteral("  WD-WCC4 N0:12_3.\n") << QStringLiteral("WD-WCC4N0123");
        // Non-ASCII letters such as "Ş" and "ı" are dropped even though they are letters.
        QTest::newRow("non-ascii letters") << QStringLiteral("ŞAB1ı") << QStringLiteral("AB1");
        QTest::newRow("empty") << QString() << QString();
    }

    void filterSerial() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(platform::filterSerial(raw), expected);
    }

#ifdef Q_OS_LINUX
    // Each row builds a fake block tree and a by-id folder, and names the serial diskSerialFrom
    // should find.
    void diskSerial_data() {
        // files: "path=content" below the made-up root; links: "by-id name=device".
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sysfs serial, filtered")
            << QStringList{QStringLiteral("block/sda/device/serial=  WD-WCC4N0 ABC:12\n")} << QStringList{}
            << QStringLiteral("WD-WCC4N0ABC12");
        // loop, dm- and zram devices are skipped even when they carry a serial. The nvme serial's
        // trailing space is removed by filtering.
        QTest::newRow("virtual devices skipped")
            << QStringList{QStringLiteral("block/loop0/device/serial=LOOP1"),
                           QStringLiteral("block/dm-0/device/serial=DM1"), QStringLiteral("block/zram0/x="),
                           QStringLiteral("block/nvme0n1/device/serial=S4EWNX0R123456 ")}
            << QStringList{} << QStringLiteral("S4EWNX0R123456");
        // A disk with no serial file does not end the search; the next disk is tried.
        QTest::newRow("first disk without serial, second with")
            << QStringList{QStringLiteral("block/sda/device/model=X"),
                           QStringLiteral("block/sdb/device/serial=SECOND")}
            << QStringList{} << QStringLiteral("SECOND");
        // With no serial file, the serial is read from the vpd_pg80 page that follows its header.
        QTest::newRow("vpd page 0x80") << QStringList{QStringLiteral("block/sda/device/vpd_pg80=VPD")}
                                       << QStringList{} << QStringLiteral("Z1D2X3Y4");
        // Only links whose target is the whole disk sdc count; the "-part1" link points at
        // partition sdc1. The wanted serial is the last underscore-separated part of the ata-
        // name.
        QTest::newRow("by-id name")
            << QStringList{QStringLiteral("block/sdc/device/model=X")}
            << QStringList{QStringLiteral("ata-Samsung_SSD_860_EVO_S3Z9NB0K123456A-part1=sdc1"),
                           QStringLiteral("wwn-0x5002538e40a1b2c3=sdc"),
                           QStringLiteral("ata-Samsung_SSD_860_EVO_S3Z9NB0K123456A=sdc")}
            << QStringLiteral("S3Z9NB0K123456A");
        QTest::newRow("usb by-id name")
            << QStringList{QStringLiteral("block/sdd/device/model=X")}
            << QStringList{QStringLiteral("usb-Kingston_DataTraveler_3.0_60A44C413A8FF0A1B9-0:0=sdd")}
            << QStringLiteral("60A44C413A8FF0A1B9");
        // Disks sda to sdh have no serial and only the ninth disk, sdi, has one. The empty result
        // shows the search stops after eight disks.
        QStringList nine;
        for (char c = 'a'; c <= 'h'; ++c)
            nine << QStringLiteral("block/sd%1/device/model=X").arg(QLatin1Char(c));
        nine << QStringLiteral("block/sdi/device/serial=NINTH");
        QTest::newRow("only eight disks asked") << nine << QStringList{} << QString();
        QTest::newRow("serial of filtered-away characters")
            << QStringList{QStringLiteral("block/sda/device/serial= :: ")} << QStringList{} << QString();
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QString();
    }

    void diskSerial() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QString, expected);
        TestDir dir;
        // Both roots are created even for rows with no files, so the "nothing" row runs against
        // empty folders.
        QDir().mkpath(dir.file(QStringLiteral("block")));
        QDir().mkpath(dir.file(QStringLiteral("by-id")));
        for (const QString& f : std::as_const(files)) {
            // Only the first '=' splits path from content, so "block/zram0/x=" writes an empty
            // file.
            const QString path = f.section(QLatin1Char('='), 0, 0);
            QByteArray content = f.section(QLatin1Char('='), 1).toUtf8();
            if (content == "VPD") // page code 0x80, length 8, then the serial
                content = QByteArray("\x00\x80\x00\x08", 4) + "Z1D2X3Y4";
            dir.write(path, content);
        }
        for (const QString& l : std::as_const(links)) {
            const QString name = l.section(QLatin1Char('='), 0, 0);
            const QString device = l.section(QLatin1Char('='), 1);
            // The link target is never created; the device name at its end is what ties the by-id
            // name to a disk under block.
            QVERIFY(
                QFile::link(QStringLiteral("../../") + device, dir.file(QStringLiteral("by-id/") + name)));
        }
        QCOMPARE(
            platform::diskSerialFrom(dir.file(QStringLiteral("block")), dir.file(QStringLiteral("by-id"))),
            expected);
    }

    void diskSerialOfThisMachine() {
        const QString serial = platform::diskSerial();
        // Whatever this machine reports must already be filtered.
        QCOMPARE(platform::filterSerial(serial), serial); // may be empty (virtual disks report none)
    }

    // productIdFrom joins ID and VERSION_ID with '-' after removing either kind of quotes. With no
    // VERSION_ID it gives ID alone, and without an ID it gives an empty string.
    void productId_data() {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debian") << QByteArray(
                                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian\"\n"
                                       "VERSION_ID=\"12\"\nID=debian\n")
                                << QStringLiteral("debian-12");
        QTest::newRow("single quotes")
            << QByteArray("ID='ubuntu'\nVERSION_ID='24.04'\n") << QStringLiteral("ubuntu-24.04");
        QTest::newRow("rolling release") << QByteArray("NAME=Arch\nID=arch\n") << QStringLiteral("arch");
        QTest::newRow("no id") << QByteArray("NAME=Something\nVERSION_ID=1\n") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void productId() {
        QFETCH(QByteArray, osRelease);
        QFETCH(QString, expected);
        TestDir dir;
        QCOMPARE(platform::productIdFrom(dir.write(QStringLiteral("os-release"), osRelease)), expected);
        // A file that does not exist also gives an empty string.
        QCOMPARE(platform::productIdFrom(dir.file(QStringLiteral("missing"))), QString());
    }

    // On Linux, registryWrite always reports failure and fileVersion is empty.
    void linuxHasNoRegistryNorVersionResource() {
        QVERIFY(!platform::registryWrite(QStringLiteral("\\Microsoft\\MSSQLServer\\Client\\ConnectTo"),
                                         QStringLiteral("sunucu,2500"),
                                         QStringLiteral("DBMSSOCN,sunucu,2500")));
        QCOMPARE(platform::fileVersion(QCoreApplication::applicationFilePath()), QString());
    }
#endif

    void processorId() {
        const QString id = platform::processorId();
#if defined(__x86_64__) || defined(__i386__)
        // The id is 16 upper-case hex digits, and its last 8 are EAX.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(id).hasMatch(), qPrintable(id));
        // EAX is the processor signature; its stepping matches what the kernel reports.
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        if (cpuinfo.open(QIODevice::ReadOnly)) {
            // The first 8192 bytes of /proc/cpuinfo hold the first processor's stepping line. The
            // check is skipped when the file or that field is missing.
            const QString text = QString::fromLatin1(cpuinfo.read(8192));
            const auto m = QRegularExpression(QStringLiteral("stepping\\s*:\\s*(\\d+)")).match(text);
            if (m.hasMatch()) {
                // For example, an id ending "000906EA" gives eax 0x906EA, and eax & 0xF is 10,
                // which must equal the reported stepping.
                const uint eax = id.right(8).toUInt(nullptr, 16);
                QCOMPARE(eax & 0xF, m.captured(1).toUInt());
            }
        }
#else
        // On other architectures the id may be empty but must contain no spaces.
        QVERIFY(id.isEmpty() || !id.contains(QLatin1Char(' ')));
#endif
    }

    void localIp() {
        const QString ip = platform::localIpAddress();
        if (ip.isEmpty())
            return; // a machine without a network reports nothing
        const QHostAddress address(ip);
        // A reported address must be IPv4, not loopback, and one of this machine's interface
        // addresses.
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
        QVERIFY(QNetworkInterface::allAddresses().contains(address));
    }

    // The key comes from the folder, so two spellings of the same folder share one lock. The first
    // holder receives activation requests from later copies.
    void singleInstance() {
        TestDir dir;
        const QString folder = dir.file(QStringLiteral("kurulum"));
        QDir().mkpath(folder);
        auto first = std::make_unique<platform::SingleInstance>(folder);
        QVERIFY(first->isFirst());
        // The first copy has no other copy to activate, so activateFirst fails.
        QVERIFY(!first->activateFirst());

        platform::SingleInstance second(folder + QStringLiteral("/../kurulum/"));
        QCOMPARE(second.key(), first->key()); // same folder, however written
        QVERIFY(!second.isFirst());

        QSignalSpy spy(first.get(), &platform::SingleInstance::activationRequested);
        // The request from the second copy arrives as activationRequested on the first, exactly
        // once.
        QVERIFY(second.activateFirst());
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.count(), 1);

        // A different folder gets a different key and its own lock, so it is first too.
        platform::SingleInstance elsewhere(dir.path());
        QVERIFY(elsewhere.isFirst());
        QVERIFY(elsewhere.key() != first->key());

        first.reset(); // the first copy ends: the next one may run
        platform::SingleInstance third(folder);
        QVERIFY(third.isFirst());
        QSignalSpy thirdSpy(&third, &platform::SingleInstance::activationRequested);
        // second still holds no lock after first ends, and its request now reaches third.
        QVERIFY(second.activateFirst()); // a later copy now reaches the new first one
        QVERIFY(thirdSpy.wait(3000));
    }

    // A lock that cannot be created is not "another copy runs": the lock's
    // path and the system's reason are given.
    void singleInstanceLockCannotBeCreated_data() {
        QTest::addColumn<QString>("lockFolder"); // below the test folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "yok/alt"
                                        << "No such file or directory";
        QTest::newRow("folder is a file") << "dosya"
                                          << "Not a directory";
    }

    void singleInstanceLockCannotBeCreated() {
        QFETCH(QString, lockFolder);
        QFETCH(QString, reason);
        TestDir dir;
        dir.write(QStringLiteral("dosya"), "x");
        // The third argument names the folder the lock file is put in. The error text must hold
        // the system's reason and the lock's file name, key plus ".lock".
        platform::SingleInstance s(dir.path(), nullptr, dir.file(lockFolder));
        QVERIFY(!s.isFirst());
        QVERIFY2(s.lockError().contains(reason), qPrintable(s.lockError()));
        QVERIFY(s.lockError().contains(s.key() + QStringLiteral(".lock")));

        // A lock another copy holds is no error.
        platform::SingleInstance first(dir.path(), nullptr, dir.path());
        QVERIFY(first.isFirst());
        QVERIFY(first.lockError().isEmpty());
        platform::SingleInstance second(dir.path(), nullptr, dir.path());
        QVERIFY(!second.isFirst());
        QVERIFY(second.lockError().isEmpty());
    }

    // probe only learns the key; its lock is gone once it leaves scope, so the lock files below
    // are written fresh.
    void singleInstanceTakesOverCrashedLock() {
        TestDir dir;
        QString key;
        {
            platform::SingleInstance probe(dir.path());
            QVERIFY(probe.isFirst());
            key = probe.key();
        }
        const auto writeLock = [&key](qint64 pid) {
            // The lock lives in the temp folder as key + ".lock". Its lines are the pid,
            // application name, host name and machine id, all taken from this machine, so the two
            // cases below differ only in the pid.
            QFile lock(QDir(QDir::tempPath()).filePath(key + QStringLiteral(".lock")));
            QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                       QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n');
        };
        // A lock whose process still runs keeps later copies out ...
        writeLock(QCoreApplication::applicationPid());
        // The temporary instance is destroyed at the end of this statement, before the lock is
        // rewritten.
        QVERIFY(!platform::SingleInstance(dir.path()).isFirst());
        // ... the lock of a copy that died without removing it does not.
        writeLock(4194302); // a process id that runs no process
        platform::SingleInstance next(dir.path());
        QVERIFY(next.isFirst());
    }

    void openUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        // Only http and https (in any case) and mailto reach the hook. file, javascript, custom
        // schemes, relative paths and an empty URL are refused without calling it.
        QTest::newRow("https") << QStringLiteral("https://kargo.example.com/takip?no=1") << true;
        QTest::newRow("http") << QStringLiteral("HTTP://example.com/") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:destek@example.com") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("custom scheme") << QStringLiteral("ms-settings:network") << false;
        QTest::newRow("relative") << QStringLiteral("program.exe") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void openUrl() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> seen;
        platform::setOpenUrlHook([&seen](const QUrl& u) {
            seen.append(u);
            return true;
        });
        QCOMPARE(platform::openUrl(QUrl(url)), opened);
        QCOMPARE(seen.size(), opened ? 1 : 0);
        platform::setOpenUrlHook({});
        // With the hook cleared, even an allowed URL cannot be opened and gives false.
        QVERIFY(!platform::openUrl(QUrl(url))); // nothing to open with
    }

    void hooks() {
        QStringList errors;
        // showSystemError hands title and message to the hook. With no hook set, nothing is
        // recorded, so the list stays at two entries.
        platform::setSystemErrorHook([&errors](const QString& t, const QString& m) { errors << t << m; });
        platform::showSystemError(QStringLiteral("Hata"), QStringLiteral("Ini dosyadan okunamadı"));
        QCOMPARE(errors, (QStringList{QStringLiteral("Hata"), QStringLiteral("Ini dosyadan okunamadı")}));
        platform::setSystemErrorHook({});
        platform::showSystemError(QStringLiteral("Hata"), QStringLiteral("log only")); // no hook: no crash
        QCOMPARE(errors.size(), 2);

        QByteArray played;
        platform::setPlaySoundHook([&played](const QByteArray& w) {
            played = w;
            return true;
        });
        // playSound passes the bytes unchanged to the hook and returns its result. Outside Windows
        // it gives false once the hook is cleared.
        QVERIFY(platform::playSound("RIFF...."));
        QCOMPARE(played, QByteArray("RIFF...."));
        platform::setPlaySoundHook({});
#ifndef Q_OS_WIN
        QVERIFY(!platform::playSound("RIFF...."));
#endif
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
