/*
 * The account logic of the finance page. TCariHesap runs stored procedures and queries on
 * connections obtained from m_baglanti and fills its list models. It keeps the balance box in
 * m_bakiye. The statements are built from local models through raporKur. m_user and m_props are
 * held by reference, so they must outlive the object. The free functions compute the balance text
 * and the e-document address, and give the statement's column lists. dokumAlanlari and
 * dokumRaporAdlari are matched by position, so the two lists must keep the same order and length.
 */
#include "CariHesap.h"

#include "ProgramUser.h"
#include "Properties.h"
#include "SqlHelper.h"
#include "Utilities.h"

#include <QUrlQuery>

BakiyeGosterimi bakiyeHesapla(double borc, double alacak) {
    BakiyeGosterimi b;
    b.borcToplami = borc;
    b.alacakToplami = alacak;
    // With debit 100 and credit 40 the difference is 60, shown as "Borç Bakiye" 60. With debit 40
    // and credit 100 it is −60, shown as "Alacak Bakiye" 60.
    const double fark = borc - alacak;
    if (fark > 0) {
        b.bakiye = fark;
        b.baslik = QStringLiteral("Borç Bakiye");
    } else {
        // For a zero difference, −fark is −0.0, and adding +0.0 turns it into +0.0.
        b.bakiye = -fark + 0.0; // no "-0,00"
        b.baslik = QStringLiteral("Alacak Bakiye");
    }
    return b;
}

QUrl eBelgeAdresi(const QString& tabanAdres, const QString& musteriId, const QString& uuid,
                  const QString& tip) {
    QString taban = tabanAdres;
    // Trailing slashes are dropped so that a base ending in '/' does not produce "//home/index".
    while (taban.endsWith(QLatin1Char('/')))
        taban.chop(1);
    QUrl url(taban + QStringLiteral("/home/index"));
    QUrlQuery q;
    // Each value is percent-encoded first, so a '&', '=' or '+' inside it stays part of that value
    // instead of splitting the query.
    q.addQueryItem(QStringLiteral("MusteriId"), QString::fromLatin1(QUrl::toPercentEncoding(musteriId)));
    q.addQueryItem(QStringLiteral("uuid"), QString::fromLatin1(QUrl::toPercentEncoding(uuid)));
    q.addQueryItem(QStringLiteral("Tip"), QString::fromLatin1(QUrl::toPercentEncoding(tip)));
    url.setQuery(q);
    return url;
}

QStringList dokumAlanlari() {
    // The model's field names, read in this order; position i maps to position i of
    // dokumRaporAdlari.
    return {QStringLiteral("TARIH"),   QStringLiteral("BELGE_NO"), QStringLiteral("VADE_TARIHI"),
            QStringLiteral("BORC"),    QStringLiteral("ALACAK"),   QStringLiteral("BAKIYE"),
            QStringLiteral("ACIKLAMA")};
}

QStringList dokumRaporAdlari() {
    // The names the report template uses. Two of them differ in case from the model fields.
    return {QStringLiteral("tarih"),   QStringLiteral("BELGE_NO"), QStringLiteral("VADE_TARIHI"),
            QStringLiteral("BORC"),    QStringLiteral("ALACAK"),   QStringLiteral("BAKIYE"),
            QStringLiteral("aciklama")};
}

TCariHesap::TCariHesap(std::function<QSqlDatabase()> baglanti, const TProgramUser& user,
                       const TProperties& props)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props) {}

void TCariHesap::temizle() {
    m_hareketler.temizle();
    m_aylikBorc.temizle();
    m_bakiye = {};
}

Result<TCariHesap::GetirSonucu> TCariHesap::CariHesapGetir() {
    // Clearing first means a failed fetch leaves an empty grid, totals and strip, not the previous
    // customer's data.
    temizle();
    sql::Call call(m_baglanti(), QStringLiteral("ap_CariHareket"));
    call.in(QStringLiteral("CARIKOD"), m_user.CariKodu);
    call.out(QStringLiteral("TBORC"), QMetaType::Double);
    call.out(QStringLiteral("TALACAK"), QMetaType::Double);
    call.setTimeout(kRaporZamanAsimi);
    if (!call.exec())
        return call.error();
    if (const sql::Error e = m_hareketler.oku(call); e.isError())
        return e;
    GetirSonucu sonuc;
    // The outputs are read in every case: they end the call's answer.
    const QVariant borc = call.output(QStringLiteral("TBORC"));
    const QVariant alacak = call.output(QStringLiteral("TALACAK"));
    // With no movements the box shows zeros and no title. When the totals fail, m_bakiye stays
    // cleared and the error goes back in toplamHatasi while the rows remain.
    if (m_hareketler.rowCount() == 0) {
        m_bakiye = bakiyeHesapla(0, 0);
        m_bakiye.baslik.clear();
    } else if (call.error().isError()) {
        sonuc.toplamHatasi = call.error();
    } else {
        m_bakiye = bakiyeHesapla(borc.toDouble(), alacak.toDouble());
    }
    if (m_props.AylikBorcGoster) {
        sql::Query q(m_baglanti());
        q.prepare(QStringLiteral("EXEC ap_GetAylikBorc :CARIKOD"));
        q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
        // A failing monthly query returns an error even though the movements and totals have
        // already been loaded.
        if (!q.exec())
            return q.error();
        if (const sql::Error e = m_aylikBorc.oku(q); e.isError())
            return e;
    }
    return sonuc;
}

Result<Rapor> TCariHesap::raporKur(const RaporSablonu& sablon, FinansModeli& satirlar, double borc,
                                   double alacak, const QStringList& cari) {
    Rapor rapor(sablon);
    RaporVerisi veri;
    // The name list and the row data come from the two matched lists, so report column i receives
    // model field i.
    veri.alanlar = dokumRaporAdlari();
    veri.satirlar = satirlar.satirlar(dokumAlanlari());
    rapor.veriBagla(std::move(veri));
    rapor.degiskenAyarla(QStringLiteral("FirmaUnvan"), m_props.FirmaUnvan);
    const QStringList adlar = {QStringLiteral("CariKod"),   QStringLiteral("CariIsim"),
                               QStringLiteral("CariAdres"), QStringLiteral("CariIL"),
                               QStringLiteral("CariILCE"),  QStringLiteral("CariTEL")};
    // cari.value(i) gives an empty string for positions the list lacks, so a short list leaves
    // those variables empty.
    for (qsizetype i = 0; i < adlar.size(); ++i)
        rapor.degiskenAyarla(adlar.at(i), cari.value(i));
    rapor.degiskenAyarla(QStringLiteral("ToplamBorc"), paraMetni(borc));
    rapor.degiskenAyarla(QStringLiteral("ToplamAlacak"), paraMetni(alacak));
    // Unlike the balance box, the report's balance keeps its sign, so a credit balance prints as
    // negative.
    rapor.degiskenAyarla(QStringLiteral("Bakiye"), paraMetni(borc - alacak));
    return rapor;
}

Result<std::optional<Rapor>> TCariHesap::CariHesapDokumu(const QString& cariKodu,
                                                         const RaporSablonu& sablon) {
    sql::Call call(m_baglanti(), QStringLiteral("ap_CariHareketDokumu"));
    call.in(QStringLiteral("CARIKOD"), cariKodu);
    call.out(QStringLiteral("TBORC"), QMetaType::Double);
    call.out(QStringLiteral("TALACAK"), QMetaType::Double);
    call.out(QStringLiteral("CARIISIM"), QMetaType::QString, 100);
    call.out(QStringLiteral("CARIADRES"), QMetaType::QString, 100);
    call.out(QStringLiteral("CARIL"), QMetaType::QString, 30);
    call.out(QStringLiteral("CARIILCE"), QMetaType::QString, 30);
    call.out(QStringLiteral("CARITEL"), QMetaType::QString, 30);
    call.setTimeout(kRaporZamanAsimi);
    if (!call.exec())
        return call.error();
    // Uses a local model, so a statement never touches the movement grid shown on the page.
    CariHareketModeli satirlar;
    if (const sql::Error e = satirlar.oku(call); e.isError())
        return e;
    if (satirlar.rowCount() == 0)
        return std::optional<Rapor>();
    const double borc = call.output(QStringLiteral("TBORC")).toDouble();
    const double alacak = call.output(QStringLiteral("TALACAK")).toDouble();
    QStringList cari = {cariKodu};
    // The customer data follow the code in the same order as the variable names in raporKur.
    for (const char* ad : {"CARIISIM", "CARIADRES", "CARIL", "CARIILCE", "CARITEL"})
        cari << call.output(QString::fromLatin1(ad)).toString();
    // The output values are checked for errors only after all of them have been read.
    if (call.error().isError())
        return call.error();
    Result<Rapor> rapor = raporKur(sablon, satirlar, borc, alacak, cari);
    if (!rapor)
        return rapor.error();
    return std::optional<Rapor>(std::move(rapor).value());
}

Result<std::optional<Rapor>> TCariHesap::OncekiSeneDokumu(const RaporSablonu& sablon) {
    CariHareketModeli satirlar;
    {
        sql::Query q(m_baglanti());
        q.setTimeout(kRaporZamanAsimi);
        q.prepare(QStringLiteral("EXEC ap_OncekiSeneCariHareket :CARIKOD"));
        q.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
        if (!q.exec())
            return q.error();
        if (const sql::Error e = satirlar.oku(q); e.isError())
            return e;
    }
    if (satirlar.rowCount() == 0)
        return std::optional<Rapor>();
    sql::Query t(m_baglanti());
    t.prepare(QStringLiteral("EXEC ap_OncekiSeneCariToplam :CARIKOD"));
    t.bind(QStringLiteral("CARIKOD"), m_user.CariKodu);
    if (!t.exec())
        return t.error();
    // A totals procedure that returns no row leaves both totals at 0.
    double borc = 0, alacak = 0;
    if (t.next()) {
        borc = t.value(0).toDouble();
        alacak = t.value(1).toDouble();
    }
    if (t.error().isError())
        return t.error();
    // Unlike CariHesapDokumu, the customer fields come from the signed-in user, not from the
    // procedure.
    const QStringList cari = {m_user.CariKodu, m_user.Cariisim, m_user.CariAdres,
                              m_user.CariIl,   m_user.CariIlce, m_user.CariTel};
    Result<Rapor> rapor = raporKur(sablon, satirlar, borc, alacak, cari);
    if (!rapor)
        return rapor.error();
    return std::optional<Rapor>(std::move(rapor).value());
}

CiftTiklamaEylemi TCariHesap::ciftTiklama(int kolon, int satir) const {
    CiftTiklamaEylemi e;
    // A row outside the model gives the empty action (Yok).
    if (satir < 0 || satir >= m_hareketler.rowCount())
        return e;
    const auto deger = [&](int k) { return m_hareketler.index(satir, k).data(Qt::EditRole); };
    if (kolon == CariHareketModeli::EBelge) {
        // Only a cell whose text is "Getir" opens anything.
        if (deger(kolon).toString() != QLatin1String("Getir"))
            return e;
        e.tur = CiftTiklamaEylemi::AdresAc;
        e.adres =
            eBelgeAdresi(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Finans"),
                                 QStringLiteral("EBelgeAdresi"), QString::fromLatin1(kEBelgeTabanAdresi)),
                         m_props.MusteriID, deger(CariHareketModeli::Uuid).toString(),
                         deger(CariHareketModeli::Tip).toString());
        return e;
    }
    if (kolon == CariHareketModeli::Kargo) {
        if (deger(kolon).toString() != QLatin1String("Getir"))
            return e;
        // Only web addresses: the row's text must not choose a program to run.
        const QUrl url(deger(CariHareketModeli::KargoHtml).toString().trimmed(), QUrl::StrictMode);
        const QString sema = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (sema != QLatin1String("http") && sema != QLatin1String("https")))
            return e;
        e.tur = CiftTiklamaEylemi::AdresAc;
        e.adres = url;
        return e;
    }
    // Only columns before EBelge open an invoice, and only for movement types "B" and "C". Every
    // other column yields Yok.
    if (kolon < CariHareketModeli::EBelge && kolon >= 0) {
        const QString tur = deger(CariHareketModeli::HareketTuru).toString();
        if (tur != QLatin1String("B") && tur != QLatin1String("C"))
            return e;
        e.tur = CiftTiklamaEylemi::FaturaAc;
        e.faturaNo = deger(CariHareketModeli::BelgeNo).toString();
        e.tarih = deger(CariHareketModeli::Tarih).toDateTime();
    }
    return e;
}

Result<IslemSifresiSonucu> TCariHesap::IslemSifresiKontrol(const QString& sifre) {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("SELECT sifre1,sifre2,sifre3,sifre4,sifre5,sifre6,sifre7,sifre8,sifre9,sifre10,"
                             "sifre11,sifre12 from") +
              QStringLiteral(" tb_carisabit WHERE tb_carisabit.cari_kod=:cari_kod"));
    q.bind(QStringLiteral("cari_kod"), m_user.KullaniciKodu);
    if (!q.exec())
        return q.error();
    // No matching row gives SatirYok unless the read itself failed.
    if (!q.next())
        return q.error().isError() ? Result<IslemSifresiSonucu>(q.error()) : IslemSifresiSonucu::SatirYok;
    const int terminal = m_user.TerninalNo;
    // The terminal number picks the column: terminal 3 reads sifre3. Numbers outside 1..12 count
    // as a wrong password.
    if (terminal < 1 || terminal > 12)
        return IslemSifresiSonucu::Yanlis;
    const QString kayitli = q.value(QStringLiteral("sifre%1").arg(terminal)).toString();
    if (q.error().isError())
        return q.error();
    // An empty stored value never matches, so a terminal without a password always gets Yanlis.
    return !kayitli.isEmpty() && kayitli == passwordDigest(sifre) ? IslemSifresiSonucu::Dogru
                                                                  : IslemSifresiSonucu::Yanlis;
}

Result<void> TCariHesap::BabsYukle(const std::optional<QString>& cariKodu) {
    sql::Query q(m_baglanti());
    q.setTimeout(kRaporZamanAsimi);
    q.prepare(QStringLiteral("EXEC ap_BABS :CARIKOD"));
    q.bind(QStringLiteral("CARIKOD"),
           cariKodu ? QVariant(*cariKodu) : QVariant(QMetaType(QMetaType::QString)));
    if (!q.exec())
        return q.error();
    return m_babs.oku(q);
}

Result<void> TCariHesap::BankalariYukle() {
    sql::Query q(m_baglanti());
    // No time-out is set here, unlike the report procedures, so the connection's default applies.
    if (!q.exec(QStringLiteral("EXEC ap_BankaBilgileri")))
        return q.error();
    return m_bankalar.oku(q);
}
