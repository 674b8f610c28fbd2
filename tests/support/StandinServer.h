#pragma once

#include "Engine.h"
#include "TdsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <memory>

// The stand-in company server for one test: the engine and the TDS listener
// in this process, on 127.0.0.1 and a free port, over a fresh copy of the
// demo databases in a throwaway folder. Clients reach it through QODBC and
// FreeTDS exactly as the application does.
//
//     StandinServer server;                      // started
//     QSqlDatabase db = server.openDatabase(QStringLiteral("t1"));
//     QSqlQuery q = StandinServer::query(db, QStringLiteral("SELECT 1"));
class StandinServer {
public:
    struct Options {
        int products = 300; // demo catalogue size (generated once per process and size)
        std::uint64_t seed = 1;
        bool withContent = true;
        // An extra login besides the demo login.
        QString extraLogin;
        QString extraPassword;
        // Server log lines go to qDebug when true (or when STANDIN_VERBOSE=1).
        bool verbose = false;
    };

    StandinServer();
    explicit StandinServer(const Options& options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // True when the databases were created and the server listens.
    bool isValid() const { return m_server && m_server->isRunning(); }
    QString errorString() const { return m_error; }

    // Stops listening and drops every connection; start() listens again on
    // the same port over the same databases (for reconnect tests).
    void stop();
    bool start();

    std::uint16_t port() const { return m_port; }
    QString dataDir() const { return m_dir.path(); }
    standin::Engine& engine() { return *m_engine; }
    standin::tds::TdsServer& server() { return *m_server; }
    // Log lines the server wrote so far.
    QStringList logLines() const;

    static QString companyDatabase();
    static QString erpDatabase();
    static QString defaultLogin();
    static QString defaultPassword();

    // The ODBC connection string the application uses (FreeTDS, TDS 7.4,
    // UTF-8 client side, no encryption). Empty arguments take the defaults.
    QString connectionString(const QString& database = {}, const QString& user = {},
                             const QString& password = {},
                             const QString& appName = QStringLiteral("standin-test")) const;
    // A QODBC connection under its own name, opened (check isOpen()).
    QSqlDatabase openDatabase(const QString& connectionName, const QString& database = {},
                              const QString& user = {}, const QString& password = {},
                              const QString& appName = QStringLiteral("standin-test")) const;

    // The connection of that name if it is open, else opened as
    // openDatabase(name) opens it: for a test's own look at the data.
    QSqlDatabase connection(const QString& connectionName) const;

    // A forward-only query, prepared and executed with the values bound in
    // order (none: executed directly as a batch). Check isActive()/lastError().
    static QSqlQuery query(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant.
    static QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

private:
    void setUp();
    Options m_options;
    QTemporaryDir m_dir;
    QString m_error;
    std::unique_ptr<standin::Engine> m_engine;
    std::unique_ptr<standin::tds::TdsServer> m_server;
    std::uint16_t m_port = 0;
    struct Log;
    std::shared_ptr<Log> m_log;
};
