/*
 * Holds the quick order's lines and recomputes each line's state whenever its input or the user's
 * choices change. Input becomes lines through girdiAyarla or tabloAyarla. coz sends every code not
 * yet looked up to the store in one call. degerlendir then derives state, reason and quantity in
 * three passes: each line on its own, then merging lines of one product into the first, then the
 * add dialog's quantity rules. m_arandi runs parallel to m_satirlar and marks looked-up lines;
 * degerlendir and the edits skip Eklendi lines, which sepeteEkle produces in batches.
 */
#include "HizliSiparis.h"

#include "ProgramUser.h"
#include "Properties.h"
#include "SiparisEkle.h"
#include "SiparisEkleKurallari.h"

#include <QHash>

#include <cmath>

namespace {

// Brands compared as the lists write them: case and Turkish letters aside.
QString markaKatla(const QString& s) {
    // Trims, upper-cases, then folds the Turkish letters to ASCII, so "Çelik" becomes "CELIK" and
    // "şahin" becomes "SAHIN", and both compare equal to their plain spellings.
    QString r = s.trimmed().toUpper();
    r.replace(u'İ', u'I').replace(u'ı', u'I').replace(u'Ş', u'S').replace(u'Ğ', u'G');
    r.replace(u'Ç', u'C').replace(u'Ö', u'O').replace(u'Ü', u'U');
    return r;
}

} // namespace

THizliSiparis::THizliSiparis(THizliSiparisDeposu& depo, const TProgramUser& user, const TProperties& props)
    : m_depo(depo)
    , m_user(user)
    , m_props(props) {}

QString THizliSiparis::durumMetni(Durum d) {
    switch (d) {
    case Durum::Bulundu:
        return QStringLiteral("Eklenecek");
    case Durum::Birden:
        return QStringLiteral("Birden fazla ürün");
    case Durum::Bulunamadi:
        return QStringLiteral("Bulunamadı");
    case Durum::Engelli:
        return QStringLiteral("Eklenemez");
    case Durum::Onay:
        return QStringLiteral("Onay bekliyor");
    case Durum::Hatali:
        return QStringLiteral("Hatalı satır");
    case Durum::Birlesti:
        return QStringLiteral("Birleştirildi");
    case Durum::Eklendi:
        return QStringLiteral("Sepete eklendi");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString THizliSiparis::bulunamadiMetni() {
    return QStringLiteral("Bu koda uyan ürün bulunamadı.");
}
QString THizliSiparis::birdenMetni(int n) {
    return QStringLiteral("Bu koda %1 ürün uyuyor; birini seçiniz.").arg(n);
}
QString THizliSiparis::yetkiYokMetni() {
    return QStringLiteral("Terminal Yetkileri Kısıtlanmış Sipariş Gönderme Hakkınız bulunmamaktadır..");
}
QString THizliSiparis::birlestiMetni(int satirNo) {
    return QStringLiteral("Aynı ürün %1. satırda da var; miktarı o satıra eklendi.").arg(satirNo);
}

void THizliSiparis::girdiAyarla(const QList<hizli_siparis::GirdiSatiri>& satirlar) {
    // Every earlier line is dropped, including lines already added, so corrections and choices do
    // not survive new input.
    m_satirlar.clear();
    m_satirlar.reserve(satirlar.size());
    for (const hizli_siparis::GirdiSatiri& g : satirlar) {
        Satir s;
        s.girdi = g;
        m_satirlar << std::move(s);
    }
    // Must stay the same size as m_satirlar, since coz and degerlendir index both by line; all
    // false makes degerlendir show clean lines as "Henüz aranmadı" and faulty ones as Hatali.
    m_arandi = QList<bool>(m_satirlar.size(), false);
    degerlendir();
}

Result<void> THizliSiparis::tabloAyarla(const hizli_siparis::Tablo& tablo,
                                        const hizli_siparis::KolonEslemesi& esleme) {
    m_tablo = tablo;
    m_esleme = esleme;
    // Pads the mapping so each table column has a role, Yok where none was given.
    while (m_esleme.kolonlar.size() < m_tablo.kolonSayisi())
        m_esleme.kolonlar << hizli_siparis::Kolon::Yok;
    girdiAyarla(hizli_siparis::girdiSatirlari(m_tablo, m_esleme));
    return coz();
}

Result<void> THizliSiparis::kolonRoluDegistir(int kolon, hizli_siparis::Kolon rol) {
    // An out-of-range column is ignored and reported as success.
    if (kolon < 0 || kolon >= m_esleme.kolonlar.size())
        return {};
    // A role belongs to one column: the column that had it gives it up.
    if (rol != hizli_siparis::Kolon::Yok)
        for (hizli_siparis::Kolon& k : m_esleme.kolonlar)
            if (k == rol)
                k = hizli_siparis::Kolon::Yok;
    m_esleme.kolonlar[kolon] = rol;
    m_esleme.kesin = true;
    // Rebuilds the lines from the stored table, so codes or quantities edited with kodDegistir or
    // miktarDegistir are lost.
    return tabloAyarla(m_tablo, m_esleme);
}

Result<void> THizliSiparis::baslikDegistir(bool baslikVar) {
    m_esleme.baslikVar = baslikVar;
    return tabloAyarla(m_tablo, m_esleme);
}

QString THizliSiparis::ozet() const {
    QStringList parcalar;
    // The order of this list fixes the order of the summary, and zero counts are left out. For
    // example, 10 lines with 7 Bulundu, 2 Bulunamadi and 1 Birlesti give "10 satır: 7 eklenecek, 2
    // bulunamadı, 1 birleştirildi".
    for (Durum d : {Durum::Bulundu, Durum::Eklendi, Durum::Birden, Durum::Bulunamadi, Durum::Engelli,
                    Durum::Onay, Durum::Hatali, Durum::Birlesti}) {
        const int n = sayi(d);
        if (n > 0)
            parcalar << QStringLiteral("%1 %2").arg(n).arg(durumMetni(d).toLower());
    }
    QString s = QStringLiteral("%1 satır").arg(m_satirlar.size());
    if (!parcalar.isEmpty())
        s += QStringLiteral(": ") + parcalar.join(QStringLiteral(", "));
    if (m_tablo.bosSatir > 0)
        s += QStringLiteral(" (%1 boş satır atlandı)").arg(m_tablo.bosSatir);
    return s;
}

// A single candidate is chosen at once. Among several, the line's brand decides only when exactly
// one candidate's folded brand equals it. Candidate brands "Bosch", "BOSCH" and "Valeo" with the
// line brand "bosch" match twice, so secilen stays -1 and the line becomes Birden. An empty list
// also leaves -1.
void THizliSiparis::adaylariAyarla(Satir& s, QList<THizliSiparisDeposu::Urun> adaylar) {
    s.adaylar = std::move(adaylar);
    s.secilen = -1;
    if (s.adaylar.size() == 1) {
        s.secilen = 0;
    } else if (s.adaylar.size() > 1 && !s.girdi.marka.trimmed().isEmpty()) {
        // The brand of the line chooses among several, when it leaves one.
        const QString marka = markaKatla(s.girdi.marka);
        int bulunan = -1;
        for (int i = 0; i < s.adaylar.size(); ++i)
            if (markaKatla(s.adaylar[i].marka) == marka) {
                if (bulunan >= 0) {
                    bulunan = -1;
                    break;
                }
                bulunan = i;
            }
        s.secilen = bulunan;
    }
}

Result<void> THizliSiparis::coz() {
    QList<THizliSiparisDeposu::Arama> aramalar;
    for (int i = 0; i < m_satirlar.size(); ++i) {
        const Satir& s = m_satirlar[i];
        // Lines already looked up, already added, or whose code is empty or too long are not sent;
        // such lines keep their input fault.
        if (m_arandi[i] || s.durum == Durum::Eklendi || s.girdi.stokKodu.trimmed().isEmpty() ||
            s.girdi.stokKodu.size() > hizli_siparis::kEnUzunKod)
            continue;
        // The line number sent is 1-based (i + 1); it comes back in Urun::satir and is mapped back
        // with satir - 1.
        aramalar << THizliSiparisDeposu::Arama{i + 1, s.girdi.stokKodu};
    }
    if (aramalar.isEmpty())
        return {};
    const Result<QList<THizliSiparisDeposu::Urun>> bulunan = m_depo.bul(aramalar);
    if (!bulunan)
        return bulunan.error();
    QHash<int, QList<THizliSiparisDeposu::Urun>> satira;
    for (const THizliSiparisDeposu::Urun& u : *bulunan)
        satira[u.satir] << u;
    for (const THizliSiparisDeposu::Arama& a : aramalar) {
        // A line the store returned nothing for gets an empty list, which degerlendir shows as
        // Bulunamadi.
        adaylariAyarla(m_satirlar[a.satir - 1], satira.value(a.satir));
        m_arandi[a.satir - 1] = true;
    }
    degerlendir();
    return {};
}

Result<void> THizliSiparis::kodDegistir(int satir, const QString& kod) {
    if (satir < 0 || satir >= m_satirlar.size() || m_satirlar[satir].durum == Durum::Eklendi)
        return {};
    Satir& s = m_satirlar[satir];
    // Clearing the candidates and m_arandi makes coz send this line again.
    s.girdi.stokKodu = kod.trimmed();
    s.adaylar.clear();
    s.secilen = -1;
    m_arandi[satir] = false;
    // The code's own faults; a fault of the quantity stays.
    const hizli_siparis::Miktar m = hizli_siparis::miktarCoz(s.girdi.miktarMetni);
    // The quantity fault is recomputed first and then overwritten by a code fault, so a code fault
    // takes precedence.
    s.girdi.hata = m.hata;
    // An unreadable quantity counts as 0.
    s.girdi.miktar = m.hata.isEmpty() ? m.miktar : 0;
    if (s.girdi.stokKodu.isEmpty())
        s.girdi.hata = QStringLiteral("Stok kodu boş.");
    else if (s.girdi.stokKodu.size() > hizli_siparis::kEnUzunKod)
        s.girdi.hata = QStringLiteral("Stok kodu %1 karakterden uzun.").arg(hizli_siparis::kEnUzunKod);
    // coz also sends any other line not yet looked up. degerlendir runs even if coz fails, so the
    // line still shows its new code's state.
    const Result<void> r = coz();
    degerlendir();
    return r;
}

void THizliSiparis::miktarDegistir(int satir, const QString& metin) {
    if (satir < 0 || satir >= m_satirlar.size() || m_satirlar[satir].durum == Durum::Eklendi)
        return;
    Satir& s = m_satirlar[satir];
    s.girdi.miktarMetni = metin.trimmed();
    const hizli_siparis::Miktar m = hizli_siparis::miktarCoz(metin);
    s.girdi.miktar = m.hata.isEmpty() ? m.miktar : 0;
    // The code is unchanged here, so nothing is looked up again. Code faults still win over the
    // quantity's own fault.
    if (s.girdi.stokKodu.isEmpty())
        s.girdi.hata = QStringLiteral("Stok kodu boş.");
    else if (s.girdi.stokKodu.size() > hizli_siparis::kEnUzunKod)
        s.girdi.hata = QStringLiteral("Stok kodu %1 karakterden uzun.").arg(hizli_siparis::kEnUzunKod);
    else
        s.girdi.hata = m.hata;
    degerlendir();
}

void THizliSiparis::sec(int satir, int aday) {
    if (satir < 0 || satir >= m_satirlar.size() || m_satirlar[satir].durum == Durum::Eklendi)
        return;
    Satir& s = m_satirlar[satir];
    // -1 clears the choice, which makes the line Birden again; an index outside the candidates
    // leaves the choice as it was.
    if (aday >= -1 && aday < s.adaylar.size())
        s.secilen = aday;
    degerlendir();
}

void THizliSiparis::koliyeTamamla(int satir, bool evet) {
    if (satir < 0 || satir >= m_satirlar.size())
        return;
    // The Eklendi state is not checked here, but degerlendir skips such lines, so the flag has no
    // effect on them.
    m_satirlar[satir].koliyeTamamla = evet;
    degerlendir();
}

void THizliSiparis::tumunuKoliyeTamamla(bool evet) {
    for (Satir& s : m_satirlar)
        if (s.koliSorusu && s.durum != Durum::Eklendi)
            s.koliyeTamamla = evet;
    degerlendir();
}

void THizliSiparis::uyariKabul(int satir, bool evet) {
    if (satir < 0 || satir >= m_satirlar.size())
        return;
    m_satirlar[satir].uyariKabul = evet;
    degerlendir();
}

void THizliSiparis::tumUyarilariKabul(bool evet) {
    for (Satir& s : m_satirlar)
        if (s.durum != Durum::Eklendi && s.urun() && !s.urun()->uyari.isEmpty())
            s.uyariKabul = evet;
    degerlendir();
}

int THizliSiparis::sayi(Durum d) const {
    int n = 0;
    for (const Satir& s : m_satirlar)
        n += s.durum == d ? 1 : 0;
    return n;
}

void THizliSiparis::degerlendir() {
    const bool yetkiYok = !m_user.SiparisGecebilme;
    // The lock applies only when the properties lock everything and the user is locked for all
    // operations.
    const bool kilitli = m_props.TumKilit && m_user.tumIslemlereKilitli();

    // 1. Each line on its own.
    for (int i = 0; i < m_satirlar.size(); ++i) {
        Satir& s = m_satirlar[i];
        if (s.durum == Durum::Eklendi)
            continue;
        // Derived fields restart from the input on every run. Merges and carton rounding are
        // applied afresh, never added onto the last result.
        s.birlestigi = -1;
        s.koliSorusu = false;
        s.miktar = s.girdi.miktar;
        s.neden.clear();
        const THizliSiparisDeposu::Urun* u = s.urun();
        // The order of these tests decides a line's state. A line looked up with no match shows
        // Bulunamadi even when its quantity is faulty. Permission and lock are checked before a
        // zero list price.
        if (!m_arandi[i] && s.girdi.hata.isEmpty()) {
            s.durum = Durum::Bulunamadi;
            s.neden = QStringLiteral("Henüz aranmadı.");
        } else if (m_arandi[i] && s.adaylar.isEmpty()) {
            s.durum = Durum::Bulunamadi;
            s.neden = bulunamadiMetni();
        } else if (!s.girdi.hata.isEmpty()) {
            s.durum = Durum::Hatali;
            s.neden = s.girdi.hata;
        } else if (!u) {
            s.durum = Durum::Birden;
            s.neden = birdenMetni(int(s.adaylar.size()));
        } else if (yetkiYok) {
            s.durum = Durum::Engelli;
            s.neden = yetkiYokMetni();
        } else if (kilitli) {
            s.durum = Durum::Engelli;
            s.neden = m_props.TumMesaj;
        } else if (u->listeFiat == 0.0) {
            s.durum = Durum::Engelli;
            s.neden = TSiparisEkle::sifirFiyatMesaji();
        } else {
            s.durum = Durum::Bulundu;
        }
    }

    // 2. Lines of one product: the later ones go into the first.
    QHash<QString, int> ilk;
    for (int i = 0; i < m_satirlar.size(); ++i) {
        Satir& s = m_satirlar[i];
        if (s.durum != Durum::Bulundu)
            continue;
        const QString anahtar = s.urun()->stokKodu.toUpper();
        const auto it = ilk.constFind(anahtar);
        if (it == ilk.constEnd()) {
            ilk.insert(anahtar, i);
            continue;
        }
        Satir& hedef = m_satirlar[*it];
        hedef.miktar += s.miktar;
        s.durum = Durum::Birlesti;
        s.birlestigi = *it;
        // The reason names the target's input line number (girdi.satirNo), not its index.
        s.neden = birlestiMetni(hedef.girdi.satirNo);
    }

    // 3. The add-to-basket dialog's rules on the (merged) quantity.
    for (Satir& s : m_satirlar) {
        // Only the first line of each product reaches here, so every rule below sees the merged
        // quantity. The merged lines' own carton and warning flags are not consulted.
        if (s.durum != Durum::Bulundu)
            continue;
        const THizliSiparisDeposu::Urun& u = *s.urun();
        if (!siparis_ekle::minimumKatiMi(s.miktar, u.minSiparis)) {
            s.durum = Durum::Engelli;
            s.neden = siparis_ekle::kMinimumKatiMesaji + QStringLiteral(" (") +
                      QString::number(u.minSiparis) + QStringLiteral(")");
            continue;
        }
        // The quantity is rounded only when the user agreed. The maximum is checked after
        // rounding, because rounding up can exceed it.
        s.koliSorusu = siparis_ekle::koliSorusuSorulur(s.miktar, u.koliAdedi);
        if (s.koliSorusu && s.koliyeTamamla)
            s.miktar = int(siparis_ekle::koliyeTamamla(s.miktar, u.koliAdedi));
        if (s.miktar > siparis_ekle::kEnFazlaMiktar) {
            s.durum = Durum::Engelli;
            s.neden = QStringLiteral("Miktar en fazla %1 olabilir.").arg(siparis_ekle::kEnFazlaMiktar);
            continue;
        }
        // The warning is asked only when every other rule passed, so Onay means the line would
        // otherwise be added.
        if (!u.uyari.isEmpty() && !s.uyariKabul) {
            s.durum = Durum::Onay;
            s.neden = u.uyari;
            continue;
        }
        QStringList bilgi;
        if (s.koliSorusu)
            bilgi << (s.koliyeTamamla
                          ? QStringLiteral("Koliye tamamlandı (%1 %2).").arg(s.miktar).arg(u.birim)
                          : siparis_ekle::koliSorusu(u.koliAdedi, u.birim));
        // A product already in the customer's basket shows its current basket quantity next to the
        // quantity to be written.
        if (u.sepetInckeyno > 0)
            bilgi << QStringLiteral("Sepette %1 adet var; %2 adet olacak.")
                         .arg(QString::number(u.sepetMiktar, 'f', 0))
                         .arg(s.miktar);
        s.neden = bilgi.join(u' ');
    }
}

THizliSiparis::EklemeSonucu THizliSiparis::sepeteEkle(const std::function<bool(int, int)>& ilerleme,
                                                      int parca) {
    EklemeSonucu sonuc;
    QList<int> eklenecek;
    // The indices are collected first, because lines change to Eklendi during the loop.
    for (int i = 0; i < m_satirlar.size(); ++i)
        if (m_satirlar[i].durum == Durum::Bulundu)
            eklenecek << i;
    const int toplam = int(eklenecek.size());
    const bool notYazilir = m_user.plasiyerMi() || m_props.KalemNot;
    // parca below 1 is raised to 1, so the loop always advances.
    parca = std::max(1, parca);
    int yapilan = 0;
    for (int bas = 0; bas < toplam; bas += parca) {
        const int n = std::min(parca, toplam - bas);
        QList<THizliSiparisDeposu::Yazim> yazimlar;
        yazimlar.reserve(n);
        for (int k = bas; k < bas + n; ++k) {
            const Satir& s = m_satirlar[eklenecek[k]];
            // The note of the first line of the product, when it has one.
            const QString spNot = notYazilir ? s.girdi.aciklama.trimmed() : QString();
            yazimlar << THizliSiparisDeposu::Yazim{s.urun()->stokKodu, double(s.miktar), spNot,
                                                   !spNot.isEmpty()};
        }
        const Result<QList<THizliSiparisDeposu::Yazilan>> yazilan = m_depo.yaz(yazimlar);
        if (!yazilan) {
            sonuc.hata = yazilan.error();
            // The failed batch's lines keep their state with the error as reason. Earlier batches
            // stay Eklendi, and later ones are not tried.
            for (int k = bas; k < bas + n; ++k)
                m_satirlar[eklenecek[k]].neden = QStringLiteral("Hata : ") + yazilan.error().text;
            return sonuc;
        }
        QHash<QString, bool> yeni;
        for (const THizliSiparisDeposu::Yazilan& y : *yazilan)
            yeni.insert(y.stokKodu.toUpper(), y.yeni);
        for (int k = bas; k < bas + n; ++k) {
            const int i = eklenecek[k];
            Satir& s = m_satirlar[i];
            // A product missing from the store's answer is counted as newly added.
            const bool yeniSatir = yeni.value(s.urun()->stokKodu.toUpper(), true);
            (yeniSatir ? sonuc.eklenen : sonuc.guncellenen) += 1;
            s.durum = Durum::Eklendi;
            s.neden = yeniSatir ? QStringLiteral("Sepete eklendi.")
                                : QStringLiteral("Sepetteki satır güncellendi.");
            // The lines merged into it went with it.
            for (Satir& b : m_satirlar)
                if (b.durum == Durum::Birlesti && b.birlestigi == i) {
                    b.durum = Durum::Eklendi;
                    b.neden = s.neden;
                }
        }
        yapilan += n;
        // Returning false after the last batch does not set iptal. With 1200 lines and parca 500,
        // the callback gets (500, 1200), (1000, 1200) and (1200, 1200); only the first two can
        // cancel.
        if (ilerleme && !ilerleme(yapilan, toplam) && yapilan < toplam) {
            sonuc.iptal = true;
            break;
        }
    }
    return sonuc;
}
