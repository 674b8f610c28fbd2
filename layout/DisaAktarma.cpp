/*
 * Asks for a target file, fixes its extension to the chosen spreadsheet format and writes the
 * export through a temporary file that then replaces the target. aktar runs the whole flow: the
 * file question, an overwrite confirmation for a name changed by the new extension, loading all
 * rows, and dosyayaYaz. dosyayaYaz hands the file to the xlsx or xls writer and renames it into
 * place. The target is touched only after a complete write.
 */
#include "DisaAktarma.h"

#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

QString dosyaFiltresi(AktarimBicimi bicim) {
    return bicim == AktarimBicimi::Xlsx ? QStringLiteral("Excel (*.xlsx)")
                                        : QStringLiteral("Excel 97-2003 (*.xls)");
}

// Example: "rapor.xls" with Xlsx gives "rapor.xlsx", and "rapor" gives "rapor.xlsx". A name whose
// only dot is the first character, such as ".x", keeps it and gives ".x.xlsx".
QString uzantiyiDegistir(const QString& yol, AktarimBicimi bicim) {
    const QFileInfo bilgi(yol);
    const QString uzanti = bicim == AktarimBicimi::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    QString ad = bilgi.fileName();
    const qsizetype nokta = ad.lastIndexOf(QLatin1Char('.'));
    if (nokta > 0)
        ad.truncate(nokta);
    return bilgi.dir().filePath(ad + uzanti);
}

Result<bool> dosyayaYaz(const AktarimKaynagi& kaynak, const QString& yol, AktarimBicimi bicim,
                        const Ilerleme& ilerleme) {
    const QFileInfo hedef(yol);
    // The temporary file sits next to the target under a hidden name, so the final rename stays
    // within one folder.
    QTemporaryFile gecici(hedef.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(hedef.fileName())));
    if (!gecici.open())
        return dosyaHatasi(yol, gecici.errorString());
    const QString geciciAd = gecici.fileName();
    gecici.close(); // the writers open it by name; the object removes it unless renamed
    const Result<bool> sonuc = bicim == AktarimBicimi::Xlsx ? xlsxYaz(kaynak, geciciAd, ilerleme)
                                                            : xlsYaz(kaynak, geciciAd, ilerleme);
    // A writer's error or false result is passed on unchanged, and the temporary file is removed
    // when gecici goes out of scope.
    if (!sonuc || !*sonuc)
        return sonuc;
    // The new file gets the old one's permissions, else the usual ones
    // (a temporary file is readable by its owner only).
    const QFileDevice::Permissions izin = hedef.exists()
                                              ? QFile::permissions(yol)
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(geciciAd, izin);
    std::error_code hata;
    // The rename replaces an existing target in one step, so a failure leaves the old file intact.
    std::filesystem::rename(QFile::encodeName(geciciAd).toStdString(), QFile::encodeName(yol).toStdString(),
                            hata);
    if (hata)
        return dosyaHatasi(yol, QString::fromLocal8Bit(hata.message()));
    // From here on the file belongs to the target name, so the object must not remove it.
    gecici.setAutoRemove(false);
    return true;
}

Result<bool> DisaAktarma::aktar(AktarimKaynagi kaynak, AktarimBicimi bicim, const Ilerleme& ilerleme) {
    const QString secilen = m_sorucu(dosyaFiltresi(bicim));
    // An empty choice means the dialog was cancelled; this returns false rather than an error.
    if (secilen.isEmpty())
        return false;
    const QString yol = uzantiyiDegistir(secilen, bicim);
    // The dialog asked about the name it showed; a different file that the
    // new extension hits is asked about here.
    if (QFileInfo(yol) != QFileInfo(secilen) && QFileInfo::exists(yol) &&
        !OnayAl(QStringLiteral("%1 zaten var.\nÜzerine yazılsın mı?").arg(QDir::toNativeSeparators(yol))))
        return false;
    kaynak.tumSatirlariYukle();
    const Result<bool> sonuc = dosyayaYaz(kaynak, yol, bicim, ilerleme);
    // m_yazilan changes only after a complete write.
    if (sonuc && *sonuc)
        m_yazilan = yol;
    return sonuc;
}
