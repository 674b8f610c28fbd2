/*
 * Resolves T-SQL object names of one to three parts into table references for the translated SQL.
 * resolveTable does the routing: #temp names, CTE names, system catalog names, synonyms obtained
 * through the ctx.synonym callback, and database qualifiers mapped onto main or an attached
 * database listed in ctx.databases. Catalog names map to fixed temp."sys.*" or
 * temp."INFORMATION_SCHEMA.*" views and set flags in sysViews. tableName wraps resolveTable and
 * records each user object in objects. Unknown names raise server-style errors through makeError.
 */
#include "Parser.h"

namespace standin::sql::parser {

// The lower-cased name selects one of several fixed temp views and ORs the matching flag into
// sysViews. Both "databases" and "sysdatabases" map to the same view. An unknown name is reported
// in the form the caller wrote it.
QString Parser::sysView(const QString& name, const QString& written) {
    const QString n = name.toLower();
    if (n == u"dm_exec_connections") {
        sysViews |= SysConnections;
        return QStringLiteral("temp.\"sys.dm_exec_connections\"");
    }
    if (n == u"sysprocesses") {
        sysViews |= SysProcesses;
        return QStringLiteral("temp.\"sys.sysprocesses\"");
    }
    if (n == u"dm_exec_sessions") {
        sysViews |= SysSessions;
        return QStringLiteral("temp.\"sys.dm_exec_sessions\"");
    }
    if (n == u"databases" || n == u"sysdatabases") {
        sysViews |= SysDatabases;
        return QStringLiteral("temp.\"sys.databases\"");
    }
    if (n == u"tables" || n == u"columns" || n == u"views" || n == u"objects") {
        sysViews |= SysCatalogue;
        return QStringLiteral("temp.\"sys.%1\"").arg(n);
    }
    throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
}

// Only TABLES and COLUMNS exist here, matched in upper case, and both set the SysCatalogue flag.
QString Parser::informationSchemaView(const QString& name, const QString& written) {
    const QString n = name.toUpper();
    if (n != u"TABLES" && n != u"COLUMNS")
        throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
    sysViews |= SysCatalogue;
    return QStringLiteral("temp.\"INFORMATION_SCHEMA.%1\"").arg(n);
}

// With no object database, or one equal to the current database, names go to main. An attached
// database is returned with the casing stored in ctx.databases. An unknown database also falls
// back to main.
QString Parser::defaultSchema() const {
    if (ctx.objectDatabase.isEmpty() ||
        ctx.objectDatabase.compare(ctx.currentDatabase, Qt::CaseInsensitive) == 0)
        return QStringLiteral("main.");
    for (const QString& known : ctx.databases)
        if (known.compare(ctx.objectDatabase, Qt::CaseInsensitive) == 0)
            return quoteIdent(known) + u'.';
    return QStringLiteral("main.");
}

QString Parser::tableName(const std::vector<QString>& parts, bool forWrite) {
    const QString sql = resolveTable(parts, forWrite);
    // Only results starting with a quote or "main." are recorded. Temp views start with "temp."
    // and are left out. Quotes are stripped and any "main." prefix is removed, so main."Orders" is
    // recorded as Orders alongside the written "dbo.Orders".
    if (sql.startsWith(u'"') || sql.startsWith(QStringLiteral("main."))) {
        QString plain = sql;
        plain.remove(u'"');
        QStringList written;
        for (const QString& p : parts)
            written << p;
        objects.push_back(
            {plain.startsWith(QStringLiteral("main.")) ? plain.mid(5) : plain, written.join(u'.')});
    }
    return sql;
}

std::optional<QString> Parser::synonymTarget(const QString& database, const QString& name) {
    // Synonyms are looked up only when the callback is set and only outside another synonym
    // resolution, so a synonym that names another synonym is not followed a second time.
    if (!ctx.synonym || synonymDepth > 0)
        return std::nullopt;
    QString db = database;
    if (db.isEmpty())
        db = ctx.objectDatabase.isEmpty() ? ctx.currentDatabase : ctx.objectDatabase;
    const std::optional<QString> target = ctx.synonym(db, name);
    if (!target)
        return std::nullopt;
    // A fresh Parser with an empty context only splits the target text into name parts. The parts
    // are then resolved with this parser's context, as a read.
    TranslateContext plain;
    Parser p(*target, plain);
    const std::vector<QString> parts = p.nameParts();
    ++synonymDepth;
    const QString sql = resolveTable(parts, false);
    --synonymDepth;
    return sql;
}

QString Parser::resolveTable(const std::vector<QString>& parts, bool forWrite) {
    QStringList shown;
    for (const QString& s : parts)
        shown << s;
    // The written form joins the parts with dots and is used in error messages.
    const QString written = shown.join(u'.');
    const QString& name = parts.back();
    const size_t n = parts.size();
    // An empty last part, as in a name ending with a dot, fails as a syntax error at ".".
    if (name.isEmpty())
        throw syntaxError(QStringLiteral("."));
    auto sys = [&]() {
        if (forWrite)
            throw makeError(259, 16, QStringLiteral("Ad hoc updates to system catalogs are not allowed."));
        return sysView(name, written);
    };
    // One-part names are tried in order: #temp, CTE names, the two legacy catalog names, synonyms,
    // and then the default database.
    if (n == 1) {
        if (name.startsWith(u'#'))
            return quoteIdent(name);
        if (cteNames.contains(name, Qt::CaseInsensitive))
            return quoteIdent(name);
        if (name.compare(u"sysprocesses", Qt::CaseInsensitive) == 0 ||
            name.compare(u"sysdatabases", Qt::CaseInsensitive) == 0)
            return sys();
        if (auto target = synonymTarget(QString(), name))
            return *target;
        return defaultSchema() + quoteIdent(name);
    }
    // Apart from sys and INFORMATION_SCHEMA, the schema part is ignored, so dbo.T resolves like T.
    if (n == 2) {
        if (parts[0].compare(u"sys", Qt::CaseInsensitive) == 0)
            return sys();
        if (parts[0].compare(u"INFORMATION_SCHEMA", Qt::CaseInsensitive) == 0) {
            if (forWrite)
                throw makeError(259, 16,
                                QStringLiteral("Ad hoc updates to system catalogs are not allowed."));
            return informationSchemaView(name, written);
        }
        if (auto target = synonymTarget(QString(), name))
            return *target;
        return defaultSchema() + quoteIdent(name);
    }
    // Three-part names are tried in order: synonyms, tempdb (plain temp name), sys or master
    // catalogs, INFORMATION_SCHEMA reads, the current database, then attached databases. Any other
    // database is an invalid object name.
    if (n == 3) {
        const QString& db = parts[0];
        if (auto target = synonymTarget(db, name))
            return *target;
        if (db.compare(u"tempdb", Qt::CaseInsensitive) == 0)
            return quoteIdent(name);
        if (parts[1].compare(u"sys", Qt::CaseInsensitive) == 0 ||
            db.compare(u"master", Qt::CaseInsensitive) == 0)
            return sys();
        if (parts[1].compare(u"INFORMATION_SCHEMA", Qt::CaseInsensitive) == 0 && !forWrite)
            return informationSchemaView(name, written);
        if (db.compare(ctx.currentDatabase, Qt::CaseInsensitive) == 0)
            return QStringLiteral("main.") + quoteIdent(name);
        for (const QString& known : ctx.databases)
            if (known.compare(db, Qt::CaseInsensitive) == 0)
                return quoteIdent(known) + u'.' + quoteIdent(name);
        throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
    }
    // Four or more parts are treated as a linked-server name, which is always rejected with the
    // first part as the server.
    throw makeError(
        7202, 11,
        QStringLiteral("Could not find server '%1' in sys.servers. Verify that the correct server name "
                       "was specified.")
            .arg(parts[0]));
}

} // namespace standin::sql::parser
