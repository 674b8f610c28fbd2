/*
 * Transfers waiting orders into the ERP as order documents. aktar reads the order header and its
 * lines, then in one transaction claims the order with a conditional status update, opens the ERP
 * company, takes a series number if needed, fills the document through belgeyiYaz, saves it,
 * stores the returned ERP number and commits. Any failure after the transaction starts rolls the
 * database back. topluAktar runs aktar for each selected order with the bulk settings, counts the
 * outcomes, and stops at the first ERP-open failure or error. ozet turns those counts into the
 * report text.
 */
#include "SiparisAktarim.h"

#include "ErpIslemleri.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SiparisDetay.h"
#include "SqlHelper.h"

#include <QSqlRecord>

namespace {

// The shared status update. aktar appends the "still waiting" condition and, in bulk, the
// "unlocked" condition, so the claim succeeds only for an order in that state.
const QString kDurum = QStringLiteral(
    "UPDATE tb_siparis SET siparis_yanit = :siparis_yanit, onaylanmis = :onaylanmis, onay_tarih = GETDATE(), "
    "aktaran = :aktaran, entegre = :entegre, entegre_no = :entegre_no WHERE siparis_no = :siparis_no");

// Keys are upper-cased, so the later lookups by names such as "KAYIT_CARIKODU" work whatever case
// the query returns. If two columns share a name, the later one replaces the earlier in the map.
QVariantMap satirHaritasi(sql::Query& q) {
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toUpper(), q.value(i));
    return m;
}

double sayi(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

TSiparisAktarim::TSiparisAktarim(Baglanti baglanti, erp::KernelFabrikasi erp, const TProgramUser& user,
                                 const TProperties& props)
    : m_baglanti(std::move(baglanti))
    , m_erp(std::move(erp))
    , m_user(user)
    , m_props(props) {}

const QStringList& TSiparisAktarim::ozelBayrakFirmalari() {
    // Clients whose ERP marks the orders that came from this program.
    static const QStringList kodlar{QStringLiteral("OTOPARCA")};
    return kodlar;
}

// QString::mid past the end gives an empty string. A 250-character note gives 100, 100 and 50
// characters, and anything after character 300 is dropped.
std::array<QString, 3> TSiparisAktarim::notParcalari(const QString& siparisNot) {
    return {siparisNot.mid(0, 100), siparisNot.mid(100, 100), siparisNot.mid(200, 100)};
}

// Fills a fresh document's header from the order and customer row h, then its lines from satirlar.
// The first failing line view returns its error at once and leaves the document half filled, so
// the caller must roll back.
Result<void> TSiparisAktarim::belgeyiYaz(erp::Belge& belge, const Girdi& g, const QVariantMap& h,
                                         const QList<QVariantMap>& satirlar, bool kosullu) {
    const auto metin = [&h](const char* ad) { return h.value(QString::fromLatin1(ad)).toString(); };
    erp::BelgeBasligi& b = belge.baslik();
    b.belgeNo = g.belgeNo;
    b.cariKod = metin("KAYIT_CARIKODU");
    b.tarihler.fill(g.tarih);
    b.kayitTarihi = g.tarih;
    b.kdvDahil = m_props.KdvDahil;
    // Condition pricing needs both the company-level switch passed in by aktar and the order's own
    // ISKOSUL flag.
    const bool kosulluCari = kosullu && sql::toBool(h.value(QStringLiteral("ISKOSUL")));
    b.kosulluHesap = kosulluCari;
    // A representative typed in Girdi wins; otherwise the customer card's one is used.
    b.plasiyerKodu = g.plasiyer.isEmpty() ? metin("KART_PLASIYER_KODU") : g.plasiyer;
    b.aciklama = QString::number(g.siparisNo);
    b.ekAciklamalar[2] = metin("SEVKTIPI");
    b.ekAciklamalar[3] = metin("SEVKFIRMA");
    const auto notlar = notParcalari(metin("SIPARIS_NOT"));
    b.ekAciklamalar[7] = notlar[0];
    b.ekAciklamalar[8] = notlar[1];
    b.ekAciklamalar[9] = notlar[2];
    // Holds the customer code unless the order was entered by a representative (PLASIYERMI "E"),
    // in which case it holds that representative's code.
    b.ekAciklamalar[10] =
        metin("PLASIYERMI") != QLatin1String("E") ? metin("KAYIT_CARIKODU") : metin("PLASIYER_KODU");
    if (sql::toBool(h.value(QStringLiteral("ISNAKLIYE")))) {
        b.ekAciklamalar[13] = QStringLiteral("NAKLİYE YAZILACAK");
        b.nakliyeTutari = sayi(h.value(QStringLiteral("NAKLIYE_TUTAR")));
    }
    if (ozelBayrakFirmalari().contains(m_props.FCompanyBr, Qt::CaseInsensitive))
        b.ozelBayrak = QStringLiteral("E");
    if (m_props.ProjeAktif)
        b.projeKodu = m_props.ProjeKodu;

    // Checked for null separately because sayi would turn null into 0 and zero every customer
    // price. For example, a customer price of 50 becomes 50 when CARICARPAN is null and 60 when it
    // is 1.2.
    const double cariCarpan =
        h.value(QStringLiteral("CARICARPAN")).isNull() ? 1.0 : sayi(h.value(QStringLiteral("CARICARPAN")));
    // Every line with its product and quantity first, so the ERP computes
    // their views at once; then each line's view and values.
    for (const QVariantMap& l : satirlar) {
        erp::BelgeSatiri& s = belge.satirEkle(erp::ReelCode(l.value(QStringLiteral("STOK_KODU")).toString()));
        s.miktar = sayi(l.value(QStringLiteral("MIKTAR")));
    }
    int sira = 0;
    for (const QVariantMap& l : satirlar) {
        // The index matches satirlar because the first loop appended the lines in the same order
        // to a document that came in empty.
        erp::BelgeSatiri& s = belge.satir(sira);
        const Result<erp::SatirGorunumu> gorunum = belge.satirGorunumu(sira, kosulluCari);
        if (!gorunum)
            return gorunum.error();
        s.depoKodu = sql::toInt(l.value(QStringLiteral("DEPO_KODU")));
        s.fiyat = gorunum->fiyat;
        s.cariFiyat = gorunum->cariFiyat * cariCarpan;
        s.kdvOrani = sayi(l.value(QStringLiteral("KDV_ORANI")));
        // Fields ISK1 to ISK6 go into discount slots 0 to 5.
        for (int i = 0; i < 6; ++i)
            s.iskontolar[static_cast<std::size_t>(i)] = sayi(l.value(QStringLiteral("ISK%1").arg(i + 1)));
        s.brutFiyat = sayi(l.value(QStringLiteral("BRUTFIYAT")));
        if (kosulluCari)
            s.kosulDegerleri = gorunum->kosulDegerleri;
        s.aciklama = l.value(QStringLiteral("SP_NOT")).toString();
        if (m_props.ProjeAktif)
            s.projeKodu = m_props.ProjeKodu;
        ++sira;
    }
    return {};
}

// The Durum in the result tells the caller whether the order was written, skipped, blocked by an
// ERP that would not open, or failed with the error in hata.
TSiparisAktarim::Sonuc TSiparisAktarim::aktar(const Girdi& g) {
    Sonuc sonuc;
    QSqlDatabase db = m_baglanti();
    // Each call returns a copy of sonuc as it is at that moment, so anything set earlier (such as
    // belgeNo) goes with it.
    const auto hataVer = [&sonuc](const sql::Error& e) {
        sonuc.durum = Durum::Hata;
        sonuc.hata = e;
        return sonuc;
    };

    // The order with its customer, and its lines.
    QVariantMap baslik;
    {
        sql::Query q(db);
        q.prepare(TSiparisDetay::baslikSorgusu());
        q.bind(QStringLiteral("siparis_no"), g.siparisNo);
        if (!q.exec())
            return hataVer(q.error());
        if (q.next())
            baslik = satirHaritasi(q);
        if (q.error().isError())
            return hataVer(q.error());
    }
    // An order number with no header row is treated like an order that is no longer waiting: it is
    // skipped, not reported as an error.
    if (baslik.isEmpty()) {
        sonuc.durum = Durum::Atlandi;
        return sonuc;
    }
    // The lines are read before the transaction, so that read holds no lock. An order with no
    // lines still goes on to the claim.
    QList<QVariantMap> satirlar;
    {
        sql::Query q(db);
        q.prepare(QStringLiteral("EXEC ap_SiparisDetayKalem :siparis_no "));
        q.bind(QStringLiteral("siparis_no"), g.siparisNo);
        if (!q.exec())
            return hataVer(q.error());
        while (q.next())
            satirlar.append(satirHaritasi(q));
        if (q.error().isError())
            return hataVer(q.error());
    }
    const int sube = sql::toInt(baslik.value(QStringLiteral("SUBE_KODU")));

    if (!db.transaction())
        return hataVer(sql::Error::fromQt(db.lastError()));
    erp::Oturum erp(m_erp);
    std::unique_ptr<erp::Belge> belge;
    // Used for every failure after the claim. The rollback returns the order to "H" with an empty
    // entegre_no, and the result keeps the document number that had been set, if any.
    const auto geriAl = [&](const sql::Error& e) {
        db.rollback();
        if (belge)
            sonuc.belgeNo = belge->baslik().belgeNo;
        return hataVer(e);
    };

    // Claimed first: only a waiting order (in bulk, only an unlocked one).
    {
        sql::Query q(db);
        // The update also sets onaylanmis to "E". Two users transferring the same order both run
        // it, but only the first matches a row; the second sees 0 affected rows and skips the
        // order.
        q.prepare(kDurum + QStringLiteral(" AND onaylanmis = 'H'") +
                  (g.kilitsizMi ? QStringLiteral(" AND ISNULL(kilitli, 'H') = 'H'") : QString()));
        q.bind(QStringLiteral("siparis_yanit"), g.cevap);
        q.bind(QStringLiteral("onaylanmis"), QStringLiteral("E"));
        q.bind(QStringLiteral("aktaran"), m_user.KullaniciKodu);
        q.bind(QStringLiteral("entegre"), QStringLiteral("E"));
        q.bind(QStringLiteral("entegre_no"), QString(QLatin1String("")));
        q.bind(QStringLiteral("siparis_no"), g.siparisNo);
        if (!q.exec())
            return geriAl(q.error());
        // A count other than 1 means the order was already transferred, was locked in bulk mode,
        // or does not exist. The order is skipped, not reported as an error.
        if (q.numRowsAffected() != 1) {
            db.rollback();
            sonuc.durum = Durum::Atlandi;
            return sonuc;
        }
    }
    if (Result<void> r = adim(QStringLiteral("durum")); !r)
        return geriAl(r.error());

    // This path does not use geriAl, so the result has no belgeNo. The status stays ErpAcilamadi
    // with no sql::Error.
    if (!erp.KernelCreate() || !erp.SirketCreate(erp::sirketBilgisi(m_props, m_user, sube))) {
        db.rollback();
        sonuc.durum = Durum::ErpAcilamadi;
        return sonuc;
    }
    erp::Sirket& sirket = *erp.sirket();
    // The input is copied so the number taken from the series can be written without touching the
    // caller's Girdi.
    Girdi girdi = g;
    // A typed number is kept. Only an empty number with seridenAl asks the ERP for the next number
    // of the series, and numaraAlindi lets the window show it at once.
    if (girdi.belgeNo.isEmpty() && girdi.seridenAl) {
        const Result<QString> no = erp::GetFaturaNo(sirket, girdi.seri);
        if (!no)
            return geriAl(no.error());
        girdi.belgeNo = *no;
        if (girdi.numaraAlindi)
            girdi.numaraAlindi(girdi.belgeNo);
    }
    const Result<bool> kosullu = erp::KosulKontrol(sirket, sube);
    if (!kosullu)
        return geriAl(kosullu.error());
    belge = sirket.yeniBelge(erp::BelgeTipi::Siparis);
    // Reached only when no number was typed and none was taken. The series alone then goes on the
    // header.
    if (girdi.belgeNo.isEmpty() && !girdi.seri.isEmpty())
        belge->baslik().seri = girdi.seri;
    if (Result<void> r = belgeyiYaz(*belge, girdi, baslik, satirlar, *kosullu); !r)
        return geriAl(r.error());
    // kaydet returns the number the ERP gave the document. That number is written to entegre_no
    // and returned in belgeNo.
    const Result<QString> kayitli = belge->kaydet();
    if (!kayitli)
        return geriAl(kayitli.error());
    {
        sql::Query q(db);
        q.prepare(
            QStringLiteral("UPDATE tb_siparis SET entegre_no = :entegre_no WHERE siparis_no = :siparis_no"));
        q.bind(QStringLiteral("entegre_no"), *kayitli);
        q.bind(QStringLiteral("siparis_no"), g.siparisNo);
        if (!q.exec())
            return geriAl(q.error());
    }
    if (Result<void> r = adim(QStringLiteral("commit")); !r)
        return geriAl(r.error());
    if (!db.commit())
        return geriAl(sql::Error::fromQt(db.lastError()));
    sonuc.durum = Durum::Aktarildi;
    sonuc.belgeNo = *kayitli;
    // Printing happens only after the commit, so the status is already Aktarildi whatever the
    // print does.
    if (g.yazdir)
        erp::SiparisBas(sirket, *kayitli, baslik.value(QStringLiteral("CARI_KODU")).toString());
    return sonuc;
}

// Each order is its own transaction, so orders already transferred stay committed when a later one
// stops the run.
TSiparisAktarim::TopluSonuc TSiparisAktarim::topluAktar(const QList<qlonglong>& siparisler,
                                                        const QDateTime& tarih,
                                                        const std::function<bool(int, int, int)>& ilerleme) {
    TopluSonuc t;
    const int n = static_cast<int>(siparisler.size());
    for (int i = 0; i < n; ++i) {
        const int no = static_cast<int>(siparisler.at(i));
        // A false answer stops the run before order i, so order i counts as not started. For
        // example, stopping at i = 2 of 5 gives baslanmayan 3.
        if (ilerleme && !ilerleme(i, n, no)) {
            t.baslanmayan = n - i;
            break;
        }
        Girdi g;
        g.siparisNo = no;
        g.seri = m_props.SeriNo;
        g.seridenAl = true;
        g.tarih = tarih;
        g.kilitsizMi = true;
        g.yazdir = true;
        // Bulk runs always number from SeriNo, skip locked orders and print each transferred
        // order.
        const Sonuc s = aktar(g);
        switch (s.durum) {
        case Durum::Aktarildi:
            ++t.aktarilan;
            continue;
        case Durum::Atlandi:
            ++t.atlanan;
            continue;
        case Durum::ErpAcilamadi:
            t.erpAcilamadi = true;
            break;
        case Durum::Hata:
            t.hata = s.hata;
            t.hataliSiparis = no;
            break;
        }
        // Reached only after ErpAcilamadi or Hata. The failing order counts as neither transferred
        // nor not started, so an error on the second of 5 orders gives aktarilan 1 and baslanmayan
        // 3.
        t.baslanmayan = n - i - 1;
        break;
    }
    return t;
}

// The text reports only the three counters. The ERP-open flag and the error are left for the
// caller to show.
QString TSiparisAktarim::ozet(const TopluSonuc& s) {
    return QStringLiteral("Aktarılan sipariş: %1\nAtlanan (kilitli ya da artık beklemede değil): %2\n"
                          "Başlanmayan: %3")
        .arg(s.aktarilan)
        .arg(s.atlanan)
        .arg(s.baslanmayan);
}
