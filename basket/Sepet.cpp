/*
 * Holds the basket page's state between calls: the last listing, its totals and the optional
 * satisfiable totals, all filled by SepetAc from TSepetDeposu. Each operation passes the
 * selector's scope to the store and leaves it to the caller to open the basket again. Permission
 * checks read the user's role flags. The chooser functions turn a shortcut key into a lookup kind
 * and its restriction lines.
 */
#include "Sepet.h"

#include "ProgramUser.h"
#include "Rehber.h"

namespace {

// A text literal of T-SQL: quotes doubled.
QString tirnakli(const QString& s) {
    // Each single quote is doubled before wrapping, e.g. AB'C becomes 'AB''C'.
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

TSepet::TSepet(TSepetDeposu& depo, const TProgramUser& user)
    : m_depo(depo)
    , m_user(user) {}

TSepet::AltToplamlar TSepet::altToplamlar(const TSepetDeposu::Toplamlar& t) {
    AltToplamlar a;
    a.brutTutar = t.brutTutar;
    a.iskonto = t.toplamIsk;
    a.satirIskonto = t.satirIsk;
    // The line-discount total is only copied; the sub-total subtracts just the total discount.
    // Example: gross 100, total discount 10 and VAT 18 give a sub-total of 90 and a grand total of
    // 108.
    a.araToplam = t.brutTutar - t.toplamIsk;
    a.kdv = t.kdv;
    a.genelToplam = t.brutTutar - t.toplamIsk + t.kdv;
    return a;
}

TSepet::Acilis TSepet::SepetAc(bool karsilanabilirGoster) {
    Acilis a;
    // Cleared first, so a failed or empty opening never shows satisfiable totals from an earlier
    // listing.
    m_karsilanabilir.reset();
    Result<TSepetDeposu::Liste> liste = m_depo.listele(m_tumSepet);
    if (!liste) {
        // The grid keeps what was loaded; the totals show nothing new.
        a.hatalar << liste.error();
        return a;
    }
    // Only a successful listing replaces m_liste and marks the basket open.
    m_liste = std::move(liste).value();
    m_acik = true;
    if (m_liste.satirlar.isEmpty()) {
        m_toplamlar = AltToplamlar{};
        return a;
    }
    // A failed satisfiable-totals query is recorded but does not stop the opening, and an empty
    // answer leaves the box without values. Its grand total is total plus VAT, e.g. 200 and 36
    // give 236.
    if (karsilanabilirGoster) {
        const auto k = m_depo.karsilanabilir(m_tumSepet);
        if (!k)
            a.hatalar << k.error();
        else if (*k)
            m_karsilanabilir = KarsilanabilirToplamlar{(*k)->toplam, (*k)->kdv, (*k)->toplam + (*k)->kdv};
    }
    m_toplamlar = altToplamlar(m_liste.toplamlar);
    return a;
}

QVariant TSepet::deger(int satir, const QString& kolon) const {
    if (satir < 0 || satir >= m_liste.satirlar.size())
        return {};
    // The name is matched case-insensitively against kolonlar, and its position there selects the
    // row value. An unlisted name gives an invalid value.
    for (int i = 0; i < m_liste.kolonlar.size(); ++i)
        if (m_liste.kolonlar.at(i).compare(kolon, Qt::CaseInsensitive) == 0)
            return m_liste.satirlar.at(satir).value(i);
    return {};
}

int TSepet::satirBul(int inckeyno) const {
    // Linear scan; the first row whose INCKEYNO equals the key wins.
    for (int i = 0; i < m_liste.satirlar.size(); ++i)
        if (sql::toInt(deger(i, QStringLiteral("INCKEYNO"))) == inckeyno)
            return i;
    return -1;
}

QString TSepet::tumunuSecBasligi(bool isaretli) {
    return isaretli ? QStringLiteral("Tümünü Seç") : QStringLiteral("Tümünü Boşalt");
}

Result<void> TSepet::TumunuSec(bool isaretli) {
    // Before the first opening, or when the last listing was empty, the operation does nothing and
    // succeeds.
    if (!m_acik || bos())
        return {};
    return m_depo.tumunuOnayla(isaretli, m_tumSepet);
}

Result<void> TSepet::SatirOnayla(int inckeyno, bool onay) {
    if (!m_acik || bos())
        return {};
    return m_depo.satirOnayla(inckeyno, onay);
}

QString TSepet::satirSilSorusu() {
    return QStringLiteral("Satır silinecek eminmisiniz...");
}
QString TSepet::sepetSilSorusu() {
    return QStringLiteral("Sepet silinecektir,Eminmisiniz?");
}

Result<void> TSepet::SatirSil(int inckeyno) {
    if (!m_acik || bos())
        return {};
    return m_depo.satirSil(inckeyno);
}

Result<void> TSepet::TumSepetiSil() {
    if (!m_acik || bos())
        return {};
    return m_depo.sepetiSil(m_tumSepet);
}

bool TSepet::doluMu() {
    // Switches the selector to the whole basket and leaves it there. It also reloads the listing
    // without satisfiable totals, replacing what the page had shown.
    m_tumSepet = true;
    const Acilis a = SepetAc(false);
    return a.hatalar.isEmpty() && m_acik && !bos();
}

bool TSepet::cepIskontoKolonuGorunur() const {
    return m_user.plasiyerMi();
}
bool TSepet::farkliCariyeAktarabilir() const {
    return m_user.plasiyerMi();
}
bool TSepet::excelAktarabilir() const {
    return m_user.satisDestekMi();
}
bool TSepet::plasiyerSepetSecici() const {
    return m_user.plasiyerMi();
}
bool TSepet::tumSepetSecici() const {
    return m_user.satisDestekMi();
}

std::optional<TSepet::Secici> TSepet::seciciTusu(const QString& tus) const {
    // The key text must match exactly. Ctrl+M and Ctrl+B both need the representative permission;
    // Ctrl+N needs sales support.
    if (tus == QLatin1String("Ctrl+M") && plasiyerSepetSecici())
        return Secici::PlasiyerAcikSepet;
    if (tus == QLatin1String("Ctrl+N") && tumSepetSecici())
        return Secici::TumAcikSepet;
    if (tus == QLatin1String("Ctrl+B") && plasiyerSepetSecici())
        return Secici::MusteriAcikSepet;
    return std::nullopt;
}

int TSepet::rehberTuru(Secici s) const {
    switch (s) {
    case Secici::PlasiyerAcikSepet:
        return rbPlsAcikSepet;
    case Secici::TumAcikSepet:
        return rbTumAcikSepet;
    case Secici::MusteriAcikSepet:
        return rbMusteriAcikSepet;
    }
    return rbPlsAcikSepet;
}

QStringList TSepet::rehberKisitlari(Secici s) const {
    switch (s) {
    case Secici::PlasiyerAcikSepet:
        // Limits the lookup to baskets whose plasiyer_kodu is the user's code, quoted by tirnakli.
        // The customer chooser uses the user's own restriction list unchanged, and the all-baskets
        // chooser adds none.
        return {QStringLiteral("and plasiyer_kodu=") + tirnakli(m_user.KullaniciKodu)};
    case Secici::TumAcikSepet:
        return {};
    case Secici::MusteriAcikSepet:
        return m_user.PlasiyerCariKisit;
    }
    return {};
}
