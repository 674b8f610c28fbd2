#include "CustomerObjects.h"
#include "Demo.h"
#include "DemoSupport.h"
#include "SqliteFile.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace standin::demo {

namespace {

double asNumber(const Value& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return double(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1.0 : 0.0;
    if (const auto* s = std::get_if<QString>(&v))
        return s->trimmed().toDouble();
    return 0.0;
}

SqlMessage procedureError(const QString& text) {
    SqlMessage m;
    m.number = 50000;
    m.severity = 16;
    m.text = text;
    return m;
}

// The overdue part of a balance from the open items of TB_CARIACIKKALEM,
// read through a private read-only connection to the company file.
class Ageing {
public:
    explicit Ageing(QString path)
        : m_path(std::move(path)) {}
    ~Ageing() {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        if (m_db)
            sqlite3_close(m_db);
    }

    // Items due more than `days` and at most `window` days ago, capped at
    // the balance; nothing for a balance of zero or less.
    double overdue(const QString& customer, double balance, int days, int window) {
        if (!(balance > 0.0))
            return 0.0;
        const QDate today = QDate::currentDate();
        const QByteArray code = customer.toUtf8();
        const QByteArray before = today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray from = today.addDays(-window).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        std::lock_guard lock(m_mutex);
        open();
        sqlite3_reset(m_stmt);
        sqlite3_bind_text(m_stmt, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, 2, before.constData(), int(before.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, 3, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        double sum = 0.0;
        if (sqlite3_step(m_stmt) == SQLITE_ROW)
            sum = sqlite3_column_double(m_stmt, 0);
        sqlite3_reset(m_stmt);
        return std::round(std::min(sum, balance) * 100.0) / 100.0;
    }

private:
    void open() {
        if (m_stmt)
            return;
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            throw procedureError(QStringLiteral("af_YaslandirmaToplami: ") +
                                 QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_busy_timeout(m_db, 5000);
        const char* sql = "SELECT COALESCE(SUM(TUTAR), 0) FROM TB_CARIACIKKALEM "
                          "WHERE CARI_KOD = ?1 AND VADE_TARIHI < ?2 AND VADE_TARIHI >= ?3";
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw procedureError(QStringLiteral("af_YaslandirmaToplami: ") +
                                 QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    QString m_path;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// The customers with a program connection to the asking session's
// database: program name "<code>.t<terminal>.v<version>".
int onlineMusteri(Engine& engine, ProcedureContext& ctx) {
    const QString database = ctx.session().currentDatabase();
    const int me = ctx.session().login().spid;
    const Value rep = ctx.arg(QStringLiteral("@PLASIYERKODU"));
    const QString repCode = isNull(rep) ? QString() : asText(rep).trimmed();
    const QDateTime now = QDateTime::currentDateTime();

    ctx.query(QStringLiteral("DELETE FROM TB_ONLINEMUSTERI WHERE ISTEYEN = @ME"),
              {{QStringLiteral("@ME"), Value(std::int64_t{me})}});
    int order = 0;
    for (const ConnectionRow& c : engine.liveConnections()) {
        if (c.database.compare(database, Qt::CaseInsensitive) != 0)
            continue;
        const QString program = c.programName.trimmed();
        const qsizetype t = program.indexOf(QLatin1String(".t"));
        if (t <= 0)
            continue;
        const QString code = program.left(t);
        const qsizetype v = program.indexOf(QLatin1String(".v"), t + 2);
        const QString terminal = program.mid(t + 2, v < 0 ? -1 : v - t - 2);
        const QString version = v < 0 ? QString() : program.mid(v + 2);
        const auto customer = ctx.query(
            QStringLiteral("SELECT CARI_ISIM, PLASIYER_KODU FROM TB_CARISABIT WHERE CARI_KOD = @KOD"),
            {{QStringLiteral("@KOD"), Value(code)}});
        if (customer.empty())
            continue;
        if (!repCode.isEmpty() && asText(customer[0][1]).compare(repCode, Qt::CaseInsensitive) != 0)
            continue;
        const auto login = ctx.query(
            QStringLiteral("SELECT TOP 1 LANIP, WANIP FROM tb_baglanti WHERE SPID = @SPID "
                           "AND KULLANICI_KODU = @KOD AND SONUC = 0 "
                           "AND CIKIS_TARIHI IS NULL ORDER BY BAGLANTIID DESC"),
            {{QStringLiteral("@SPID"), Value(std::int64_t{c.spid})}, {QStringLiteral("@KOD"), Value(code)}});
        QString address;
        if (!login.empty())
            address = asText(login[0][1]).isEmpty() ? asText(login[0][0]) : asText(login[0][1]);
        const auto logins =
            ctx.query(QStringLiteral("SELECT COUNT(*) FROM tb_baglanti WHERE KULLANICI_KODU = @KOD "
                                     "AND SONUC = 0 AND GIRIS_TARIHI >= @GUN"),
                      {{QStringLiteral("@KOD"), Value(code)},
                       {QStringLiteral("@GUN"), Value(now.date().toString(QStringLiteral("yyyy-MM-dd")))}});
        const std::int64_t minutes = c.connectTime.isValid() ? c.connectTime.secsTo(now) / 60 : 0;
        ctx.query(
            QStringLiteral("INSERT INTO TB_ONLINEMUSTERI (ISTEYEN, SIRA, cari_kod, cari_isim, UIP, UTERM, "
                           "UVERSIYON, SORGU_SAYISI, AKTIF_SURE, UTIME, PERIOD) VALUES (@ME, @SIRA, @KOD, "
                           "@ISIM, @IP, @TERM, @VER, @SAYI, @SURE, @ZAMAN, @PERIOD)"),
            {{QStringLiteral("@ME"), Value(std::int64_t{me})},
             {QStringLiteral("@SIRA"), Value(std::int64_t{++order})},
             {QStringLiteral("@KOD"), Value(code)},
             {QStringLiteral("@ISIM"), customer[0][0]},
             {QStringLiteral("@IP"), Value(address)},
             {QStringLiteral("@TERM"), Value(std::int64_t{terminal.toLongLong()})},
             {QStringLiteral("@VER"), Value(version)},
             {QStringLiteral("@SAYI"), logins.empty() ? Value(std::int64_t{0}) : logins[0][0]},
             {QStringLiteral("@SURE"), Value(minutes)},
             {QStringLiteral("@ZAMAN"),
              Value(c.connectTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))},
             {QStringLiteral("@PERIOD"), Value(QStringLiteral("%1:%2")
                                                   .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                   .arg(minutes % 60, 2, 10, QLatin1Char('0')))}});
    }
    ctx.exec(
        QStringLiteral("SELECT cari_kod, cari_isim, UIP, UTERM, UVERSIYON, SORGU_SAYISI, AKTIF_SURE, UTIME, "
                       "PERIOD FROM TB_ONLINEMUSTERI WHERE ISTEYEN = @ME ORDER BY cari_kod, SIRA"),
        {{QStringLiteral("@ME"), Value(std::int64_t{me})}});
    ctx.query(QStringLiteral("DELETE FROM TB_ONLINEMUSTERI WHERE ISTEYEN = @ME"),
              {{QStringLiteral("@ME"), Value(std::int64_t{me})}});
    return 0;
}

} // namespace

QString engChange(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'ı':
        case u'i':
        case u'İ':
        case u'ý':
        case u'Ý':
            out.append(QLatin1Char('I'));
            break;
        case u'ş':
        case u'Ş':
        case u'þ':
        case u'Þ':
            out.append(QLatin1Char('S'));
            break;
        case u'ğ':
        case u'Ğ':
        case u'ð':
        case u'Ð':
            out.append(QLatin1Char('G'));
            break;
        case u'ç':
        case u'Ç':
            out.append(QLatin1Char('C'));
            break;
        case u'ö':
        case u'Ö':
            out.append(QLatin1Char('O'));
            break;
        case u'ü':
        case u'Ü':
            out.append(QLatin1Char('U'));
            break;
        default:
            out.append(c.toUpper());
        }
    }
    return out;
}

void createCustomerObjects(SqliteFile& company, bool withContent) {
    company.exec(readDemoSql(QStringLiteral("customer_objects.sql")).toStdString());
    if (withContent)
        company.exec(readDemoSql(QStringLiteral("customer_content.sql")).toStdString());
}

void registerCustomerProcedures(Engine& engine) {
    engine.registerFunction(QStringLiteral("af_EngChange"), 2, [](const std::vector<Value>& args) -> Value {
        if (args.empty() || isNull(args[0]))
            return std::monostate{};
        return engChange(asText(args[0]));
    });

    QString companyPath;
    for (const DatabaseFile& f : engine.config().databases)
        if (f.name.compare(kCompanyDatabase, Qt::CaseInsensitive) == 0)
            companyPath = f.path;
    auto ageing = std::make_shared<Ageing>(companyPath);
    engine.registerFunction(QStringLiteral("af_YaslandirmaToplami"), 4,
                            [ageing](const std::vector<Value>& args) -> Value {
                                if (args.size() < 4 || isNull(args[0]))
                                    return 0.0;
                                return ageing->overdue(asText(args[0]), asNumber(args[1]),
                                                       int(asNumber(args[2])), int(asNumber(args[3])));
                            });

    ProcedureDef yetki;
    yetki.database = kCompanyDatabase;
    yetki.name = QStringLiteral("ap_CariYetkiGetir");
    yetki.params = {param("@CARIKOD", SqlType::VarChar, 35),
                    param("@TERMINALNO", SqlType::Int, 4, Value(std::int64_t{0}))};
    // Native, so the statement is translated when it runs, like the client's.
    yetki.native = [](ProcedureContext& ctx) {
        ctx.exec(
            QStringLiteral("SELECT TOP 1 SIPARIS_GECME, ARAMA_YAPSIN, HAREKET_GORME, YASLANDIRMA_GORME, "
                           "POS_KULLANIM, BEKLEMEVRAK_GORME, ENCOKSATAN_GORME, REPXPERT_GORME, RESIM_GOSTER, "
                           "MUADIL_GOSTER, MIKTAR_GOSTERME FROM TB_CARIYETKI WHERE CARI_KOD = @CARIKOD "
                           "AND (TERMINAL_NO = @TERMINALNO OR TERMINAL_NO = 0) ORDER BY TERMINAL_NO DESC"),
            {{QStringLiteral("@CARIKOD"), ctx.arg(QStringLiteral("@CARIKOD"))},
             {QStringLiteral("@TERMINALNO"), ctx.arg(QStringLiteral("@TERMINALNO"))}});
        return 0;
    };
    engine.registerProcedure(yetki);

    ProcedureDef online;
    online.database = kCompanyDatabase;
    online.name = QStringLiteral("ap_OnlineMusteri");
    online.params = {param("@PLASIYERKODU", SqlType::VarChar, 35, Value(std::monostate{})),
                     param("@COMPANY", SqlType::NVarChar, 50, Value(QString()))};
    online.native = [&engine](ProcedureContext& ctx) { return onlineMusteri(engine, ctx); };
    engine.registerProcedure(online);
}

} // namespace standin::demo
