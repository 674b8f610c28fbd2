/*
 * Resolves system variables by name, server properties and object ids for a session.
 * systemVariable reads session state such as the row count, last error, transaction count and
 * identities, and it reads the stored caught error for the ERROR_ names. A PROPERTY: prefix hands
 * the rest of the name to serverProperty. objectId looks a name up in SQLite's schema table and
 * then in the engine's procedure registry.
 */
#include "SessionImpl.h"

#include <QCoreApplication>

namespace standin {

// Names compare case-sensitively against their uppercase forms, and an unknown name yields NULL.
Value Session::Impl::systemVariable(const QString& name) {
    if (name == u"ROWCOUNT")
        return rowcount;
    if (name == u"ERROR")
        return std::int64_t(lastError);
    if (name == u"TRANCOUNT")
        return std::int64_t(trancount);
    if (name == u"SPID")
        return std::int64_t(login.spid);
    if (name == u"NESTLEVEL")
        return std::int64_t(nestLevel);
    if (name == u"SCOPE_IDENTITY")
        return scopeIdentities.back();
    if (name == u"IDENTITY")
        return lastIdentity;
    // nocount is folded into bit 512, so options 0 with nocount on gives 512.
    if (name == u"OPTIONS")
        return std::int64_t(options | (nocount ? 512 : 0));
    // mid(9) drops the nine-character PROPERTY: prefix.
    if (name.startsWith(QStringLiteral("PROPERTY:")))
        return serverProperty(name.mid(9).trimmed());
    if (name == u"SERVERNAME" || name == u"SERVICENAME")
        return engine->config.serverName;
    if (name == u"VERSION")
        return QStringLiteral("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) (stand-in on SQLite %1)")
            .arg(QString::fromLatin1(sqlite3_libversion()));
    if (name == u"LANGUAGE")
        return QStringLiteral("us_english");
    if (name == u"LOGIN")
        return login.login;
    if (name == u"APP")
        return login.appName;
    if (name == u"HOST")
        return login.hostName;
    if (name == u"FETCH_STATUS" || name == u"PROCID")
        return std::int64_t(0);
    if (name.startsWith(QStringLiteral("ERROR_"))) {
        // Every ERROR_ name is NULL when no error is stored, and ERROR_PROCEDURE is also NULL when
        // the error had no procedure.
        if (!caughtError)
            return Value();
        const SqlMessage& m = *caughtError;
        if (name == u"ERROR_MESSAGE")
            return m.text;
        if (name == u"ERROR_NUMBER")
            return std::int64_t(m.number);
        if (name == u"ERROR_SEVERITY")
            return std::int64_t(m.severity);
        if (name == u"ERROR_STATE")
            return std::int64_t(m.state);
        if (name == u"ERROR_LINE")
            return std::int64_t(m.line);
        if (name == u"ERROR_PROCEDURE")
            return m.procedure.isEmpty() ? Value() : Value(m.procedure);
    }
    return Value();
}

// The property name is uppercased, so any case matches.
Value Session::Impl::serverProperty(const QString& property) {
    const QString p = property.toUpper();
    if (p == u"PRODUCTVERSION")
        return QStringLiteral("15.0.2000.5");
    if (p == u"PRODUCTMAJORVERSION")
        return QStringLiteral("15");
    if (p == u"PRODUCTMINORVERSION")
        return QStringLiteral("0");
    if (p == u"PRODUCTLEVEL")
        return QStringLiteral("RTM");
    if (p == u"EDITION")
        return QStringLiteral("Developer Edition (64-bit)");
    if (p == u"ENGINEEDITION")
        return std::int64_t(3);
    if (p == u"SERVERNAME" || p == u"MACHINENAME")
        return engine->config.serverName;
    if (p == u"COLLATION")
        return QStringLiteral("Turkish_CI_AS");
    if (p == u"ISINTEGRATEDSECURITYONLY" || p == u"ISFULLTEXTINSTALLED" || p == u"ISCLUSTERED" ||
        p == u"ISHADRENABLED" || p == u"ISSINGLEUSER")
        return std::int64_t(0);
    if (p == u"PROCESSID")
        return std::int64_t(QCoreApplication::applicationPid());
    // InstanceName (the default instance) and every unknown property.
    return Value();
}

std::optional<int> Session::Impl::objectId(const QString& name) {
    QString dbName;
    QString object;
    splitProcedureName(name, dbName, object);
    // A # name uses the temp schema, and another database uses its attached schema name; if that
    // database is unknown, the result is nullopt.
    QString schema = QStringLiteral("main");
    if (object.startsWith(u'#')) {
        schema = QStringLiteral("temp");
    } else if (!dbName.isEmpty() && dbName.compare(currentDb, Qt::CaseInsensitive) != 0) {
        schema = engine->databaseName(dbName);
        if (schema.isEmpty())
            return std::nullopt;
    }
    const QByteArray sql = QByteArrayLiteral("SELECT rowid FROM \"") + schema.toUtf8() +
                           QByteArrayLiteral("\".sqlite_master WHERE name = ?1 COLLATE NOCASE");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    const QByteArray n = object.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    std::optional<int> id;
    // Table ids are rowid plus 1000, with 500000 more for temp objects, so rowid 3 in temp gives
    // 501003.
    if (sqlite3_step(st) == SQLITE_ROW)
        id = 1000 + sqlite3_column_int(st, 0) + (schema == u"temp" ? 500000 : 0);
    else {
        // A procedure of the registry counts as an object too.
        const QString db = dbName.isEmpty() ? currentDb : dbName;
        std::lock_guard lock(engine->mutex);
        // Procedure ids come from a hash masked to 30 bits, which keeps them non-negative.
        if (engine->procedures.count(key(db) + u'.' + key(object)))
            id = int(qHash(key(db) + u'.' + key(object)) & 0x3fffffff);
    }
    // Reached on both the found and not-found paths, so the statement is always finalized once it
    // has been prepared.
    sqlite3_finalize(st);
    return id;
}

} // namespace standin
