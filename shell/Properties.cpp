/*
 * Gathers the client's configuration from build defaults, the Connect and Giris groups of
 * Ayarlar.ini and the server's settings row. The constructor fills the build constants, rewrites a
 * retired Host entry and registers the SQL client alias. Connection values stay enciphered in the
 * fields and are deciphered on demand through coz with the program key. AyarlariYukle reads the
 * first tb_ayarlar row and passes it to AyarSatiriniUygula, which maps the columns through
 * SatirOkuyucu onto the fields and the Ekran screen effects. It then loads the branch choices,
 * whose table depends on the IsCokluSube value the mapping has just set.
 */
#include "Properties.h"

#include "BuiltInKeys.h"
#include "Platform.h"
#include "Utilities.h"

#include <QSqlField>

#include <algorithm>

namespace {

const QString kConnect = QStringLiteral("Connect");
const QString kGiris = QStringLiteral("Giris");

// Thrown inside the row mapping when a column is missing; caught there.
struct EksikAlan {
    // The missing column's name, which is carried into the "Field '%1' not found" error text.
    QString name;
};

// Reads the columns of the settings row by name with the settings'
// conversions: Booleans, "E"-texts, numbers, texts.
class SatirOkuyucu {
public:
    explicit SatirOkuyucu(const QSqlRecord& row)
        : m_row(row) {}

    // Every reader goes through ham, so any absent column throws and ends the whole mapping at
    // that point.
    QVariant ham(const QString& name) const {
        const int i = m_row.indexOf(name);
        if (i < 0)
            throw EksikAlan{name};
        return m_row.value(i);
    }
    bool isNull(const QString& name) const { return ham(name).isNull(); }
    QString metin(const QString& name) const {
        const QVariant v = ham(name);
        return v.isNull() ? QString() : v.toString();
    }
    bool mantik(const QString& name) const { return sql::toBool(ham(name)); }
    // Exactly "E" is on; "e", "EVET", " E" are off.
    bool evet(const QString& name) const { return metin(name) == QLatin1String("E"); }
    double ondalik(const QString& name) const {
        const QVariant v = ham(name);
        return v.isNull() ? 0.0 : v.toDouble();
    }
    int tamsayi(const QString& name) const { return sql::toInt(ham(name)); }
    // A null gives nullopt, so the toolkit default applies. A value is reduced to 32 bits, for
    // example 4278190093 becomes 0xFF00000D, the system highlight colour.
    std::optional<TColor> renk(const QString& name) const {
        const QVariant v = ham(name);
        if (v.isNull())
            return std::nullopt;
        return TColor(v.toLongLong());
    }

private:
    // Only a reference is held, so the reader must not outlive the record it was built on.
    const QSqlRecord& m_row;
};

} // namespace

// Enciphered fields hold cipher text for coz. The other fields are used as they are.
TPropertiesYerlesik TPropertiesYerlesik::varsayilan() {
    TPropertiesYerlesik y;
    y.companyBr = QStringLiteral("Melvan");
    // Deciphered with the built-in program key these are the demo company
    // server's login "b2b", password "B2b.Demo.2026", database "B2BDEMO",
    // port "14330", hosts "sunucu.melvan.local" (retired) and "127.0.0.1".
    y.userNameSifreli = QStringLiteral("2b3qM7ZKWnQ=");
    y.passwordSifreli = QStringLiteral("v1zf6XXZDZ6uHIS8uu6ksa==");
    y.databaseSifreli = QStringLiteral("KvsVOCeOq0M=");
    y.portSifreli = QStringLiteral("vd2tToT1haQ=");
    y.eskiHostSifreli = QStringLiteral("1iPPimoS/hToFwVdExRTVtg0GHG5bbLO");
    y.yeniHostSifreli = QStringLiteral("ml2qwKuBe49tKjLi3l5ZtA==");
    y.aliasSunucu = QStringLiteral("127.0.0.1");
    y.emailPass = QStringLiteral("I65qOIvION1lSZ4");
    y.companyWeb = QStringLiteral("https://www.melvan.com.tr");
    y.firmaUnvan = QStringLiteral("MELVAN OTOMOTİV YEDEK PARÇA SANAYİ VE TİCARET A.Ş.");
    y.mesajBaslik = QStringLiteral("MELVAN");
    return y;
}

TProperties::TProperties(const TPropertiesYerlesik& yerlesik)
    : m_yerlesik(yerlesik) {
    // The key is set first because the Host migration below deciphers with it through coz. FPOSKey
    // starts as a copy of it.
    FProgramKey = appKeys().programKey;
    FPOSKey = FProgramKey;
    FCompanyBr = yerlesik.companyBr;

    // 1. A Host equal to the retired default is replaced by the current one.
    const QString host = iniOku(QStringLiteral("Host"));
    if (!host.isEmpty()) {
        const QString eski = coz(yerlesik.eskiHostSifreli);
        // The stored Host counts as retired when its raw text equals the retired default or its
        // deciphered text equals the deciphered default. If the default cannot be deciphered, only
        // the raw comparison counts.
        if (host == yerlesik.eskiHostSifreli || (!eski.isEmpty() && coz(host) == eski))
            iniWrite(iniDosyasi(), kConnect, QStringLiteral("Host"), yerlesik.yeniHostSifreli);
    }

    // 2. The SQL Server client alias; a failure (no rights, no registry) is ignored.
    const QString alias = yerlesik.aliasSunucu + QStringLiteral(",2500");
    // The value name is "<address>,2500" and the value is "DBMSSOCN,<address>,2500".
    platform::registryWrite(QStringLiteral("\\Microsoft\\MSSQLServer\\Client\\ConnectTo"), alias,
                            QStringLiteral("DBMSSOCN,") + alias);

    // 3. Build constants. The database login may be overridden per
    // installation (enciphered, like Host and Port).
    FUserName = iniOku(QStringLiteral("UserName"), yerlesik.userNameSifreli);
    FPassword = iniOku(QStringLiteral("Password"), yerlesik.passwordSifreli);
    FDatabase = iniOku(QStringLiteral("Database"), yerlesik.databaseSifreli);
    FEmailPass = yerlesik.emailPass;
    // The company's web address (login picture, update download): per
    // installation, by default the build's.
    FCompanyWeb = iniOku(QStringLiteral("Web"), yerlesik.companyWeb);
    FP_Skin = QStringLiteral("Default");
    MesajBaslik = yerlesik.mesajBaslik;
    FirmaUnvan = yerlesik.firmaUnvan;
    // A build setting the installation may switch on: the on-screen ageing.
    OzelYaslandirma = metinMantik(iniRead(iniDosyasi(), QStringLiteral("Derleme"),
                                          QStringLiteral("OzelYaslandirma"), QStringLiteral("False")));
    YonetimReg = QStringLiteral("\\QYN\\Melvan_YonetimModulu");
    YonetimKey = QStringLiteral("MELVAN");
    MusteriID = QStringLiteral("10");
}

QString TProperties::iniOku(const QString& key, const QString& defaultValue) const {
    return iniRead(iniDosyasi(), kConnect, key, defaultValue);
}

QString TProperties::coz(const QString& sifreli) const {
    // Falls back to the built-in program key when FProgramKey is empty.
    return decipher(sifreli, FProgramKey.isEmpty() ? appKeys().programKey : FProgramKey);
}

QString TProperties::GetHostName() const {
    return coz(iniOku(FLocalConnection ? QStringLiteral("Host_Local") : QStringLiteral("Host")));
}

int TProperties::GetPort(bool* ok, QString* hata) const {
    const QString sifreli = iniOku(QStringLiteral("Port"), m_yerlesik.portSifreli);
    const std::optional<QString> metin =
        tryDecipher(sifreli, FProgramKey.isEmpty() ? appKeys().programKey : FProgramKey);
    bool sayi = false;
    // The text is trimmed before parsing. For example " 8080 " gives 8080 and is valid, "70000"
    // parses but fails the range check, and "abc" fails to parse.
    const int port = metin ? metin->trimmed().toInt(&sayi) : 0;
    const bool gecerli = sayi && port > 0 && port <= 65535;
    if (ok)
        *ok = gecerli;
    if (!gecerli && hata) {
        if (!metin)
            *hata = QStringLiteral("Ayarlar.ini [Connect] Port değeri çözülemedi");
        else
            *hata =
                QStringLiteral("Ayarlar.ini [Connect] Port değeri geçerli bir port numarası değil: \"%1\"")
                    .arg(metin->left(20));
    }
    return gecerli ? port : 0;
}

QString TProperties::GetServisHost() const {
    const QString host = GetHostName();
    // The instance part is stripped only under the build's own company branding, so
    // "srv\\SQLEXPRESS" gives "srv". Any other FCompanyBr gets the whole host text.
    if (FCompanyBr != m_yerlesik.companyBr)
        return host;
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    return slash < 0 ? host : host.left(slash);
}

QString TProperties::GirisKodu() const {
    return iniRead(iniDosyasi(), kGiris, QStringLiteral("bayi_kodu"));
}

bool TProperties::GirisLocal() const {
    return metinMantik(iniRead(iniDosyasi(), kGiris, QStringLiteral("local"), QStringLiteral("False")));
}

bool TProperties::GirisSifreHatirla() const {
    return metinMantik(iniRead(iniDosyasi(), kGiris, QStringLiteral("PassChk"), QStringLiteral("False")));
}

void TProperties::GirisKaydet(const QString& kod, int terminal) const {
    iniWrite(iniDosyasi(), kGiris, QStringLiteral("bayi_kodu"), kod);
    iniWrite(iniDosyasi(), kGiris, QStringLiteral("Terminal"), QString::number(terminal));
}

void TProperties::GirisKutulariniKaydet(bool local, bool sifreHatirla) const {
    // "-1" reads back as true through metinMantik because any nonzero integer is on.
    iniWrite(iniDosyasi(), kGiris, QStringLiteral("local"),
             local ? QStringLiteral("-1") : QStringLiteral("0"));
    iniWrite(iniDosyasi(), kGiris, QStringLiteral("PassChk"),
             sifreHatirla ? QStringLiteral("-1") : QStringLiteral("0"));
}

// For example " TRUE " gives true, "-1" gives true, "0" gives false, and "yes" or an empty text
// gives defaultValue.
bool TProperties::metinMantik(const QString& text, bool defaultValue) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? n != 0 : defaultValue;
}

QString TProperties::kullaniciAdi() const {
    return coz(FUserName);
}

QString TProperties::sifre() const {
    return coz(FPassword);
}

QString TProperties::veritabani() const {
    return coz(FDatabase);
}

Result<void> TProperties::AyarSatiriniUygula(const QSqlRecord& row) {
    const SatirOkuyucu r(row);
    // Starts from the previous effects, so values this mapping does not set, such as subeListesi,
    // carry over until AyarlariYukle replaces them.
    AyarEkranEtkileri e = Ekran.value_or(AyarEkranEtkileri{});
    try {
        // 1. external catalogue button
        e.katalogButonuGorunur = r.mantik(QStringLiteral("ISKATALOG"));
        e.katalogCaption = r.metin(QStringLiteral("KATALOG_NAME"));

        // 2. field assignments, in this column order
        katalogAdresi = r.metin(QStringLiteral("teccat_adres"));
        vtHostName = r.metin(QStringLiteral("VTSUNUCU_ADRES"));
        vtUserName = r.metin(QStringLiteral("VTSUNUCU_USER"));
        vtPassword = radix64Decode(r.metin(QStringLiteral("VTSUNUCU_PASSWORD")));
        AktarimSirketi = r.metin(QStringLiteral("vtsunucu_dbase"));
        websiteadresi = r.metin(QStringLiteral("WEBADRESI"));
        SeriNo = r.metin(QStringLiteral("SERINO"));
        Versiyon = r.metin(QStringLiteral("VERSIYON"));
        YaziHizi = r.tamsayi(QStringLiteral("YAZIHIZI"));
        // The pointer table pairs ISK1NAME..ISK7NAME with IskKolon1..IskKolon7 in order.
        QString* const iskKolonlari[] = {&IskKolon1, &IskKolon2, &IskKolon3, &IskKolon4,
                                         &IskKolon5, &IskKolon6, &IskKolon7};
        for (int i = 0; i < 7; ++i)
            *iskKolonlari[i] = r.metin(QStringLiteral("ISK%1NAME").arg(i + 1));
        KmpIskontosu = r.metin(QStringLiteral("KMPISKONTOSU"));
        CepIsk = r.metin(QStringLiteral("CEPISKNAME"));
        DovizVisible = r.mantik(QStringLiteral("DOVIZ_ISVISIBLE"));
        IsHesapPassword = r.mantik(QStringLiteral("HDOKUM_ISPASSWORD"));
        IsIrsaliye = r.mantik(QStringLiteral("ISIRSALIYE"));
        FaturaKilit = r.mantik(QStringLiteral("FATURA_KILIT"));
        IsSepetSorgu = r.mantik(QStringLiteral("ISSEPETSORGU"));
        IsPrintCheck = r.mantik(QStringLiteral("ISPRINTCHECK"));
        FaturaMesaj = r.metin(QStringLiteral("FATURA_MESAJ"));
        TumKilit = r.mantik(QStringLiteral("TUM_KILIT"));
        TumMesaj = r.metin(QStringLiteral("TUM_MESAJ"));
        Company = r.metin(QStringLiteral("PRG_BASLIK"));
        MinSiparisGelsin = r.mantik(QStringLiteral("ISMINSIPARIS"));
        IsPlasiyerChange = r.mantik(QStringLiteral("ISPLSCHANGE"));
        SiparisLimitAktif = r.mantik(QStringLiteral("IS_SIPARISLIMIT"));
        KargoLimitAktif = r.mantik(QStringLiteral("IS_KARGOLIMIT"));
        SiparisLimitMesaj = r.metin(QStringLiteral("SIPARIS_LIMITMESAJ"));
        KargoLimitMesaj = r.metin(QStringLiteral("KARGO_LIMITMESAJ"));
        SiparisLimitTutar = r.ondalik(QStringLiteral("SIPARIS_LIMITTUTAR"));
        KargoLimitTutar = r.ondalik(QStringLiteral("KARGO_LIMITTUTAR"));
        Yaslandirma = r.mantik(QStringLiteral("YASLANDIRMA"));
        IrsaliyeOzelBasim = r.mantik(QStringLiteral("IRSALIYE_OZELDIZAYN"));
        KdvDahil = r.mantik(QStringLiteral("KDVDAHIL"));
        SiparisBakiyeGorunsun = r.mantik(QStringLiteral("ISSIPARISBAKIYE"));
        WebOem = r.mantik(QStringLiteral("WEBOEM"));
        BannerSure = r.tamsayi(QStringLiteral("BANNER_SURE"));
        // Sets a floor of 100: a stored 0 or 50 becomes 100, while 250 stays. One value feeds the
        // left banner, the right banner and the footer.
        const int tekrar = std::max(100, r.tamsayi(QStringLiteral("BANNER_TEKRAR")));
        BannerLeftTekrar = tekrar;
        BannerRightTekrar = tekrar;
        FootherTekrar = tekrar;
        YYaziTekrar = r.tamsayi(QStringLiteral("YAZI_TEKRAR"));
        Vade_UyariSistemi = r.mantik(QStringLiteral("VADE_UYARI"));
        Vade_AltLimit = r.ondalik(QStringLiteral("VADE_ALTLIMIT"));
        Vade_GecmisGun = r.tamsayi(QStringLiteral("VADE_GECMISGUN"));
        Vade_Mesaj = r.metin(QStringLiteral("VADE_MESAJ"));
        BakiyeTakibi = r.mantik(QStringLiteral("ISBAKIYETAKIBI"));
        KalemNot = r.mantik(QStringLiteral("ISKALEMNOT"));
        CokluCari = r.mantik(QStringLiteral("COKLUCARI"));
        ProjeKodu = r.metin(QStringLiteral("PROJE_KODU"));
        ProjeAktif = r.mantik(QStringLiteral("IS_PROJE"));
        AktarimTipi = r.metin(QStringLiteral("AKTARIM_TIPI"));
        DekSeriNo = r.metin(QStringLiteral("DEK_SERINO"));
        AktarimAktif = r.mantik(QStringLiteral("IS_AKTARIM"));
        MuadilVarYok = r.mantik(QStringLiteral("MUADILVARYOK"));
        EkrarKarartma = r.mantik(QStringLiteral("EKRAN_KARARTMA"));
        MuadilUygulama = r.mantik(QStringLiteral("MUADIL_AYRIEKRAN"));

        // 3. status bar text
        e.prgBilgi = r.metin(QStringLiteral("PRG_BILGI"));

        // 4.
        IsCokluSube = r.mantik(QStringLiteral("IS_COKLUSUBE"));
        PuanUygulamasi = r.mantik(QStringLiteral("PUAN_AKTIF"));
        PuanDeger = r.mantik(QStringLiteral("PUAN_URUN"));
        MuadilCokluEkleme = r.mantik(QStringLiteral("MUADILCOKLUEKLEME"));
        SiparisDegisim = r.mantik(QStringLiteral("SIPARIS_DEGISIM"));
        SiparisIskontoDegistiremesin = r.mantik(QStringLiteral("SIPARIS_ISKONTODEGISTIREMESIN"));
        PosExternal = r.mantik(QStringLiteral("SANALPOS_EXTERNAL"));
        IadeAktif = r.mantik(QStringLiteral("IADE_AKTIF"));
        CekSenetBugunUyari = r.mantik(QStringLiteral("CEKSENET_BUGUN_UYARI"));
        IadeUrl = r.metin(QStringLiteral("IADEURL"));
        SepetRehber_HizliCari = r.mantik(QStringLiteral("SEPET_HIZLICARI"));
        AylikBorcGoster = r.mantik(QStringLiteral("AYLIKBORC_GOSTER"));
        StokDurum = r.tamsayi(QStringLiteral("STOKBAKIYECOLON"));
        StokDurumCaption = r.metin(QStringLiteral("STOKBAKIYECAPTION1"));
        StokDurumCaption1 = r.metin(QStringLiteral("STOKBAKIYECAPTION2"));
        StokDurumCaption2 = r.metin(QStringLiteral("STOKBAKIYECAPTION3"));
        StokDurumCaption3 = r.metin(QStringLiteral("STOKBAKIYECAPTION4"));
        KampanyaSekmesi = r.mantik(QStringLiteral("ISKAMPANYA"));
        KampanyaWeAdres = r.metin(QStringLiteral("KAMPANYA_ADRES"));
        DuyuruWebAdres = r.metin(QStringLiteral("DUYURU_ADRES"));

        // 5.
        e.sepetKarsilanabilir = r.mantik(QStringLiteral("SEPET_KARSILANABILIR"));
        YoldaSiparisMiktari = r.mantik(QStringLiteral("IS_YOLDASIPMIKTARI"));
        // Both effects copy fields assigned above, so these lines must stay after those
        // assignments.
        e.kampanyaButonu = KampanyaSekmesi;
        e.aylikBorcPaneli = AylikBorcGoster;

        // 6.
        e.katalogGorunum = r.mantik(QStringLiteral("KATALOG_GORUNUM"));

        // 7.
        e.renk1 = r.renk(QStringLiteral("RENK1"));
        e.renk2 = r.renk(QStringLiteral("RENK2"));
        e.renk3 = r.renk(QStringLiteral("RENK3"));

        // 8.
        e.iadeButonu = IadeAktif;
        e.posGizli = PosExternal;

        // 9.
        SanalPos = r.mantik(QStringLiteral("SANALPOS_ISACTIVE"));
        SanalPosUrl = r.metin(QStringLiteral("SANALPOS_WEB_ADRESYENI"));

        // 10. the branch list itself needs the database (AyarlariYukle)
        e.subeSecimiGorunur = IsCokluSube;

        // 11. text switches
        SeriOtomatik = r.evet(QStringLiteral("SERIOTOGELSIN"));
        MuhasebeOnay = r.evet(QStringLiteral("MUHASEBEONAY"));
        // This overwrites the YASLANDIRMA Boolean read earlier, so Yaslandirma ends up following
        // the "E" text of YASLANDIRMACIKSIN.
        Yaslandirma = r.evet(QStringLiteral("YASLANDIRMACIKSIN"));
        e.musteriIsimBar = r.evet(QStringLiteral("MUSTERIISIM"));
        e.yuruyenYazi = r.evet(QStringLiteral("YURUYENYAZI"));
        e.altBanner = r.evet(QStringLiteral("ALTBANNER"));
        // The footer flag mirrors the bottom-banner effect.
        FooterIsActive = e.altBanner;
        e.fiyatSekmesi = r.evet(QStringLiteral("FIYATSEKMESI"));
        MuadilGelsin = r.evet(QStringLiteral("MUADILGELSIN"));
        SiparisUyarisi = r.evet(QStringLiteral("SIPARIS_UYARISI"));
        e.ustBanner = r.evet(QStringLiteral("USTBANNER"));

        // 12.
        e.posImage = r.isNull(QStringLiteral("POS_IMAGE")) ? QByteArray()
                                                           : r.ham(QStringLiteral("POS_IMAGE")).toByteArray();
    } catch (const EksikAlan& eksik) {
        // Effects read before the missing column are stored, and the fields already assigned keep
        // their new values. Everything after that column stays as it was.
        Ekran = e;
        return sql::Error::make(QSqlError::StatementError,
                                QStringLiteral("Field '%1' not found").arg(eksik.name));
    }
    Ekran = e;
    return {};
}

Result<void> TProperties::AyarlariYukle(const QSqlDatabase& db) {
    sql::Query q(db);
    if (!q.exec(QStringLiteral("select * from tb_ayarlar")))
        return q.error();
    // With no row, the mapping is skipped and whatever q.error() holds is returned.
    if (!q.next())
        return q.error();
    const QSqlRecord row = q.record();
    // finish releases the result set before SubeListesiYukle runs another query on the same
    // connection.
    q.finish();
    if (const Result<void> satir = AyarSatiriniUygula(row); !satir)
        return satir;
    Result<QList<SubeSecimi>> subeler = SubeListesiYukle(db, IsCokluSube);
    if (!subeler)
        return subeler.error();
    // Ekran has a value here because a successful AyarSatiriniUygula always assigns it.
    Ekran->subeListesi = std::move(subeler).value();
    return {};
}

Result<QList<SubeSecimi>> TProperties::SubeListesiYukle(const QSqlDatabase& db, bool multiBranch) {
    QList<SubeSecimi> out;
    sql::Query q(db);
    // Without multiple branches, the single branch comes from the settings table's own columns.
    const QString text = multiBranch ? QStringLiteral("SELECT SUBE_KODU,DEPO_KODU,SUBE_ADI FROM TB_SUBELER")
                                     : QStringLiteral("SELECT SUBE_KODU,DEPO_KODU,SUBE_ADI FROM TB_AYARLAR");
    if (!q.exec(text))
        return q.error();
    while (q.next()) {
        const QVariant sube = q.value(QStringLiteral("SUBE_KODU"));
        const QVariant depo = q.value(QStringLiteral("DEPO_KODU"));
        SubeSecimi s;
        s.caption = q.value(QStringLiteral("SUBE_ADI")).toString();
        // For example SUBE_KODU "1" and DEPO_KODU "3" give the value "13" and the tag 3. A
        // DEPO_KODU that is not a number gives tag 0.
        s.value = sube.toString() + depo.toString();
        s.tag = depo.toInt();
        out.append(s);
    }
    // next() also returns false on a fetch error, so the error is checked after the loop rather
    // than only at exec.
    if (q.error().isError())
        return q.error();
    return out;
}
