#include "StandinServer.h"

#include "Demo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlError>

#include <map>
#include <mutex>
#include <stdexcept>

// Held through a shared_ptr that the server's log callback also captures, so the callback's target
// stays alive as long as the callback does.
struct StandinServer::Log {
    QMutex mutex;
    QStringList lines;
    bool verbose = false;
};

namespace {

// Generating the demo company takes a while; each size is made once per
// process and copied into every test's own folder.
QString demoTemplate(const StandinServer::Options& o, QString& error) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<QTemporaryDir>> made;
    // With products 300 and seed 1 the key starts "300-1-", so each distinct option set gets its
    // own cached folder.
    const QString key = QStringLiteral("%1-%2-%3").arg(o.products).arg(o.seed).arg(o.withContent);
    // The lock is held through generation, so concurrent callers with the same key wait instead of
    // generating twice.
    std::lock_guard lock(mutex);
    auto it = made.find(key);
    if (it != made.end())
        return it->second->path();
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/standin-demo-XXXXXX"));
    if (!dir->isValid()) {
        error = QStringLiteral("cannot create a temporary folder");
        // Nothing is cached on failure, so the next call tries again.
        return {};
    }
    standin::demo::DemoOptions options;
    options.products = o.products;
    options.seed = o.seed;
    options.withContent = o.withContent;
    try {
        standin::demo::ensureDemoDatabases(dir->path(), options);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return {};
    }
    const QString path = dir->path();
    // The QTemporaryDir lives in the static map until process exit, so every cached template is
    // removed only then.
    made.emplace(key, std::move(dir));
    return path;
}

} // namespace

StandinServer::StandinServer()
    : StandinServer(Options()) {}

StandinServer::StandinServer(const Options& options)
    : m_options(options)
    , m_dir(QDir::tempPath() + QStringLiteral("/standin-server-XXXXXX"))
    , m_log(std::make_shared<Log>()) {
    // STANDIN_VERBOSE=1 shows the server's log lines of every test.
    m_log->verbose = options.verbose || qEnvironmentVariableIntValue("STANDIN_VERBOSE") != 0;
    // On failure setUp leaves m_error set and m_server null, which makes isValid() false.
    setUp();
}

StandinServer::~StandinServer() {
    stop();
    // The server is reset before the engine because it was built on a reference to *m_engine.
    m_server.reset();
    m_engine.reset();
}

void StandinServer::setUp() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    // demoTemplate writes m_error itself when it returns an empty path.
    const QString source = demoTemplate(m_options, m_error);
    if (source.isEmpty())
        return;
    const QDir from(source);
    // Only the template folder's top-level files are copied.
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), m_dir.filePath(name));

    standin::demo::DemoOptions demo;
    demo.products = m_options.products;
    demo.seed = m_options.seed;
    demo.withContent = m_options.withContent;
    // Runs over the copied files with the extra login and password, and its result becomes this
    // test's own Engine.
    try {
        m_engine = std::make_unique<standin::Engine>(standin::demo::ensureDemoDatabases(
            m_dir.path(), demo, m_options.extraLogin, m_options.extraPassword));
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return;
    } catch (const standin::SqlMessage& e) {
        m_error = e.text;
        return;
    }
    start();
}

bool StandinServer::start() {
    if (!m_engine)
        return false;
    // An already running server is kept as it is, so a repeated start() does not replace it.
    if (m_server && m_server->isRunning())
        return true;
    standin::tds::ServerOptions options;
    // After the first start m_port holds the bound port, so a restart after stop() listens on the
    // same port and earlier connection strings still work.
    options.port = m_port; // 0 the first time: any free port
    std::shared_ptr<Log> log = m_log;
    options.log = [log](const QString& line) {
        QMutexLocker lock(&log->mutex);
        log->lines << line;
        if (log->verbose)
            qDebug().noquote() << "[standin]" << line;
    };
    // Each start builds a fresh TdsServer, and the stopped one is destroyed here.
    m_server = std::make_unique<standin::tds::TdsServer>(*m_engine, options);
    try {
        m_server->start();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    m_port = m_server->port();
    return true;
}

void StandinServer::stop() {
    if (m_server)
        m_server->stop();
}

QStringList StandinServer::logLines() const {
    // Takes the same mutex the log callback locks, so the copy never sees a half-appended list.
    QMutexLocker lock(&m_log->mutex);
    return m_log->lines;
}

QString StandinServer::companyDatabase() {
    return standin::demo::kCompanyDatabase;
}

QString StandinServer::erpDatabase() {
    return standin::demo::kErpDatabase;
}

QString StandinServer::defaultLogin() {
    return standin::demo::kDefaultLogin;
}

QString StandinServer::defaultPassword() {
    return standin::demo::kDefaultPassword;
}

QString StandinServer::connectionString(const QString& database, const QString& user, const QString& password,
                                        const QString& appName) const {
    // A value with ';', '=' or braces goes in braces so that it cannot add keys.
    auto braced = [](const QString& v) -> QString {
        // For example, the password a;b} becomes {a;b}}}: the closing brace is doubled, then the
        // whole value is wrapped.
        if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('=')) && !v.contains(QLatin1Char('{')) &&
            !v.contains(QLatin1Char('}')))
            return v;
        QString escaped = v;
        escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + escaped + QLatin1Char('}');
    };
    // The port fills %1 first. The four strings then fill %2 to %5 in one pass, so a value
    // containing text such as %3 is not substituted again.
    return QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4;APP=%5;"
                          "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;")
        .arg(m_port)
        .arg(braced(database.isEmpty() ? companyDatabase() : database),
             braced(user.isEmpty() ? defaultLogin() : user),
             braced(password.isEmpty() ? defaultPassword() : password), braced(appName));
}

QSqlDatabase StandinServer::openDatabase(const QString& connectionName, const QString& database,
                                         const QString& user, const QString& password,
                                         const QString& appName) const {
    // A connection already registered under the name is reused unopened and reconfigured, and any
    // other name is added as QODBC.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.setDatabaseName(connectionString(database, user, password, appName));
    // The result of open() is not checked here, so callers must test isOpen().
    db.open();
    return db;
}

QSqlDatabase StandinServer::connection(const QString& connectionName) const {
    // An unregistered name gives an invalid, closed database, so it falls through to openDatabase
    // with the defaults.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        db = openDatabase(connectionName);
    return db;
}

QSqlQuery StandinServer::query(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Without values no prepare is done, so several statements can run as one batch.
    if (values.isEmpty()) {
        q.exec(sql);
        return q;
    }
    // A failed prepare returns the inactive query, with its error in lastError().
    if (!q.prepare(sql))
        return q;
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.exec();
    return q;
}

QVariant StandinServer::scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = query(db, sql, values);
    // Returns an invalid QVariant both on a failed query and on an empty result.
    if (q.isActive() && q.next())
        return q.value(0);
    return {};
}
