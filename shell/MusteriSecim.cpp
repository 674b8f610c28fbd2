/*
 * Loads the chosen customer's card, permissions and representative from the company database into
 * TProgramUser, and tells the window what to show. It also builds the setup data for the main
 * screen, the quick customer panel and the online customers page. TMusteriSecim is the controller:
 * each selection path (start-up, the customer button, the left panel) gets a code from TRehber,
 * calls MusteriYukle, and then drives the window through the MusteriSecimPenceresi interface. When
 * no window is given, m_bos takes its place, so no call goes to null. Queries run through
 * sql::Query and return failures as Result errors, which the callers pass to hataBildir.
 * KullaniciEkranAyarla and kullaniciEkleri map settings and user to screen flags, and the two
 * panel classes fill a KayitModeli from their query.
 */
#include "MusteriSecim.h"

#include "DataListeModul.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Utilities.h"

#include <cmath>

namespace {

// A NULL column becomes empty text.
QString metin(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A text flag counts as true for 1, E or true, trimmed and case-insensitive. Any other type goes
// through QVariant::toBool, so numeric 0/1 columns work too.
bool bayrak(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

// A text literal for a clause: single quotes around, embedded ones doubled.
QString tirnakla(const QString& text) {
    // For example, O'Brien becomes 'O''Brien'.
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

void MusteriSecimPenceresi::hataBildir(const sql::Error& hata) {
    // The base implementation hands the error to the application-wide query error handler.
    sorguHatasiBildir(hata);
}

MusteriBilgileri musteriBilgileri(const TProgramUser& user) {
    // The address line joins province and district as "il / ilce".
    return {user.Cariisim, user.CariAdres, user.CariIl + QStringLiteral(" / ") + user.CariIlce, user.CariTel};
}

TMusteriSecim::TMusteriSecim(TDataListeModul& dm, TProgramUser& user, TProperties& props, TRehber& rehber,
                             MusteriSecimPenceresi* pencere)
    : m_dm(dm)
    , m_user(user)
    , m_props(props)
    , m_rehber(rehber)
    , m_pencere(pencere ? pencere : &m_bos) {}

void TMusteriSecim::setPencere(MusteriSecimPenceresi* pencere) {
    m_pencere = pencere ? pencere : &m_bos;
}

QSqlDatabase TMusteriSecim::db() const {
    return m_dm.dbSirket();
}

Result<void> TMusteriSecim::MusteriYukle(const QString& Cari_kod, int Terminalno) {
    // The terminal number is accepted but plays no part in the query.
    Q_UNUSED(Terminalno);
    sql::Query q(db());
    if (!q.prepare(QStringLiteral("select * from VW_CARI") + QStringLiteral(" where cari_kod=:cari_kod")))
        return q.error();
    q.bind(QStringLiteral("cari_kod"), Cari_kod);
    if (!q.exec())
        return q.error();

    // The user fields are reset only after exec succeeds, so a failed query keeps the previous
    // customer intact. An unknown code sets the new code and leaves every detail empty.
    m_user.CariKodu = Cari_kod;
    m_user.Cariisim.clear();
    m_user.CariAdres.clear();
    m_user.CariIl.clear();
    m_user.CariIlce.clear();
    m_user.CariTel.clear();
    m_user.Durumu.clear();
    m_user.AyniCari.clear();
    m_user.KargoLimitAktif = false;
    m_user.KosulKodu.clear();
    // These two hold the texts of the K1 and Tel panels, kept apart from the user record.
    m_kosulKoduSatir.clear();
    m_telSatir.clear();
    if (q.next()) {
        m_user.Cariisim = metin(q.value(QStringLiteral("cari_isim")));
        m_user.CariAdres = metin(q.value(QStringLiteral("adres1")));
        m_user.CariIl = metin(q.value(QStringLiteral("il")));
        m_user.CariIlce = metin(q.value(QStringLiteral("ilce")));
        m_user.CariTel = metin(q.value(QStringLiteral("tel1")));
        m_user.Durumu = metin(q.value(QStringLiteral("cari_durumu")));
        m_user.AyniCari = metin(q.value(QStringLiteral("AYNICARI")));
        m_user.KargoLimitAktif = bayrak(q.value(QStringLiteral("IS_KARGOLIMIT")));
        m_user.KosulKodu = metin(q.value(QStringLiteral("KOSUL_KODU")));
        m_kosulKoduSatir = m_user.KosulKodu;
        m_telSatir = m_user.CariTel;
        // A read error returns before the window is told anything, with the user fields already
        // filled from this row.
        if (q.error().isError())
            return q.error();
    } else if (q.error().isError()) {
        return q.error();
    }
    q.finish();

    // The window shows the new header before the work area is refreshed.
    m_pencere->musteriBilgisiGoster(ekranBilgisi());
    calismaAlaniniYenile();
    return {};
}

void TMusteriSecim::calismaAlaniniYenile() {
    // An open basket page is refreshed first. Otherwise a search with criteria is rerun, and with
    // neither, old results are cleared.
    if (m_pencere->sepetSayfasiAcik())
        m_pencere->sepetiYenile();
    else if (m_pencere->aramaKriteriVar())
        m_pencere->aramayiYenile();
    else
        m_pencere->aramaSonuclariniTemizle();
}

MusteriEkranBilgisi TMusteriSecim::ekranBilgisi() const {
    MusteriEkranBilgisi b;
    // The name bar appends props.EkBilgi to the customer name.
    b.isimBar = m_user.Cariisim + m_props.EkBilgi;
    b.panolar = {QStringLiteral("Kodu : ") + m_user.CariKodu, QStringLiteral("Ünvanı : ") + m_user.Cariisim,
                 QStringLiteral("Terminal No: ") + QString::number(m_user.TerninalNo),
                 QStringLiteral("K1 : ") + m_kosulKoduSatir, QStringLiteral("Tel: ") + m_telSatir};
    return b;
}

Result<bool> TMusteriSecim::AyniCariVarMi(const QString& kod) {
    sql::Query q(db());
    bool ok =
        q.prepare(QStringLiteral("select count(*) from VW_CARI where AYNICARI <> '' AND AYNICARI =:AYNIKOD"));
    if (ok) {
        q.bind(QStringLiteral("AYNIKOD"), kod);
        ok = q.exec();
    }
    qlonglong adet = 0;
    if (ok && q.next())
        adet = q.value(0).toLongLong();
    if (q.error().isError())
        return q.error();
    // True only for a count above one. A group code held by just one customer gives 1 and false.
    return adet > 1;
}

Result<void> TMusteriSecim::YetkiYukle(const QString& aCariKod, int aTerminalNo) {
    // The defaults allow everything, and m_yetkiler is reset before the query. A failure or a
    // missing row therefore leaves both user flags true and satirVar false.
    m_user.SiparisGecebilme = true;
    m_user.Aramayapsin = true;
    m_yetkiler = CariYetkileri();
    sql::Query q(db());
    if (!q.prepare(QStringLiteral("EXEC ap_CariYetkiGetir :CARIKOD,:TERMINALNO")))
        return q.error();
    q.bind(QStringLiteral("CARIKOD"), aCariKod);
    q.bind(QStringLiteral("TERMINALNO"), aTerminalNo);
    if (!q.exec())
        return q.error();
    // A missing row is not an error: q.error() is then empty, so the caller gets success with the
    // defaults.
    if (!q.next())
        return q.error();
    CariYetkileri y;
    y.satirVar = true;
    auto oku = [&q](const char* kolon) { return bayrak(q.value(QString::fromLatin1(kolon))); };
    y.siparisGecebilme = oku("SIPARIS_GECME");
    y.aramaYapsin = oku("ARAMA_YAPSIN");
    y.cariHareketSekmesi = oku("HAREKET_GORME");
    y.yaslandirmaButonu = oku("YASLANDIRMA_GORME");
    y.sanalPos = oku("POS_KULLANIM");
    y.bekleyenEvrakSekmesi = oku("BEKLEMEVRAK_GORME");
    y.enCokSatanSekmesi = oku("ENCOKSATAN_GORME");
    y.markaSatisAnalizi = oku("REPXPERT_GORME");
    y.resimKolonu = oku("RESIM_GOSTER");
    y.muadilKolonu = oku("MUADIL_GOSTER");
    // Inverted: a true MIKTAR_GOSTERME gives miktarKolonlari false.
    y.miktarKolonlari = !oku("MIKTAR_GOSTERME");
    if (q.error().isError())
        return q.error();
    q.finish();
    // The permissions are stored only after the whole row has been read without error.
    m_yetkiler = y;
    m_user.SiparisGecebilme = y.siparisGecebilme;
    m_user.Aramayapsin = y.aramaYapsin;
    return {};
}

bool TMusteriSecim::baslangicMusteriSecimi() {
    // The start-up selection always loads with terminal 1. An empty code from the picker ends it
    // with false.
    const QString kod = m_rehber.RehberCreate(rbCari, true, m_user.PlasiyerCariKisit);
    if (kod.isEmpty())
        return false;
    if (const Result<void> yuklendi = MusteriYukle(kod, 1); !yuklendi) {
        m_pencere->hataBildir(yuklendi.error());
        return false;
    }
    return true;
}

bool TMusteriSecim::cariSecimKullanilabilir() {
    // A representative can always switch customer. Anyone else can switch only with CokluCari set
    // and more than one customer sharing their group code.
    if (m_user.plasiyerMi())
        return true;
    if (!m_props.CokluCari)
        return false;
    const Result<bool> var = AyniCariVarMi(m_user.AyniCari);
    if (!var) {
        m_pencere->hataBildir(var.error());
        return false;
    }
    return *var;
}

void TMusteriSecim::kilitMesajiGoster() {
    if (m_user.faturaKilitli())
        MesajGoster(QStringLiteral("Müşteri Fatura işlemlerine kilitli"), MesajDikkat);
    else if (m_user.tumIslemlereKilitli())
        MesajGoster(QStringLiteral("Müşteri Tüm işlemlere Kilitli"), MesajDikkat);
}

void TMusteriSecim::ackCariSecim() {
    // The search is cleared even when the connection check below fails.
    m_pencere->aramayiTemizle();
    if (!m_dm.BaglantiKontrol())
        return;
    if (m_user.plasiyerMi()) {
        const QString kod = m_rehber.RehberCreate(rbCari, true, m_user.PlasiyerCariKisit);
        if (!kod.isEmpty()) {
            if (const Result<void> yuklendi = MusteriYukle(kod, 1); !yuklendi) {
                // Nothing more runs on a customer that did not load.
                m_pencere->hataBildir(yuklendi.error());
                return;
            }
        }
        // Also runs when the picker returned no code, so movements are cleared and the lock and
        // due checks repeat for the current customer.
        m_pencere->cariHareketTemizle();
        kilitMesajiGoster();
        m_pencere->vadeKontrolleri();
    } else if (m_props.CokluCari) {
        // AyniCari comes from the customer card on the server.
        const QString kisit = QStringLiteral("AND AYNICARI <> '' AND AYNICARI =") + tirnakla(m_user.AyniCari);
        const QString kod = m_rehber.RehberCreate(rbMusteri, true, {kisit});
        if (!kod.isEmpty()) {
            // In this branch no lock message or due checks follow the load.
            if (const Result<void> yuklendi = MusteriYukle(kod, 1); !yuklendi)
                m_pencere->hataBildir(yuklendi.error());
        }
    }
}

void TMusteriSecim::solPanelCariSec(const QString& kod) {
    if (const Result<void> yuklendi = MusteriYukle(kod, 1); !yuklendi) {
        m_pencere->hataBildir(yuklendi.error());
        return;
    }
    m_pencere->cariHareketTemizle();
    kilitMesajiGoster();
}

Result<std::optional<TemsilciKarti>> TMusteriSecim::TemsilciBilgiYukle() {
    sql::Query q(db());
    bool ok = q.prepare(QStringLiteral("SELECT * FROM TB_PLSKAYIT WHERE KOD=:KOD"));
    if (ok) {
        q.bind(QStringLiteral("KOD"), m_user.CariPlasiyerKodu);
        ok = q.exec();
    }
    std::optional<TemsilciKarti> kart;
    // With no matching representative, the result is an empty optional, not an error.
    if (ok && q.next())
        kart =
            TemsilciKarti{metin(q.value(QStringLiteral("ACIKLAMA"))),
                          metin(q.value(QStringLiteral("CEPTEL"))), metin(q.value(QStringLiteral("EMAIL")))};
    if (q.error().isError())
        return q.error();
    return kart;
}

// ------------------------------------------------------------ screen set-up

QString kurMetni(double value) {
    // Formats the absolute value with four decimals and adds the sign back separately. For
    // example, 1.23456 gives "1,2346", and -0.5 gives "-,5000" because a zero integer part is
    // dropped.
    QString s = QString::number(std::abs(value), 'f', 4);
    const qsizetype nokta = s.indexOf(QLatin1Char('.'));
    QString tam = s.left(nokta);
    if (tam == QLatin1String("0"))
        tam.clear();
    // A value that rounds to zero gets no minus sign, so -0.00001 shows as ",0000".
    const bool negatif = value < 0 && s != QLatin1String("0.0000");
    return (negatif ? QStringLiteral("-") : QString()) + tam + QLatin1Char(',') + s.mid(nokta + 1);
}

namespace {

Result<double> dovizKuru(const QSqlDatabase& db, int id) {
    sql::Query q(db);
    bool ok = q.prepare(QStringLiteral("SELECT DOVIZ_DEGER FROM TB_DOVIZ WHERE DOVIZ_ID = :DOVIZ_ID"));
    if (ok) {
        q.bind(QStringLiteral("DOVIZ_ID"), id);
        ok = q.exec();
    }
    double kur = 0.0;
    // A missing currency row gives 0.0, which shows as ",0000".
    if (ok && q.next())
        kur = q.value(QStringLiteral("DOVIZ_DEGER")).toDouble();
    if (q.error().isError())
        return q.error();
    return kur;
}

} // namespace

Result<KullaniciEkranAyari> KullaniciEkranAyarla(const QSqlDatabase& db, const TProperties& props,
                                                 const TProgramUser& user, const QDate& today) {
    KullaniciEkranAyari a;
    a.stokDurumBasliklari = {props.StokDurumCaption, props.StokDurumCaption1, props.StokDurumCaption2,
                             props.StokDurumCaption3};
    a.sanalPosButonu = props.SanalPos;
    const int yil = today.year();
    // The order list covers the start of last year to the end of this year. The premium and query
    // ranges cover this year, and the others cover today only.
    a.siparisListesi = {QDate(yil - 1, 1, 1), QDate(yil, 12, 31)};
    a.plasiyerPrim = {QDate(yil, 1, 1), QDate(yil, 12, 31)};
    a.sorgu = a.plasiyerPrim;
    a.sanalPos = a.tahsilat = a.gunlukGiris = a.cikanUrunler = a.plasiyerAnaliz = {today, today};
    a.finansSayfasi = QStringLiteral("Cari Hareket");
    a.plasiyerSayfasi = QStringLiteral("Plasiyer Sipariş Analiz");
    a.satisDestekSayfasi = QStringLiteral("Sipariş Onay");
    a.siparisSayfasi = QStringLiteral("Onaylanmamış Siparişler");
    a.stokSayfasi = QStringLiteral("Bugün Giren Ürünler");
    a.aracKolonlari = props.FAracMarka;
    a.listeIskontoBasliklari = {props.IskKolon1, props.IskKolon2, props.IskKolon3, props.IskKolon4,
                                props.IskKolon5, props.IskKolon6, props.IskKolon7};
    a.sepetIskontoBasliklari = a.listeIskontoBasliklari;
    a.genelEtiketleri = {props.IskKolon1, props.IskKolon2, props.IskKolon3};
    a.satirEtiketleri = {props.IskKolon4, props.IskKolon5, props.IskKolon6, props.IskKolon7};
    a.kampanyaRengi = props.FP_GridKmpColor;
    a.cepIskKolonu = user.plasiyerMi();
    // Rates are read only when the currency panel is enabled. Either failure aborts the whole
    // setup with that error.
    if (props.DovizVisible) {
        const Result<double> euro = dovizKuru(db, props.EuroID);
        if (!euro)
            return euro.error();
        const Result<double> dolar = dovizKuru(db, props.DolarID);
        if (!dolar)
            return dolar.error();
        a.euroKuru = kurMetni(*euro);
        a.dolarKuru = kurMetni(*dolar);
        a.dovizPaneli = true;
    }
    // muadilTekDurum is the inverse of props.MuadilVarYok.
    a.muadilTekDurum = !props.MuadilVarYok;
    a.eskiIkonlar = props.EskiIconlar;
    return a;
}

KullaniciEkleri kullaniciEkleri(const TProgramUser& user) {
    KullaniciEkleri e;
    // Support extras and representative extras are added independently, so a user who is both gets
    // both sets.
    if (user.satisDestekMi()) {
        e.excelUrunListesi = e.excelSepet = e.ciroEdilenKolonu = e.satisDestekButonu = true;
        // Timer periods are in milliseconds, and each is 0 when the user's message flag is unset.
        e.yeniSiparisZamanlayici = user.SiparisMessage ? kYeniSiparisZamanlayiciMs : 0;
        e.posZamanlayici = user.PosMessage ? kPosZamanlayiciMs : 0;
    }
    if (user.plasiyerMi()) {
        e.plasiyerButonu = e.siparisIslemleriButonu = true;
        e.stokBazindaSiparisBakiye = e.cariBazindaSiparisBakiye = true;
        e.excelGunlukGiris = e.excelEnCokSatan = e.excelMarkaSatis = true;
        e.ciroTarihiKolonu = e.gunlukGirisBakiyeKolonu = true;
        e.musteriBilgileri = true;
        e.ozelFiyatKolonu = user.IsOzelFiyat;
    }
    return e;
}

// ---------------------------------------------------- quick customer panel

TSolPanelCari::TSolPanelCari()
    : m_model({{QStringLiteral("CARI_KOD"), QStringLiteral("Cari Kod"), 90},
               {QStringLiteral("CARI_ISIM"), QStringLiteral("Cari İsim"), 200},
               {QStringLiteral("Kosul_Kodu"), QStringLiteral("Koşul Kodu"), 60},
               {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), 90},
               {QStringLiteral("GECIKME"), QStringLiteral("Vadesi Geçmiş"), 90}}) {}

TSolPanelCari::Sorgu TSolPanelCari::sorgu(Filtre filtre, const QString& aramaMetni, const TProperties& props,
                                          const TProgramUser& user) const {
    Sorgu s;
    QStringList satirlar;
    // GECIKME is computed per row on the server by dbo.af_YaslandirmaToplami, with :VADE bound
    // from props.Vade_GecmisGun.
    satirlar << QStringLiteral(
        "SELECT CARI_KOD,CARI_ISIM,KOSUL_KODU,BAKIYE,dbo.af_YaslandirmaToplami(CARI_KOD,"
        "BAKIYE,:VADE,720) as GECIKME from VW_CARIBAKIYE WHERE 1=1");
    s.degerler.append({QStringLiteral("VADE"), props.Vade_GecmisGun});
    switch (filtre) {
    case Sepet:
        satirlar << QStringLiteral("AND CARI_KOD IN (SELECT CARI_KODU FROM TB_SEPET)");
        break;
    case Ara:
        // The pattern is matched against code and name joined together, so one pattern can span
        // both.
        satirlar << QStringLiteral("AND CARI_KOD + CARI_ISIM LIKE :ARA");
        s.degerler.append(
            {QStringLiteral("ARA"), TRehberArama::aramaDegeri(TRehberArama::aramaDeseni(aramaMetni))});
        break;
    // Online keeps customers whose connection program name contains .t. The text before .t is
    // taken as the customer code, and only connections to the database bound as :DBFILTER count.
    case Online:
        satirlar << QStringLiteral("AND CARI_KOD IN (SELECT CARI_KOD\tfrom master.sys.dm_exec_connections")
                 << QStringLiteral("inner join master.sys.sysprocesses on (spid = session_id)")
                 << QStringLiteral("INNER JOIN TB_CARISABIT ON (SUBSTRING(program_name,0,PATINDEX "
                                   "('%.t%',program_name)) = TB_CARISABIT.CARI_KOD)")
                 << QStringLiteral("AND DB_NAME(dbid)=:DBFILTER AND\tdbid>0  AND program_name <> '' AND "
                                   "program_name LIKE '%.t%')");
        s.degerler.append({QStringLiteral("DBFILTER"), props.KDatabase});
        break;
    case Tumu:
        break;
    }
    // The user's restriction clause is added verbatim just before ORDER BY.
    satirlar << user.PlasiyerCariKisit;
    satirlar << QStringLiteral("ORDER BY CARI_KOD");
    s.sql = satirlar.join(QLatin1Char('\n'));
    return s;
}

Result<void> TSolPanelCari::SolPanelCariYukle(const QSqlDatabase& db, Filtre filtre,
                                              const QString& aramaMetni, const TProperties& props,
                                              const TProgramUser& user) {
    // An empty search leaves the current rows and the last filter unchanged.
    if (filtre == Ara && aramaMetni.isEmpty())
        return {};
    // Filter and text are remembered before the query runs, so yenile repeats this request even
    // when it failed.
    m_sonFiltre = filtre;
    m_sonArama = aramaMetni;
    const Sorgu s = sorgu(filtre, aramaMetni, props, user);
    sql::Query q(db);
    if (!q.prepare(s.sql))
        return q.error();
    for (const auto& [ad, deger] : s.degerler)
        q.bind(ad, deger);
    if (!q.exec())
        return q.error();
    // Rows are read into the model, and any read error is returned.
    return m_model.yukle(q);
}

Result<void> TSolPanelCari::yenile(const QSqlDatabase& db, const TProperties& props,
                                   const TProgramUser& user) {
    return SolPanelCariYukle(db, m_sonFiltre, m_sonArama, props, user);
}

// ---------------------------------------------------- online customers page

TOnlineMusteriler::TOnlineMusteriler()
    : m_model({{QStringLiteral("cari_kod"), QStringLiteral("Cari Kodu"), 90},
               {QStringLiteral("cari_isim"), QStringLiteral("Cari Adı"), 220},
               {QStringLiteral("UIP"), QStringLiteral("İp Adresi"), 100},
               {QStringLiteral("UTERM"), QStringLiteral("Terminal"), 60},
               {QStringLiteral("UVERSIYON"), QStringLiteral("Versiyon"), 80},
               {QStringLiteral("SORGU_SAYISI"), QStringLiteral("Sorgu Adedi"), 70},
               {QStringLiteral("AKTIF_SURE"), QStringLiteral("Aktif Sure (dk)"), 80},
               {QStringLiteral("UTIME"), QStringLiteral("Bağlantı Başlangıcı"), 120},
               {QStringLiteral("PERIOD"), QStringLiteral("Süre"), 70}}) {}

QString TOnlineMusteriler::sorguMetni() {
    return QStringLiteral("EXEC ap_OnlineMusteri :PLASIYERKODU,:COMPANY");
}

Result<void> TOnlineMusteriler::yenile(const QSqlDatabase& db, const TProperties& props,
                                       const TProgramUser& user) {
    sql::Query q(db);
    if (!q.prepare(sorguMetni()))
        return q.error();
    // An empty representative code is bound as a typed null string rather than as empty text.
    q.bind(QStringLiteral("PLASIYERKODU"), user.CariPlasiyerKodu.isEmpty()
                                               ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(user.CariPlasiyerKodu));
    q.bind(QStringLiteral("COMPANY"), props.FCompanyBr);
    if (!q.exec())
        return q.error();
    return m_model.yukle(q);
}
