/*
 * Checks ensureDemoDatabases, which creates or reuses a company database and an ERP database and
 * returns the configuration that serves them. A sample of 2,000 products, built once in
 * initTestCase, supports the read-only checks: column types, text encoding, content, logins, stock
 * states, prices and equivalents. Tests that need other options, or that write, build their own
 * pair in a temporary folder. Db opens the generated files directly through sqlite3 and reads them
 * as text. dump hashes whole databases, so identical options can be shown to give byte-equal
 * content.
 */
#include "Demo.h"
#include "TestDir.h"
#include "Utilities.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <memory>

using namespace standin;
using namespace standin::demo;

namespace {

// Every generation receives this fixed reference day, so generated content does not depend on the
// day the tests run.
const QDate kDay(2026, 6, 15);

// A read-write sqlite3 connection for looking inside a generated database.
class Db {
public:
    // Opens an existing file for reading and writing without creating it; failure ends the whole
    // test program.
    explicit Db(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Db() { sqlite3_close(m_db); }
    sqlite3* handle() const { return m_db; }

    // Every row of a query, values as text ("NULL" for null).
    QList<QStringList> rows(const QString& sql) const {
        QList<QStringList> result;
        // A statement that fails to prepare yields a null pointer, and the loop then reads no
        // rows, so the result is an empty list rather than a failure.
        sqlite3_stmt* stmt = prepare(sql);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // sqlite3 returns numbers as their text form and SQL NULL as a null pointer; the
                // null becomes the word NULL here.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            result << row;
        }
        sqlite3_finalize(stmt);
        return result;
    }
    // Gives an empty string when there is no row or no column, the same as an empty first cell.
    QString value(const QString& sql) const {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
    }
    // Text that is not a number, and an empty result, both give 0.
    double number(const QString& sql) const { return value(sql).toDouble(); }
    // On error the SQLite message is recorded as a test failure. qFail does not leave the calling
    // test, so the caller runs on.
    void exec(const QString& sql) const {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        }
    }
    // Returns null when preparing fails; the caller must finalize a non-null statement.
    sqlite3_stmt* prepare(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        return stmt;
    }

    // Hash of every table's content, row by row in key order.
    QByteArray dump() const {
        // Tables are hashed in name order, skipping sqlite's internal tables and STANDIN_SCHEMA.
        // Each table name goes in first, then each row in rowid order. The 0x1F separator between
        // fields keeps the rows ("a","bc") and ("ab","c") from hashing the same.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const auto tables =
            rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                "LIKE 'sqlite%' AND name <> 'STANDIN_SCHEMA' ORDER BY name"));
        for (const QStringList& t : tables) {
            hash.addData(t.first().toUtf8());
            for (const QStringList& row :
                 rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.first())))
                hash.addData(row.join(QChar(0x1F)).toUtf8());
        }
        return hash.result();
    }

private:
    sqlite3* m_db = nullptr;
};

// The company file is the first database in the configuration and the ERP file the second.
// configurationServesBothDatabases checks that order.
QString companyFile(const EngineConfig& config) {
    return config.databases.at(0).path;
}

QString erpFile(const EngineConfig& config) {
    return config.databases.at(1).path;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT

private:
    // The shared folder lives as long as the test object, so the files made in initTestCase stay
    // in place for every slot.
    TestDir m_dir;
    EngineConfig m_config; // a company of 2,000 products shared by the read-only checks

private slots:
    // The shared company is built once with 2,000 products and seed 7.
    void initTestCase() {
        DemoOptions options;
        options.products = 2000;
        options.seed = 7;
        options.referenceDate = kDay;
        m_config = ensureDemoDatabases(m_dir.file(QStringLiteral("shared")), options);
    }

    // Besides the two databases, the configuration has exactly one login, the default one. A login
    // passed in is added next to the default one and does not replace it.
    void configurationServesBothDatabases() {
        QCOMPARE(m_config.defaultDatabase, kCompanyDatabase);
        QCOMPARE(m_config.databases.size(), std::size_t(2));
        QCOMPARE(m_config.databases[0].name, kCompanyDatabase);
        QCOMPARE(m_config.databases[1].name, kErpDatabase);
        QVERIFY(QFileInfo::exists(companyFile(m_config)));
        QVERIFY(QFileInfo::exists(erpFile(m_config)));
        QCOMPARE(m_config.logins.at(kDefaultLogin), kDefaultPassword);
        QCOMPARE(m_config.logins.size(), std::size_t(1));

        TestDir dir;
        const EngineConfig extra = ensureDemoDatabases(dir.path(), DemoOptions{50, 1, false, kDay},
                                                       QStringLiteral("sa"), QStringLiteral("x"));
        QCOMPARE(extra.logins.at(QStringLiteral("sa")), QStringLiteral("x"));
        QCOMPARE(extra.logins.at(kDefaultLogin), kDefaultPassword);
    }

    // The same options in two empty folders must give equal hashes for both databases. Changing
    // only the seed must change both.
    void sameSeedSameCompany() {
        TestDir a;
        TestDir b;
        TestDir c;
        const DemoOptions options{300, 42, true, kDay};
        const EngineConfig first = ensureDemoDatabases(a.path(), options);
        const EngineConfig second = ensureDemoDatabases(b.path(), options);
        DemoOptions other = options;
        other.seed = 43;
        const EngineConfig third = ensureDemoDatabases(c.path(), other);

        QCOMPARE(Db(companyFile(first)).dump(), Db(companyFile(second)).dump());
        QCOMPARE(Db(erpFile(first)).dump(), Db(erpFile(second)).dump());
        QVERIFY(Db(companyFile(first)).dump() != Db(companyFile(third)).dump());
        QVERIFY(Db(erpFile(first)).dump() != Db(erpFile(third)).dump());
    }

    // The counts cover the empty case, a single product and an odd size.
    void sizeFollowsTheParameter_data() {
        QTest::addColumn<int>("products");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("small") << 257;
    }
    // Stock rows grow three per product, while the customer count stays at least 200 even with no
    // products. STANDIN_SCHEMA records the product count that was asked for.
    void sizeFollowsTheParameter() {
        QFETCH(int, products);
        TestDir dir;
        const EngineConfig config = ensureDemoDatabases(dir.path(), DemoOptions{products, 3, true, kDay});
        Db db(companyFile(config));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKSABIT")).toInt(), products);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE")).toInt(), products);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKDEPO")).toInt(), products * 3);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT")).toInt() >= 200);
        QCOMPARE(db.value(QStringLiteral("SELECT PRODUCTS FROM STANDIN_SCHEMA")).toInt(), products);
    }

    // With the third option false the tables stay empty, even the settings table, but the schema
    // version is still written.
    void schemaOnlyHasNoContent() {
        TestDir dir;
        const EngineConfig config = ensureDemoDatabases(dir.path(), DemoOptions{500, 1, false, kDay});
        Db db(companyFile(config));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKSABIT")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_AYARLAR")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT VERSION FROM STANDIN_SCHEMA")).toInt(), kSchemaVersion);
    }

    // Existing databases of the current version are served as they are (a
    // running company keeps its baskets and orders); another version, or a
    // missing half, makes a new company.
    void existingDatabasesAreKept() {
        // A marker in TB_AYARLAR shows whether the company file survived each call.
        TestDir dir;
        const DemoOptions options{100, 5, true, kDay};
        EngineConfig config = ensureDemoDatabases(dir.path(), options);
        Db(companyFile(config)).exec(QStringLiteral("UPDATE TB_AYARLAR SET PRG_BASLIK = 'kept'"));
        // The size and seed given here are ignored because the existing version matches; the
        // marker must still be there.
        config = ensureDemoDatabases(dir.path(), DemoOptions{999, 6, true, kDay});
        QCOMPARE(Db(companyFile(config)).value(QStringLiteral("SELECT PRG_BASLIK FROM TB_AYARLAR")),
                 QStringLiteral("kept"));

        // A version of 0 no longer matches, so the next call builds a new company and the marker
        // disappears.
        Db(companyFile(config)).exec(QStringLiteral("UPDATE STANDIN_SCHEMA SET VERSION = 0"));
        config = ensureDemoDatabases(dir.path(), options);
        QVERIFY(Db(companyFile(config)).value(QStringLiteral("SELECT PRG_BASLIK FROM TB_AYARLAR")) !=
                QStringLiteral("kept"));

        Db(companyFile(config)).exec(QStringLiteral("UPDATE TB_AYARLAR SET PRG_BASLIK = 'kept'"));
        // Deleting only the ERP file rebuilds both files, and the company marker is lost again.
        QVERIFY(QFile::remove(erpFile(config)));
        config = ensureDemoDatabases(dir.path(), options);
        QVERIFY(QFileInfo::exists(erpFile(config)));
        QVERIFY(Db(companyFile(config)).value(QStringLiteral("SELECT PRG_BASLIK FROM TB_AYARLAR")) !=
                QStringLiteral("kept"));
        // The rebuild leaves no .tmp file next to the company database.
        QVERIFY(!QFileInfo::exists(companyFile(config) + QStringLiteral(".tmp")));
    }

    // Both files must report the write-ahead log journal mode.
    void filesUseWriteAheadLog() {
        QCOMPARE(Db(companyFile(m_config)).value(QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
        QCOMPARE(Db(erpFile(m_config)).value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    }

    // Every column the client reads, with the declared type the stand-in
    // server reports for it. "number" and "text" mark computed view columns
    // without a declaration: their values must be of that kind.
    void columnsHaveTheTypeTheClientReads_data() {
        // file is "c" for the company database and "e" for the ERP database. type is the declared
        // type to expect, or "number" or "text" for a computed view column.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        // Each name in the space-separated list becomes its own data row, named object.column, so
        // a failure names the exact column.
        const auto add = [](const char* file, const char* object, const char* columns, const char* type) {
            for (const QString& column : QString::fromLatin1(columns).split(QLatin1Char(' ')))
                QTest::addRow("%s.%s", object, qPrintable(column))
                    << QString::fromLatin1(file) << QString::fromLatin1(object) << column
                    << QString::fromLatin1(type);
        };
        // Settings row.
        add("c", "TB_AYARLAR",
            "SUBE_KODU DEPO_KODU YAZIHIZI BANNER_SURE BANNER_TEKRAR YAZI_TEKRAR VADE_GECMISGUN "
            "STOKBAKIYECOLON RENK1 RENK2 RENK3",
            "INT");
        add("c", "TB_AYARLAR",
            "PROGRAMMUSTERI_ISPASSIVE PROGRAMPLASIYER_ISPASSIVE ISKATALOG DOVIZ_ISVISIBLE HDOKUM_ISPASSWORD "
            "ISIRSALIYE "
            "FATURA_KILIT ISSEPETSORGU ISPRINTCHECK TUM_KILIT ISMINSIPARIS ISPLSCHANGE IS_SIPARISLIMIT "
            "IS_KARGOLIMIT "
            "YASLANDIRMA IRSALIYE_OZELDIZAYN KDVDAHIL ISSIPARISBAKIYE WEBOEM VADE_UYARI ISBAKIYETAKIBI "
            "ISKALEMNOT "
            "COKLUCARI IS_PROJE IS_AKTARIM MUADILVARYOK EKRAN_KARARTMA MUADIL_AYRIEKRAN IS_COKLUSUBE "
            "PUAN_AKTIF "
            "PUAN_URUN MUADILCOKLUEKLEME SIPARIS_DEGISIM SIPARIS_ISKONTODEGISTIREMESIN SANALPOS_EXTERNAL "
            "IADE_AKTIF "
            "CEKSENET_BUGUN_UYARI SEPET_HIZLICARI AYLIKBORC_GOSTER ISKAMPANYA SEPET_KARSILANABILIR "
            "IS_YOLDASIPMIKTARI "
            "KATALOG_GORUNUM SANALPOS_ISACTIVE",
            "BIT");
        add("c", "TB_AYARLAR", "SIPARIS_LIMITTUTAR KARGO_LIMITTUTAR VADE_ALTLIMIT", "FLOAT");
        add("c", "TB_AYARLAR",
            "SERIOTOGELSIN MUHASEBEONAY YASLANDIRMACIKSIN MUSTERIISIM YURUYENYAZI ALTBANNER FIYATSEKMESI "
            "MUADILGELSIN "
            "SIPARIS_UYARISI USTBANNER",
            "VARCHAR(1)");
        add("c", "TB_AYARLAR", "SUBE_ADI KATALOG_NAME vtsunucu_dbase", "NVARCHAR(50)");
        add("c", "TB_AYARLAR",
            "PROGRAMPASSIVE_MESSAGE teccat_adres WEBADRESI FATURA_MESAJ TUM_MESAJ SIPARIS_LIMITMESAJ "
            "KARGO_LIMITMESAJ "
            "VADE_MESAJ PRG_BILGI IADEURL KAMPANYA_ADRES DUYURU_ADRES SANALPOS_WEB_ADRESYENI",
            "NVARCHAR(250)");
        add("c", "TB_AYARLAR",
            "ISK1NAME ISK2NAME ISK3NAME ISK4NAME ISK5NAME ISK6NAME ISK7NAME KMPISKONTOSU CEPISKNAME",
            "NVARCHAR(20)");
        add("c", "TB_AYARLAR", "STOKBAKIYECAPTION1 STOKBAKIYECAPTION2 STOKBAKIYECAPTION3 STOKBAKIYECAPTION4",
            "NVARCHAR(30)");
        add("c", "TB_AYARLAR", "VTSUNUCU_ADRES VTSUNUCU_PASSWORD PRG_BASLIK", "NVARCHAR(100)");
        add("c", "TB_AYARLAR", "VTSUNUCU_USER", "NVARCHAR(50)");
        add("c", "TB_AYARLAR", "SERINO DEK_SERINO", "VARCHAR(3)");
        add("c", "TB_AYARLAR", "VERSIYON", "VARCHAR(20)");
        add("c", "TB_AYARLAR", "PROJE_KODU", "VARCHAR(25)");
        add("c", "TB_AYARLAR", "AKTARIM_TIPI", "VARCHAR(10)");
        // Declared types are compared as written; a length of −1 is part of the expected text.
        add("c", "TB_AYARLAR", "POS_IMAGE", "VARBINARY(-1)");
        add("c", "TB_DOVIZ", "DOVIZ_ID", "INT");
        add("c", "TB_DOVIZ", "DOVIZ_DEGER", "DECIMAL(18,4)");
        add("c", "TB_SUBELER", "SUBE_KODU DEPO_KODU", "INT");
        add("c", "TB_SUBELER", "SUBE_ADI", "NVARCHAR(50)");
        // Customers and representatives.
        add("c", "TB_CARISABIT", "CARI_KOD", "VARCHAR(35)");
        add("c", "TB_CARISABIT", "CARI_ISIM", "NVARCHAR(100)");
        add("c", "TB_CARISABIT", "ADRES1", "NVARCHAR(100)");
        add("c", "TB_CARISABIT", "IL ILCE", "NVARCHAR(30)");
        add("c", "TB_CARISABIT", "PLASIYER_KODU KOSUL_KODU", "VARCHAR(8)");
        add("c", "TB_CARISABIT", "CARICARPAN kl_carpan kl_iskcarpan", "FLOAT");
        add("c", "TB_CARISABIT",
            "sifre1 sifre2 sifre3 sifre4 sifre5 sifre6 sifre7 sifre8 sifre9 sifre10 sifre11 sifre12",
            "VARCHAR(32)");
        add("c", "TB_CARISABIT",
            "kl_resim kl_stok_kodu kl_stok_adi kl_marka kl_arac kl_TedarikciDurum kl_birim "
            "kl_min_siparisadet "
            "KL_KOLIADEDI kl_stok_durumu kl_bakiye kl_liste_fiyati kl_kampanya_fiyati kl_isk1 kl_isk2 "
            "kl_isk3 kl_isk4 "
            "kl_isk5 kl_isk6 kl_isk7 kl_net_maliyet kl_kdv_dahil_net_maliyet kl_sizin_fiyatiniz kl_isk_fiat "
            "kl_muadil "
            "kl_tamamlayici kl_ureticikodu kl_rafkodu kl_kampanya kl_stoknot kl_dovizfiat kl_doviztipi",
            "INT");
        add("c", "TB_CARISABIT", "kl_baslik", "NVARCHAR(50)");
        add("c", "tb_plasiyer", "plasiyer_giris_kodu", "VARCHAR(35)");
        add("c", "tb_plasiyer", "sifre", "VARCHAR(32)");
        add("c", "tb_plasiyer", "kl_isk1 kl_bakiye KL_KOLIADEDI kl_doviztipi", "INT");
        add("c", "tb_plasiyer", "kl_carpan kl_iskcarpan", "FLOAT");
        add("c", "VW_CARI", "CARI_KOD", "VARCHAR(35)");
        add("c", "VW_CARI", "CARI_ISIM ADRES1", "NVARCHAR(100)");
        add("c", "VW_CARI", "IL ILCE", "NVARCHAR(30)");
        add("c", "VW_CARI", "TEL1", "VARCHAR(20)");
        add("c", "VW_CARI", "CARI_DURUMU", "VARCHAR(1)");
        add("c", "VW_CARI", "AYNICARI", "VARCHAR(35)");
        add("c", "VW_CARI", "IS_KARGOLIMIT", "BIT");
        add("c", "VW_CARI", "KOSUL_KODU PLASIYER_KODU", "VARCHAR(8)");
        add("c", "VW_CARIBAKIYE", "CARI_KOD", "VARCHAR(35)");
        add("c", "VW_CARIBAKIYE", "CARI_ISIM", "NVARCHAR(100)");
        add("c", "VW_CARIBAKIYE", "TEL1", "VARCHAR(20)");
        add("c", "VW_CARIBAKIYE", "IL ILCE", "NVARCHAR(30)");
        add("c", "VW_CARIBAKIYE", "KOSUL_KODU PLASIYER_KODU", "VARCHAR(8)");
        add("c", "VW_CARIBAKIYE", "GRUBU", "VARCHAR(10)");
        add("c", "VW_CARIBAKIYE", "BAKIYE BAKIYE_R", "DECIMAL(18,2)");
        add("c", "TB_PLSKAYIT", "KOD", "VARCHAR(8)");
        add("c", "TB_PLSKAYIT", "ACIKLAMA", "NVARCHAR(50)");
        add("c", "TB_PLSKAYIT", "CEPTEL", "VARCHAR(20)");
        add("c", "TB_PLSKAYIT", "EMAIL", "VARCHAR(100)");
        // Product master and the product row.
        add("c", "TB_STOKSABIT", "STOK_KODU", "VARCHAR(35)");
        add("c", "TB_STOKSABIT", "MUADILID", "INT");
        add("c", "TB_STOKSABIT", "ONCEKI_KOD", "VARCHAR(35)");
        add("c", "TB_STOKSABIT", "ALIS_FIAT1", "DECIMAL(18,4)");
        add("c", "VW_LISTE", "STOK_KODU URETICI_KODU", "VARCHAR(35)");
        add("c", "VW_LISTE", "STOK_ADI ACIKLAMA ACIKLAMA1 ACIKLAMA2", "NVARCHAR(100)");
        add("c", "VW_LISTE", "MARKA arac_marka", "NVARCHAR(30)");
        add("c", "VW_LISTE", "GRUP_KODU KOD_1 KOD_2", "VARCHAR(10)");
        add("c", "VW_LISTE", "OLCU_BR1", "NVARCHAR(10)");
        add("c", "VW_LISTE",
            "BR1_PAYDA BR2_PAYDA STOK_BAKIYE STOK_BAKIYE1 STOK_BAKIYE2 GIRISMIK CIKISMIK STOKPUAN", "FLOAT");
        add("c", "VW_LISTE", "STOK_BAKIYE3", "number");
        add("c", "VW_LISTE", "STOK_DURUM STOK_DURUM1 STOK_DURUM2", "VARCHAR(4)");
        add("c", "VW_LISTE", "TSTOKDURUM TAMAMLAYICI KAMPANYA KMP_ACIKLAMA RENK1 STOKNOT IMG MUADIL_GRUP",
            "INT");
        add("c", "VW_LISTE", "MUADIL", "number");
        add("c", "VW_LISTE", "STOKICON", "text");
        add("c", "VW_LISTE", "MUADIL_KOD", "VARCHAR(20)");
        add("c", "VW_LISTE",
            "LISTE_FIAT DOV_FIAT ORAN1 ORAN2 ORAN3 ORAN4 ORAN5 ORAN6 ORAN7 NETMALIYET KDVNETMALIYET "
            "sizin_fiat "
            "ISKFIAT STOKPUANDEGER",
            "DECIMAL(18,4)");
        add("c", "VW_LISTE", "DOVIZ_ACIKLAMA", "VARCHAR(3)");
        add("c", "VW_LISTE", "RAF_KODU", "VARCHAR(20)");
        // ERP tables.
        add("e", "TBLSTOKBIL", "STOK_KODU", "VARCHAR(35)");
        add("e", "TBLSTOKBIL", "BILGI", "NVARCHAR(-1)");
        add("e", "TBLSIPAMAS", "ACIKLAMA", "NVARCHAR(50)");
        add("e", "TBLSIPATRA", "STHAR_TARIH", "DATETIME");
        add("e", "TBLSIPATRA",
            "STHAR_GCMIK STHAR_GCMIK2 FIRMA_DOVTUT STHAR_MALFISK FIRMA_DOVMAL KKMALF STHAR_NF STHAR_SATISK",
            "FLOAT");
        add("e", "TBLSIPATRA", "SUBE_KODU L_YEDEK9", "SMALLINT");
        add("e", "TBLSIPATRA", "STHAR_HTUR STHAR_GCKOD C_YEDEK6", "VARCHAR(1)");
        add("e", "TBLSIPATRA", "STOK_KODU", "VARCHAR(35)");
        add("e", "TBLSIPATRA", "FISNO", "VARCHAR(15)");
        add("e", "TBLSIPATRA", "INCKEYNO", "INTEGER");
        add("e", "TBLSIPATRA", "STRA_SIPKONT", "INT");
    }
    // Selecting the single column from the object proves that both exist; a statement that fails
    // to prepare is reported as a missing column.
    void columnsHaveTheTypeTheClientReads() {
        QFETCH(QString, file);
        QFETCH(QString, object);
        QFETCH(QString, column);
        QFETCH(QString, type);
        Db db(file == QLatin1String("c") ? companyFile(m_config) : erpFile(m_config));
        sqlite3_stmt* stmt = db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(column, object));
        QVERIFY2(stmt, qPrintable(QStringLiteral("%1.%2 is missing").arg(object, column)));
        // The guard finalizes the statement on every return, including the early return when a
        // QVERIFY fails.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
        const char* declared = sqlite3_column_decltype(stmt, 0);
        if (type == QLatin1String("number") || type == QLatin1String("text")) {
            // A computed column has no declared type. Each non-null value must then be of the
            // named kind, and at least one non-null value must appear, so an all-NULL column
            // fails.
            QVERIFY(declared == nullptr);
            bool seen = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int kind = sqlite3_column_type(stmt, 0);
                if (kind == SQLITE_NULL)
                    continue;
                seen = true;
                if (type == QLatin1String("number"))
                    QVERIFY(kind == SQLITE_INTEGER || kind == SQLITE_FLOAT);
                else
                    QCOMPARE(kind, SQLITE_TEXT);
            }
            QVERIFY(seen);
            return;
        }
        // The declared type must match exactly, case included, so INTEGER and INT count as
        // different.
        QCOMPARE(QString::fromUtf8(declared ? declared : ""), type);
    }

    // Texts of the ERP database use the single-byte forms of Turkish letters.
    void erpTextIsMapped() {
        // Every text read from these two ERP columns must be a fixed point of mapTurkishLetters.
        // At least one text must contain one of three single-byte code points, so the mapping is
        // shown to apply.
        Db erp(erpFile(m_config));
        const auto texts = erp.rows(
            QStringLiteral("SELECT BILGI FROM TBLSTOKBIL UNION ALL SELECT ACIKLAMA FROM TBLSIPAMAS"));
        QVERIFY(texts.size() > 100);
        bool mapped = false;
        for (const QStringList& row : texts) {
            const QString& t = row.first();
            QCOMPARE(mapTurkishLetters(t), t);
            mapped = mapped || t.contains(QChar(0xDD)) || t.contains(QChar(0xFD)) || t.contains(QChar(0xFE));
        }
        QVERIFY(mapped);
        // The company database keeps real Turkish letters.
        Db company(companyFile(m_config));
        // The company database must still hold at least one product name with one of these Turkish
        // capitals.
        QVERIFY(company
                    .value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKSABIT WHERE STOK_ADI LIKE '%İ%' OR "
                                          "STOK_ADI LIKE '%Ş%' OR STOK_ADI LIKE '%Ğ%'"))
                    .toInt() > 0);
    }

    // Thresholds on the shared company: the variety of brands, vehicle brands, codes and units;
    // packaged units; at least 1,000 OEM rows; and every level-2 category pointing to a parent
    // that exists.
    void realisticContent() {
        Db db(companyFile(m_config));
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(DISTINCT MARKA) FROM TB_STOKSABIT")).toInt() >= 20);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(DISTINCT ARAC_MARKA) FROM TB_STOKSABIT")).toInt() >=
                10);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(DISTINCT KOD_1) FROM TB_STOKSABIT")).toInt() >= 30);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(DISTINCT OLCU_BR1) FROM TB_STOKSABIT")).toInt() >= 3);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKSABIT WHERE BR1_PAYDA > 1")).toInt() >
                0);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_STOKOEM")).toInt() > 1000);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_KATEGORI K WHERE SEVIYE = 2 AND NOT EXISTS "
                                         "(SELECT 1 FROM TB_KATEGORI M WHERE M.KOD = K.UST_KOD)")),
                 QStringLiteral("0"));
        // Equivalence groups hold products of one kind from different brands.
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(DISTINCT MUADILID) FROM TB_STOKSABIT WHERE MUADILID > 0"))
                .toInt() > 50);
        // Counts the equivalence groups that break a rule: more than one KOD_1, fewer than two
        // members, or a brand used twice in the group. The count must be zero.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT MUADILID FROM TB_STOKSABIT WHERE MUADILID > 0 "
                     "GROUP BY MUADILID HAVING COUNT(DISTINCT KOD_1) > 1 OR COUNT(*) < 2 "
                     "OR COUNT(DISTINCT MARKA) < COUNT(*))")),
                 QStringLiteral("0"));
        // Customers: hundreds, in several provinces, with representatives,
        // locked accounts and same-customer groups.
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT")).toInt() >= 200);
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(DISTINCT IL) FROM TB_CARISABIT")).toInt() >= 10);
        // Every customer's PLASIYER_KODU must exist in TB_PLSKAYIT. Both the B and the C account
        // states must occur more than once.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT C WHERE NOT EXISTS (SELECT 1 FROM "
                                    "TB_PLSKAYIT P WHERE P.KOD = C.PLASIYER_KODU)")),
            QStringLiteral("0"));
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT WHERE CARI_DURUMU = 'B'")).toInt() >
            1);
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT WHERE CARI_DURUMU = 'C'")).toInt() >
            1);
        // A representative's customer lookup (by code) opens on open accounts.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT CARI_DURUMU, ROW_NUMBER() OVER (PARTITION BY "
                     "PLASIYER_KODU ORDER BY CARI_KOD) AS SIRA FROM TB_CARISABIT) WHERE SIRA <= 5 "
                     "AND CARI_DURUMU <> 'A'")),
                 QStringLiteral("0"));
        // More than two AYNICARI values must be shared by two or more customers.
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT AYNICARI FROM VW_CARI WHERE AYNICARI <> '' "
                                    "GROUP BY AYNICARI HAVING COUNT(*) > 1)"))
                .toInt() > 2);
        // Every customer needs at least one TB_TERMINAL row.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM TB_CARISABIT C WHERE NOT EXISTS (SELECT 1 FROM "
                                    "TB_TERMINAL T WHERE T.CARI_KOD = C.CARI_KOD)")),
            QStringLiteral("0"));
        // Two branches, three warehouses; euro and dollar where the client looks.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(DISTINCT SUBE_KODU) FROM TB_SUBELER")),
                 QStringLiteral("2"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(DISTINCT DEPO_KODU) FROM TB_SUBELER")),
                 QStringLiteral("3"));
        // The rates stored under currency ids 1 and 2 must both be greater than 30.
        QVERIFY(db.number(QStringLiteral("SELECT DOVIZ_DEGER FROM TB_DOVIZ WHERE DOVIZ_ID = 2")) > 30);
        QVERIFY(db.number(QStringLiteral("SELECT DOVIZ_DEGER FROM TB_DOVIZ WHERE DOVIZ_ID = 1")) > 30);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TB_AYARLAR")), QStringLiteral("1"));
        // The stored version is the build's own version text, and the stored server password
        // decodes to the default password.
        QCOMPARE(db.value(QStringLiteral("SELECT VERSIYON FROM TB_AYARLAR")), buildVersionText());
        QCOMPARE(radix64Decode(db.value(QStringLiteral("SELECT VTSUNUCU_PASSWORD FROM TB_AYARLAR"))),
                 kDefaultPassword);
        // Open purchase orders in the ERP are the main warehouse's incoming stock.
        Db erp(erpFile(m_config));
        // The ERP must hold more than 50 'G' lines and more than 10 'C'/'H' lines whose
        // STHAR_GCMIK is above FIRMA_DOVTUT.
        QVERIFY(erp.value(QStringLiteral("SELECT COUNT(*) FROM TBLSIPATRA WHERE STHAR_GCKOD = 'G'")).toInt() >
                50);
        QVERIFY(erp.value(QStringLiteral(
                              "SELECT COUNT(*) FROM TBLSIPATRA WHERE STHAR_GCKOD = 'C' AND STHAR_HTUR = "
                              "'H' AND STHAR_GCMIK > FIRMA_DOVTUT"))
                    .toInt() > 10);
    }

    // Each query must return the stored password digest of one demo user. The test compares it
    // with the digest of the shared demo password.
    void demoLogins_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("dealer BAYI01 terminal 1") << QStringLiteral(
            "SELECT C.sifre1 FROM TB_CARISABIT C JOIN TB_TERMINAL T ON T.CARI_KOD = C.CARI_KOD AND "
            "T.TERMINAL_NO = 1 WHERE C.CARI_KOD = 'BAYI01'");
        QTest::newRow("representative PLS01") << QStringLiteral(
            "SELECT sifre FROM tb_plasiyer WHERE plasiyer_giris_kodu = 'PLS01' AND KULLANICITIPI = 1 "
            "AND PLASIYER_KODU = 'P01'");
        QTest::newRow("sales support DESTEK") << QStringLiteral(
            "SELECT sifre FROM tb_plasiyer WHERE plasiyer_giris_kodu = 'DESTEK' AND KULLANICITIPI = 2");
    }
    void demoLogins() {
        QFETCH(QString, sql);
        QCOMPARE(Db(companyFile(m_config)).value(sql), passwordDigest(QStringLiteral("1234")));
    }

    // Every stock-status code occurs; 3TOP (at the factory) only in the main warehouse.
    void stockStatusCodes() {
        // DISTINCT sorted by the first column gives the eight codes in text order, so each must
        // occur at least once.
        Db db(companyFile(m_config));
        const auto codes = db.rows(QStringLiteral("SELECT DISTINCT STOK_DURUM FROM VW_LISTE ORDER BY 1"));
        QStringList main;
        for (const QStringList& r : codes)
            main << r.first();
        QCOMPARE(main, QStringList({QStringLiteral("1VAR"), QStringLiteral("2KRT"), QStringLiteral("3ARA"),
                                    QStringLiteral("3MAL"), QStringLiteral("3TOP"), QStringLiteral("3YOL"),
                                    QStringLiteral("4SU"), QStringLiteral("5YOK")}));
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM VW_LISTE WHERE STOK_DURUM1 = '3TOP' OR STOK_DURUM2 = "
                     "'3TOP'")),
                 QStringLiteral("0"));
        // Counts rows where TSTOKDURUM = 1 disagrees with the right-hand condition. For a row with
        // TSTOKDURUM 0, that condition reduces to STOK_DURUM = '3TOP', so 3TOP forces 1. For a row
        // with 1, it reduces to 3TOP or a positive balance. A zero count therefore means 3TOP
        // always sets 1, and 1 appears only with 3TOP or stock on hand.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE WHERE (TSTOKDURUM = 1) <> (STOK_DURUM = "
                                    "'3TOP' OR (STOK_BAKIYE > 0 AND TSTOKDURUM = 1))")),
            QStringLiteral("0"));
    }

    // The status of one warehouse row follows from its quantities.
    void stockStatusRule_data() {
        // The rows imply this order. A positive balance gives 1VAR above the critical level (or
        // with no critical level) and 2KRT at or below it. At zero or below, receiving beats
        // transit, which beats factory stock with supply 2 (3TOP). Failing those, supply 1 gives
        // 4SU, supply 2 gives 3ARA, and 0 gives 5YOK.
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("critical");
        QTest::addColumn<double>("receiving");
        QTest::addColumn<double>("transit");
        QTest::addColumn<double>("factory");
        QTest::addColumn<int>("supply");
        QTest::addColumn<QString>("code");
        QTest::newRow("above critical") << 11.0 << 10.0 << 5.0 << 5.0 << 5.0 << 1 << "1VAR";
        QTest::newRow("at critical") << 10.0 << 10.0 << 0.0 << 0.0 << 0.0 << 0 << "2KRT";
        QTest::newRow("one left") << 1.0 << 10.0 << 0.0 << 5.0 << 0.0 << 0 << "2KRT";
        QTest::newRow("no critical level") << 1.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0 << "1VAR";
        QTest::newRow("being received") << 0.0 << 10.0 << 4.0 << 5.0 << 5.0 << 1 << "3MAL";
        QTest::newRow("in transit") << 0.0 << 10.0 << 0.0 << 5.0 << 5.0 << 1 << "3YOL";
        QTest::newRow("at factory") << 0.0 << 10.0 << 0.0 << 0.0 << 5.0 << 2 << "3TOP";
        QTest::newRow("on order") << 0.0 << 10.0 << 0.0 << 0.0 << 0.0 << 1 << "4SU";
        QTest::newRow("call us") << 0.0 << 10.0 << 0.0 << 0.0 << 0.0 << 2 << "3ARA";
        QTest::newRow("none") << 0.0 << 10.0 << 0.0 << 0.0 << 0.0 << 0 << "5YOK";
        QTest::newRow("oversold") << -3.0 << 10.0 << 0.0 << 0.0 << 0.0 << 0 << "5YOK";
    }
    void stockStatusRule() {
        QFETCH(double, balance);
        QFETCH(double, critical);
        QFETCH(double, receiving);
        QFETCH(double, transit);
        QFETCH(double, factory);
        QFETCH(int, supply);
        QFETCH(QString, code);
        Db db(companyFile(m_config));
        // The savepoint keeps the TEST-1 row out of the shared file that the other slots read.
        db.exec(QStringLiteral("SAVEPOINT rule"));
        // Carried over 7, in 20, out chosen to leave the balance.
        db.exec(
            QStringLiteral("INSERT INTO TB_STOKDEPO (STOK_KODU, DEPO_KODU, DEVIR_MIKTAR, GIRIS_MIKTAR, "
                           "CIKIS_MIKTAR, KRITIK_MIKTAR, YOLDAKI_MIKTAR, MAL_KABUL_MIKTAR, FABRIKA_MIKTAR, "
                           "TEDARIK_SEKLI) VALUES ('TEST-1', 9, 7, 20, %1, %2, %3, %4, %5, %6)")
                .arg(27 - balance)
                .arg(critical)
                .arg(transit)
                .arg(receiving)
                .arg(factory)
                .arg(supply));
        const auto row =
            db.rows(QStringLiteral("SELECT DURUM, BAKIYE, FABRIKA_DURUM FROM TB_STOKDEPO WHERE STOK_KODU "
                                   "= 'TEST-1'"));
        // The rollback runs before any comparison, so a failing check cannot leave the test row
        // behind. ROLLBACK TO keeps the savepoint open and RELEASE then ends it.
        db.exec(QStringLiteral("ROLLBACK TO rule"));
        db.exec(QStringLiteral("RELEASE rule"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0], code);
        QCOMPARE(row[0][1].toDouble(), balance);
        // FABRIKA_DURUM is 1 exactly when there is factory stock.
        QCOMPARE(row[0][2], factory > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Net cost under a condition code: list price less the condition's
    // general discounts, its line discounts (brand override first), the
    // campaign rate and the product's own rate, one after the other; a
    // net-price campaign replaces all of them.
    void pricesUnderConditions() {
        // Joins every condition code to a sample of products: every 37th row plus every product
        // with a campaign or a product discount. Brand rows in TB_KOSULMARKA override ORAN4 and
        // ORAN6 for that brand. Columns 12 to 15 are the view's net cost, net cost with VAT,
        // general-discount price and ORAN1.
        Db db(companyFile(m_config));
        const auto products = db.rows(QStringLiteral(
            "SELECT S.STOK_KODU, S.LISTE_FIAT, S.KAMPANYA, S.KMP_ORAN, S.KMP_FIAT, S.URUN_ISKONTO, "
            "K.KOSUL_KODU, "
            "K.ORAN1, K.ORAN2, K.ORAN3, COALESCE(KM.ORAN4, K.ORAN4), COALESCE(KM.ORAN6, K.ORAN6), "
            "V.NETMALIYET, V.KDVNETMALIYET, V.ISKFIAT, V.ORAN1 "
            "FROM TB_STOKSABIT S CROSS JOIN TB_KOSUL K LEFT JOIN TB_KOSULMARKA KM ON KM.KOSUL_KODU = "
            "K.KOSUL_KODU "
            "AND KM.MARKA = S.MARKA JOIN VW_LISTE_KOSUL V ON V.STOK_KODU = S.STOK_KODU AND V.KOSUL_KODU = "
            "K.KOSUL_KODU WHERE S.rowid % 37 = 0 OR S.KAMPANYA > 0 OR S.URUN_ISKONTO > 0"));
        QVERIFY(products.size() > 200);
        int campaigns[3] = {0, 0, 0};
        for (const QStringList& p : products) {
            const double list = p[1].toDouble();
            const int campaign = p[2].toInt();
            // KAMPANYA must be 0, 1 or 2 here; the counts are indexed by it.
            ++campaigns[campaign];
            // Campaign 1 sets the price to KMP_FIAT with no discount applied. Otherwise the rates
            // are applied one after another. For example, list price 100 with ORAN1 10 and ORAN2 5
            // gives 100 × 0.9 × 0.95 = 85.5. The general price applies only the first three rates.
            double expected = campaign == 1 ? p[4].toDouble() : list;
            double general = campaign == 1 ? p[4].toDouble() : list;
            if (campaign != 1) {
                const double rates[] = {p[7].toDouble(),
                                        p[8].toDouble(),
                                        p[9].toDouble(),
                                        p[10].toDouble(),
                                        campaign == 2 ? p[3].toDouble() : 0.0,
                                        p[11].toDouble(),
                                        p[5].toDouble()};
                for (double r : rates)
                    expected *= 1 - r / 100.0;
                for (int i = 0; i < 3; ++i)
                    general *= 1 - rates[i] / 100.0;
            }
            // A mismatch prints the whole row. The VAT price must be exactly 1.2 times the net
            // cost, and campaign 1 reports ORAN1 as 0.
            QVERIFY2(std::abs(p[12].toDouble() - expected) < 0.0001, qPrintable(p.join(u' ')));
            QVERIFY(std::abs(p[13].toDouble() - expected * 1.2) < 0.001);
            QVERIFY(std::abs(p[14].toDouble() - general) < 0.0001);
            if (campaign == 1)
                QCOMPARE(p[15].toDouble(), 0.0);
        }
        // Both campaign kinds must appear in the sample, or one of the branches above would go
        // untested.
        QVERIFY(campaigns[1] > 0 && campaigns[2] > 0);
        // The product list shows list-price terms: only campaign and product rates.
        QCOMPARE(
            db.value(QStringLiteral(
                "SELECT COUNT(*) FROM VW_LISTE L JOIN VW_LISTE_KOSUL K ON K.STOK_KODU = L.STOK_KODU AND "
                "K.KOSUL_KODU = 'LISTE' WHERE ABS(L.NETMALIYET - K.NETMALIYET) > 0.0001 OR "
                "ABS(L.KDVNETMALIYET - K.KDVNETMALIYET) > 0.0001 OR L.ORAN1 + L.ORAN2 + L.ORAN3 + L.ORAN4 + "
                "L.ORAN6 <> 0")),
            QStringLiteral("0"));
    }

    // The equivalents indicator: 1 when another product of the group has
    // stock, 2 when none has.
    void equivalentsIndicator() {
        // A product outside every group (MUADIL_GRUP 0) must have MUADIL 0, and the reverse.
        // MUADIL is 1 only when another group member has a positive balance in some warehouse, and
        // 2 only when none has. At least one product shows 1, and an ungrouped product has an
        // empty MUADIL_KOD.
        Db db(companyFile(m_config));
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE WHERE (MUADIL_GRUP = 0) <> (MUADIL = 0)")),
            QStringLiteral("0"));
        // The subquery uses the alias L of the outer VW_LISTE, so it is appended to queries that
        // name the view L.
        const QString withStock =
            QStringLiteral("EXISTS (SELECT 1 FROM TB_STOKSABIT M JOIN TB_STOKDEPO D ON D.STOK_KODU = "
                           "M.STOK_KODU WHERE M.MUADILID = "
                           "L.MUADIL_GRUP AND M.STOK_KODU <> L.STOK_KODU AND D.BAKIYE > 0)");
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE L WHERE MUADIL = 1 AND NOT ") + withStock),
            QStringLiteral("0"));
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE L WHERE MUADIL = 2 AND ") + withStock),
            QStringLiteral("0"));
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM VW_LISTE WHERE MUADIL = 1")).toInt() > 0);
        QCOMPARE(db.value(QStringLiteral("SELECT MUADIL_KOD FROM VW_LISTE WHERE MUADIL_GRUP = 0 LIMIT 1")),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
