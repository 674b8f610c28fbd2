/*
 * Holds the column settings window's state without widgets: one row per setting, plus the three
 * texts of the price group. The constructor builds the rows from the settings list and captions.
 * oku fills them from the user's settings row, the window edits them, and kaydet checks the input
 * with dogrula before writing everything through kolonAyarlariniYaz. Numbers travel as
 * Turkish-notation text and are parsed by sayiOku.
 */
#include "AyarlarMantigi.h"

#include "ProgramUser.h"
#include "Properties.h"

#include <QLocale>

#include <cmath>

namespace {

const QLocale& turkce() {
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

} // namespace

// A hidden row always writes 2. A row left partially checked writes back the value it was read
// with.
int TAyarlarMantigi::Satir::yazilacak() const {
    if (gizli)
        return 2;
    switch (durum) {
    case Qt::Checked:
        return 1;
    case Qt::Unchecked:
        return 0;
    default:
        return okunan;
    }
}

TAyarlarMantigi::TAyarlarMantigi(const TProgramUser& user, const TProperties& props)
    : m_user(user)
    , m_stokDurum(props.StokDurum) {
    const QString iskKolonlari[] = {props.IskKolon1, props.IskKolon2, props.IskKolon3, props.IskKolon4,
                                    props.IskKolon5, props.IskKolon6, props.IskKolon7};
    for (const KolonAyari& a : kolonAyarlari()) {
        // iskonto 1..7 selects IskKolon1..7 as the caption; entries with no caption and no
        // discount index get no row.
        if (a.pencereBasligi.isEmpty() && a.iskonto == 0)
            continue; // kl_TedarikciDurum has no row
        Satir s;
        s.alan = a.alan;
        s.baslik = a.iskonto > 0 ? iskKolonlari[a.iskonto - 1] : a.pencereBasligi;
        m_satirlar << s;
    }
    // Until a row is read, both boxes show zero in Turkish notation, "0,00".
    carpan = sayiMetni(0);
    iskCarpan = sayiMetni(0);
}

int TAyarlarMantigi::stokDurum() const {
    return m_stokDurum;
}

Result<void> TAyarlarMantigi::oku(const QSqlDatabase& db) {
    const KolonAyarSahibi s = kolonAyarSahibi(m_user);
    sql::Query q(db);
    q.prepare(QStringLiteral("select * from ") + s.tablo + QStringLiteral(" where ") + s.anahtar +
              QStringLiteral("=:kodu"));
    q.bind(QStringLiteral("kodu"), s.kod);
    if (!q.exec())
        return q.error();
    // next() returning false can also mean a failed read, so the error is checked before treating
    // it as "no row". With no row, every Satir keeps its default of 2.
    m_satirVar = q.next();
    if (q.error().isError())
        return q.error();
    if (!m_satirVar)
        return {};
    baslikAdi = q.value(QStringLiteral("kl_baslik")).toString();
    carpan = sayiMetni(q.value(QStringLiteral("kl_carpan")).toDouble());
    iskCarpan = sayiMetni(q.value(QStringLiteral("kl_iskcarpan")).toDouble());
    for (Satir& r : m_satirlar) {
        r.okunan = sql::toInt(q.value(r.alan));
        // Stored 2 hides the row; 1 and 0 map to checked and unchecked, and any other value stays
        // partially checked.
        r.gizli = r.okunan == 2;
        r.durum = r.okunan == 1 ? Qt::Checked : r.okunan == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
    }
    q.finish();
    return {};
}

QString TAyarlarMantigi::sayiMetni(double v) {
    // Two decimals with Turkish separators: 1.25 gives "1,25" and 1234.5 gives "1.234,50".
    return turkce().toString(v, 'f', 2);
}

std::optional<double> TAyarlarMantigi::sayiOku(const QString& metin) {
    const QString t = metin.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Turkish notation is tried first, then the C locale's. Infinity and NaN are rejected as well.
    double v = turkce().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString TAyarlarMantigi::dogrula() const {
    // Only the first failing check is reported.
    if (!sayiOku(carpan))
        return QStringLiteral("Çarpan alanına bir sayı giriniz.");
    if (!sayiOku(iskCarpan))
        return QStringLiteral("İsk. Çarpan alanına bir sayı giriniz.");
    if (baslikAdi.size() > kBaslikUzunlugu)
        return QStringLiteral("Başlık Adı en fazla %1 karakter olabilir.").arg(kBaslikUzunlugu);
    return {};
}

Result<void> TAyarlarMantigi::kaydet(const QSqlDatabase& db, QString* mesaj) const {
    QString hata = dogrula();
    // Without a row the update would change nothing: say so, write nothing.
    if (hata.isEmpty() && !m_satirVar)
        hata = QStringLiteral("Bu kullanıcının alan ayarları satırı yok; ayarlar kaydedilemedi.");
    // *mesaj is always set, and is left empty when the write goes ahead. Bad input still returns a
    // successful Result, so callers must check the message.
    if (mesaj)
        *mesaj = hata;
    if (!hata.isEmpty())
        return {};
    KolonAyarDegerleri d;
    d.satirVar = m_satirVar;
    d.baslik = baslikAdi;
    // dogrula has already confirmed that both texts parse, so the optionals hold values here.
    d.carpan = *sayiOku(carpan);
    d.iskCarpan = *sayiOku(iskCarpan);
    for (const Satir& r : m_satirlar)
        d.deger.insert(r.alan, r.yazilacak());
    return kolonAyarlariniYaz(db, m_user, d);
}
