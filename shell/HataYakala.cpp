/*
 * Turns an error that reached the application-wide handler into a HataBilgisi, then either
 * re-opens the connection or logs the error and fills the error window. The exception_ptr overload
 * of HataYakala rethrows the error to classify it. The HataBilgisi overload then calls the
 * optional hooks in a fixed order. The window is shown only after the log line was appended. Free
 * functions build the log line, the HTML report and its file, and read the mail settings as
 * Ayarlar.ini values laid over the built-in ones. The handler keeps only the hooks, the log path
 * and the version text.
 */
#include "HataYakala.h"

#include "Clock.h"
#include "Properties.h"
#include "Utilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <typeinfo>

#if defined(__GNUC__) || defined(__clang__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

// With GCC or Clang the mangled name is demangled. The buffer __cxa_demangle returns belongs to
// the caller, so it is copied into a QString before being freed. When demangling fails, the raw
// type_info name is returned.
QString sinifAdiOf(const std::type_info& type) {
#if defined(__GNUC__) || defined(__clang__)
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        QString out = QString::fromLatin1(name);
        std::free(name);
        return out;
    }
    // The failure path frees too; std::free of a null pointer does nothing.
    std::free(name);
#endif
    return QString::fromLatin1(type.name());
}

// The CRLF pair is replaced first so that a Windows line break becomes one blank, not two:
// "a\r\nb" gives "a b", not "a  b".
QString tekSatir(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// ------------------------------------------------------------- the errors

DbHatasi::DbHatasi(sql::Error error)
    : std::runtime_error(error.text.toStdString())
    , m_error(std::move(error)) {}

void dbHatasiVarsaFirlat(const sql::Error& error) {
    if (error.isError())
        throw DbHatasi(error);
}

// A failed exec whose driver reported no error gets the text "Connection not open". That text is
// in baglantiHataMetinleri, so HataKontrol treats the failure as connection-type and the handler
// re-opens the connection.
sql::Error basarisizSorguHatasi(const sql::Error& error) {
    if (error.isError())
        return error;
    return sql::Error::make(QSqlError::ConnectionError, QStringLiteral("Connection not open"));
}

// The class name is always "DbHatasi", and baglantiKoptu comes straight from the driver's
// connection check.
HataBilgisi hataBilgisi(const sql::Error& error) {
    HataBilgisi out;
    out.sinifAdi = QStringLiteral("DbHatasi");
    out.mesaj = error.text;
    out.baglantiKoptu = error.isConnectionError();
    return out;
}

// DbHatasi must be caught before std::exception, from which it derives. Otherwise it would be
// reported under its demangled name and lose the driver's baglantiKoptu flag. A null pointer gives
// "Bilinmeyen hata" with an empty message.
HataBilgisi hataBilgisi(std::exception_ptr error) {
    HataBilgisi out;
    if (!error) {
        out.sinifAdi = QStringLiteral("Bilinmeyen hata");
        return out;
    }
    try {
        std::rethrow_exception(error);
    } catch (const DbHatasi& e) {
        out = hataBilgisi(e.hata());
    } catch (const std::exception& e) {
        out.sinifAdi = sinifAdiOf(typeid(e));
        out.mesaj = QString::fromUtf8(e.what());
    } catch (...) {
        out.sinifAdi = QStringLiteral("Bilinmeyen hata");
    }
    return out;
}

// ------------------------------------------------------ connection errors

const QStringList& baglantiHataMetinleri() {
    // A function-local static, built once on the first call. The order of the texts does not
    // matter, since any one match is enough.
    static const QStringList texts = {
        // Texts of the Windows database and socket layers.
        QStringLiteral("Parametre nesnesi hatalı tanımlanmış."),
        QStringLiteral("cannot perform this operation on a closed dataset"),
        QStringLiteral("[DBNETLIB][Connection"),
        QStringLiteral("Bağlantı başarısız oldu"),
        QStringLiteral("Socket Error # 10053"),
        QStringLiteral("Socket Error # 10054"),
        // FreeTDS through unixODBC and Qt's QODBC: a connection that broke
        // while in use, could not be made, or was closed by the driver.
        QStringLiteral("Communication link failure"),
        QStringLiteral("Read from the server failed"),
        QStringLiteral("Write to the server failed"),
        QStringLiteral("Unable to connect"),
        QStringLiteral("Adaptive Server connection failed"),
        QStringLiteral("Adaptive Server is unavailable or does not exist"),
        QStringLiteral("Server closed connection"),
        QStringLiteral("Connection not open"),
        QStringLiteral("Connection refused"),
        QStringLiteral("QODBC: Unable to connect"),
    };
    return texts;
}

// A plain case-sensitive substring test: "connection refused" in lower case does not match, and an
// empty message never matches.
bool HataKontrol(const QString& mesaj) {
    for (const QString& t : baglantiHataMetinleri())
        if (mesaj.contains(t, Qt::CaseSensitive))
            return true;
    return false;
}

// The driver's flag short-circuits the text scan.
bool HataKontrol(const HataBilgisi& hata) {
    return hata.baglantiKoptu || HataKontrol(hata.mesaj);
}

// ------------------------------------------------- the log and the report

QString sistemTarihSaati(const QDateTime& when) {
    // The date follows the system locale's short format; the time is always 24-hour with seconds.
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString hataLogSatiri(const QDateTime& when, const QString& aktifPencere, const QString& sinifAdi,
                      const QString& mesaj) {
    const QString ayrac = QStringLiteral(" : ");
    // The doubled separator leaves an empty field between window and class. Window "frmAna", class
    // "X" and message "m" give "<time> : frmAna :  : X : m". Only the window and the message are
    // flattened to one line.
    return sistemTarihSaati(when) + ayrac + tekSatir(aktifPencere) + ayrac + ayrac + sinifAdi + ayrac +
           tekSatir(mesaj);
}

// When Qt reports no executable path, the relative name "siparis.log" is used, which resolves
// against the working directory. completeBaseName keeps everything before the last dot:
// "app.v2.exe" gives "app.v2.log".
QString varsayilanLogDosyasi() {
    const QString exe = QCoreApplication::applicationFilePath();
    if (exe.isEmpty())
        return QStringLiteral("siparis.log");
    const QFileInfo info(exe);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".log");
}

bool logSatiriEkle(const QString& dosya, const QString& satir) {
    QFile file(dosya);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The line always ends in CRLF, on every platform.
    const QByteArray bytes = satir.toUtf8() + "\r\n";
    // A write shorter than the data counts as failure. error() is checked after close because
    // close flushes buffered data, and a failed flush shows up there.
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

QString hataAciklamasi(const QString& mesaj) {
    return QStringLiteral("DİKKAT! Hata Algılandı!\nTespit Edilen hata türü : \n") + mesaj;
}

QStringList hataRaporu(const HataRaporBaglami& b, const HataPencereAlanlari& a) {
    QString aciklama = a.aciklama;
    // Line breaks are normalised in two steps: CRLF to LF, then every LF to CRLF. Mixed input thus
    // ends up uniformly CRLF, without "\r\r\n".
    aciklama.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    aciklama.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<Title>Hata Bildirim Raporu</Title>"),
        QStringLiteral("<Body style=\"font-family: verdana;\">"),
        QStringLiteral("<Center>"),
        QStringLiteral("<H4>QYN Yazılım"),
        QStringLiteral("<br>Hata Bildirim Raporu<br><H4>"),
        QStringLiteral("<HR Style=\"Color: Red;\">"),
        QStringLiteral("<Table Width=\"100%\">"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD Width='17%'><b>Program Türü"),
        QStringLiteral("<TD Style=\"Color: Navy;\"><b>") + b.company + QStringLiteral(" Kavdor<b>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD Width='17%'><b>Hata Alan Müşteri<b>"),
        QStringLiteral("<TD Style=\"Color: Navy;\"><b>") + b.cariKodu + QStringLiteral(" - ") + b.cariIsim +
            QStringLiteral("<b>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD Width='17%'><b>Program Versiyonu"),
        QStringLiteral("<TD Style=\"Color: Navy;\"><b>") + a.versiyon + QStringLiteral("<b>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><b>Tarih"),
        QStringLiteral("<TD Style=\"Color: Navy;\"><B>") + a.zaman,
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><b>Başlık<TD>"),
        a.baslik,
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><b>Sınf Adı<TD>"),
        a.sinif,
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><b>Hatayı oluşturan<TD>"),
        a.gonderen,
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><b>Hata açıklaması<TD>"),
        aciklama,
        QStringLiteral("</Table>"),
        QStringLiteral("<BR><HR Style=\"Color: navy;\"> "),
        QStringLiteral("</Center>"),
        QStringLiteral("</Body>"),
        QStringLiteral("</html>"),
    };
}

QString hataRaporuMetni(const HataRaporBaglami& baglam, const HataPencereAlanlari& alanlar) {
    return hataRaporu(baglam, alanlar).join(QLatin1String("\r\n"));
}

bool hataRaporuKaydet(const QString& dosya, const QString& rapor) {
    QFile file(dosya);
    // Truncate replaces any earlier report in the same file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + rapor.toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

// ------------------------------------------------------- the mail settings

HataMailAyarlari HataMailAyarlari::yerlesik() {
    HataMailAyarlari a;
    a.sunucu = QStringLiteral("mail.qynyazilim.com.tr");
    a.port = 587;
    a.hesap = QStringLiteral("hatabildirim@qynyazilim.com.tr");
    a.alici = QStringLiteral("destek@qynyazilim.com.tr");
    return a;
}

HataMailAyarlari HataMailAyarlari::oku(const TProperties& props) {
    HataMailAyarlari a = yerlesik();
    const QString ini = TProperties::iniDosyasi();
    const QString bolum = HataMailAyarlari::bolum();
    a.sunucu = iniRead(ini, bolum, QStringLiteral("Sunucu"), a.sunucu).trimmed();
    // A missing, non-numeric or out-of-range Port keeps the built-in value. "abc" converts to 0,
    // fails the range test, and leaves 587.
    const int port = iniRead(ini, bolum, QStringLiteral("Port"), QString::number(a.port)).trimmed().toInt();
    if (port > 0 && port < 65536)
        a.port = port;
    a.hesap = iniRead(ini, bolum, QStringLiteral("Hesap"), a.hesap).trimmed();
    a.alici = iniRead(ini, bolum, QStringLiteral("Alici"), a.alici).trimmed();
    const QString sifreli = iniRead(ini, bolum, QStringLiteral("Sifre")).trimmed();
    // A non-empty Sifre entry is deciphered with FProgramKey; otherwise the radix-64 FEmailPass is
    // decoded.
    a.sifre = sifreli.isEmpty() ? radix64Decode(props.FEmailPass) : decipher(sifreli, props.FProgramKey);
    a.gonderenAdi = props.Company + QStringLiteral(" - Kavdor");
    return a;
}

// --------------------------------------------------------- the handler

THataYakalayici::THataYakalayici(Clock& clock)
    : m_clock(clock)
    , m_logDosyasi(varsayilanLogDosyasi())
    , m_versiyon(buildVersionText()) {}

HataPencereAlanlari THataYakalayici::alanlar(const QString& sender, const HataBilgisi& error) const {
    HataPencereAlanlari a;
    // The time comes from the injected clock, not the system clock. The caption stays empty when
    // the hook is unset.
    a.zaman = sistemTarihSaati(m_clock.now());
    a.baslik = m_kancalar.anaPencereBasligi ? m_kancalar.anaPencereBasligi() : QString();
    a.sinif = error.sinifAdi;
    a.gonderen = sender;
    a.versiyon = m_versiyon;
    a.aciklama = hataAciklamasi(error.mesaj);
    return a;
}

THataYakalayici::Sonuc THataYakalayici::HataYakala(const QString& sender, std::exception_ptr error) {
    return HataYakala(sender, hataBilgisi(error));
}

THataYakalayici::Sonuc THataYakalayici::HataYakala(const QString& sender, const HataBilgisi& error) {
    // 1. The wait window must not cover what follows.
    if (m_kancalar.bekleKapat)
        m_kancalar.bekleKapat();
    // 2. The active window, before anything else opens.
    const QString aktif = m_kancalar.aktifPencereAdi ? m_kancalar.aktifPencereAdi() : QString();

    // 3. A lost connection is re-opened without a word to the user.
    if (HataKontrol(error)) {
        // A missing baglantiKontrol hook counts as a failed re-open. A connection-type error is
        // never logged or shown, whichever way this goes.
        const bool ok = m_kancalar.baglantiKontrol ? m_kancalar.baglantiKontrol() : false;
        return ok ? Sonuc::BaglantiYenilendi : Sonuc::BaglantiKurulamadi;
    }

    // 4. The log line; without it the error is not shown either.
    if (!logSatiriEkle(m_logDosyasi, hataLogSatiri(m_clock.now(), aktif, error.sinifAdi, error.mesaj))) {
        qWarning("HataYakala: the log file cannot be written");
        // The log line is the precondition for the window, so this error goes unseen by the user.
        return Sonuc::LogYazilamadi;
    }

    // 5. The error window, with a beep.
    const HataPencereAlanlari a = alanlar(sender, error);
    if (m_kancalar.bip)
        m_kancalar.bip();
    if (m_kancalar.hataPenceresi)
        m_kancalar.hataPenceresi(a);
    // Gosterildi is returned even when no hataPenceresi hook is set.
    return Sonuc::Gosterildi;
}

// ------------------------------------------- the error explanation window

Result<void> siparisiTekrarDene(const QSqlDatabase& db, int siparisNo) {
    // The order number is bound, not spliced into the text. Only exec's result is checked, so a
    // number that matches no row still returns success.
    sql::Query q(db);
    q.prepare(QStringLiteral("UPDATE TB_SIPARIS  SET ONAYLANMIS = 'H' WHERE SIPARIS_NO=:SIPARIS_NO"));
    q.bind(QStringLiteral("SIPARIS_NO"), siparisNo);
    if (!q.exec())
        return basarisizSorguHatasi(q.error());
    return {};
}
