/*
 * Builds the demo's two SQLite files, the company file and the ERP file, and returns the engine
 * configuration that points at them. ensureDemoDatabases reads the schema row of each file. When
 * either file is missing or has another version, it rebuilds both under .tmp names through
 * createDatabases and installSchemaScripts, then renames them into place. createDatabases loads
 * the table scripts and runs the Generator and the other object builders, with one open
 * transaction per file. It then writes the schema rows, commits, and copies cards into the ERP
 * file through an attached connection. The Generator draws every random value from one seeded Rng
 * in a fixed order, and its later steps read the rates, condition codes, products and customers
 * that earlier steps kept.
 */
#include "AgeingObjects.h"
#include "BasketObjects.h"
#include "CustomerObjects.h"
#include "Demo.h"
#include "DemoSupport.h"
#include "FinanceObjects.h"
#include "MessageObjects.h"
#include "OrderTrackingObjects.h"
#include "SchemaScripts.h"
#include "SqliteFile.h"
#include "Vocabulary.h"

#include "TextForms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Resources of a static library must be registered by name, at global scope.
static void initDemoResources() {
    // These names must match the resource files built into the library, or the demo and schema
    // scripts cannot be read from the resources.
    Q_INIT_RESOURCE(demo);
    Q_INIT_RESOURCE(schema);
}

namespace standin::demo {

namespace {

namespace voc = vocabulary;

// xoshiro256** seeded through splitmix64: the same numbers on every platform
// and library, unlike the distributions of <random>.
class Rng {
public:
    // Fills the four state words one after another from the splitmix64 sequence that starts at
    // seed; seed is a by-value copy, so advancing it changes nothing outside.
    explicit Rng(std::uint64_t seed) {
        for (auto& word : m_state) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }
    // The output is computed from state word 1 before the update, then the words are mixed by xor,
    // shift and rotate; calling next in another order or number of times shifts every later value.
    std::uint64_t next() {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }
    // Uniform in [0, n).
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // Both ends are included: range(1, 3) calls below(3), gets 0, 1 or 2, and returns 1, 2 or 3.
    int range(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::size_t>(high - low + 1)));
    }
    // The top 53 bits of a draw, scaled by 2^-53, give a double in [0, 1), so real() is never 1.
    double real() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // real(0.97, 1.03) gives a factor in [0.97, 1.03), used for the ±3% spreads below.
    double real(double low, double high) { return low + (high - low) * real(); }
    // Because real() lies in [0, 1), chance(0) is never true and chance(1) always is.
    bool chance(double p) { return real() < p; }
    template <class C>
    const auto& pick(const C& items) {
        return items[below(std::size(items))];
    }

private:
    // Used only with k of 7 and 45; a k of 0 or 64 would shift by 64 bits, which C++ leaves
    // undefined.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> m_state{};
};

// snprintf always writes a terminating zero, so output longer than 255 bytes is cut rather than
// overrunning the buffer.
std::string format(const char* pattern, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Gives the text form "YYYY-MM-DD HH:MM:SS.000" with zero milliseconds; the defaults make
// sqlDateTime(d) midnight of d.
std::string sqlDateTime(const QDate& date, int hour = 0, int minute = 0, int second = 0) {
    return format("%04d-%02d-%02d %02d:%02d:%02d.000", date.year(), date.month(), date.day(), hour, minute,
                  second);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Text as the ERP keeps it: Turkish letters in their single-byte mapped form.
std::string erpText(const std::string& text) {
    // Goes through QString so that mapTurkishLetters works on characters rather than on UTF-8
    // bytes.
    return utf8(mapTurkishLetters(QString::fromStdString(text)));
}

double round2(double value) {
    // Rounds half away from zero at cents: 12.3456 becomes 1234.56, then 1235, then 12.35.
    return std::round(value * 100.0) / 100.0;
}

// The schema row of a database file: version, seed, size and reference date
// of the company it holds. Nothing for a missing or unreadable file.
struct SchemaRow {
    int version = 0;
    // Only seed, products, withContent and referenceDate are filled from the row; other option
    // fields keep their defaults.
    DemoOptions options;
};

// A missing table makes prepare fail and a missing row makes step return no row, and both leave
// found empty. sqlite3_finalize and sqlite3_close accept a null handle. The close is also needed
// after a failed open, because SQLite may still set db.
std::optional<SchemaRow> readSchemaRow(const QString& path, const QString& name) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<SchemaRow> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toStdString().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT VERSION, SEED, PRODUCTS, REFERENCE_DATE FROM STANDIN_SCHEMA WHERE NAME = ?", -1,
                &stmt, nullptr) == SQLITE_OK) {
            const std::string key = name.toStdString();
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                SchemaRow row;
                row.version = sqlite3_column_int(stmt, 0);
                row.options.seed = static_cast<std::uint64_t>(sqlite3_column_int64(stmt, 1));
                row.options.products = sqlite3_column_int(stmt, 2);
                // writeSchemaRow stores 0 products for a file built without content, so a positive
                // count is what marks content here.
                row.options.withContent = row.options.products > 0;
                // REFERENCE_DATE holds sqlDateTime text; its first ten characters are the ISO
                // date. A NULL column leaves referenceDate invalid, so the build date falls back
                // to the current date.
                if (const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)))
                    row.options.referenceDate =
                        QDate::fromString(QString::fromUtf8(date).left(10), Qt::ISODate);
                found = row;
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

// <dir>/<name>.sqlite, the file of one database.
QString databasePath(const QString& dir, const QString& name) {
    return QDir(dir).absoluteFilePath(name + QStringLiteral(".sqlite"));
}

// A schema-version row of the current version in a readable file.
bool isCurrent(const QString& path, const QString& name) {
    const std::optional<SchemaRow> row = readSchemaRow(path, name);
    return row && row->version == kSchemaVersion;
}

// Besides the file itself (empty suffix), removes SQLite's write-ahead log, shared-memory and
// rollback-journal files, so a stale log is not replayed into a new file of the same name. Missing
// files are skipped; a file that exists but cannot be removed throws.
void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw std::runtime_error("cannot remove " + file.toStdString());
    }
}

// ---------------------------------------------------------------- content

struct ProductInfo {
    // Kept per product so writeCustomerOrders can price lines and order in multiples without
    // reading the tables back.
    std::string code;
    double listPrice;
    double minQuantity;
};

// Writes one company's content into both files from a single Rng. run fixes the order of draws, so
// inserting, removing or reordering any draw changes all later data for the same seed. Steps also
// feed each other. writeCurrencies must run before writeProducts, which converts prices with
// m_rates. writeConditions must run before writeCustomers, which draws from m_conditions.
// writeProducts and writeCustomers fill the lists that writeCustomerOrders picks from.
class Generator {
public:
    // m_options is kept as a reference, so the options passed in must outlive the Generator;
    // createDatabases keeps it inside the caller's scope.
    Generator(SqliteFile& company, SqliteFile& erp, const DemoOptions& options, const QDate& today)
        : m_company(company)
        , m_erp(erp)
        , m_options(options)
        , m_today(today)
        , m_rng(options.seed) {}

    void run() {
        // The UPDATE in writeSettingsValues changes only rows that already exist, so the settings
        // script runs before it.
        m_company.exec(utf8(readDemoSql(QStringLiteral("settings.sql"))));
        writeSettingsValues();
        writeCurrencies();
        writeCategories();
        writeBrandsAndVehicles();
        writeConditions();
        writeProducts();
        writeRepresentatives();
        writeCustomers();
        writeCustomerOrders();
    }

private:
    // daysAgo(0) is m_today and daysAgo(30) is thirty days before it.
    QDate daysAgo(int days) const { return m_today.addDays(-days); }

    void writeSettingsValues() {
        // There is no WHERE clause, so every settings row gets the same version text, login and
        // encoded password.
        Statement update(m_company,
                         "UPDATE TB_AYARLAR SET VERSIYON = ?, VTSUNUCU_USER = ?, VTSUNUCU_PASSWORD = ?");
        update.bind(1, buildVersionText())
            .bind(2, kDefaultLogin)
            .bind(3, radix64Encode(kDefaultPassword))
            .run();
    }

    // Each rate is drawn once and stored in m_rates under its id, which doubles as the DOV_TIP
    // currency number writeProducts binds.
    void writeCurrencies() {
        struct Currency {
            int id;
            const char* code;
            const char* name;
            double rate;
        };
        const Currency currencies[] = {
            {0, "TL", "Türk Lirası", 1.0},
            {1, "USD", "ABD Doları", 34.20},
            {2, "EUR", "Euro", 36.10},
            {3, "GBP", "İngiliz Sterlini", 43.40},
        };
        Statement insert(m_company,
                         "INSERT INTO TB_DOVIZ (DOVIZ_ID, DOVIZ_KODU, DOVIZ_ADI, DOVIZ_DEGER, EFEKTIF_ALIS, "
                         "EFEKTIF_SATIS, TARIH) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const Currency& c : currencies) {
            // The TL row short-circuits before real(), so it consumes no draw. Other rates vary by
            // ±3% and are rounded to four decimals: USD 34.20 × 1.01 gives 34.542.
            const double rate =
                c.id == 0 ? 1.0 : std::round(c.rate * m_rng.real(0.97, 1.03) * 10000.0) / 10000.0;
            m_rates[c.id] = rate;
            insert.bind(1, c.id).bind(2, c.code).bind(3, c.name).bind(4, rate);
            // The buying rate is 0.5% below and the selling rate 0.5% above the drawn rate. For
            // 34.542 that is 34.3693 and 34.7147 after rounding to four decimals.
            insert.bind(5, std::round(rate * 0.995 * 10000.0) / 10000.0);
            insert.bind(6, std::round(rate * 1.005 * 10000.0) / 10000.0);
            insert.bind(7, sqlDateTime(m_today, 15, 30)).run();
        }
    }

    // Main categories are level 1 with a NULL parent, and subcategories are level 2 under their
    // main code. The three quality codes that writeProducts binds as KOD_2 are added at level 3
    // without a parent.
    void writeCategories() {
        Statement insert(m_company,
                         "INSERT INTO TB_KATEGORI (KOD, ACIKLAMA, UST_KOD, SEVIYE) VALUES (?, ?, ?, ?)");
        for (const auto& main : voc::categories()) {
            insert.bind(1, main.code).bind(2, main.name).bindNull(3).bind(4, 1).run();
            for (const auto& sub : main.subs)
                insert.bind(1, sub.code).bind(2, sub.name).bind(3, main.code).bind(4, 2).run();
        }
        insert.bind(1, "OE").bind(2, "ORİJİNAL EKİPMAN").bindNull(3).bind(4, 3).run();
        insert.bind(1, "OES").bind(2, "EŞDEĞER KALİTE").bindNull(3).bind(4, 3).run();
        insert.bind(1, "YS").bind(2, "YAN SANAYİ").bindNull(3).bind(4, 3).run();
    }

    void writeBrandsAndVehicles() {
        Statement brand(m_company, "INSERT INTO TB_MARKA (MARKA, ULKE, TEDARIKCI_KODU) VALUES (?, ?, ?)");
        int supplier = 1;
        // Supplier codes follow brand order: the first brand gets 320.01.0001, the second
        // 320.01.0002.
        for (const auto& b : voc::brands())
            brand.bind(1, b.name).bind(2, b.country).bind(3, format("320.01.%04d", supplier++)).run();
        Statement model(
            m_company,
            "INSERT INTO TB_ARACMODEL (ARAC_MARKA, ARAC_MODEL, YIL_BAS, YIL_BIT) VALUES (?, ?, ?, ?)");
        for (const auto& make : voc::vehicles())
            for (const auto& m : make.models)
                model.bind(1, make.make).bind(2, m.model).bind(3, m.yearFrom).bind(4, m.yearTo).run();
    }

    // Each condition row carries its rates and payment days, and its code is kept in table order
    // in m_conditions. Then each brand gets a TB_KOSULMARKA row for that condition with a 35%
    // chance. The line rate comes from lineRates and the extra rate from extraRates. That list
    // holds 0 twice, so half of those rows carry no extra rate.
    void writeConditions() {
        struct Condition {
            const char* code;
            const char* name;
            double r1, r2, r3, r4, r6;
            int days;
        };
        const Condition conditions[] = {
            {"A1", "Bayi A1 - ana bayi", 25, 10, 5, 5, 2, 60},
            {"A2", "Bayi A2", 25, 10, 0, 3, 0, 60},
            {"A3", "Bayi A3", 20, 5, 0, 3, 0, 45},
            {"B1", "Servis B1", 15, 5, 0, 2, 0, 45},
            {"B2", "Servis B2", 15, 0, 0, 0, 0, 30},
            {"C1", "Perakende C1", 10, 0, 0, 0, 0, 0},
            {"FILO", "Filo müşterisi", 20, 0, 0, 5, 3, 90},
        };
        Statement insert(m_company,
                         "INSERT INTO TB_KOSUL (KOSUL_KODU, ACIKLAMA, ORAN1, ORAN2, ORAN3, ORAN4, ORAN6, "
                         "VADE_GUNU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        Statement brandRate(
            m_company, "INSERT INTO TB_KOSULMARKA (KOSUL_KODU, MARKA, ORAN4, ORAN6) VALUES (?, ?, ?, ?)");
        const double lineRates[] = {2, 3, 5, 7, 10};
        const double extraRates[] = {0, 0, 2, 3};
        for (const Condition& c : conditions) {
            m_conditions.emplace_back(c.code);
            insert.bind(1, c.code).bind(2, c.name).bind(3, c.r1).bind(4, c.r2).bind(5, c.r3);
            insert.bind(6, c.r4).bind(7, c.r6).bind(8, c.days).run();
            for (const auto& b : voc::brands()) {
                if (m_rng.chance(0.35))
                    brandRate.bind(1, c.code)
                        .bind(2, b.name)
                        .bind(3, m_rng.pick(lineRates))
                        .bind(4, m_rng.pick(extraRates))
                        .run();
            }
        }
    }

    // Draws an OEM-style part number in one of seven shapes chosen by style; any style outside 0
    // to 5 takes the default shape. Style 4, for example, gives five digits, a dash, two capital
    // letters and three digits.
    std::string oemNumber(int style) {
        switch (style) {
        case 0:
            return format("%08d", m_rng.range(46000000, 55999999));
        case 1:
            return format("77%08d", m_rng.range(0, 99999999));
        case 2: {
            const char* letters = "ABCDEGHJKLMNPQRST";
            return format("%d%c%d%03d%03d%c", m_rng.range(1, 7), letters[m_rng.below(17)], m_rng.range(0, 9),
                          m_rng.range(100, 999), m_rng.range(0, 999), letters[m_rng.below(17)]);
        }
        case 3:
            return format("%07d", m_rng.range(1000000, 9999999));
        case 4:
            return format("%05d-%c%c%03d", m_rng.range(10000, 99999),
                          'A' + static_cast<char>(m_rng.below(26)), 'A' + static_cast<char>(m_rng.below(26)),
                          m_rng.range(0, 999));
        case 5:
            return format("%02d %02d %03d", m_rng.range(10, 99), m_rng.range(10, 99), m_rng.range(100, 999));
        default:
            return format("%04d.%c%d", m_rng.range(1000, 9999), 'A' + static_cast<char>(m_rng.below(26)),
                          m_rng.range(1, 9));
        }
    }

    // Chooses how a warehouse's stock looks and fills its row.
    void writeStock(Statement& stock, const std::string& code, int warehouse, double minQuantity,
                    bool orderOnly, bool callUs, double* inTransit) {
        // The state thresholds in warehouse 1 give 60% Available, 8% Critical, 5% Receiving, 9%
        // InTransit, 5% Factory and 13% None. Other warehouses give 55%, 10%, 5% and 8% for the
        // first four, 22% None and never Factory.
        enum State { Available, Critical, Receiving, InTransit, Factory, None };
        const double p = m_rng.real();
        State state;
        if (warehouse == 1)
            state = p < 0.60   ? Available
                    : p < 0.68 ? Critical
                    : p < 0.73 ? Receiving
                    : p < 0.82 ? InTransit
                    : p < 0.87 ? Factory
                               : None;
        else
            state = p < 0.55   ? Available
                    : p < 0.65 ? Critical
                    : p < 0.70 ? Receiving
                    : p < 0.78 ? InTransit
                               : None;
        // The critical level is 2 to 6 times the minimum quantity, so every quantity below stays a
        // multiple of it.
        const double critical = minQuantity * m_rng.range(2, 6);
        double balance = 0;
        // Available stock lies above the critical level. Critical stock lies at or below it. With
        // minQuantity 4 and critical 12, Critical draws range(1, 3) and gives 4, 8 or 12. The
        // other states keep a balance of 0.
        if (state == Available)
            balance = critical + minQuantity * m_rng.range(1, 120);
        else if (state == Critical)
            balance = minQuantity * m_rng.range(1, static_cast<int>(critical / minQuantity));
        // The balance is split so that carried + in − out equals it. With balance 40, carried
        // floor(40 × 0.5) = 20 and out 40, in becomes 60. When the balance is 0, carried is 0 and
        // in equals out.
        const double carried = std::floor(balance * m_rng.real(0.0, 0.6));
        const double out = minQuantity * m_rng.range(0, 400);
        const double in = balance - carried + out;
        const double receiving = state == Receiving ? minQuantity * m_rng.range(1, 40) : 0;
        const double transit = state == InTransit ? minQuantity * m_rng.range(5, 100) : 0;
        const double factory = state == Factory ? minQuantity * m_rng.range(10, 500) : 0;
        // TEDARIK_SEKLI is set only when no stock state applies: 1 for orderOnly, 2 for callUs,
        // otherwise 0.
        const int supply = state == None ? (orderOnly ? 1 : callUs ? 2 : 0) : 0;
        stock.bind(1, code).bind(2, warehouse).bind(3, carried).bind(4, in).bind(5, out).bind(6, critical);
        stock.bind(7, transit).bind(8, receiving).bind(9, factory).bind(10, supply).run();
        *inTransit = transit;
    }

    // Each pass of the outer loop draws a category, an optional vehicle, a position and a
    // log-uniform base price. It then writes a family of one to four products of different brands
    // that share them. A product gets three warehouse rows and possibly OEM rows and an ERP info
    // text. A product with stock in transit at warehouse 1 becomes a line of a supplier purchase
    // order.
    void writeProducts() {
        Statement product(
            m_company, "INSERT INTO TB_STOKSABIT (STOK_KODU, STOK_ADI, URETICI_KODU, MARKA, ACIKLAMA, "
                       "ACIKLAMA1, ACIKLAMA2, "
                       "ARAC_MARKA, ARAC_MODEL, GRUP_KODU, KOD_1, KOD_2, OLCU_BR1, BR1_PAYDA, BR2_PAYDA, "
                       "KDV_ORANI, LISTE_FIAT, "
                       "ALIS_FIAT1, DOV_FIAT, DOV_TIP, KAMPANYA, KMP_ORAN, KMP_FIAT, KMP_ACIKLAMA, "
                       "KMP_METIN, URUN_ISKONTO, "
                       "MUADILID, TAMAMLAYICI, ONCEKI_KOD, RAF_KODU, STOKPUAN, RENK1, STOKNOT, STOK_NOTU, "
                       "IMG, YENI, KAYIT_TARIHI) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement stock(m_company,
                        "INSERT INTO TB_STOKDEPO (STOK_KODU, DEPO_KODU, DEVIR_MIKTAR, GIRIS_MIKTAR, "
                        "CIKIS_MIKTAR, KRITIK_MIKTAR, YOLDAKI_MIKTAR, MAL_KABUL_MIKTAR, FABRIKA_MIKTAR, "
                        "TEDARIK_SEKLI) VALUES (?,?,?,?,?,?,?,?,?,?)");
        Statement oem(m_company,
                      "INSERT OR IGNORE INTO TB_STOKOEM (STOK_KODU, OEM_NO, ARAC_MARKA) VALUES (?, ?, ?)");
        Statement info(m_erp, "INSERT INTO TBLSTOKBIL (STOK_KODU, BILGI) VALUES (?, ?)");
        // Purchase orders use FTIRSIP '7' and lines with STHAR_GCKOD 'G'. writeCustomerOrders
        // writes '6' and 'C' into the same tables.
        Statement orderHead(m_erp,
                            "INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, "
                            "ACIKLAMA, KOD2, BRUTTUTAR, KDV, GENELTOPLAM, PLA_KODU) "
                            "VALUES (0, '7', ?, ?, ?, 1, ?, '', ?, ?, ?, '')");
        Statement orderLine(m_erp,
                            "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                            "STHAR_GCKOD, STHAR_HTUR, STHAR_TARIH, STHAR_TESTAR, STHAR_GCMIK, STHAR_GCMIK2, "
                            "FIRMA_DOVTUT, STHAR_NF, STHAR_BF, STHAR_KDV, STHAR_ACIKLAMA, STHAR_CARIKOD, "
                            "STRA_SIPKONT, C_YEDEK6) "
                            "VALUES (0, 1, ?, '7', ?, 'G', 'H', ?, ?, ?, ?, ?, ?, ?, 20, ?, ?, ?, '')");

        const auto& cats = voc::categories();
        const auto& makes = voc::vehicles();
        const auto& brandList = voc::brands();
        // A negative product count is treated as zero, so the loop never runs and no purchase
        // order is written.
        const int total = std::max(0, m_options.products);
        m_products.reserve(static_cast<std::size_t>(total));
        int made = 0;
        int group = 0;
        // Open purchase order of the current supplier batch.
        std::string purchaseNo;
        int purchaseLines = 0;
        double purchaseTotal = 0;
        int purchaseCount = 0;
        QDate purchaseDate;
        // The head is written after its lines, once the line costs are summed. KDV is 20% of the
        // total and GENELTOPLAM 120%, so a total of 1000 gives 200 and 1200. With no open lines it
        // does nothing. Resetting the counters makes the next transit product open a new order
        // number.
        const auto closePurchase = [&] {
            if (purchaseLines == 0)
                return;
            orderHead.bind(1, purchaseNo).bind(2, format("320.01.%04d", m_rng.range(1, 32)));
            orderHead.bind(3, sqlDateTime(purchaseDate, 10)).bind(4, erpText("TEDARİKÇİ SİPARİŞİ"));
            orderHead.bind(5, round2(purchaseTotal)).bind(6, round2(purchaseTotal * 0.2));
            orderHead.bind(7, round2(purchaseTotal * 1.2)).run();
            purchaseLines = 0;
            purchaseTotal = 0;
        };

        while (made < total) {
            const auto& main = m_rng.pick(cats);
            const auto& sub = m_rng.pick(main.subs);
            const voc::VehicleMake* make = sub.vehicleSpecific ? &m_rng.pick(makes) : nullptr;
            const voc::VehicleModel* model = make ? &m_rng.pick(make->models) : nullptr;
            const char* position = m_rng.pick(sub.positions);
            // The size is capped by the products still to make and the brands of the subcategory.
            // Exactly total products are written, and no brand repeats in a family: 3 left, 4
            // drawn and 5 brands give 3.
            int familySize = m_rng.chance(0.35) ? m_rng.range(2, 4) : 1;
            familySize = std::min({familySize, total - made, static_cast<int>(sub.brands.size())});
            // Families of more than one share a new nonzero MUADILID group number; single products
            // get 0.
            const int muadil = familySize > 1 ? ++group : 0;
            const std::string oemNo = make ? oemNumber(make->oemStyle) : std::string();
            // Uniform in the logarithm, so for a range of 10 to 1000 a price below 100 is as
            // likely as one above it.
            const double basePrice = std::exp(m_rng.real(std::log(sub.priceLow), std::log(sub.priceHigh)));

            std::vector<int> familyBrands = sub.brands;
            // A Fisher–Yates shuffle of the subcategory's brand indices; the first familySize
            // entries become the family's brands.
            for (std::size_t i = familyBrands.size(); i > 1; --i)
                std::swap(familyBrands[i - 1], familyBrands[m_rng.below(i)]);

            for (int f = 0; f < familySize; ++f, ++made) {
                const voc::Brand& brand =
                    brandList[static_cast<std::size_t>(familyBrands[static_cast<std::size_t>(f)])];
                // The number part comes from made, not from the brand, so codes are unique across
                // the catalogue: the first product gets prefix followed by 1000001.
                const std::string code = format("%s%07d", brand.prefix, 1000001 + made);
                std::string name = sub.part;
                // An empty position leaves the name alone. Vehicle parts put the position before
                // the part name, other parts after it.
                if (*position)
                    name = (sub.vehicleSpecific ? std::string(position) + " " + name : name + " " + position);
                if (make)
                    name += std::string(" ") + make->make + " " + model->model;
                // Tier 1 brands cost 15% over the base and map to quality OES. Tier 2 brands cost
                // 15% under and map to YS. Any other tier costs 30% over and maps to OE.
                const double tierFactor = brand.tier == 1 ? 1.15 : brand.tier == 2 ? 0.85 : 1.3;
                double listPrice = round2(basePrice * tierFactor * m_rng.real(0.92, 1.08));
                const double minQuantity = sub.minQuantity;
                int currency = 0;
                double foreignPrice = 0;
                // Draws 25% EUR (id 2) and 10% USD (id 1), with TL for the rest. The TL price is
                // then recomputed from the rounded foreign price, so both agree. A price of 100 at
                // 36.1 gives 2.77, then 99.997, then 100.00.
                const double c = m_rng.real();
                if (c < 0.25)
                    currency = 2;
                else if (c < 0.35)
                    currency = 1;
                if (currency != 0) {
                    foreignPrice = round2(listPrice / m_rates[currency]);
                    listPrice = round2(foreignPrice * m_rates[currency]);
                }
                int campaign = 0;
                double campaignRate = 0;
                double campaignPrice = 0;
                // Campaign type 2 (5%) gives a percentage of 5 to 20. Type 1 (the next 2%) gives a
                // net price at 55–75% of list.
                const double k = m_rng.real();
                if (k < 0.05) {
                    campaign = 2;
                    const double rates[] = {5, 10, 15, 20};
                    campaignRate = m_rng.pick(rates);
                } else if (k < 0.07) {
                    campaign = 1;
                    campaignPrice = round2(listPrice * m_rng.real(0.55, 0.75));
                }
                const double productDiscount = m_rng.chance(0.03) ? (m_rng.chance(0.5) ? 5.0 : 10.0) : 0.0;
                const bool isNew = m_rng.chance(0.03);
                // New products are registered within the last 29 days, others 60 to 3000 days ago.
                const QDate registered = isNew ? daysAgo(m_rng.range(0, 29)) : daysAgo(m_rng.range(60, 3000));
                const bool hasNote = m_rng.chance(0.05);
                // Half the products are orderOnly and a quarter callUs, and the rest neither.
                // These flags only matter for warehouses that draw the None state.
                const bool orderOnly = m_rng.chance(0.5);
                const bool callUs = !orderOnly && m_rng.chance(0.5);
                const char* quality = brand.tier == 1 ? "OES" : brand.tier == 2 ? "YS" : "OE";

                product.bind(1, code).bind(2, name).bind(3, oemNo).bind(4, brand.name);
                product.bind(5, std::string(brand.name) + " " + sub.name);
                if (model)
                    product.bind(6, format("%d-%d MODELLER", model->yearFrom, model->yearTo));
                else
                    product.bind(6, "TÜM ARAÇLAR");
                product.bind(7, std::string(brand.country) + " MENŞEİ");
                if (make)
                    product.bind(8, make->make).bind(9, model->model);
                else
                    product.bindNull(8).bindNull(9);
                product.bind(10, main.code).bind(11, sub.code).bind(12, quality).bind(13, sub.unit);
                // BR1_PAYDA takes the minimum quantity and BR2_PAYDA the carton size; KDV_ORANI is
                // always 20.
                product.bind(14, minQuantity).bind(15, static_cast<double>(sub.carton)).bind(16, 20.0);
                product.bind(17, listPrice).bind(18, round2(listPrice * m_rng.real(0.52, 0.68)));
                if (currency != 0)
                    product.bind(19, foreignPrice);
                else
                    product.bindNull(19);
                product.bind(20, currency).bind(21, campaign).bind(22, campaignRate);
                if (campaign == 1)
                    product.bind(23, campaignPrice);
                else
                    product.bindNull(23);
                // KMP_ACIKLAMA is a flag for any campaign, while KMP_METIN carries the text
                // matching the campaign type.
                product.bind(24, campaign != 0 ? 1 : 0);
                if (campaign != 0)
                    product.bind(25, campaign == 1 ? "Net fiyat kampanyası, stoklarla sınırlıdır."
                                                   : "Yüzde indirim kampanyası, stoklarla sınırlıdır.");
                else
                    product.bindNull(25);
                product.bind(26, productDiscount).bind(27, muadil).bind(28, m_rng.chance(0.05) ? 1 : 0);
                if (m_rng.chance(0.02))
                    product.bind(29, format("%s%06d", brand.prefix, m_rng.range(0, 999999)));
                else
                    product.bindNull(29);
                product.bind(30, format("%c-%02d-%02d", 'A' + static_cast<char>(m_rng.below(8)),
                                        m_rng.range(1, 40), m_rng.range(1, 6)));
                // A fifth of the products get points equal to the whole hundreds of the list
                // price: 1234.50 gives 12.
                product.bind(31, m_rng.chance(0.2) ? std::floor(listPrice / 100.0) : 0.0);
                if (m_rng.chance(0.01))
                    product.bind(32, m_rng.range(1, 3));
                else
                    product.bindNull(32);
                product.bind(33, hasNote ? 1 : 0);
                if (hasNote)
                    product.bind(34, m_rng.pick(voc::productNotes()));
                else
                    product.bindNull(34);
                product.bind(35, 0).bind(36, isNew ? 1 : 0).bind(37, sqlDateTime(registered, 9)).run();

                // Only warehouse 1's transit quantity feeds the purchase orders; the other two
                // calls write into ignored.
                double transit = 0;
                writeStock(stock, code, 1, minQuantity, orderOnly, callUs, &transit);
                double ignored = 0;
                writeStock(stock, code, 2, minQuantity, orderOnly, callUs, &ignored);
                writeStock(stock, code, 3, minQuantity, orderOnly, callUs, &ignored);

                // Only vehicle parts get OEM rows: the family's number, and with 40% a second
                // freshly drawn one.
                if (make) {
                    oem.bind(1, code).bind(2, oemNo).bind(3, make->make).run();
                    if (m_rng.chance(0.4))
                        oem.bind(1, code).bind(2, oemNumber(make->oemStyle)).bind(3, make->make).run();
                }
                if (m_rng.chance(0.3)) {
                    std::string text = std::string(sub.name) + " - " + brand.name + " üretimidir.";
                    if (make)
                        text += std::string(" Uyumlu araç: ") + make->make + " " + model->model + ".";
                    text += " Montajdan önce orijinal numarayı kontrol ediniz. Garanti süresi 2 yıldır.";
                    info.bind(1, code).bind(2, erpText(text)).run();
                }
                if (transit > 0) {
                    // A new order number, ALS followed by twelve digits, and a date 1–45 days back
                    // are drawn only when no order is open. Later lines share them until 25 lines
                    // close the order.
                    if (purchaseLines == 0) {
                        purchaseNo = format("ALS%012d", ++purchaseCount);
                        purchaseDate = daysAgo(m_rng.range(1, 45));
                    }
                    // With 30% part of the order is already delivered. The ordered quantity is
                    // transit plus delivered, so the open remainder equals the transit stock. Cost
                    // is 60% of list and delivery 7–40 days after the order date.
                    const double delivered = m_rng.chance(0.3) ? minQuantity * m_rng.range(1, 5) : 0;
                    const double cost = round2(listPrice * 0.6);
                    orderLine.bind(1, purchaseNo).bind(2, code).bind(3, sqlDateTime(purchaseDate, 10));
                    orderLine.bind(4, sqlDateTime(purchaseDate.addDays(m_rng.range(7, 40))));
                    orderLine.bind(5, transit + delivered).bind(6, transit + delivered).bind(7, delivered);
                    orderLine.bind(8, cost)
                        .bind(9, cost)
                        .bind(10, "")
                        .bind(11, "")
                        .bind(12, ++purchaseLines)
                        .run();
                    purchaseTotal += cost * (transit + delivered);
                    if (purchaseLines >= 25)
                        closePurchase();
                }
                m_products.push_back({code, listPrice, minQuantity});
            }
        }
        // Writes the head of the last, partly filled purchase order.
        closePurchase();
    }

    // Every representative gets a card and a user, and all users share the digest of "1234". The
    // n-th representative gets plasiyerNN@ mail and a phone ending in 10+n and 20+n, so the third
    // gets plasiyer03 and 13 23. ISKKISIT alternates by n, and only the first two get ISOZELFIYAT
    // 1.
    void writeRepresentatives() {
        Statement card(
            m_company,
            "INSERT INTO TB_PLSKAYIT (KOD, ACIKLAMA, CEPTEL, EMAIL, BOLGE) VALUES (?, ?, ?, ?, ?)");
        Statement user(
            m_company,
            "INSERT INTO tb_plasiyer (plasiyer_giris_kodu, PLASIYER_KODU, ADI, sifre, KULLANICITIPI, AKTIF, "
            "ISK_ISACTIVE, ISKKISIT_ISACTIVE, SIPARIS_MESSAGE, POS_MESSAGE, ISOZELFIYAT, IADEYETKI, "
            "NETSISADI, NETSISSIFRE, PLSKISIT, BYEDEK, FYEDEK, SYEDEK) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, '')");
        const std::string demoDigest = utf8(passwordDigest(QStringLiteral("1234")));
        int n = 0;
        for (const auto& rep : voc::representatives()) {
            ++n;
            const std::string mail = format("plasiyer%02d@demo-otomotiv.example", n);
            card.bind(1, rep.code).bind(2, rep.name).bind(3, format("0 (532) 555 %02d %02d", 10 + n, 20 + n));
            card.bind(4, mail).bind(5, rep.region).run();
            user.bind(1, rep.login)
                .bind(2, rep.code)
                .bind(3, rep.name)
                .bind(4, demoDigest)
                .bind(5, 1)
                .bind(6, 1);
            user.bind(7, 1).bind(8, n % 2).bind(9, 0).bind(10, 0).bind(11, n <= 2 ? 1 : 0).bind(12, "E");
            user.bind(13, format("PLS%02d", n)).bind(14, radix64Encode(QStringLiteral("netsis%1").arg(n)));
            // PLSKISIT stores an SQL fragment with the code quoted, such as AND
            // PLASIYER_KODU='P01'. The support user gets an empty fragment.
            user.bind(15, format("AND PLASIYER_KODU='%s'", rep.code)).run();
        }
        // Sales support sees every customer and receives the order and POS alerts.
        user.bind(1, "DESTEK").bindNull(2).bind(3, "Satış Destek").bind(4, demoDigest).bind(5, 2).bind(6, 1);
        user.bind(7, 1).bind(8, 0).bind(9, 1).bind(10, 1).bind(11, 1).bind(12, "E");
        user.bind(13, "DESTEK").bind(14, radix64Encode(QStringLiteral("netsisdestek"))).bind(15, "").run();
        // A representative whose card lacks the representative code.
        user.bind(1, "PLS99")
            .bindNull(2)
            .bind(3, "Tanımsız Plasiyer")
            .bind(4, demoDigest)
            .bind(5, 1)
            .bind(6, 1);
        // PLS99 has all flags off, IADEYETKI 'H', and no ERP name or password.
        user.bind(7, 0).bind(8, 0).bind(9, 0).bind(10, 0).bind(11, 0).bind(12, "H");
        user.bindNull(13).bindNull(14).bind(15, "").run();
    }

    // province points into voc::provinces. sameCustomer is empty for an account outside an owner
    // group, and terminals must stay within the twelve password columns.
    struct CustomerRow {
        std::string code;
        std::string name;
        const voc::Province* province;
        std::string district;
        std::string rep;
        std::string condition;
        std::string group;
        std::string sameCustomer;
        std::string state;
        int terminals;
        std::string password; // plain, digested on insert
    };

    // Writes the card, one balance row and one terminal row per terminal. The password digest
    // fills the first `terminals` of the twelve sifre columns (parameters 23 to 34), and the rest
    // are NULL.
    void insertCustomer(Statement& customer, Statement& balance, Statement& terminal, const CustomerRow& c) {
        const std::string digest = utf8(passwordDigest(QString::fromStdString(c.password)));
        customer.bind(1, c.code).bind(2, c.name);
        customer.bind(3, std::string(m_rng.pick(voc::streets())) + format(" NO:%d", m_rng.range(1, 250)));
        customer.bind(4, c.district + " / " + c.province->name).bind(5, c.province->name).bind(6, c.district);
        customer.bind(7, format("0 (%03d) 555 %02d %02d", 200 + c.province->plate, m_rng.range(10, 99),
                                m_rng.range(10, 99)));
        customer.bind(8, format("0 (5%02d) 555 %02d %02d", m_rng.range(30, 55), m_rng.range(10, 99),
                                m_rng.range(10, 99)));
        std::string mailName = c.code;
        // The mail address reuses the code with dots as dashes: 120.34.0001 gives
        // muhasebe@120-34-0001.example.
        std::replace(mailName.begin(), mailName.end(), '.', '-');
        customer.bind(9, "muhasebe@" + mailName + ".example");
        customer.bind(10, c.district + " V.D.")
            .bind(11, format("%010lld", static_cast<long long>(m_rng.next() % 10000000000ULL)));
        if (c.rep.empty())
            customer.bindNull(12);
        else
            customer.bind(12, c.rep);
        customer.bind(13, c.condition).bind(14, c.group).bind(15, c.sameCustomer).bind(16, c.state);
        customer.bind(17, m_rng.chance(0.8) ? 1 : 0).bind(18, m_rng.chance(0.1) ? 1.05 : 1.0);
        // Risk limits run from 50,000 to 1,000,000 in steps of 10,000.
        customer.bind(19, static_cast<double>(m_rng.range(5, 100) * 10000))
            .bind(20, m_rng.pick(std::vector<int>{0, 30, 45, 60, 90}));
        customer.bind(21, m_rng.chance(0.7) ? "E" : "H")
            .bind(22, sqlDateTime(daysAgo(m_rng.range(100, 4000)), 11));
        for (int t = 1; t <= 12; ++t) {
            if (t <= c.terminals)
                customer.bind(22 + t, digest);
            else
                customer.bindNull(22 + t);
        }
        customer.run();

        // BORC − ALACAK always equals owed. With debit 10000 and owed 2500 the row holds 12500 and
        // 10000. With owed −300 it holds 10000 and 10300.
        const double debit = round2(m_rng.real(5000, 600000));
        const double owed = round2(m_rng.chance(0.15) ? -m_rng.real(0, 20000) : m_rng.real(0, 150000));
        balance.bind(1, c.code).bind(2, debit + std::max(0.0, owed)).bind(3, debit - std::min(0.0, owed));
        balance.bind(4, sqlDateTime(daysAgo(m_rng.range(0, 60)), 16)).run();

        for (int t = 1; t <= c.terminals; ++t)
            terminal.bind(1, c.code)
                .bind(2, t)
                .bind(3, t == 1 ? "Merkez bilgisayar" : format("Terminal %d", t))
                .bind(4, 1)
                .bind(5, sqlDateTime(daysAgo(m_rng.range(30, 900)), 12))
                .run();
    }

    // The five fixed accounts are written first and are not added to m_customers, so random orders
    // never target them. Then count generated customers follow, with count = products / 100
    // clamped to 200–3000: 50000 products give 500 and 5000 give 200.
    void writeCustomers() {
        Statement customer(m_company,
                           "INSERT INTO TB_CARISABIT (CARI_KOD, CARI_ISIM, ADRES1, ADRES2, IL, ILCE, TEL1, "
                           "TEL2, EMAIL, VERGI_DAIRESI, "
                           "VERGI_NO, PLASIYER_KODU, KOSUL_KODU, GRUBU, AYNICARI, CARI_DURUMU, "
                           "IS_KARGOLIMIT, CARICARPAN, RISK_LIMITI, "
                           "VADE_GUNU, IADEYETKI, KAYIT_TARIHI, sifre1, sifre2, sifre3, sifre4, sifre5, "
                           "sifre6, sifre7, sifre8, "
                           "sifre9, sifre10, sifre11, sifre12) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement balance(
            m_company,
            "INSERT INTO TB_CARIBAKIYE (CARI_KOD, BORC, ALACAK, SON_HAREKET_TARIHI) VALUES (?, ?, ?, ?)");
        Statement terminal(m_company,
                           "INSERT INTO TB_TERMINAL (CARI_KOD, TERMINAL_NO, ACIKLAMA, AKTIF, KAYIT_TARIHI) "
                           "VALUES (?, ?, ?, ?, ?)");

        const auto& provinces = voc::provinces();
        const voc::Province& istanbul = provinces[0];
        const voc::Province& ankara = provinces[3];
        // The fixed demo accounts (README): password 1234 on their terminals.
        const CustomerRow fixed[] = {
            {"BAYI01",
             "DEMO OTO YEDEK PARÇA İTHALAT İHRACAT SANAYİ VE TİCARET LİMİTED ŞİRKETİ İKİTELLİ ŞUBESİ",
             &istanbul, "İKİTELLİ", "P01", "A2", "BAYI", "BAYI01", "A", 2, "1234"},
            {"BAYI02", "FATURA KİLİTLİ OTOMOTİV LTD. ŞTİ.", &istanbul, "BAĞCILAR", "P01", "B1", "SERVIS", "",
             "B", 1, "1234"},
            {"BAYI03", "TÜM İŞLEMLERE KİLİTLİ OTO TİC.", &istanbul, "ESENYURT", "P01", "B2", "SERVIS", "",
             "C", 1, "1234"},
            {"BAYI04", "KOŞULSUZ OTO SANAYİ TİC.", &istanbul, "ZEYTİNBURNU", "P01", "", "PERAKENDE", "", "A",
             1, "1234"},
            {"BAYI05", "DEMO OTO YEDEK PARÇA TİC. LTD. ŞTİ. - ANKARA ŞUBE", &ankara, "OSTİM", "P03", "A2",
             "BAYI", "BAYI01", "A", 1, "1234"},
        };
        for (const CustomerRow& c : fixed)
            insertCustomer(customer, balance, terminal, c);

        const int count = std::clamp(m_options.products / 100, 200, 3000);
        const char* groups[] = {"BAYI", "BAYI", "SERVIS", "SERVIS", "FILO", "PERAKENDE"};
        std::vector<int> sequence(provinces.size(), 0);
        std::string owner;
        std::string ownerName;
        std::string ownerRep;
        std::string ownerCondition;
        int ownerLeft = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t pi = m_rng.below(provinces.size());
            const voc::Province& province = provinces[pi];
            CustomerRow c;
            // Codes are 120.<plate>.<sequence per province>, so the third customer of plate 34
            // gets 120.34.0003. The province at index 1 counts from 5001.
            c.code = format("120.%02d.%04d", province.plate, ++sequence[pi] + (pi == 1 ? 5000 : 0));
            c.province = &province;
            c.district = m_rng.pick(province.districts);
            c.rep = province.repCode;
            // 2% get no condition. The others draw any condition except the first in m_conditions,
            // which must therefore hold at least two codes.
            c.condition =
                m_rng.chance(0.02) ? std::string() : m_conditions[1 + m_rng.below(m_conditions.size() - 1)];
            if (ownerLeft > 0) {
                // Another account of the same owner: a branch in another
                // district, with the owner's representative and terms.
                c.name = ownerName + " - " + c.district + " ŞUBE";
                c.sameCustomer = owner;
                c.rep = ownerRep;
                c.condition = ownerCondition;
                --ownerLeft;
            } else {
                c.name = std::string(m_rng.pick(voc::surnames())) + " " + m_rng.pick(voc::tradeWords()) +
                         " " + m_rng.pick(voc::companyForms());
                // 6% of new names start an owner group. The owner points AYNICARI at itself, and
                // the next one or two customers become its branches.
                if (m_rng.chance(0.06)) {
                    owner = c.code;
                    ownerName = c.name;
                    ownerRep = c.rep;
                    ownerCondition = c.condition;
                    ownerLeft = m_rng.range(1, 2);
                    c.sameCustomer = owner;
                }
            }
            c.group = m_rng.pick(groups);
            const double s = m_rng.real();
            // States are drawn as 4% B, 2% C and the rest A.
            c.state = s < 0.04 ? "B" : s < 0.06 ? "C" : "A";
            c.terminals = m_rng.range(1, 3);
            c.password = format("%06d", m_rng.range(0, 999999));
            insertCustomer(customer, balance, terminal, c);
            m_customers.push_back(c.code);
        }
        // The first five accounts of each representative's customer lookup
        // (ordered by code) are open: a newcomer's first choice is usable.
        m_company.exec("UPDATE TB_CARISABIT SET CARI_DURUMU = 'A' WHERE CARI_KOD IN ("
                       "SELECT CARI_KOD FROM (SELECT CARI_KOD, ROW_NUMBER() OVER "
                       "(PARTITION BY PLASIYER_KODU ORDER BY CARI_KOD) AS SIRA FROM TB_CARISABIT "
                       "WHERE CARI_KOD LIKE '120.%') WHERE SIRA <= 5)");
    }

    // Open customer orders in the ERP: what the stock hints show as
    // customer orders waiting for delivery.
    void writeCustomerOrders() {
        // With content but zero products, m_products is empty and no orders are written.
        if (m_products.empty() || m_customers.empty())
            return;
        Statement head(
            m_erp,
            "INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, ACIKLAMA, "
            "KOD2, BRUTTUTAR, KDV, GENELTOPLAM, PLA_KODU) VALUES (?, '6', ?, ?, ?, 1, ?, '', ?, ?, ?, ?)");
        Statement line(m_erp,
                       "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                       "STHAR_GCKOD, STHAR_HTUR, STHAR_TARIH, STHAR_TESTAR, STHAR_GCMIK, STHAR_GCMIK2, "
                       "FIRMA_DOVTUT, STHAR_NF, STHAR_BF, STHAR_KDV, STHAR_SATISK, STHAR_ACIKLAMA, "
                       "STHAR_CARIKOD, STRA_SIPKONT, C_YEDEK6) "
                       "VALUES (?, ?, ?, '6', ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, 20, ?, ?, ?, ?, '')");
        // At least 20 orders, otherwise one per 40 products: 8000 products give 200.
        const int orders = std::max(20, static_cast<int>(m_products.size() / 40));
        for (int o = 0; o < orders; ++o) {
            const std::string number = format("SIP%012d", o + 1);
            const std::string& customer = m_rng.pick(m_customers);
            const QDate date = daysAgo(m_rng.range(0, 90));
            // 75% of orders belong to branch 0 and warehouse 1, the rest to branch 1 and warehouse
            // 2. A product may appear on more than one line of an order.
            const int branch = m_rng.chance(0.75) ? 0 : 1;
            const int lines = m_rng.range(1, 8);
            double total = 0;
            for (int l = 0; l < lines; ++l) {
                const ProductInfo& p = m_rng.pick(m_products);
                const double quantity = p.minQuantity * m_rng.range(1, 10);
                // Closed lines ('K') are fully delivered. Open lines ('H') have one minimum
                // quantity delivered with 30% chance, otherwise nothing.
                const bool closed = m_rng.chance(0.3);
                const double delivered = closed ? quantity : (m_rng.chance(0.3) ? p.minQuantity : 0);
                const double discount = m_rng.pick(std::vector<double>{0, 10, 15, 25});
                // The net price is the list price less the drawn discount: 100 at 15% gives 85.00.
                const double net = round2(p.listPrice * (1 - discount / 100.0));
                line.bind(1, branch).bind(2, branch == 0 ? 1 : 2).bind(3, number).bind(4, p.code);
                line.bind(5, closed ? "K" : "H")
                    .bind(6, sqlDateTime(date, 14))
                    .bind(7, sqlDateTime(date.addDays(3)));
                line.bind(8, quantity)
                    .bind(9, quantity)
                    .bind(10, delivered)
                    .bind(11, net)
                    .bind(12, p.listPrice);
                line.bind(13, discount).bind(14, customer).bind(15, customer).bind(16, l + 1).run();
                total += net * quantity;
            }
            // Like closePurchase, the head follows its lines, with 20% KDV on the summed net
            // total.
            head.bind(1, branch).bind(2, number).bind(3, customer).bind(4, sqlDateTime(date, 14));
            head.bind(5, erpText("B2B SİPARİŞİ")).bind(6, round2(total)).bind(7, round2(total * 0.2));
            head.bind(8, round2(total * 1.2)).bind(9, "").run();
        }
    }

    SqliteFile& m_company;
    SqliteFile& m_erp;
    const DemoOptions& m_options;
    QDate m_today;
    Rng m_rng;
    // Indexed by currency id; entries stay 1 until writeCurrencies runs.
    std::array<double, 4> m_rates{1, 1, 1, 1};
    std::vector<std::string> m_conditions;
    std::vector<ProductInfo> m_products;
    std::vector<std::string> m_customers;
};

// Writes the row readSchemaRow reads. PRODUCTS is 0 without content, REFERENCE_DATE is the build
// date at midnight, and CREATED is wall-clock time, so it differs between two builds with equal
// options. The seed goes in as int64 and readSchemaRow casts it back to uint64.
void writeSchemaRow(SqliteFile& file, const QString& name, const DemoOptions& options, const QDate& today) {
    Statement row(file, "INSERT INTO STANDIN_SCHEMA (NAME, VERSION, SEED, PRODUCTS, REFERENCE_DATE, CREATED) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
    row.bind(1, name).bind(2, kSchemaVersion).bind(3, static_cast<std::int64_t>(options.seed));
    row.bind(4, options.withContent ? options.products : 0).bind(5, sqlDateTime(today));
    row.bind(6, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))).run();
}

// Attaches the ERP's file to the company's connection as "erp".
std::string attachErp(const QString& erpPath) {
    // Each single quote is doubled so the path stays one SQL string literal: it's becomes it''s.
    std::string quoted;
    for (char c : erpPath.toStdString())
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return "ATTACH DATABASE '" + quoted + "' AS erp;";
}

// The ERP's product and customer cards and its stock, as the company's
// (texts in the ERP's letter form): what the ERP documents read and the
// dispatch notes lower.
void copyCardsToErp(SqliteFile& company, const QString& erpPath) {
    // Wraps a column expression in six nested REPLACE calls, one per letter pair. The innermost
    // replaces Ş, so erpForm("IL") starts REPLACE(REPLACE(...REPLACE(IL,'Ş','Þ')....
    const auto erpForm = [](const char* column) {
        std::string s = column;
        for (const char* pair : {"Ş','Þ", "İ','Ý", "Ğ','Ð", "ş','þ", "ı','ý", "ğ','ð"})
            s = "REPLACE(" + s + ",'" + pair + "')";
        return s;
    };
    // createDatabases calls this after both files committed, because the company connection writes
    // into the ERP file, which the ERP connection's open write transaction would keep locked. The
    // ERP's GRUP_KODU is filled from the brand. TBLSTOKBAKIYE gets one row per product, with the
    // per-warehouse rows of TB_STOKDEPO pivoted into DEPO1 to DEPO3.
    company.exec(
        attachErp(erpPath) +
        "BEGIN;"
        "INSERT INTO erp.TBLSTSABIT (STOK_KODU, STOK_ADI, URETICI_KODU, GRUP_KODU, SATIS_FIAT1, "
        "KDV_ORANI) SELECT STOK_KODU, " +
        erpForm("STOK_ADI") + ", URETICI_KODU, " + erpForm("MARKA") +
        ", LISTE_FIAT, KDV_ORANI FROM TB_STOKSABIT;"
        "INSERT INTO erp.TBLSTSABITEK (STOK_KODU, KULL1S) SELECT STOK_KODU, RAF_KODU FROM TB_STOKSABIT;"
        "INSERT INTO erp.TBLSTOKBAKIYE (STOK_KODU, DEPO1, DEPO2, DEPO3) SELECT STOK_KODU, "
        "SUM(CASE WHEN DEPO_KODU = 1 THEN BAKIYE ELSE 0 END), "
        "SUM(CASE WHEN DEPO_KODU = 2 THEN BAKIYE ELSE 0 END), "
        "SUM(CASE WHEN DEPO_KODU = 3 THEN BAKIYE ELSE 0 END) FROM TB_STOKDEPO GROUP BY STOK_KODU;"
        "INSERT INTO erp.TBLCASABIT (CARI_KOD, CARI_ISIM, CARI_ADRES, CARI_IL, CARI_ILCE, CARI_TEL, "
        "PLASIYER_KODU) SELECT CARI_KOD, " +
        erpForm("CARI_ISIM") + ", " + erpForm("TRIM(IFNULL(ADRES1,'') || ' ' || IFNULL(ADRES2,''))") + ", " +
        erpForm("IL") + ", " + erpForm("ILCE") +
        ", TEL1, PLASIYER_KODU FROM TB_CARISABIT;"
        "COMMIT; DETACH DATABASE erp;");
}

// ERP orders of the demo dealer for the dispatch-note merge (series DMO):
// one it counts, with a line of 10 open and 4 in stock, one of 5 open and
// none in stock, and a line marked 'P' it skips; and three orders it skips
// (TIPI 1, TIPI 3, UPDATE_KODU 'Y'). The products are the 11th to 16th of
// the catalogue, their ERP stock set to fit.
void writeMergeOrders(SqliteFile& company, const QString& erpPath, const QDate& today) {
    // Three days before the build date at 11:00, already quoted as an SQL literal.
    const std::string date = "'" + sqlDateTime(today.addDays(-3), 11) + "'";
    // A subquery for the (10 + k)-th product code in code order, so k 0 to 5 select the 11th to
    // 16th. With fewer products it yields NULL. The INSERT … SELECT for that line then adds
    // nothing, and the UPDATE changes no row.
    const auto urun = [](int k) {
        return "(SELECT STOK_KODU FROM TB_STOKSABIT ORDER BY STOK_KODU LIMIT 1 OFFSET " +
               std::to_string(10 + k) + ")";
    };
    std::string sql = attachErp(erpPath) + "BEGIN;";
    const struct {
        const char* no;
        int tipi;
        const char* update;
    } orders[] = {{"DMO000000000001", 2, "NULL"},
                  {"DMO000000000002", 1, "NULL"},
                  {"DMO000000000003", 3, "NULL"},
                  {"DMO000000000004", 2, "'Y'"}};
    // update is pasted in as SQL text, either NULL or the quoted 'Y'.
    for (const auto& o : orders)
        sql +=
            std::string("INSERT INTO erp.TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, TIPI, "
                        "ACIKLAMA, KOD2, UPDATE_KODU, PLA_KODU) VALUES (0, '6', '") +
            o.no + "', 'BAYI01', " + date + ", " + std::to_string(o.tipi) + ", 'DEMO', '', " + o.update +
            ", '');";
    // order, control number, product, ordered, delivered, line mark
    const struct {
        const char* no;
        int kont;
        int urun;
        double miktar;
        const char* isaret;
    } lines[] = {{"DMO000000000001", 1, 0, 10, ""}, {"DMO000000000001", 2, 1, 5, ""},
                 {"DMO000000000001", 3, 2, 8, "P"}, {"DMO000000000002", 1, 3, 6, ""},
                 {"DMO000000000003", 1, 4, 6, ""},  {"DMO000000000004", 1, 5, 6, ""}};
    // Prices come from the product card at insert time: 90% of list with a discount of 10.
    // std::to_string writes the quantity as 10.000000.
    for (const auto& l : lines)
        sql +=
            std::string("INSERT INTO erp.TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                        "STHAR_GCKOD, STHAR_HTUR, STHAR_TARIH, STHAR_TESTAR, STHAR_GCMIK, STHAR_GCMIK2, "
                        "FIRMA_DOVTUT, STHAR_NF, STHAR_BF, STHAR_KDV, STHAR_SATISK, STHAR_ACIKLAMA, "
                        "STHAR_CARIKOD, STRA_SIPKONT, C_YEDEK6) SELECT 0, 1, '") +
            l.no + "', '6', STOK_KODU, 'C', 'H', " + date + ", " + date + ", " + std::to_string(l.miktar) +
            ", " + std::to_string(l.miktar) +
            ", 0, ROUND(LISTE_FIAT * 0.9, 2), LISTE_FIAT, 20, 10, 'BAYI01', "
            "'BAYI01', " +
            std::to_string(l.kont) + ", '" + l.isaret +
            "' FROM TB_STOKSABIT WHERE STOK_KODU = " + urun(l.urun) + ";";
    // 4 in stock for the first line, none for the second, plenty for the rest.
    sql += "UPDATE erp.TBLSTOKBAKIYE SET DEPO1 = 4, DEPO2 = 0, DEPO3 = 0 WHERE STOK_KODU = " + urun(0) + ";";
    sql += "UPDATE erp.TBLSTOKBAKIYE SET DEPO1 = 0, DEPO2 = 0, DEPO3 = 0 WHERE STOK_KODU = " + urun(1) + ";";
    for (int k = 2; k < 6; ++k)
        sql += "UPDATE erp.TBLSTOKBAKIYE SET DEPO1 = 50 WHERE STOK_KODU = " + urun(k) + ";";
    sql += "COMMIT; DETACH DATABASE erp;";
    company.exec(sql);
}

// The inner scope destroys both SqliteFile objects before the function returns, and
// ensureDemoDatabases renames the files only after that. Content is built with journaling and
// syncing off and a 64 MiB cache (a negative cache_size counts KiB), inside one transaction per
// file. The last statement restores WAL and NORMAL syncing and gathers statistics with ANALYZE.
void createDatabases(const QString& companyPath, const QString& erpPath, const DemoOptions& options) {
    const QDate today = options.referenceDate.isValid() ? options.referenceDate : QDate::currentDate();
    {
        SqliteFile company(companyPath);
        SqliteFile erp(erpPath);
        for (SqliteFile* file : {&company, &erp})
            file->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; BEGIN;");
        company.exec(utf8(readDemoSql(QStringLiteral("company.sql"))));
        erp.exec(utf8(readDemoSql(QStringLiteral("erp.sql"))));
        if (options.withContent) {
            Generator generator(company, erp, options, today);
            generator.run();
        }
        // Customer objects come before the finance objects, which need them.
        createCustomerObjects(company, options.withContent);
        createMessageObjects(company, options.withContent);
        createBasketObjects(company, options.withContent);
        createFinanceObjects(company, erp, options.withContent, today);
        // Order submission: order lines, send keys, payment requests, shipping types.
        company.exec(utf8(readDemoSql(QStringLiteral("order_objects.sql"))));
        if (options.withContent)
            company.exec(utf8(readDemoSql(QStringLiteral("order_content.sql"))));
        // Orders to follow: every state, ERP order lines, the ERP's account card.
        createOrderTrackingContent(company, erp, options.withContent, today);
        // The schema rows are written inside the same transactions as the content.
        writeSchemaRow(company, kCompanyDatabase, options, today);
        writeSchemaRow(erp, kErpDatabase, options, today);
        for (SqliteFile* file : {&company, &erp})
            file->exec("COMMIT;");
        // Copies the cards after the commit. writeMergeOrders follows because it updates the
        // TBLSTOKBAKIYE rows that the copy inserted.
        copyCardsToErp(company, erpPath);
        if (options.withContent)
            writeMergeOrders(company, erpPath, today);
        for (SqliteFile* file : {&company, &erp})
            file->exec("ANALYZE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    }
}

// The server objects come from the T-SQL scripts of server/schema, run
// through the engine exactly as a database administrator runs them.
void installSchemaScripts(const QString& companyPath, const QString& erpPath) {
    // Opens both files under their database names with the company file as default; the scripts'
    // ErpDatabase parameter names the ERP database.
    EngineConfig config;
    config.databases = {{kCompanyDatabase, companyPath}, {kErpDatabase, erpPath}};
    config.defaultDatabase = kCompanyDatabase;
    Engine engine(config);
    installSchema(engine, kCompanyDatabase, {{QStringLiteral("ErpDatabase"), kErpDatabase}});
}

} // namespace

// Returns the options stored in the company file, and only when both files carry the current
// schema version; the ERP row's options are not compared.
std::optional<DemoOptions> existingDemo(const QString& dir) {
    const std::optional<SchemaRow> company =
        readSchemaRow(databasePath(dir, kCompanyDatabase), kCompanyDatabase);
    if (!company || company->version != kSchemaVersion ||
        !isCurrent(databasePath(dir, kErpDatabase), kErpDatabase))
        return std::nullopt;
    return company->options;
}

EngineConfig ensureDemoDatabases(const QString& dir, const DemoOptions& options, const QString& extraLogin,
                                 const QString& extraPassword) {
    // Registers the resources on every call, before any script is read from them.
    initDemoResources();
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create " + dir.toStdString());
    const QString companyPath = databasePath(dir, kCompanyDatabase);
    const QString erpPath = databasePath(dir, kErpDatabase);

    // Only the version decides: current files are kept even when options differ from the ones they
    // were built with. A stale file in either place rebuilds both.
    if (!isCurrent(companyPath, kCompanyDatabase) || !isCurrent(erpPath, kErpDatabase)) {
        // Built under temporary names and renamed when complete, so that an
        // interrupted run never leaves a half-made company that looks current.
        const QString companyTemp = companyPath + QStringLiteral(".tmp");
        const QString erpTemp = erpPath + QStringLiteral(".tmp");
        // Clears temporary files left by an earlier interrupted run before building new ones.
        removeDatabaseFiles(companyTemp);
        removeDatabaseFiles(erpTemp);
        try {
            createDatabases(companyTemp, erpTemp, options);
            installSchemaScripts(companyTemp, erpTemp);
        } catch (...) {
            QFile::remove(companyTemp);
            QFile::remove(erpTemp);
            throw;
        }
        // The old files and their log files are removed first, so the renames can take their
        // names.
        removeDatabaseFiles(companyPath);
        removeDatabaseFiles(erpPath);
        if (!QFile::rename(companyTemp, companyPath) || !QFile::rename(erpTemp, erpPath))
            throw std::runtime_error("cannot move the demo databases into " + dir.toStdString());
    }

    // Runs on every call with the current date, not the reference date, also when the files were
    // not rebuilt.
    alignChequeDates(companyPath, QDate::currentDate());

    EngineConfig config;
    config.databases = {{kCompanyDatabase, companyPath}, {kErpDatabase, erpPath}};
    config.defaultDatabase = kCompanyDatabase;
    // The logins hold the default login and, when given, the extra one; an extra login equal to
    // the default replaces its password.
    config.logins[kDefaultLogin] = kDefaultPassword;
    if (!extraLogin.isEmpty())
        config.logins[extraLogin] = extraPassword;
    return config;
}

} // namespace standin::demo
