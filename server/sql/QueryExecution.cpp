/*
 * Executes translated statements on SQLite and reports their results. runQuery binds the Frame's
 * variables and steps the statement. For a SELECT it picks each column's type from parser hints, a
 * variable's declared type, the declared column type, or the first non-NULL values of a few
 * buffered rows, defaulting to Int. It sends the columns and then every row. runSelectInto creates
 * the target table from the prepared query's columns and then runs it as INSERT INTO ... through
 * runQuery. noteIdentity records identity values after inserts, using the identityTables cache,
 * which DDL clears.
 */
#include "SessionImpl.h"

namespace standin {

void Session::Impl::runQuery(const Stmt& s, Frame& f, ResultSink& sink) {
    // Stored before stepping so the recursion limit of this statement is in force while it runs.
    statementMaxRecursion = s.maxRecursion;
    if (s.sysViews)
        refreshSysViews(s.sysViews);
    Checked c(this, s.sql);
    bind(c.st, f);
    // DDL can change which tables have an identity column, so every cached answer is dropped.
    if (s.isDdl)
        identityTables.clear();
    inserted = false;
    // The destructor runs on every exit, including an exception thrown by step, so identity values
    // are recorded whenever rows were inserted.
    struct NoteIdentity {
        Impl* s;
        ~NoteIdentity() {
            if (s->inserted)
                s->noteIdentity();
        }
    } noteIdentityAtEnd{this};
    int rc = step(c.st);
    const int ncol = sqlite3_column_count(c.st);
    // Only a SELECT with columns sends a result set; everything else goes to the drain loop below.
    if (s.isSelect && ncol > 0) {
        std::vector<ColumnInfo> cols(static_cast<size_t>(ncol));
        std::vector<bool> known(static_cast<size_t>(ncol), false);
        bool allKnown = true;
        for (int i = 0; i < ncol; ++i) {
            ColumnInfo& col = cols[size_t(i)];
            const QString variable =
                s.hasHints && size_t(i) < s.variables.size() ? s.variables[size_t(i)].toLower() : QString();
            // Precedence per column: parser hint, then a variable's declared type, then SQLite's
            // declared column type, else unknown.
            if (s.hasHints && size_t(i) < s.hints.size() && s.hints[size_t(i)]) {
                col = columnFor(*s.hints[size_t(i)]);
                known[size_t(i)] = true;
            } else if (!variable.isEmpty() && f.vars.contains(variable)) {
                // A variable alone has its declared type.
                col = columnFor(f.vars.value(variable).type);
                known[size_t(i)] = true;
            } else if (auto t = typeFromDecl(sqlite3_column_decltype(c.st, i))) {
                col = columnFor(*t);
                known[size_t(i)] = true;
            } else {
                allKnown = false;
            }
            if (s.hasHints && size_t(i) < s.names.size() && s.names[size_t(i)])
                col.name = *s.names[size_t(i)];
            else
                col.name = QString::fromUtf8(sqlite3_column_name(c.st, i));
        }
        // Expressions without a known type take it from the first non-NULL
        // value; look ahead a few rows for it.
        std::vector<std::vector<Value>> buffered;
        if (!allKnown) {
            // At most kTypeLookahead rows are buffered, and buffering stops early once every
            // unknown column has a non-NULL value. If a column is NULL in rows 1 and 2 and holds 7
            // in row 3, three rows are buffered and its type comes from 7.
            while (rc == SQLITE_ROW && int(buffered.size()) < kTypeLookahead) {
                std::vector<Value> r(static_cast<size_t>(ncol));
                for (int i = 0; i < ncol; ++i)
                    r[size_t(i)] = columnValue(c.st, i);
                buffered.push_back(std::move(r));
                bool done = true;
                for (int i = 0; i < ncol; ++i) {
                    if (known[size_t(i)])
                        continue;
                    if (!isNull(buffered.back()[size_t(i)])) {
                        const QString name = cols[size_t(i)].name;
                        cols[size_t(i)] = columnFromData(buffered.back()[size_t(i)]);
                        cols[size_t(i)].name = name;
                        known[size_t(i)] = true;
                    } else {
                        done = false;
                    }
                }
                // Stepping after each buffered row leaves rc describing the next unread row when
                // the loop ends.
                rc = step(c.st);
                if (done)
                    break;
            }
            // Columns that stayed NULL through the lookahead, or that had no rows at all, are
            // announced as Int.
            for (int i = 0; i < ncol; ++i)
                if (!known[size_t(i)]) {
                    const QString name = cols[size_t(i)].name;
                    cols[size_t(i)] = columnFor(TypeSpec{SqlType::Int});
                    cols[size_t(i)].name = name;
                }
        }
        sink.columns(cols);
        std::int64_t count = 0;
        for (auto& r : buffered) {
            for (int i = 0; i < ncol; ++i)
                coerce(r[size_t(i)], cols[size_t(i)]);
            sink.row(r);
            ++count;
        }
        buffered.clear();
        std::vector<Value> row(static_cast<size_t>(ncol));
        while (rc == SQLITE_ROW) {
            for (int i = 0; i < ncol; ++i)
                row[size_t(i)] = cell(c.st, i, cols[size_t(i)]);
            sink.row(row);
            ++count;
            rc = step(c.st);
        }
        rowcount = count;
        // Under NOCOUNT, -1 tells the sink to report no row count, while @@ROWCOUNT still gets the
        // real count.
        sink.statementDone(nocount ? -1 : count);
        return;
    }
    // Stepping to the end completes the statement even when it yields rows nobody reads.
    while (rc == SQLITE_ROW)
        rc = step(c.st);
    if (s.countsRows) {
        // The number of rows changed by the most recent INSERT, UPDATE or DELETE on this
        // connection.
        const std::int64_t changes = sqlite3_changes64(db);
        rowcount = changes;
        sink.statementDone(nocount ? -1 : changes);
    } else {
        // DDL leaves @@ROWCOUNT as it was; other statements that count nothing reset it to 0.
        if (!s.isDdl)
            rowcount = 0;
        sink.statementDone(-1);
    }
}

void Session::Impl::runSelectInto(const Stmt& s, Frame& f, ResultSink& sink) {
    if (s.sysViews)
        refreshSysViews(s.sysViews);
    // Each column as the query announces it: the expression's known type, or
    // the declared type of the column it reads; none for the rest, whose
    // values keep their own kind.
    QStringList columns;
    {
        // Prepared only to read column names and types; the scope ends before the CREATE runs.
        Checked c(this, s.sql);
        const int ncol = sqlite3_column_count(c.st);
        for (int i = 0; i < ncol; ++i) {
            const size_t k = size_t(i);
            std::optional<TypeSpec> type;
            if (s.hasHints && k < s.hints.size() && s.hints[k])
                type = *s.hints[k];
            else
                type = typeFromDecl(sqlite3_column_decltype(c.st, i));
            QString name = s.hasHints && k < s.names.size() && s.names[k]
                               ? *s.names[k]
                               : QString::fromUtf8(sqlite3_column_name(c.st, i));
            // Embedded quotes are doubled, so a column named a"b becomes "a""b".
            name.replace(u'"', QStringLiteral("\"\""));
            // A column with no known type gets no declared type, so its values keep their own
            // storage class.
            columns << u'"' + name + u'"' + (type ? u' ' + declarationText(*type) : QString());
        }
    }
    const QString create = QStringLiteral("CREATE ") + (s.intoTemp ? QStringLiteral("TEMP ") : QString()) +
                           QStringLiteral("TABLE ") + s.intoTable + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + u')';
    exec(create.toUtf8().constData());
    // The new table may have an identity column that the cache does not know about.
    identityTables.clear();
    Stmt insert = s;
    insert.intoTable.clear();
    // The system views were already refreshed above, so runQuery need not refresh them again.
    insert.sysViews = 0;
    insert.sql = QStringLiteral("INSERT INTO ") + s.intoTable + u' ' + s.sql;
    runQuery(insert, f, sink);
}

// The table the last INSERT wrote to has an identity column when its only
// key column is an INTEGER one (SQLite's rowid, which IDENTITY becomes).
void Session::Impl::noteIdentity() {
    // Identity means exactly one key column, and that column is key number 1 of type INTEGER. A
    // composite key gives COUNT(*) = 2 and so no identity.
    inserted = false;
    const QByteArray key = insertedSchema + '.' + insertedTable;
    auto it = identityTables.find(key);
    if (it == identityTables.end()) {
        sqlite3_stmt* st = nullptr;
        bool identity = false;
        if (sqlite3_prepare_v2(db,
                               "SELECT COUNT(*), SUM(pk = 1 AND upper(type) = 'INTEGER') FROM "
                               "pragma_table_info(?1, ?2) WHERE pk > 0",
                               -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, insertedTable.constData(), int(insertedTable.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, insertedSchema.constData(), int(insertedSchema.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                identity = sqlite3_column_int(st, 0) == 1 && sqlite3_column_int(st, 1) == 1;
        }
        sqlite3_finalize(st);
        // Cached per schema.table until DDL clears the cache.
        it = identityTables.emplace(key, identity).first;
    }
    if (it->second) {
        // The innermost call scope's identity; runRegistered pushes and pops one entry per
        // procedure call.
        scopeIdentities.back() = insertedRowid;
        lastIdentity = insertedRowid;
    } else {
        // A statement that added rows only to tables without an identity.
        lastIdentity = Value();
    }
}

// Lists the quoted names of all columns except the single INTEGER key column, in column order.
// Returns empty when the table has no such single key or the query cannot be prepared.
QString Session::Impl::columnsWithoutIdentity(const QString& table) {
    QString schema = QStringLiteral("main");
    QString name = table;
    if (table.startsWith(QStringLiteral("main."))) {
        name = table.mid(5);
    } else if (table.startsWith(u'"')) {
        const qsizetype dot = table.indexOf(QStringLiteral("\"."));
        if (dot > 0) {
            schema = table.mid(1, dot - 1);
            name = table.mid(dot + 2);
        } else {
            schema = QStringLiteral("temp");
        }
    }
    // Removes the outer quotes and turns doubled quotes back into one.
    if (name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk, type FROM pragma_table_info(?1, ?2) ORDER BY cid", -1, &st,
                           nullptr) != SQLITE_OK)
        return QString();
    const QByteArray n = name.toUtf8();
    const QByteArray sc = schema.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, sc.constData(), int(sc.size()), SQLITE_TRANSIENT);
    QStringList columns;
    int identities = 0;
    int keys = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const int pk = sqlite3_column_int(st, 1);
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        if (pk > 0)
            ++keys;
        // The INTEGER key column is left out of the list; it still counts towards keys.
        if (pk == 1 && type.compare(u"INTEGER", Qt::CaseInsensitive) == 0) {
            ++identities;
            continue;
        }
        columns << u'"' + QString(column).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    sqlite3_finalize(st);
    if (identities != 1 || keys != 1)
        return QString();
    return columns.join(QStringLiteral(", "));
}

// Lookup is case-insensitive because Frame keys are lower case; a missing variable raises message
// 137.
Var& Session::Impl::variable(Frame& f, const QString& name) {
    auto it = f.vars.find(name.toLower());
    if (it == f.vars.end())
        throw error(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
    return it.value();
}

void Session::Impl::assign(Frame& f, const QString& name, const Value& v) {
    Var& var = variable(f, name);
    // The new value is converted to the variable's declared type, so a conversion failure leaves
    // the old value in place.
    var.value = convertValue(v, var.type);
}

} // namespace standin
