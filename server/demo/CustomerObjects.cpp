#include "CustomerObjects.h"
#include "Demo.h"
#include "DemoSupport.h"
#include "SqliteFile.h"
#include "Values.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace standin::demo {

namespace {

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
            throw sql::makeError(50000, 16,
                                 QStringLiteral("af_YaslandirmaToplami: ") +
                                     QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_busy_timeout(m_db, 5000);
        const char* sql = "SELECT COALESCE(SUM(TUTAR), 0) FROM TB_CARIACIKKALEM "
                          "WHERE CARI_KOD = ?1 AND VADE_TARIHI < ?2 AND VADE_TARIHI >= ?3";
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw sql::makeError(50000, 16,
                                 QStringLiteral("af_YaslandirmaToplami: ") +
                                     QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    QString m_path;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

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

void registerCustomerFunctions(Engine& engine) {
    engine.registerFunction(QStringLiteral("af_EngChange"), 2, [](const std::vector<Value>& args) -> Value {
        if (args.empty() || isNull(args[0]))
            return std::monostate{};
        return engChange(sql::valueText(args[0]));
    });

    QString companyPath;
    for (const DatabaseFile& f : engine.config().databases)
        if (f.name.compare(kCompanyDatabase, Qt::CaseInsensitive) == 0)
            companyPath = f.path;
    auto ageing = std::make_shared<Ageing>(companyPath);
    engine.registerFunction(
        QStringLiteral("af_YaslandirmaToplami"), 4, [ageing](const std::vector<Value>& args) -> Value {
            if (args.size() < 4 || isNull(args[0]))
                return 0.0;
            return ageing->overdue(sql::valueText(args[0]), sql::numberOf(args[1]).value_or(0.0),
                                   int(sql::numberOf(args[2]).value_or(0.0)),
                                   int(sql::numberOf(args[3]).value_or(0.0)));
        });
}

} // namespace standin::demo
