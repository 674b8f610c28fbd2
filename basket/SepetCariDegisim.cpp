/*
 * Checks a target customer code against TB_CARISABIT, then calls ap_SepetCariDegisim to move
 * basket lines from the current customer to that target. denetle rejects an empty or unchanged
 * code before any query and otherwise asks cariIsim. aktar repeats that check before running the
 * move, so a code reaches the procedure only after its lookup has found a row.
 */
#include "SepetCariDegisim.h"

#include "ProgramUser.h"
#include "SqlHelper.h"

const QString TSepetCariDegisim::kYeniKodUyarisi = QStringLiteral("Yeni cari Kod girmelisiniz.");

QString TSepetCariDegisim::bulunamadiUyarisi(const QString& kod) {
    return kod +
           QStringLiteral(" kodlu cari bulunamadı ya da carileriniz arasında değil. Ürünler aktarılmadı.");
}

TSepetCariDegisim::TSepetCariDegisim(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user) {}

Result<std::optional<QString>> TSepetCariDegisim::cariIsim(const QString& kod) const {
    QString sql = QStringLiteral("SELECT CARI_KOD,CARI_ISIM FROM TB_CARISABIT WHERE CARI_KOD=:CARIKOD");
    // The representative filter is added only when the user has a CariPlasiyerKodu; without it,
    // any existing customer code is found.
    const bool kisitli = !m_user.CariPlasiyerKodu.isEmpty();
    if (kisitli)
        sql += QStringLiteral("\nAND PLASIYER_KODU =:PLASIYERKODU");
    sql::Query q(m_baglanti());
    q.prepare(sql);
    q.bind(QStringLiteral("CARIKOD"), kod.trimmed());
    if (kisitli)
        q.bind(QStringLiteral("PLASIYERKODU"), m_user.CariPlasiyerKodu);
    if (!q.exec())
        return q.error();
    if (!q.next())
        return q.error().isError() ? Result<std::optional<QString>>(q.error())
                                   : Result<std::optional<QString>>(std::nullopt);
    return std::optional<QString>(q.value(QStringLiteral("CARI_ISIM")).toString());
}

Result<TSepetCariDegisim::Sonuc> TSepetCariDegisim::denetle(const QString& hedef) const {
    const QString kod = hedef.trimmed();
    // Compared trimmed and case-insensitively, so " ab1 " matches a current "AB1" and no query
    // runs.
    if (kod.isEmpty() || kod.compare(m_user.CariKodu.trimmed(), Qt::CaseInsensitive) == 0)
        return Sonuc::YeniKodYok;
    const Result<std::optional<QString>> isim = cariIsim(kod);
    if (!isim)
        return isim.error();
    return isim->has_value() ? Sonuc::Aktarildi : Sonuc::Bulunamadi;
}

Result<TSepetCariDegisim::Sonuc> TSepetCariDegisim::aktar(const QString& hedef, bool tumSepet) const {
    const Result<Sonuc> d = denetle(hedef);
    if (!d || *d != Sonuc::Aktarildi)
        return d;
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_SepetCariDegisim :EskiCariKod,:YeniCariKod,:PLASIYERKODU,:TumSepet"));
    // The old code is the user's current customer as stored, while only the new code is trimmed.
    // The user's own code goes as the representative code.
    q.bind(QStringLiteral("EskiCariKod"), m_user.CariKodu);
    q.bind(QStringLiteral("YeniCariKod"), hedef.trimmed());
    q.bind(QStringLiteral("PLASIYERKODU"), m_user.KullaniciKodu);
    q.bind(QStringLiteral("TumSepet"), tumSepet);
    if (!q.exec())
        return q.error();
    return Sonuc::Aktarildi;
}
