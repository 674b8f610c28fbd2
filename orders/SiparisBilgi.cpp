/*
 * Backs the order-info dialog. yukle reads the shipping types offered to the current customer or
 * representative; the other methods choose the starting row, find a row by typed prefix, check the
 * OK press and build the SiparisBilgisi result. Everything except yukle works on the list yukle
 * last loaded.
 */
#include "SiparisBilgi.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"

TSiparisBilgiMantigi::TSiparisBilgiMantigi(Baglanti baglanti, const TProgramUser& user,
                                           const TProperties& props)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props) {}

// m_tipler is replaced only when the whole read succeeds, so a failure keeps the earlier list.
Result<void> TSiparisBilgiMantigi::yukle() {
    sql::Query q(m_baglanti());
    if (!q.prepare(QStringLiteral("EXEC ap_CariSepetSevkTipiGetir :CARIKOD,:TIP")))
        return q.error();
    q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
    q.bind(QStringLiteral("TIP"), m_user.plasiyerMi());
    if (!q.exec())
        return q.error();
    QList<SevkTipi> tipler;
    while (q.next())
        tipler.append({q.value(QStringLiteral("SEVK_TIPI")).toString(),
                       q.value(QStringLiteral("SEVK_ACIKLAMA")).toString(),
                       q.value(QStringLiteral("SEVK_DETAY")).toString()});
    if (q.error().isError())
        return q.error();
    m_tipler = std::move(tipler);
    return {};
}

const QSet<QString>& TSiparisBilgiMantigi::ikinciSatirFirmalari() {
    // Company brands whose order-info dialog opens on the second shipping
    // type (configuration; none in this build).
    static const QSet<QString> firmalar;
    return firmalar;
}

// Returns -1 for an empty list. The brand set is empty, so any non-empty list starts at row 0.
int TSiparisBilgiMantigi::ilkSatir() const {
    if (m_tipler.isEmpty())
        return -1;
    if (m_tipler.size() > 1 && ikinciSatirFirmalari().contains(m_props.FCompanyBr))
        return 1;
    return 0;
}

bool TSiparisBilgiMantigi::bakiyeTakibiGorunur() const {
    return m_props.BakiyeTakibi;
}

// Case-insensitive prefix search that returns the first match. An empty text matches row 0 of a
// non-empty list.
int TSiparisBilgiMantigi::satirBul(const QString& metin) const {
    for (int i = 0; i < m_tipler.size(); ++i)
        if (m_tipler.at(i).tip.startsWith(metin, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString TSiparisBilgiMantigi::secimYokMesaji() {
    return QStringLiteral("Lüften Sevk Şeklini seçiniz...");
}

bool TSiparisBilgiMantigi::tamamKabul(int satir, const QString& metin) const {
    // With types loaded, row 0 or -1 counts as no choice; with none loaded, only empty text does.
    const bool secimYok = m_tipler.isEmpty() ? metin.isEmpty() : satir <= 0;
    if (secimYok)
        MesajGoster(secimYokMesaji(), MesajDikkat);
    return !secimYok;
}

SiparisBilgisi TSiparisBilgiMantigi::sonuc(const QString& metin, bool bakiyeTakibiVar) const {
    SiparisBilgisi b;
    b.sevkFirma = metin;
    // The tracking answer becomes BVAR or BYOK only when tracking is enabled; otherwise sevkTipi
    // stays empty.
    if (bakiyeTakibiGorunur())
        b.sevkTipi = bakiyeTakibiVar ? QStringLiteral("BVAR") : QStringLiteral("BYOK");
    return b;
}
