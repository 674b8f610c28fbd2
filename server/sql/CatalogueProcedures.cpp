#include "Fragments.h"
#include "SystemProcedures.h"

// The catalogue as ODBC drivers and administrators ask for it: sp_tables,
// sp_columns, sp_pkeys, sp_statistics and sp_special_columns (what
// SQLTables, SQLColumns, SQLPrimaryKeys, SQLStatistics and
// SQLSpecialColumns send), and the views sys.tables, sys.columns,
// sys.views, sys.objects, INFORMATION_SCHEMA.TABLES and
// INFORMATION_SCHEMA.COLUMNS, all read from SQLite's own catalogue.
namespace standin {

using namespace sysproc;
using sql::parser::quoteIdent;

namespace {

// The engine's own bookkeeping tables are not the company's.
bool internalTable(const QString& name) {
    // Matched without regard to case: any name that starts with sqlite_, plus three fixed engine
    // table names, is left out of catalogue().
    return name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive) ||
           name.compare(u"STANDIN_MODULE", Qt::CaseInsensitive) == 0 ||
           name.compare(u"STANDIN_XACT", Qt::CaseInsensitive) == 0 ||
           name.compare(u"STANDIN_XACT_UNDO", Qt::CaseInsensitive) == 0;
}

// A NULL column gives a null QString. The byte count is read after the text pointer, so it matches
// the UTF-8 text being converted.
QString columnText(sqlite3_stmt* st, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, i)) : QString();
}

// One SQLite statement of the catalogue, finalized when done.
class CatalogueQuery {
public:
    // A failed prepare leaves m_st null. bind then does nothing and next returns false, so a query
    // that cannot be prepared yields no rows.
    CatalogueQuery(sqlite3* db, const QString& sql) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
            m_st = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case here.
    // Copying is deleted so that one statement is never finalized twice.
    ~CatalogueQuery() { sqlite3_finalize(m_st); }
    CatalogueQuery(const CatalogueQuery&) = delete;
    CatalogueQuery& operator=(const CatalogueQuery&) = delete;
    void bind(int i, const QString& v) {
        if (!m_st)
            return;
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
        // when bind returns.
        sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // Each call advances one row. Any result other than SQLITE_ROW, including SQLITE_DONE or an
    // error, ends the caller's loop.
    bool next() { return m_st && sqlite3_step(m_st) == SQLITE_ROW; }
    sqlite3_stmt* get() const { return m_st; }

private:
    sqlite3_stmt* m_st = nullptr;
};

// "TABLE", "'VIEW','TABLE'", "'SYSTEM TABLE'": the kinds sp_tables is asked for.
bool kindWanted(const QString& types, bool view) {
    // An empty or blank type list asks for every kind.
    if (types.trimmed().isEmpty())
        return true;
    // Each item is trimmed and stripped of single and double quotes, so "'VIEW','TABLE'" yields
    // VIEW and TABLE. 'SYSTEM TABLE' equals neither, so asking only for it selects nothing.
    for (QString t : types.split(u',')) {
        t = t.trimmed();
        t.remove(u'\'');
        t.remove(u'"');
        if (t.compare(view ? u"VIEW" : u"TABLE", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Copies the catalogue column's fields into the Described record that appendDescription formats;
// ordinal is the column's 1-based position in its table.
Described describe(const Session::Impl::CatalogueColumn& c, int ordinal) {
    Described d;
    d.type = c.type;
    d.declared = c.declared;
    d.nullable = c.nullable;
    d.identity = c.identity;
    d.defaultText = c.defaultText;
    d.ordinal = ordinal;
    return d;
}

} // namespace

// Returns the tables and views of one database whose names LIKE-match pattern, in name order, with
// columns in definition order and, for tables, their indexes. An empty database name or the
// current one reads the main schema. Any other name is mapped through engine->databaseName, and an
// unknown one gives an empty list.
std::vector<Session::Impl::CatalogueTable> Session::Impl::catalogue(const QString& database,
                                                                    const QString& pattern) {
    std::vector<CatalogueTable> out;
    QString schema = QStringLiteral("main");
    if (!database.isEmpty() && database.compare(currentDb, Qt::CaseInsensitive) != 0) {
        schema = engine->databaseName(database);
        if (schema.isEmpty())
            return out;
    }
    const QString quoted = quoteIdent(schema);
    // Both the pattern and each name pass through foldText before likeMatch, so matching is done
    // on folded text. An empty pattern becomes '%', which matches everything.
    const QString folded = foldText(pattern.isEmpty() ? QStringLiteral("%") : pattern);
    CatalogueQuery tables(db,
                          QStringLiteral("SELECT rowid, name, type, sql FROM %1.sqlite_master WHERE type IN "
                                         "('table', 'view') ORDER BY name")
                              .arg(quoted));
    while (tables.next()) {
        CatalogueTable t;
        t.name = columnText(tables.get(), 1);
        if (internalTable(t.name) || !likeMatch(folded, foldText(t.name)))
            continue;
        // Object ids are the sqlite_master rowid plus 1000, so rowid 5 gives 1005.
        // refreshCatalogueViews stores the same value in sys.objects and sys.columns.
        t.objectId = 1000 + sqlite3_column_int(tables.get(), 0);
        t.view = columnText(tables.get(), 2) == u"view";
        // AUTOINCREMENT anywhere in the CREATE text marks the table. This later decides whether
        // the lone integer key column counts as an identity.
        const bool autoIncrement =
            columnText(tables.get(), 3).contains(u"AUTOINCREMENT", Qt::CaseInsensitive);
        out.push_back(std::move(t));
        // The reference stays valid for the rest of this table's pass, because out only grows
        // again on the next table.
        CatalogueTable& table = out.back();
        CatalogueQuery columns(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                  "pragma_table_info(?1, ?2) ORDER BY cid"));
        columns.bind(1, table.name);
        columns.bind(2, schema);
        int keyColumns = 0;
        while (columns.next()) {
            CatalogueColumn c;
            c.name = columnText(columns.get(), 0);
            const QString decl = columnText(columns.get(), 1);
            // A declaration that typeFromDecl cannot read falls back to nvarchar(max).
            c.type = typeFromDecl(decl.toUtf8().constData()).value_or(TypeSpec{SqlType::NVarChar, -1});
            // declared keeps the first word before any '(' or space, lower-cased. So
            // 'NVARCHAR(50)' gives 'nvarchar', and 'INTEGER' gives 'integer', which the next line
            // turns into 'int'.
            c.declared = decl.section(u'(', 0, 0).section(u' ', 0, 0).trimmed().toLower();
            if (c.declared == u"integer")
                c.declared = QStringLiteral("int");
            c.nullable = sqlite3_column_int(columns.get(), 2) == 0;
            if (sqlite3_column_type(columns.get(), 3) != SQLITE_NULL)
                c.defaultText = QStringLiteral("(%1)").arg(columnText(columns.get(), 3));
            // pk gives the column's 1-based place in the primary key, or 0 when the column is not
            // in it; keyColumns counts the key's columns.
            c.keyPosition = sqlite3_column_int(columns.get(), 4);
            keyColumns += c.keyPosition > 0 ? 1 : 0;
            table.columns.push_back(std::move(c));
        }
        // A single INTEGER primary key is SQLite's rowid: the IDENTITY
        // column of a table made from SQL Server's DDL.
        if (keyColumns == 1)
            for (CatalogueColumn& c : table.columns)
                if (c.keyPosition == 1 && c.declared == u"int") {
                    c.identity = autoIncrement;
                    c.nullable = false;
                    table.indexes.push_back(
                        CatalogueIndex{QStringLiteral("PK_") + table.name, true, true, {c.name}});
                }
        // Views have no indexes to list, so their pass ends after the columns.
        if (table.view)
            continue;
        CatalogueQuery indexes(
            db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) "
                               "ORDER BY name"));
        indexes.bind(1, table.name);
        indexes.bind(2, schema);
        while (indexes.next()) {
            CatalogueIndex index;
            const QString sqliteName = columnText(indexes.get(), 0);
            index.unique = sqlite3_column_int(indexes.get(), 1) != 0;
            const QString origin = columnText(indexes.get(), 2);
            index.primaryKey = origin == u"pk";
            // A primary key index becomes PK_<table>. A UNIQUE constraint's index (origin u)
            // becomes UQ_<table>_<n>, with n one past the number of indexes gathered so far, so it
            // is UQ_T_2 after a hand-made PK. Other indexes keep their SQLite name.
            index.name = index.primaryKey ? QStringLiteral("PK_") + table.name
                         : origin == u"u"
                             ? QStringLiteral("UQ_%1_%2").arg(table.name).arg(table.indexes.size() + 1)
                             : sqliteName;
            // The column lookup uses the SQLite index name, not the display name chosen above.
            CatalogueQuery keys(db,
                                QStringLiteral("SELECT name FROM pragma_index_info(?1, ?2) ORDER BY seqno"));
            keys.bind(1, sqliteName);
            keys.bind(2, schema);
            while (keys.next())
                index.columns << columnText(keys.get(), 0);
            table.indexes.push_back(std::move(index));
        }
    }
    return out;
}

// Returns false without touching the sink when name is not one of these procedures. For a handled
// name it always sends the column list and statementDone, even when no row matches. sp_columns,
// sp_statistics and sp_special_columns are matched by prefix, so longer names that start with them
// are handled too.
bool Session::Impl::runCatalogueProc(const QString& name, std::vector<Param>& params, ResultSink& sink) {
    const QString qualifier = textParam(params, QStringLiteral("@table_qualifier"), 2);
    // head puts TABLE_QUALIFIER, TABLE_OWNER and TABLE_NAME ahead of a procedure's own columns;
    // every procedure but sp_special_columns uses it.
    auto head = [](std::vector<ColumnInfo> more) {
        std::vector<ColumnInfo> columns = {col("TABLE_QUALIFIER", SqlType::NVarChar),
                                           col("TABLE_OWNER", SqlType::NVarChar),
                                           col("TABLE_NAME", SqlType::NVarChar)};
        for (ColumnInfo& c : more)
            columns.push_back(std::move(c));
        return columns;
    };
    // Each row starts with the database name (the current one when no qualifier is given), then
    // dbo as owner, then the table name.
    auto tableRow = [&](const CatalogueTable& t) -> std::vector<Value> {
        return {qualifier.isEmpty() ? currentDb : engine->databaseName(qualifier), QStringLiteral("dbo"),
                t.name};
    };
    const QString tableName = textParam(params, QStringLiteral("@table_name"), 0);
    const QString owner = textParam(params, QStringLiteral("@table_owner"), 1);
    // Only dbo owns tables here.
    const bool ownerMatches = owner.isEmpty() || likeMatch(foldText(owner), foldText(QStringLiteral("dbo")));
    std::int64_t n = 0;
    if (name == u"sp_tables") {
        const QString types = textParam(params, QStringLiteral("@table_type"), 3);
        sink.columns(head({col("TABLE_TYPE", SqlType::VarChar, 32), col("REMARKS", SqlType::VarChar, 254)}));
        if (ownerMatches)
            for (const CatalogueTable& t : catalogue(qualifier, tableName)) {
                if (!kindWanted(types, t.view))
                    continue;
                std::vector<Value> row = tableRow(t);
                row.insert(row.end(), {t.view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), Value()});
                sink.row(row);
                ++n;
            }
        sink.statementDone(n);
        return true;
    }
    if (name.startsWith(QStringLiteral("sp_columns"))) {
        const QString column = textParam(params, QStringLiteral("@column_name"), 3);
        const bool odbc3 = odbc3Param(params, 4);
        std::vector<ColumnInfo> more = {col("COLUMN_NAME", SqlType::NVarChar)};
        for (ColumnInfo& c : descriptionColumns())
            more.push_back(std::move(c));
        sink.columns(head(std::move(more)));
        const QString columnPattern = foldText(column.isEmpty() ? QStringLiteral("%") : column);
        if (ownerMatches)
            for (const CatalogueTable& t : catalogue(qualifier, tableName)) {
                // ordinal counts every column, matched or not, so a column found by the filter
                // still reports its place in the table.
                int ordinal = 0;
                for (const CatalogueColumn& c : t.columns) {
                    ++ordinal;
                    if (!likeMatch(columnPattern, foldText(c.name)))
                        continue;
                    std::vector<Value> row = tableRow(t);
                    row.push_back(c.name);
                    appendDescription(row, describe(c, ordinal), odbc3);
                    sink.row(row);
                    ++n;
                }
            }
        sink.statementDone(n);
        return true;
    }
    if (name == u"sp_pkeys") {
        sink.columns(head({col("COLUMN_NAME", SqlType::NVarChar), col("KEY_SEQ", SqlType::SmallInt),
                           col("PK_NAME", SqlType::NVarChar)}));
        // sp_pkeys takes the table's name as it is, not as a pattern.
        for (const CatalogueTable& t : catalogue(qualifier, QString())) {
            // Every table is read and compared by exact name without regard to case, so a pattern
            // such as '%' matches no table here.
            if (!ownerMatches || t.name.compare(tableName, Qt::CaseInsensitive) != 0)
                continue;
            for (const CatalogueIndex& index : t.indexes) {
                if (!index.primaryKey)
                    continue;
                // KEY_SEQ is the column's place in the key index, counting from 1.
                for (qsizetype k = 0; k < index.columns.size(); ++k) {
                    std::vector<Value> row = tableRow(t);
                    row.insert(row.end(), {index.columns[k], std::int64_t(k + 1), index.name});
                    sink.row(row);
                    ++n;
                }
            }
        }
        sink.statementDone(n);
        return true;
    }
    if (name.startsWith(QStringLiteral("sp_statistics"))) {
        const QString indexName = textParam(params, QStringLiteral("@index_name"), 3);
        // Only 'Y' limits the rows to unique indexes; any other value, or none, lists them all.
        const bool uniqueOnly =
            textParam(params, QStringLiteral("@is_unique"), 4).compare(u"Y", Qt::CaseInsensitive) == 0;
        sink.columns(head({col("NON_UNIQUE", SqlType::SmallInt), col("INDEX_QUALIFIER", SqlType::NVarChar),
                           col("INDEX_NAME", SqlType::NVarChar), col("TYPE", SqlType::SmallInt),
                           col("SEQ_IN_INDEX", SqlType::SmallInt), col("COLUMN_NAME", SqlType::NVarChar),
                           col("COLLATION", SqlType::VarChar, 1), col("CARDINALITY", SqlType::Int),
                           col("PAGES", SqlType::Int), col("FILTER_CONDITION", SqlType::VarChar, 128)}));
        const QString indexPattern = foldText(indexName.isEmpty() ? QStringLiteral("%") : indexName);
        for (const CatalogueTable& t : catalogue(qualifier, QString())) {
            // Views are skipped, so only tables get statistics rows.
            if (!ownerMatches || t.view || t.name.compare(tableName, Qt::CaseInsensitive) != 0)
                continue;
            // The table's own statistics row first (SQL_TABLE_STAT).
            std::vector<Value> first = tableRow(t);
            // TYPE 0 with NULL index fields marks the table statistics row, which always comes
            // before that table's index rows.
            first.insert(first.end(), {Value(), Value(), Value(), std::int64_t(0), Value(), Value(), Value(),
                                       Value(), Value(), Value()});
            sink.row(first);
            ++n;
            for (const CatalogueIndex& index : t.indexes) {
                if ((uniqueOnly && !index.unique) || !likeMatch(indexPattern, foldText(index.name)))
                    continue;
                for (qsizetype k = 0; k < index.columns.size(); ++k) {
                    std::vector<Value> row = tableRow(t);
                    // NON_UNIQUE is 0 for unique indexes. TYPE is 1 for the primary key and 3
                    // otherwise, ODBC's SQL_INDEX_CLUSTERED and SQL_INDEX_OTHER. INDEX_QUALIFIER
                    // holds the table name, each column is listed as ascending ('A'), and each
                    // index column gets its own row.
                    row.insert(row.end(), {std::int64_t(index.unique ? 0 : 1), t.name, index.name,
                                           std::int64_t(index.primaryKey ? 1 : 3), std::int64_t(k + 1),
                                           index.columns[k], QStringLiteral("A"), Value(), Value(), Value()});
                    sink.row(row);
                    ++n;
                }
            }
        }
        sink.statementDone(n);
        return true;
    }
    if (name.startsWith(QStringLiteral("sp_special_columns"))) {
        // SQL_BEST_ROWID: the primary key's columns.
        const bool odbc3 = odbc3Param(params, 7);
        sink.columns({col("SCOPE", SqlType::SmallInt), col("COLUMN_NAME", SqlType::NVarChar),
                      col("DATA_TYPE", SqlType::SmallInt), col("TYPE_NAME", SqlType::NVarChar),
                      col("PRECISION", SqlType::Int), col("LENGTH", SqlType::Int),
                      col("SCALE", SqlType::SmallInt), col("PSEUDO_COLUMN", SqlType::SmallInt)});
        for (const CatalogueTable& t : catalogue(qualifier, QString())) {
            if (!ownerMatches || t.name.compare(tableName, Qt::CaseInsensitive) != 0)
                continue;
            int ordinal = 0;
            for (const CatalogueColumn& c : t.columns) {
                ++ordinal;
                // Key columns come in table order, not key order, and every column with a nonzero
                // key place is returned, with SCOPE 1 and PSEUDO_COLUMN 1.
                if (c.keyPosition == 0)
                    continue;
                std::vector<Value> described;
                appendDescription(described, describe(c, ordinal), odbc3);
                // The first five places of described hold DATA_TYPE, TYPE_NAME, PRECISION, LENGTH
                // and SCALE, copied into the row unchanged.
                sink.row({std::int64_t(1), c.name, described[0], described[1], described[2], described[3],
                          described[4], std::int64_t(1)});
                ++n;
            }
        }
        sink.statementDone(n);
        return true;
    }
    return false;
}

// Creates the six temporary tables if they are absent, then empties them on every call. It refills
// them from catalogue() of the current database, so each call replaces the earlier snapshot
// instead of adding to it.
void Session::Impl::refreshCatalogueViews() {
    exec("CREATE TEMP TABLE IF NOT EXISTS \"sys.objects\"(name NVARCHAR(128) COLLATE TURKISH_CI_AS, "
         "object_id INT, "
         "principal_id INT, schema_id INT, parent_object_id INT, type CHAR(2) COLLATE TURKISH_CI_AS, "
         "type_desc "
         "NVARCHAR(60), create_date DATETIME, modify_date DATETIME, is_ms_shipped BIT);"
         "CREATE TEMP TABLE IF NOT EXISTS \"sys.tables\"(name NVARCHAR(128) COLLATE TURKISH_CI_AS, object_id "
         "INT, "
         "principal_id INT, schema_id INT, parent_object_id INT, type CHAR(2) COLLATE TURKISH_CI_AS, "
         "type_desc "
         "NVARCHAR(60), create_date DATETIME, modify_date DATETIME, is_ms_shipped BIT);"
         "CREATE TEMP TABLE IF NOT EXISTS \"sys.views\"(name NVARCHAR(128) COLLATE TURKISH_CI_AS, object_id "
         "INT, "
         "principal_id INT, schema_id INT, parent_object_id INT, type CHAR(2) COLLATE TURKISH_CI_AS, "
         "type_desc "
         "NVARCHAR(60), create_date DATETIME, modify_date DATETIME, is_ms_shipped BIT);"
         "CREATE TEMP TABLE IF NOT EXISTS \"sys.columns\"(object_id INT, name NVARCHAR(128) COLLATE "
         "TURKISH_CI_AS, "
         "column_id INT, system_type_id TINYINT, user_type_id INT, max_length SMALLINT, precision TINYINT, "
         "scale "
         "TINYINT, collation_name NVARCHAR(128), is_nullable BIT, is_identity BIT, is_computed BIT);"
         "CREATE TEMP TABLE IF NOT EXISTS \"INFORMATION_SCHEMA.TABLES\"(TABLE_CATALOG NVARCHAR(128) COLLATE "
         "TURKISH_CI_AS, TABLE_SCHEMA NVARCHAR(128) COLLATE TURKISH_CI_AS, TABLE_NAME NVARCHAR(128) COLLATE "
         "TURKISH_CI_AS, TABLE_TYPE VARCHAR(10) COLLATE TURKISH_CI_AS);"
         "CREATE TEMP TABLE IF NOT EXISTS \"INFORMATION_SCHEMA.COLUMNS\"(TABLE_CATALOG NVARCHAR(128) COLLATE "
         "TURKISH_CI_AS, TABLE_SCHEMA NVARCHAR(128) COLLATE TURKISH_CI_AS, TABLE_NAME NVARCHAR(128) COLLATE "
         "TURKISH_CI_AS, COLUMN_NAME NVARCHAR(128) COLLATE TURKISH_CI_AS, ORDINAL_POSITION INT, "
         "COLUMN_DEFAULT "
         "NVARCHAR(4000), IS_NULLABLE VARCHAR(3), DATA_TYPE NVARCHAR(128) COLLATE TURKISH_CI_AS, "
         "CHARACTER_MAXIMUM_LENGTH INT, CHARACTER_OCTET_LENGTH INT, NUMERIC_PRECISION TINYINT, NUMERIC_SCALE "
         "INT, "
         "DATETIME_PRECISION SMALLINT, COLLATION_NAME NVARCHAR(128));"
         "DELETE FROM temp.\"sys.objects\"; DELETE FROM temp.\"sys.tables\"; DELETE FROM temp.\"sys.views\";"
         "DELETE FROM temp.\"sys.columns\"; DELETE FROM temp.\"INFORMATION_SCHEMA.TABLES\";"
         "DELETE FROM temp.\"INFORMATION_SCHEMA.COLUMNS\";");
    // One fixed timestamp serves as both create_date and modify_date for every object.
    const Value created = QStringLiteral("2026-01-01 00:00:00.000");
    for (const CatalogueTable& t : catalogue(QString(), QString())) {
        // The same ten values go to sys.objects and to sys.tables or sys.views. They give no
        // principal, schema_id 1, parent 0, type 'U ' or 'V ' padded to CHAR(2), and is_ms_shipped
        // 0.
        const std::vector<Value> object = {t.name,
                                           std::int64_t(t.objectId),
                                           Value(),
                                           std::int64_t(1),
                                           std::int64_t(0),
                                           t.view ? QStringLiteral("V ") : QStringLiteral("U "),
                                           t.view ? QStringLiteral("VIEW") : QStringLiteral("USER_TABLE"),
                                           created,
                                           created,
                                           std::int64_t(0)};
        insertRow("INSERT INTO temp.\"sys.objects\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                  object);
        insertRow(t.view ? "INSERT INTO temp.\"sys.views\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                         : "INSERT INTO temp.\"sys.tables\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                  object);
        // Each object is listed in the current database with dbo as its schema, as BASE TABLE or
        // VIEW.
        insertRow("INSERT INTO temp.\"INFORMATION_SCHEMA.TABLES\" VALUES (?1, 'dbo', ?2, ?3)",
                  {currentDb, t.name, t.view ? QStringLiteral("VIEW") : QStringLiteral("BASE TABLE")});
        int ordinal = 0;
        for (const CatalogueColumn& c : t.columns) {
            ++ordinal;
            std::vector<Value> d;
            appendDescription(d, describe(c, ordinal), true);
            // d: DATA_TYPE, TYPE_NAME, PRECISION, LENGTH, SCALE, ...
            QString typeName = valueText(d[1]);
            // Keeps only the bare type word, so 'nvarchar(50)' becomes 'nvarchar'.
            typeName = typeName.section(u'(', 0, 0).section(u' ', 0, 0);
            // text also covers varbinary, so it gets lengths the way text does. number covers
            // everything else except the date and time types.
            const bool text = c.type.isText() || c.type.type == SqlType::VarBinary;
            const bool number = !text && c.type.type != SqlType::Date && c.type.type != SqlType::DateTime &&
                                c.type.type != SqlType::DateTime2 && c.type.type != SqlType::Time &&
                                c.type.type != SqlType::DateTimeOffset;
            // LENGTH from the description serves as the column's size in octets.
            const int octets = valueText(d[3]).toInt();
            const Value collation = c.type.isText() ? Value(QStringLiteral("Turkish_CI_AS")) : Value();
            // max_length is -1 for (max) text and the octet length otherwise. precision comes from
            // PRECISION for numbers and is 0 for everything else, and a NULL scale becomes 0.
            // system_type_id and user_type_id are stored as 0, and only text types get a
            // collation, so varbinary has none.
            insertRow("INSERT INTO temp.\"sys.columns\" VALUES (?1, ?2, ?3, 0, 0, ?4, ?5, ?6, ?7, ?8, ?9, 0)",
                      {std::int64_t(t.objectId), c.name, std::int64_t(ordinal),
                       std::int64_t(text && c.type.length < 0 ? -1 : octets),
                       number ? d[2] : Value(std::int64_t(0)), isNull(d[4]) ? Value(std::int64_t(0)) : d[4],
                       collation, c.nullable, c.identity});
            // For text, CHARACTER_MAXIMUM_LENGTH comes from PRECISION, and both lengths are -1 for
            // (max). Numeric precision and scale are filled only for numbers. DATETIME_PRECISION
            // is 3 for the date and time types and NULL otherwise.
            insertRow(
                "INSERT INTO temp.\"INFORMATION_SCHEMA.COLUMNS\" VALUES (?1, 'dbo', ?2, ?3, ?4, ?5, ?6, ?7, "
                "?8, ?9, ?10, ?11, ?12, ?13)",
                {currentDb, t.name, c.name, std::int64_t(ordinal), c.defaultText,
                 c.nullable ? QStringLiteral("YES") : QStringLiteral("NO"), typeName,
                 text ? (c.type.length < 0 ? Value(std::int64_t(-1)) : d[2]) : Value(),
                 text ? (c.type.length < 0 ? Value(std::int64_t(-1)) : Value(std::int64_t(octets))) : Value(),
                 number ? d[2] : Value(), number ? d[4] : Value(),
                 number ? Value() : (text ? Value() : Value(std::int64_t(3))), collation});
        }
    }
}

} // namespace standin
