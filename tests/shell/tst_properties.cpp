// TProperties: built-in values, Ayarlar.ini (keys, migration, bad values) and
// the mapping of the server settings row onto the fields and screen effects.
#include "BuiltInKeys.h"
#include "Properties.h"
#include "TestKurulumu.h"
#include "Utilities.h"

#include <QSqlField>
#include <QTest>

#include <functional>

namespace {

// Enciphers a clear value with the program key from appKeys, giving the form TProperties expects
// to find in Ayarlar.ini. The "host in clear" and "port in clear" rows write plain text instead,
// to show that a value which does not decipher is not accepted.
QString sifrele(const QString& text) {
    return encipher(text, appKeys().programKey);
}

// Writes Ayarlar.ini into dir from "key=value" lines of the Connect section.
void iniYaz(const TestDir& dir, const QStringList& connect) {
    // The section header goes in first, so every following line falls under [Connect]. Each line,
    // the last included, ends with a newline; keys outside Connect cannot be written through this
    // helper.
    QByteArray text = "[Connect]\n";
    for (const QString& line : connect)
        text += line.toUtf8() + '\n';
    dir.write(QStringLiteral("Ayarlar.ini"), text);
}

// Points the ini access at a throwaway folder for one test.
struct IniKlasoru {
    // kurulum is declared before dir on purpose: members are initialised in declaration order, and
    // dir is bound to kurulum.dir(), so swapping the two would bind dir to an object not yet
    // constructed.
    TestKurulumu kurulum;
    const TestDir& dir = kurulum.dir();
};

// Every column of the settings row with a value of the server's type.
QSqlRecord tamSatir() {
    // Columns are grouped by the type the server returns, so each one gets a neutral value of that
    // type: an empty string for text, false for flags, 0 for integers and 0.0 for decimals. A test
    // then only overrides the columns it cares about, and the mapping sees every column it reads.
    static const QStringList metinler = {QStringLiteral("KATALOG_NAME"),
                                         QStringLiteral("teccat_adres"),
                                         QStringLiteral("VTSUNUCU_ADRES"),
                                         QStringLiteral("VTSUNUCU_USER"),
                                         QStringLiteral("VTSUNUCU_PASSWORD"),
                                         QStringLiteral("vtsunucu_dbase"),
                                         QStringLiteral("WEBADRESI"),
                                         QStringLiteral("SERINO"),
                                         QStringLiteral("VERSIYON"),
                                         QStringLiteral("ISK1NAME"),
                                         QStringLiteral("ISK2NAME"),
                                         QStringLiteral("ISK3NAME"),
                                         QStringLiteral("ISK4NAME"),
                                         QStringLiteral("ISK5NAME"),
                                         QStringLiteral("ISK6NAME"),
                                         QStringLiteral("ISK7NAME"),
                                         QStringLiteral("KMPISKONTOSU"),
                                         QStringLiteral("CEPISKNAME"),
                                         QStringLiteral("FATURA_MESAJ"),
                                         QStringLiteral("TUM_MESAJ"),
                                         QStringLiteral("PRG_BASLIK"),
                                         QStringLiteral("SIPARIS_LIMITMESAJ"),
                                         QStringLiteral("KARGO_LIMITMESAJ"),
                                         QStringLiteral("VADE_MESAJ"),
                                         QStringLiteral("PROJE_KODU"),
                                         QStringLiteral("AKTARIM_TIPI"),
                                         QStringLiteral("DEK_SERINO"),
                                         QStringLiteral("PRG_BILGI"),
                                         QStringLiteral("IADEURL"),
                                         QStringLiteral("STOKBAKIYECAPTION1"),
                                         QStringLiteral("STOKBAKIYECAPTION2"),
                                         QStringLiteral("STOKBAKIYECAPTION3"),
                                         QStringLiteral("STOKBAKIYECAPTION4"),
                                         QStringLiteral("KAMPANYA_ADRES"),
                                         QStringLiteral("DUYURU_ADRES"),
                                         QStringLiteral("SANALPOS_WEB_ADRESYENI"),
                                         QStringLiteral("SERIOTOGELSIN"),
                                         QStringLiteral("MUHASEBEONAY"),
                                         QStringLiteral("YASLANDIRMACIKSIN"),
                                         QStringLiteral("MUSTERIISIM"),
                                         QStringLiteral("YURUYENYAZI"),
                                         QStringLiteral("ALTBANNER"),
                                         QStringLiteral("FIYATSEKMESI"),
                                         QStringLiteral("MUADILGELSIN"),
                                         QStringLiteral("SIPARIS_UYARISI"),
                                         QStringLiteral("USTBANNER")};
    static const QStringList mantiklar = {QStringLiteral("ISKATALOG"),
                                          QStringLiteral("DOVIZ_ISVISIBLE"),
                                          QStringLiteral("HDOKUM_ISPASSWORD"),
                                          QStringLiteral("ISIRSALIYE"),
                                          QStringLiteral("FATURA_KILIT"),
                                          QStringLiteral("ISSEPETSORGU"),
                                          QStringLiteral("ISPRINTCHECK"),
                                          QStringLiteral("TUM_KILIT"),
                                          QStringLiteral("ISMINSIPARIS"),
                                          QStringLiteral("ISPLSCHANGE"),
                                          QStringLiteral("IS_SIPARISLIMIT"),
                                          QStringLiteral("IS_KARGOLIMIT"),
                                          QStringLiteral("YASLANDIRMA"),
                                          QStringLiteral("IRSALIYE_OZELDIZAYN"),
                                          QStringLiteral("KDVDAHIL"),
                                          QStringLiteral("ISSIPARISBAKIYE"),
                                          QStringLiteral("WEBOEM"),
                                          QStringLiteral("VADE_UYARI"),
                                          QStringLiteral("ISBAKIYETAKIBI"),
                                          QStringLiteral("ISKALEMNOT"),
                                          QStringLiteral("COKLUCARI"),
                                          QStringLiteral("IS_PROJE"),
                                          QStringLiteral("IS_AKTARIM"),
                                          QStringLiteral("MUADILVARYOK"),
                                          QStringLiteral("EKRAN_KARARTMA"),
                                          QStringLiteral("MUADIL_AYRIEKRAN"),
                                          QStringLiteral("IS_COKLUSUBE"),
                                          QStringLiteral("PUAN_AKTIF"),
                                          QStringLiteral("PUAN_URUN"),
                                          QStringLiteral("MUADILCOKLUEKLEME"),
                                          QStringLiteral("SIPARIS_DEGISIM"),
                                          QStringLiteral("SIPARIS_ISKONTODEGISTIREMESIN"),
                                          QStringLiteral("SANALPOS_EXTERNAL"),
                                          QStringLiteral("IADE_AKTIF"),
                                          QStringLiteral("CEKSENET_BUGUN_UYARI"),
                                          QStringLiteral("SEPET_HIZLICARI"),
                                          QStringLiteral("AYLIKBORC_GOSTER"),
                                          QStringLiteral("ISKAMPANYA"),
                                          QStringLiteral("SEPET_KARSILANABILIR"),
                                          QStringLiteral("IS_YOLDASIPMIKTARI"),
                                          QStringLiteral("KATALOG_GORUNUM"),
                                          QStringLiteral("SANALPOS_ISACTIVE")};
    static const QStringList tamsayilar = {
        QStringLiteral("YAZIHIZI"),    QStringLiteral("BANNER_SURE"),    QStringLiteral("BANNER_TEKRAR"),
        QStringLiteral("YAZI_TEKRAR"), QStringLiteral("VADE_GECMISGUN"), QStringLiteral("STOKBAKIYECOLON"),
        QStringLiteral("RENK1"),       QStringLiteral("RENK2"),          QStringLiteral("RENK3")};
    static const QStringList ondaliklar = {QStringLiteral("SIPARIS_LIMITTUTAR"),
                                           QStringLiteral("KARGO_LIMITTUTAR"),
                                           QStringLiteral("VADE_ALTLIMIT")};
    // ekle takes the field type from the value's metatype. A typed but null QVariant therefore
    // yields a null field of that type, which is how the null rows below are built.
    QSqlRecord r;
    auto ekle = [&r](const QString& name, const QVariant& value) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    };
    for (const QString& n : metinler)
        ekle(n, QString());
    for (const QString& n : mantiklar)
        ekle(n, false);
    for (const QString& n : tamsayilar)
        ekle(n, 0);
    for (const QString& n : ondaliklar)
        ekle(n, 0.0);
    // POS_IMAGE starts as a null byte array, so the "no POS image" row, which sets no columns,
    // expects an empty QByteArray on the screen side.
    ekle(QStringLiteral("POS_IMAGE"), QVariant(QMetaType(QMetaType::QByteArray)));
    ekle(QStringLiteral("RENK1"), QVariant(QMetaType(QMetaType::Int)));
    return r;
}

// Replaces the whole field rather than calling setValue, so a test can also change a column's
// type, for example putting the text "250.00" into the integer BANNER_TEKRAR column. The QVERIFY2
// returns only from this helper, so callers must check QTest::currentTestFailed afterwards.
void ayarla(QSqlRecord& r, const QString& name, const QVariant& value) {
    const int i = r.indexOf(name);
    QVERIFY2(i >= 0, qPrintable(name));
    QSqlField f(name, value.metaType());
    f.setValue(value);
    r.replace(i, f);
}

using Okuyucu = std::function<QVariant(const TProperties&)>;

// The screen effects exist only after a settings row has been applied. When Ekran is empty this
// returns a marker text instead of dereferencing the optional, so the comparison fails with a
// readable message rather than crashing.
QVariant ekranAlani(const TProperties& p, const std::function<QVariant(const AyarEkranEtkileri&)>& f) {
    return p.Ekran ? f(*p.Ekran) : QVariant(QStringLiteral("<ekran yok>"));
}

// An unset colour becomes the marker text and a set one becomes a qlonglong. Expected colour
// values in the data rows are therefore written as qlonglong, as in the RENK2 row.
QVariant renkDegeri(const std::optional<TColor>& c) {
    return c ? QVariant(qlonglong(*c)) : QVariant(QStringLiteral("varsayılan"));
}

// The fields a row test may look at, by name.
const QHash<QString, Okuyucu>& alanlar() {
    // The keys are the names used in the expected column of settingsRow_data; a name missing here
    // fails the row at the lookup in settingsRow. Plain names read TProperties fields directly,
    // while names starting with "ekran." read the screen-effects struct. The map is a
    // function-local static, built once on first use.
    static const QHash<QString, Okuyucu> map = {
        {QStringLiteral("BannerLeftTekrar"),
         [](const TProperties& p) { return QVariant(p.BannerLeftTekrar); }},
        {QStringLiteral("BannerRightTekrar"),
         [](const TProperties& p) { return QVariant(p.BannerRightTekrar); }},
        {QStringLiteral("FootherTekrar"), [](const TProperties& p) { return QVariant(p.FootherTekrar); }},
        {QStringLiteral("BannerSure"), [](const TProperties& p) { return QVariant(p.BannerSure); }},
        {QStringLiteral("SeriOtomatik"), [](const TProperties& p) { return QVariant(p.SeriOtomatik); }},
        {QStringLiteral("MuhasebeOnay"), [](const TProperties& p) { return QVariant(p.MuhasebeOnay); }},
        {QStringLiteral("MuadilGelsin"), [](const TProperties& p) { return QVariant(p.MuadilGelsin); }},
        {QStringLiteral("SiparisUyarisi"), [](const TProperties& p) { return QVariant(p.SiparisUyarisi); }},
        {QStringLiteral("Yaslandirma"), [](const TProperties& p) { return QVariant(p.Yaslandirma); }},
        {QStringLiteral("FooterIsActive"), [](const TProperties& p) { return QVariant(p.FooterIsActive); }},
        {QStringLiteral("vtPassword"), [](const TProperties& p) { return QVariant(p.vtPassword); }},
        {QStringLiteral("vtHostName"), [](const TProperties& p) { return QVariant(p.vtHostName); }},
        {QStringLiteral("AktarimSirketi"), [](const TProperties& p) { return QVariant(p.AktarimSirketi); }},
        {QStringLiteral("katalogAdresi"), [](const TProperties& p) { return QVariant(p.katalogAdresi); }},
        {QStringLiteral("DovizVisible"), [](const TProperties& p) { return QVariant(p.DovizVisible); }},
        {QStringLiteral("IsCokluSube"), [](const TProperties& p) { return QVariant(p.IsCokluSube); }},
        {QStringLiteral("SiparisLimitTutar"),
         [](const TProperties& p) { return QVariant(p.SiparisLimitTutar); }},
        {QStringLiteral("Vade_GecmisGun"), [](const TProperties& p) { return QVariant(p.Vade_GecmisGun); }},
        {QStringLiteral("IskKolon3"), [](const TProperties& p) { return QVariant(p.IskKolon3); }},
        {QStringLiteral("CepIsk"), [](const TProperties& p) { return QVariant(p.CepIsk); }},
        {QStringLiteral("Company"), [](const TProperties& p) { return QVariant(p.Company); }},
        {QStringLiteral("StokDurum"), [](const TProperties& p) { return QVariant(p.StokDurum); }},
        {QStringLiteral("StokDurumCaption"),
         [](const TProperties& p) { return QVariant(p.StokDurumCaption); }},
        {QStringLiteral("StokDurumCaption3"),
         [](const TProperties& p) { return QVariant(p.StokDurumCaption3); }},
        {QStringLiteral("PuanDeger"), [](const TProperties& p) { return QVariant(p.PuanDeger); }},
        {QStringLiteral("PosExternal"), [](const TProperties& p) { return QVariant(p.PosExternal); }},
        {QStringLiteral("SanalPos"), [](const TProperties& p) { return QVariant(p.SanalPos); }},
        {QStringLiteral("KampanyaSekmesi"), [](const TProperties& p) { return QVariant(p.KampanyaSekmesi); }},
        {QStringLiteral("ekran.altBanner"),
         [](const TProperties& p) {
             // Every "ekran." entry goes through ekranAlani, so a row that expects a screen value
             // also fails cleanly when Ekran was never filled.
             return ekranAlani(p, [](const auto& e) { return QVariant(e.altBanner); });
         }},
        {QStringLiteral("ekran.ustBanner"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.ustBanner); });
         }},
        {QStringLiteral("ekran.musteriIsimBar"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.musteriIsimBar); });
         }},
        {QStringLiteral("ekran.yuruyenYazi"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.yuruyenYazi); });
         }},
        {QStringLiteral("ekran.fiyatSekmesi"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.fiyatSekmesi); });
         }},
        {QStringLiteral("ekran.katalogButonuGorunur"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.katalogButonuGorunur); });
         }},
        {QStringLiteral("ekran.katalogCaption"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.katalogCaption); });
         }},
        {QStringLiteral("ekran.prgBilgi"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.prgBilgi); });
         }},
        {QStringLiteral("ekran.kampanyaButonu"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.kampanyaButonu); });
         }},
        {QStringLiteral("ekran.aylikBorcPaneli"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.aylikBorcPaneli); });
         }},
        {QStringLiteral("ekran.posGizli"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.posGizli); });
         }},
        {QStringLiteral("ekran.iadeButonu"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.iadeButonu); });
         }},
        {QStringLiteral("ekran.subeSecimiGorunur"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.subeSecimiGorunur); });
         }},
        {QStringLiteral("ekran.sepetKarsilanabilir"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.sepetKarsilanabilir); });
         }},
        {QStringLiteral("ekran.katalogGorunum"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return QVariant(e.katalogGorunum); });
         }},
        {QStringLiteral("ekran.renk1"),
         [](const TProperties& p) {
             // Both colours are optional, so they pass through renkDegeri and compare as either a
             // number or the default marker.
             return ekranAlani(p, [](const auto& e) { return renkDegeri(e.renk1); });
         }},
        {QStringLiteral("ekran.renk2"),
         [](const TProperties& p) {
             return ekranAlani(p, [](const auto& e) { return renkDegeri(e.renk2); });
         }},
        {QStringLiteral("ekran.posImage"),
         [](const TProperties& p) {
             // The image bytes are compared as a QByteArray, so a null column must come back as an
             // empty array for the "no POS image" row to pass.
             return ekranAlani(p, [](const auto& e) { return QVariant(e.posImage); });
         }},
    };
    return map;
}

using Degerler = QList<QPair<QString, QVariant>>;

} // namespace

// Registering Degerler as a metatype is what lets addColumn<Degerler> and QFETCH carry the column
// and expectation lists as test data.
Q_DECLARE_METATYPE(Degerler)

class TestProperties : public QObject {
    Q_OBJECT
private slots:
    // With an empty ini folder and no file written, every connection value comes from the built-in
    // set. GetPort reports the built-in port and sets ok, since no Port key can be malformed.
    void builtInConnectionValuesMatchTheDemoServer() {
        IniKlasoru ini;
        const TProperties p;
        QCOMPARE(p.kullaniciAdi(), QStringLiteral("b2b"));
        QCOMPARE(p.sifre(), QStringLiteral("B2b.Demo.2026"));
        QCOMPARE(p.veritabani(), QStringLiteral("B2BDEMO"));
        bool ok = false;
        QCOMPARE(p.GetPort(&ok), 14330);
        QVERIFY(ok);
        // The stored forms are enciphered, never the clear values.
        QVERIFY(!p.FUserName.contains(QStringLiteral("b2b")));
        QVERIFY(!p.FPassword.contains(QStringLiteral("Demo")));
        // The current built-in host must decipher to the loopback address. The retired one is only
        // required to decipher to something non-empty, so the test pins down no value for it.
        QCOMPARE(decipher(p.yerlesik().yeniHostSifreli, appKeys().programKey), QStringLiteral("127.0.0.1"));
        QVERIFY(!decipher(p.yerlesik().eskiHostSifreli, appKeys().programKey).isEmpty());
        // An 11-byte secret stored as 15 characters matches six bits per character with no
        // padding, because 88 bits need 15 characters. A change in the encoding scheme shows up
        // here as a length mismatch.
        QCOMPARE(radix64Decode(p.FEmailPass).size(), 11);
        QCOMPARE(p.FEmailPass.size(), 15);
        QCOMPARE(p.FProgramKey.size(), 16);
        // The POS key and the program key are required to be the same value.
        QCOMPARE(p.FPOSKey, p.FProgramKey);
    }

    // Fixed values that do not depend on Ayarlar.ini or the database. The last check shows that
    // the screen effects stay empty until AyarSatiriniUygula runs.
    void buildConstants() {
        IniKlasoru ini;
        const TProperties p;
        QCOMPARE(p.FCompanyBr, QStringLiteral("Melvan"));
        QCOMPARE(p.MesajBaslik, QStringLiteral("MELVAN"));
        QCOMPARE(p.MusteriID, QStringLiteral("10"));
        QCOMPARE(p.EuroID, 2);
        QCOMPARE(p.DolarID, 1);
        QVERIFY(p.QYNHost);
        QVERIFY(p.EskiIconlar);
        QVERIFY(!p.FLocalConnection);
        QCOMPARE(p.FP_FormColor, TColor(14143688));
        QCOMPARE(p.FP_GridNextColor, TColor(0xB9FFFF));
        QCOMPARE(p.FP_GridActiveColor, clHighlight);
        QCOMPARE(p.YonetimReg, QStringLiteral("\\QYN\\Melvan_YonetimModulu"));
        QCOMPARE(p.BannerLeftTekrar, 0);
        QVERIFY(!p.Ekran.has_value());
    }

    // Each row writes the given Connect lines, optionally turns local mode on, and then checks the
    // chosen host, the service host and the result of GetPort.
    void connectValues_data() {
        QTest::addColumn<QStringList>("connect"); // lines of [Connect]; empty list: no file
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("servisHost");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("portHatasi"); // part of the message, empty when valid

        // With no file there is no host at all, and the built-in port is reported as valid.
        QTest::newRow("no file") << QStringList() << false << QString() << QString() << 14330 << QString();
        QTest::newRow("host and port")
            << QStringList{QStringLiteral("Host=") + sifrele(QStringLiteral("db.firma")),
                           QStringLiteral("Port=") + sifrele(QStringLiteral("1433"))}
            << false << QStringLiteral("db.firma") << QStringLiteral("db.firma") << 1433 << QString();
        // The full "server\instance" text is the host, while the service host keeps only the part
        // before the backslash, so "srv\SQL2019" gives "srv". The port still falls back to the
        // default.
        QTest::newRow("instance") << QStringList{QStringLiteral("Host=") +
                                                 sifrele(QStringLiteral("srv\\SQL2019"))}
                                  << false << QStringLiteral("srv\\SQL2019") << QStringLiteral("srv") << 14330
                                  << QString();
        // In local mode only Host_Local is read. A Host value alone leaves the host empty and is
        // not used as a fallback.
        QTest::newRow("local without Host_Local")
            << QStringList{QStringLiteral("Host=") + sifrele(QStringLiteral("uzak"))} << true << QString()
            << QString() << 14330 << QString();
        QTest::newRow("local") << QStringList{QStringLiteral("Host=") + sifrele(QStringLiteral("uzak")),
                                              QStringLiteral("Host_Local=") +
                                                  sifrele(QStringLiteral("10.0.0.5"))}
                               << true << QStringLiteral("10.0.0.5") << QStringLiteral("10.0.0.5") << 14330
                               << QString();
        // A plain-text Host does not decipher and is treated as no host, not as the literal text.
        QTest::newRow("host in clear") << QStringList{QStringLiteral("Host=sunucu")} << false << QString()
                                       << QString() << 14330 << QString();
        // For a bad Port value, GetPort returns 0 and clears ok instead of falling back to the
        // built-in default. The message quotes the raw deciphered text.
        QTest::newRow("port not a number")
            << QStringList{QStringLiteral("Port=") + sifrele(QStringLiteral("14x30"))} << false << QString()
            << QString() << 0 << QStringLiteral("geçerli bir port numarası değil: \"14x30\"");
        // 70000 lies above the largest TCP port, 65535, and the "port zero" row shows that 0 is
        // rejected as well.
        QTest::newRow("port out of range")
            << QStringList{QStringLiteral("Port=") + sifrele(QStringLiteral("70000"))} << false << QString()
            << QString() << 0 << QStringLiteral("\"70000\"");
        QTest::newRow("port zero") << QStringList{QStringLiteral("Port=") + sifrele(QStringLiteral("0"))}
                                   << false << QString() << QString() << 0 << QStringLiteral("\"0\"");
        // A plain-text Port fails at the deciphering step, which the message reports differently
        // from a value that deciphers but is not a valid number.
        QTest::newRow("port in clear") << QStringList{QStringLiteral("Port=1433")} << false << QString()
                                       << QString() << 0 << QStringLiteral("çözülemedi");
        // An empty Port key is still an error, and its message names the key rather than a value.
        QTest::newRow("empty port") << QStringList{QStringLiteral("Port=")} << false << QString() << QString()
                                    << 0 << QStringLiteral("Port");
    }

    void connectValues() {
        QFETCH(QStringList, connect);
        QFETCH(bool, local);
        QFETCH(QString, host);
        QFETCH(QString, servisHost);
        QFETCH(int, port);
        QFETCH(QString, portHatasi);

        // The file is written only for non-empty lists, so the "no file" row really runs without
        // an Ayarlar.ini.
        IniKlasoru ini;
        if (!connect.isEmpty())
            iniYaz(ini.dir, connect);
        TProperties p;
        // The local flag must be set before the host is read, because it decides between Host and
        // Host_Local.
        p.SetLocalConnection(local);
        QCOMPARE(p.FLocalConnection, local);
        QCOMPARE(p.GetHostName(), host);
        QCOMPARE(p.GetServisHost(), servisHost);
        // ok starts as true, so rows that expect a failure prove that GetPort itself clears it.
        bool ok = true;
        QString hata;
        QCOMPARE(p.GetPort(&ok, &hata), port);
        QCOMPARE(ok, portHatasi.isEmpty());
        // The message is matched by substring, so the expected part may be a whole sentence or
        // just the quoted value.
        if (!portHatasi.isEmpty())
            QVERIFY2(hata.contains(portHatasi), qPrintable(hata));
    }

    // The same "srv\INST" text loses its instance part under the built-in brand, as the "instance"
    // row shows. Once FCompanyBr is changed, GetServisHost returns it whole, so the cut depends on
    // the brand value read at call time.
    void servisHostOfAnotherBrandIsTheWholeText() {
        IniKlasoru ini;
        iniYaz(ini.dir, {QStringLiteral("Host=") + sifrele(QStringLiteral("srv\\INST"))});
        TProperties p;
        p.FCompanyBr = QStringLiteral("Baska");
        QCOMPARE(p.GetServisHost(), QStringLiteral("srv\\INST"));
    }

    // The login values in the ini replace the built-in ones. The password contains ';' and '}',
    // characters that carry meaning in ini files and connection strings, and it must come back
    // unchanged after deciphering.
    void loginOverridesFromIni() {
        IniKlasoru ini;
        iniYaz(ini.dir, {QStringLiteral("UserName=") + sifrele(QStringLiteral("kurulum")),
                         QStringLiteral("Password=") + sifrele(QStringLiteral("p;w}d")),
                         QStringLiteral("Database=") + sifrele(QStringLiteral("FIRMA2"))});
        const TProperties p;
        QCOMPARE(p.kullaniciAdi(), QStringLiteral("kurulum"));
        QCOMPARE(p.sifre(), QStringLiteral("p;w}d"));
        QCOMPARE(p.veritabani(), QStringLiteral("FIRMA2"));
    }

    // Numeric text counts as true when it is not zero, so "-1" and "5" are on. "True" and "true"
    // are on, while empty text and "E" are off. The settings-row data expects "E" to switch
    // several columns on, so those columns are read by a different rule than this one.
    void textToBoolean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("-1") << QStringLiteral("-1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("5") << QStringLiteral("5") << true;
        QTest::newRow("True") << QStringLiteral("True") << true;
        QTest::newRow("true") << QStringLiteral("true") << true;
        QTest::newRow("False") << QStringLiteral("False") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("E") << QStringLiteral("E") << false;
    }

    void textToBoolean() {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(TProperties::metinMantik(text), value);
    }

    // The file has Host and Host_Local but no login keys, so the first block checks the defaults.
    // The second block saves the login choices and checks that they are read back.
    void loginConveniences() {
        IniKlasoru ini;
        iniYaz(ini.dir, {QStringLiteral("Host=") + sifrele(QStringLiteral("uzak")),
                         QStringLiteral("Host_Local=") + sifrele(QStringLiteral("yerel"))});
        TProperties p;
        // Without the keys: no code, "Local" off (so Host is used), not remembered.
        QVERIFY(p.GirisKodu().isEmpty());
        QVERIFY(!p.GirisLocal());
        QVERIFY(!p.GirisSifreHatirla());
        p.SetLocalConnection(p.GirisLocal());
        QCOMPARE(p.GetHostName(), QStringLiteral("uzak"));

        // GirisKaydet stores the code and the terminal number, and GirisKutulariniKaydet stores
        // the two checkboxes. The checks below show that true is written as -1 and false as 0,
        // which metinMantik reads back as on and off.
        p.GirisKaydet(QStringLiteral("BAYI01"), 3);
        p.GirisKutulariniKaydet(true, false);
        const QByteArray text = ini.dir.read(QStringLiteral("Ayarlar.ini"));
        // The raw file text is searched so the test pins the exact key spelling and value format,
        // not just the round trip through the getters.
        QVERIFY2(text.contains("local=-1"), text.constData());
        QVERIFY2(text.contains("PassChk=0"), text.constData());
        QVERIFY2(text.contains("Terminal=3"), text.constData());
        QCOMPARE(p.GirisKodu(), QStringLiteral("BAYI01"));
        QVERIFY(p.GirisLocal());
        // Saving does not change FLocalConnection. The flag is applied again before the host
        // switches to the Host_Local value.
        p.SetLocalConnection(p.GirisLocal());
        QCOMPARE(p.GetHostName(), QStringLiteral("yerel"));
        // The Connect section is left as it was.
        QCOMPARE(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Connect"), QStringLiteral("Host")),
                 sifrele(QStringLiteral("uzak")));
    }

    // Each row gives the Host value to write, or an empty text for no Host key, and says whether
    // constructing TProperties is expected to replace it.
    void retiredHostIsMigrated_data() {
        QTest::addColumn<QString>("host"); // "" = no Host key
        QTest::addColumn<bool>("rewritten");
        const TPropertiesYerlesik y = TPropertiesYerlesik::varsayilan();
        // The retired built-in cipher text is migrated as it stands.
        QTest::newRow("retired default") << y.eskiHostSifreli << true;
        // The same retired host enciphered anew is migrated too, so the match is expected on the
        // deciphered value whether or not the cipher text is byte-for-byte the same.
        QTest::newRow("retired value, enciphered again")
            << sifrele(decipher(y.eskiHostSifreli, appKeys().programKey)) << true;
        QTest::newRow("other host") << sifrele(QStringLiteral("baska.sunucu")) << false;
        QTest::newRow("current default") << y.yeniHostSifreli << false;
        // With no Host key a file is still written, holding only a Port key, so the migration runs
        // against an existing file. The expectation is that no Host key appears, which reads back
        // as empty.
        QTest::newRow("no Host") << QString() << false;
    }

    // Migration happens during construction alone, before any getter is called, and is observed by
    // reading the file back.
    void retiredHostIsMigrated() {
        QFETCH(QString, host);
        QFETCH(bool, rewritten);
        IniKlasoru ini;
        iniYaz(ini.dir, host.isEmpty() ? QStringList{QStringLiteral("Port=") + sifrele(QStringLiteral("1"))}
                                       : QStringList{QStringLiteral("Host=") + host});
        const TProperties p;
        const QString after =
            iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Connect"), QStringLiteral("Host"));
        if (rewritten) {
            // A migrated file holds the current built-in cipher text, and the host then resolves
            // to the loopback address.
            QCOMPARE(after, p.yerlesik().yeniHostSifreli);
            QCOMPARE(p.GetHostName(), QStringLiteral("127.0.0.1"));
        } else {
            QCOMPARE(after, host);
        }
    }

    void settingsRow_data() {
        QTest::addColumn<Degerler>("columns");
        QTest::addColumn<Degerler>("expected");

        // Builds one BANNER_TEKRAR column and the expectation that all three repeat counts take
        // the same resulting value.
        auto tekrar = [](const QVariant& v, int beklenen) {
            return QList<Degerler>{{{QStringLiteral("BANNER_TEKRAR"), v}},
                                   {{QStringLiteral("BannerLeftTekrar"), beklenen},
                                    {QStringLiteral("BannerRightTekrar"), beklenen},
                                    {QStringLiteral("FootherTekrar"), beklenen}}};
        };
        // Values at or below 100 and a null column all give 100: -5, 0, 99 and 100 become 100. 150
        // is kept, and the text "250.00" is converted to the number 250, so a decimal string in an
        // integer column is accepted.
        for (const auto& [name, v, e] :
             {std::tuple{"BANNER_TEKRAR 0", QVariant(0), 100},
              std::tuple{"BANNER_TEKRAR -5", QVariant(-5), 100},
              std::tuple{"BANNER_TEKRAR 99", QVariant(99), 100},
              std::tuple{"BANNER_TEKRAR 100", QVariant(100), 100},
              std::tuple{"BANNER_TEKRAR 150", QVariant(150), 150},
              std::tuple{"BANNER_TEKRAR null", QVariant(QMetaType(QMetaType::Int)), 100},
              std::tuple{"BANNER_TEKRAR decimal text", QVariant(QStringLiteral("250.00")), 250}}) {
            // t[0] is the column list and t[1] is the list of expected fields.
            const auto t = tekrar(v, e);
            QTest::newRow(name) << t[0] << t[1];
        }

        // Only the exact uppercase "E" turns SeriOtomatik on. Lowercase "e", the word "EVET" and a
        // null text all leave it off.
        const Degerler e = {{QStringLiteral("SERIOTOGELSIN"), QStringLiteral("E")}};
        QTest::newRow("SERIOTOGELSIN E") << e << Degerler{{QStringLiteral("SeriOtomatik"), true}};
        QTest::newRow("SERIOTOGELSIN e") << Degerler{{QStringLiteral("SERIOTOGELSIN"), QStringLiteral("e")}}
                                         << Degerler{{QStringLiteral("SeriOtomatik"), false}};
        QTest::newRow("SERIOTOGELSIN EVET")
            << Degerler{{QStringLiteral("SERIOTOGELSIN"), QStringLiteral("EVET")}}
            << Degerler{{QStringLiteral("SeriOtomatik"), false}};
        QTest::newRow("SERIOTOGELSIN null")
            << Degerler{{QStringLiteral("SERIOTOGELSIN"), QVariant(QMetaType(QMetaType::QString))}}
            << Degerler{{QStringLiteral("SeriOtomatik"), false}};
        // Each of these E/H text columns drives one switch, either a TProperties field or a screen
        // flag, and "E" turns every one of them on.
        QTest::newRow("E-texts on") << Degerler{{QStringLiteral("MUHASEBEONAY"), QStringLiteral("E")},
                                                {QStringLiteral("MUADILGELSIN"), QStringLiteral("E")},
                                                {QStringLiteral("SIPARIS_UYARISI"), QStringLiteral("E")},
                                                {QStringLiteral("MUSTERIISIM"), QStringLiteral("E")},
                                                {QStringLiteral("YURUYENYAZI"), QStringLiteral("E")},
                                                {QStringLiteral("FIYATSEKMESI"), QStringLiteral("E")},
                                                {QStringLiteral("USTBANNER"), QStringLiteral("E")}}
                                    << Degerler{{QStringLiteral("MuhasebeOnay"), true},
                                                {QStringLiteral("MuadilGelsin"), true},
                                                {QStringLiteral("SiparisUyarisi"), true},
                                                {QStringLiteral("ekran.musteriIsimBar"), true},
                                                {QStringLiteral("ekran.yuruyenYazi"), true},
                                                {QStringLiteral("ekran.fiyatSekmesi"), true},
                                                {QStringLiteral("ekran.ustBanner"), true}};
        // "H" and lowercase "h" both leave their switches off.
        QTest::newRow("E-texts H") << Degerler{{QStringLiteral("MUHASEBEONAY"), QStringLiteral("H")},
                                               {QStringLiteral("YURUYENYAZI"), QStringLiteral("H")},
                                               {QStringLiteral("USTBANNER"), QStringLiteral("h")}}
                                   << Degerler{{QStringLiteral("MuhasebeOnay"), false},
                                               {QStringLiteral("ekran.yuruyenYazi"), false},
                                               {QStringLiteral("ekran.ustBanner"), false}};
        // ALTBANNER sets both the screen's bottom banner and FooterIsActive from the same test, so
        // any text other than "E" turns both off.
        QTest::newRow("ALTBANNER E") << Degerler{{QStringLiteral("ALTBANNER"), QStringLiteral("E")}}
                                     << Degerler{{QStringLiteral("ekran.altBanner"), true},
                                                 {QStringLiteral("FooterIsActive"), true}};
        QTest::newRow("ALTBANNER other") << Degerler{{QStringLiteral("ALTBANNER"), QStringLiteral("X")}}
                                         << Degerler{{QStringLiteral("ekran.altBanner"), false},
                                                     {QStringLiteral("FooterIsActive"), false}};
        // YASLANDIRMACIKSIN overrides the YASLANDIRMA flag in both directions. The text column
        // must therefore be applied after the boolean one, or these two rows would flip.
        QTest::newRow("YASLANDIRMA overwritten off")
            << Degerler{{QStringLiteral("YASLANDIRMA"), true},
                        {QStringLiteral("YASLANDIRMACIKSIN"), QStringLiteral("H")}}
            << Degerler{{QStringLiteral("Yaslandirma"), false}};
        QTest::newRow("YASLANDIRMA overwritten on")
            << Degerler{{QStringLiteral("YASLANDIRMA"), false},
                        {QStringLiteral("YASLANDIRMACIKSIN"), QStringLiteral("E")}}
            << Degerler{{QStringLiteral("Yaslandirma"), true}};
        // The password column holds radix64 text and is expected decoded in vtPassword, non-ASCII
        // letter included. The lowercase vtsunucu_dbase column feeds AktarimSirketi.
        QTest::newRow("ERP values")
            << Degerler{{QStringLiteral("VTSUNUCU_ADRES"), QStringLiteral("erp\\NETSIS")},
                        {QStringLiteral("VTSUNUCU_PASSWORD"), radix64Encode(QStringLiteral("Gizli.Şifre1"))},
                        {QStringLiteral("vtsunucu_dbase"), QStringLiteral("NETSIS2026")}}
            << Degerler{{QStringLiteral("vtHostName"), QStringLiteral("erp\\NETSIS")},
                        {QStringLiteral("vtPassword"), QStringLiteral("Gizli.Şifre1")},
                        {QStringLiteral("AktarimSirketi"), QStringLiteral("NETSIS2026")}};
        // Flags are accepted as bool, as integer 1 and as the texts "1" and "0". IS_COKLUSUBE also
        // makes branch selection visible on screen.
        QTest::newRow("Booleans from bit, int and text")
            << Degerler{{QStringLiteral("DOVIZ_ISVISIBLE"), true},
                        {QStringLiteral("IS_COKLUSUBE"), 1},
                        {QStringLiteral("PUAN_URUN"), QStringLiteral("1")},
                        {QStringLiteral("SANALPOS_ISACTIVE"), QStringLiteral("0")}}
            << Degerler{{QStringLiteral("DovizVisible"), true},
                        {QStringLiteral("IsCokluSube"), true},
                        {QStringLiteral("PuanDeger"), true},
                        {QStringLiteral("SanalPos"), false},
                        {QStringLiteral("ekran.subeSecimiGorunur"), true}};
        // A null value in a boolean column is read as off.
        QTest::newRow("null Boolean is off")
            << Degerler{{QStringLiteral("DOVIZ_ISVISIBLE"), QVariant(QMetaType(QMetaType::Bool))}}
            << Degerler{{QStringLiteral("DovizVisible"), false}};
        // Numbers keep their value and type, for example 1500.5 stays a double. STOKBAKIYECAPTION1
        // is expected in StokDurumCaption and STOKBAKIYECAPTION4 in StokDurumCaption3, so the
        // caption numbering differs between column and field.
        QTest::newRow("numbers and texts")
            << Degerler{{QStringLiteral("SIPARIS_LIMITTUTAR"), 1500.5},
                        {QStringLiteral("VADE_GECMISGUN"), 45},
                        {QStringLiteral("BANNER_SURE"), 18},
                        {QStringLiteral("ISK3NAME"), QStringLiteral("İsk 3")},
                        {QStringLiteral("CEPISKNAME"), QStringLiteral("CEP")},
                        {QStringLiteral("PRG_BASLIK"), QStringLiteral("Melvan B2B")},
                        {QStringLiteral("teccat_adres"), QStringLiteral("https://katalog.example/")},
                        {QStringLiteral("STOKBAKIYECOLON"), 2},
                        {QStringLiteral("STOKBAKIYECAPTION1"), QStringLiteral("Merkez")},
                        {QStringLiteral("STOKBAKIYECAPTION4"), QStringLiteral("Toplam")}}
            << Degerler{{QStringLiteral("SiparisLimitTutar"), 1500.5},
                        {QStringLiteral("Vade_GecmisGun"), 45},
                        {QStringLiteral("BannerSure"), 18},
                        {QStringLiteral("IskKolon3"), QStringLiteral("İsk 3")},
                        {QStringLiteral("CepIsk"), QStringLiteral("CEP")},
                        {QStringLiteral("Company"), QStringLiteral("Melvan B2B")},
                        {QStringLiteral("katalogAdresi"), QStringLiteral("https://katalog.example/")},
                        {QStringLiteral("StokDurum"), 2},
                        {QStringLiteral("StokDurumCaption"), QStringLiteral("Merkez")},
                        {QStringLiteral("StokDurumCaption3"), QStringLiteral("Toplam")}};
        // Several columns feed both a field and a screen flag: ISKAMPANYA sets KampanyaSekmesi and
        // the campaign button, and SANALPOS_EXTERNAL sets PosExternal and hides the POS view.
        // ISKATALOG and KATALOG_NAME together drive the catalogue button and its caption.
        QTest::newRow("screen switches")
            << Degerler{{QStringLiteral("ISKATALOG"), true},
                        {QStringLiteral("KATALOG_NAME"), QStringLiteral("E-Katalog")},
                        {QStringLiteral("PRG_BILGI"), QStringLiteral("Destek: 0212")},
                        {QStringLiteral("ISKAMPANYA"), true},
                        {QStringLiteral("AYLIKBORC_GOSTER"), true},
                        {QStringLiteral("SEPET_KARSILANABILIR"), true},
                        {QStringLiteral("KATALOG_GORUNUM"), true},
                        {QStringLiteral("IADE_AKTIF"), true},
                        {QStringLiteral("SANALPOS_EXTERNAL"), true}}
            << Degerler{{QStringLiteral("ekran.katalogButonuGorunur"), true},
                        {QStringLiteral("ekran.katalogCaption"), QStringLiteral("E-Katalog")},
                        {QStringLiteral("ekran.prgBilgi"), QStringLiteral("Destek: 0212")},
                        {QStringLiteral("KampanyaSekmesi"), true},
                        {QStringLiteral("ekran.kampanyaButonu"), true},
                        {QStringLiteral("ekran.aylikBorcPaneli"), true},
                        {QStringLiteral("ekran.sepetKarsilanabilir"), true},
                        {QStringLiteral("ekran.katalogGorunum"), true},
                        {QStringLiteral("ekran.iadeButonu"), true},
                        {QStringLiteral("PosExternal"), true},
                        {QStringLiteral("ekran.posGizli"), true}};
        // A null colour column leaves the screen colour unset, shown as the default marker, while
        // a number is kept as it is.
        QTest::newRow("colours: null is the default")
            << Degerler{{QStringLiteral("RENK1"), QVariant(QMetaType(QMetaType::Int))},
                        {QStringLiteral("RENK2"), 13041606}}
            << Degerler{{QStringLiteral("ekran.renk1"), QStringLiteral("varsayılan")},
                        {QStringLiteral("ekran.renk2"), qlonglong(13041606)}};
        // Twelve bytes given with an explicit length. They are expected on screen byte for byte,
        // with no decoding or checking of the image.
        const QByteArray png("\x89PNG\r\n\x1a\n0000", 12);
        QTest::newRow("POS image") << Degerler{{QStringLiteral("POS_IMAGE"), png}}
                                   << Degerler{{QStringLiteral("ekran.posImage"), png}};
        // With no columns changed, POS_IMAGE stays the null field from tamSatir and comes back as
        // an empty array.
        QTest::newRow("no POS image")
            << Degerler{} << Degerler{{QStringLiteral("ekran.posImage"), QByteArray()}};
    }

    // Starts from the full neutral row, applies only the row's columns and then compares just the
    // listed fields, so unrelated mapping changes do not break unrelated rows.
    void settingsRow() {
        QFETCH(Degerler, columns);
        QFETCH(Degerler, expected);
        IniKlasoru ini;
        QSqlRecord row = tamSatir();
        for (const auto& [name, value] : columns) {
            ayarla(row, name, value);
            // ayarla's own QVERIFY2 can only return from the helper, so a misspelled column name
            // is stopped here before the mapping runs.
            if (QTest::currentTestFailed())
                return;
        }
        TProperties p;
        // The apply result carries an sql::Error, and its text is printed when the apply fails
        // unexpectedly.
        const sql::Error hata = p.AyarSatiriniUygula(row).error();
        QVERIFY2(!hata.isError(), qPrintable(hata.text));
        // A successful apply must always fill the screen effects, since every "ekran." lookup
        // depends on them.
        QVERIFY(p.Ekran.has_value());
        for (const auto& [field, value] : expected) {
            QVERIFY2(alanlar().contains(field), qPrintable(field));
            // The reader is looked up by name and applied to p. Values are compared as QVariants,
            // so the expected value must also match in type, which is why the colour row uses
            // qlonglong.
            const QVariant actual = alanlar().value(field)(p);
            QVERIFY2(
                actual == value,
                qPrintable(QStringLiteral("%1: %2 != %3").arg(field, actual.toString(), value.toString())));
        }
    }

    // RENK2 is removed so the mapping meets a missing column part-way through. The three
    // switched-on columns show which assignments happen before that point and which are never
    // reached.
    void missingColumnStopsTheMapping() {
        IniKlasoru ini;
        QSqlRecord row = tamSatir();
        ayarla(row, QStringLiteral("IADE_AKTIF"), true);
        ayarla(row, QStringLiteral("SANALPOS_ISACTIVE"), true);
        ayarla(row, QStringLiteral("ALTBANNER"), QStringLiteral("E"));
        row.remove(row.indexOf(QStringLiteral("RENK2")));
        TProperties p;
        // The error text names the first missing column in a fixed format.
        const sql::Error hata = p.AyarSatiriniUygula(row).error();
        QVERIFY(hata.isError());
        QCOMPARE(hata.text, QStringLiteral("Field 'RENK2' not found"));
        // Columns before the missing one were applied, later ones were not.
        QVERIFY(p.IadeAktif);
        // SANALPOS_ISACTIVE and ALTBANNER were set to on in the row but keep their defaults,
        // because they are read after RENK2.
        QVERIFY(!p.SanalPos);
        QVERIFY(!p.FooterIsActive);
    }
};

// Runs the tests without a GUI application object; nothing here creates widgets.
QTEST_GUILESS_MAIN(TestProperties)
#include "tst_properties.moc"
