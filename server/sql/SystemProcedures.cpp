/*
 * Answers the system procedure calls that database drivers make for type information, procedure
 * parameters, server attributes and dynamic SQL, building each result from fixed tables or from
 * the engine's procedure registry. The sysproc helpers build result column descriptions, read
 * arguments by name or else by position, and describe a server type with its ODBC codes.
 * descriptionColumns declares the shared DATA_TYPE through SS_DATA_TYPE columns and
 * appendDescription fills them, so the two must stay in step. Each branch of runSystemProc sends
 * columns to the sink first, then rows, then statementDone with the row count, and returns 0.
 */
#include "SystemProcedures.h"

namespace standin {

// ---------------------------------------------------------------------------
// System procedures that drivers call.

namespace sysproc {

// Builds one result column description. A zero length defaults to 128 for NVarChar and 4000 for
// every other type, so col("X", SqlType::Int) gets length 4000 and precision 10. SmallInt gets
// precision 5, and other types keep ColumnInfo's default precision.
ColumnInfo col(const char* name, SqlType type, int length) {
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.length = length ? length : (type == SqlType::NVarChar ? 128 : 4000);
    if (type == SqlType::SmallInt)
        c.precision = 5;
    else if (type == SqlType::Int)
        c.precision = 10;
    return c;
}

// Negative values mean NULL, so the -1 entries of the type table become NULL cells while 0 stays
// 0.
Value intOrNull(int v) {
    return v < 0 ? Value() : Value(std::int64_t(v));
}

// Named arguments win: a name that equals the wanted one in any case, after withAt, is returned
// even when unnamed arguments also exist.
Value paramValue(const std::vector<Param>& params, const QString& name, size_t position) {
    for (const Param& p : params)
        if (!p.name.isEmpty() && withAt(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    // Only then is position counted, and only over the unnamed arguments, so for (@a=1, 2, 3)
    // position 1 yields 3; a name not sent and a position past the end both give a NULL Value.
    size_t k = 0;
    for (const Param& p : params) {
        if (p.name.isEmpty()) {
            if (k == position)
                return p.value;
            ++k;
        }
    }
    return Value();
}

QString textParam(const std::vector<Param>& params, const QString& name, size_t position) {
    // Drivers may send a name with its terminating NUL (Qt's SQLColumnsW does).
    QString text = valueText(paramValue(params, name, position));
    // Strips every trailing NUL, not just one, so "Orders" followed by two NULs becomes "Orders".
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Converts @ODBCVer, or the unnamed argument at position, to Int; a missing or NULL value means
// ODBC 2, and only 3 or more means ODBC 3.
bool odbc3Param(const std::vector<Param>& params, size_t position) {
    const Value ver =
        convertValue(paramValue(params, QStringLiteral("@ODBCVer"), position), TypeSpec{SqlType::Int});
    return !isNull(ver) && std::get<std::int64_t>(ver) >= 3;
}

namespace {

// ODBC type code of a server type (SQLColumns, SQLProcedureColumns).
struct OdbcType {
    // The ODBC code sent as DATA_TYPE; precision and length fill PRECISION and LENGTH, and for
    // varchar, nvarchar and varbinary LENGTH is also CHAR_OCTET_LENGTH.
    int dataType;
    QString name;
    int precision;
    int length;
};

// The declared name is checked first because it picks descriptions the SqlType alone does not give
// (char, nchar, binary, text, ntext, image and others). Otherwise the SqlType decides, and a
// negative length marks a max type. Wide types report twice the character count as length, so
// nvarchar(50) gives precision 50 and length 100. The date and time codes depend on odbc3, and a
// SqlType not listed falls through to the nvarchar(4000) description at the end.
OdbcType odbcType(const TypeSpec& t, QStringView declared, bool odbc3) {
    const int n = t.length;
    if (declared == u"char")
        return {1, QStringLiteral("char"), n, n};
    if (declared == u"nchar")
        return {-8, QStringLiteral("nchar"), n, n * 2};
    if (declared == u"binary")
        return {-2, QStringLiteral("binary"), n, n};
    if (declared == u"smalldatetime")
        return {odbc3 ? 93 : 11, QStringLiteral("smalldatetime"), 16, 16};
    if (declared == u"text")
        return {-1, QStringLiteral("text"), 2147483647, 2147483647};
    if (declared == u"ntext")
        return {-10, QStringLiteral("ntext"), 1073741823, 2147483646};
    if (declared == u"image")
        return {-4, QStringLiteral("image"), 2147483647, 2147483647};
    if (declared == u"uniqueidentifier")
        return {-11, QStringLiteral("uniqueidentifier"), 36, 16};
    switch (t.type) {
    case SqlType::Bit:
        return {-7, QStringLiteral("bit"), 1, 1};
    case SqlType::TinyInt:
        return {-6, QStringLiteral("tinyint"), 3, 1};
    case SqlType::SmallInt:
        return {5, QStringLiteral("smallint"), 5, 2};
    case SqlType::Int:
        return {4, QStringLiteral("int"), 10, 4};
    case SqlType::BigInt:
        return {-5, QStringLiteral("bigint"), 19, 8};
    case SqlType::Real:
        return {7, QStringLiteral("real"), 24, 4};
    case SqlType::Float:
        return {6, QStringLiteral("float"), 53, 8};
    case SqlType::Decimal:
        if (declared == u"numeric")
            return {2, QStringLiteral("numeric"), t.precision, t.precision + 2};
        return {3, QStringLiteral("decimal"), t.precision, t.precision + 2};
    case SqlType::Money:
        // smallmoney is told from money only by a precision equal to kSmallMoneyPrecision.
        if (t.precision == kSmallMoneyPrecision)
            return {3, QStringLiteral("smallmoney"), 10, 12};
        return {3, QStringLiteral("money"), 19, 21};
    case SqlType::VarChar:
        if (n < 0)
            return {-1, QStringLiteral("varchar(max)"), 2147483647, 2147483647};
        return {12, QStringLiteral("varchar"), n, n};
    case SqlType::NVarChar:
        if (n < 0)
            return {-10, QStringLiteral("nvarchar(max)"), 1073741823, 2147483647};
        return {-9, QStringLiteral("nvarchar"), n, n * 2};
    case SqlType::Date:
        return {odbc3 ? 91 : 9, QStringLiteral("date"), 10, 6};
    case SqlType::DateTime:
        return {odbc3 ? 93 : 11, QStringLiteral("datetime"), 23, 16};
    case SqlType::DateTime2:
        return {odbc3 ? 93 : 11, QStringLiteral("datetime2"), 27, 16};
    // Precision is 8 characters, plus a point and the fraction digits when scale > 0: time(7)
    // gives 16 and time(0) gives 8.
    case SqlType::Time:
        // SQL_SS_TIME2; an ODBC 2 client reads it as text.
        return {odbc3 ? -154 : -9, QStringLiteral("time"), 8 + (t.scale > 0 ? t.scale + 1 : 0), 16};
    // Same rule on a base of 26, so datetimeoffset(7) gives 34, matching its row in kTypes.
    case SqlType::DateTimeOffset:
        // SQL_SS_TIMESTAMPOFFSET
        return {odbc3 ? -155 : -9, QStringLiteral("datetimeoffset"), 26 + (t.scale > 0 ? t.scale + 1 : 0),
                20};
    case SqlType::VarBinary:
        if (n < 0)
            return {-4, QStringLiteral("varbinary(max)"), 2147483647, 2147483647};
        return {-3, QStringLiteral("varbinary"), n, n};
    }
    return {-9, QStringLiteral("nvarchar"), 4000, 8000};
}

} // namespace

// This order must match the order of the values appendDescription pushes; both have 15 entries.
std::vector<ColumnInfo> descriptionColumns() {
    return {col("DATA_TYPE", SqlType::SmallInt),
            col("TYPE_NAME", SqlType::NVarChar),
            col("PRECISION", SqlType::Int),
            col("LENGTH", SqlType::Int),
            col("SCALE", SqlType::SmallInt),
            col("RADIX", SqlType::SmallInt),
            col("NULLABLE", SqlType::SmallInt),
            col("REMARKS", SqlType::VarChar, 254),
            col("COLUMN_DEF", SqlType::NVarChar, 4000),
            col("SQL_DATA_TYPE", SqlType::SmallInt),
            col("SQL_DATETIME_SUB", SqlType::SmallInt),
            col("CHAR_OCTET_LENGTH", SqlType::Int),
            col("ORDINAL_POSITION", SqlType::Int),
            col("IS_NULLABLE", SqlType::VarChar, 254),
            col("SS_DATA_TYPE", SqlType::TinyInt)};
}

// Appends the 15 description values to a row that already holds the caller's leading columns.
// SCALE is the declared scale for decimal, money, time and datetimeoffset, a fixed 3 for date,
// datetime and datetime2, and NULL otherwise. RADIX is 10 except for text-like, date-like and
// time-like types, which get NULL. Date-like types report SQL_DATA_TYPE 9 with SQL_DATETIME_SUB 1
// for date and 3 for the others. REMARKS is always NULL and SS_DATA_TYPE is always 0.
void appendDescription(std::vector<Value>& row, const Described& d, bool odbc3) {
    const OdbcType t = odbcType(d.type, d.declared, odbc3);
    const SqlType k = d.type.type;
    const bool dateLike = k == SqlType::Date || k == SqlType::DateTime || k == SqlType::DateTime2;
    const bool textLike = k == SqlType::VarChar || k == SqlType::NVarChar || k == SqlType::VarBinary;
    const bool timeLike = k == SqlType::Time || k == SqlType::DateTimeOffset;
    Value scale;
    if (k == SqlType::Decimal || k == SqlType::Money || timeLike)
        scale = std::int64_t(d.type.scale);
    else if (dateLike)
        scale = std::int64_t(3);
    row.insert(row.end(),
               {std::int64_t(t.dataType), d.identity ? t.name + QStringLiteral(" identity") : t.name,
                std::int64_t(t.precision), std::int64_t(t.length), scale,
                textLike || dateLike || timeLike ? Value() : Value(std::int64_t(10)),
                std::int64_t(d.nullable ? 1 : 0), Value(), d.defaultText,
                std::int64_t(dateLike ? 9 : t.dataType),
                dateLike ? Value(std::int64_t(k == SqlType::Date ? 1 : 3)) : Value(),
                textLike ? Value(std::int64_t(t.length)) : Value(), std::int64_t(d.ordinal),
                d.nullable ? QStringLiteral("YES") : QStringLiteral("NO"), std::int64_t(0)});
}

} // namespace sysproc

using namespace sysproc;

namespace {

// One row of sp_datatype_info. odbc2 and odbc3 hold DATA_TYPE for each client version, and fields
// that allow -1 are sent as NULL through intOrNull.
struct TypeRow {
    const char* name;
    int odbc2;
    int odbc3;
    int precision;
    const char* prefix;
    const char* suffix;
    const char* params;
    int caseSensitive;
    int searchable;
    int unsignedAttr; // -1: NULL
    int money;
    int autoIncrement; // -1: NULL
    int minScale;      // -1: NULL
    int maxScale;      // -1: NULL
    int sqlDataType;
    int datetimeSub; // -1: NULL
    int radix;       // -1: NULL
    int usertype;
};

// Rows are sent in array order; a data type filter only drops rows and never reorders them.
const TypeRow kTypes[] = {
    {"datetimeoffset", -9, -155, 34, "'", "'", "scale", 0, 3, -1, 0, -1, 0, 7, -155, 0, -1, 0},
    {"time", -9, -154, 16, "'", "'", "scale", 0, 3, -1, 0, -1, 0, 7, -154, 0, -1, 0},
    {"sql_variant", -150, -150, 8000, nullptr, nullptr, nullptr, 0, 2, -1, 0, -1, 0, 0, -150, -1, 10, 0},
    {"uniqueidentifier", -11, -11, 36, "'", "'", nullptr, 0, 2, -1, 0, -1, -1, -1, -11, -1, -1, 0},
    {"ntext", -10, -10, 1073741823, "N'", "'", nullptr, 0, 1, -1, 0, -1, -1, -1, -10, -1, -1, 0},
    {"nvarchar", -9, -9, 4000, "N'", "'", "max length", 0, 3, -1, 0, -1, -1, -1, -9, -1, -1, 0},
    {"sysname", -9, -9, 128, "N'", "'", nullptr, 0, 3, -1, 0, -1, -1, -1, -9, -1, -1, 18},
    {"nchar", -8, -8, 4000, "N'", "'", "length", 0, 3, -1, 0, -1, -1, -1, -8, -1, -1, 0},
    {"bit", -7, -7, 1, nullptr, nullptr, nullptr, 0, 2, -1, 0, -1, 0, 0, -7, -1, -1, 16},
    {"tinyint", -6, -6, 3, nullptr, nullptr, nullptr, 0, 2, 1, 0, 0, 0, 0, -6, -1, 10, 5},
    {"bigint", -5, -5, 19, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, -5, -1, 10, 0},
    {"image", -4, -4, 2147483647, "0x", nullptr, nullptr, 0, 0, -1, 0, -1, -1, -1, -4, -1, -1, 20},
    {"varbinary", -3, -3, 8000, "0x", nullptr, "max length", 0, 2, -1, 0, -1, -1, -1, -3, -1, -1, 4},
    {"binary", -2, -2, 8000, "0x", nullptr, "length", 0, 2, -1, 0, -1, -1, -1, -2, -1, -1, 3},
    {"text", -1, -1, 2147483647, "'", "'", nullptr, 0, 1, -1, 0, -1, -1, -1, -1, -1, -1, 19},
    {"char", 1, 1, 8000, "'", "'", "length", 0, 3, -1, 0, -1, -1, -1, 1, -1, -1, 1},
    {"numeric", 2, 2, 38, nullptr, nullptr, "precision,scale", 0, 2, 0, 0, 0, 0, 38, 2, -1, 10, 10},
    {"decimal", 3, 3, 38, nullptr, nullptr, "precision,scale", 0, 2, 0, 0, 0, 0, 38, 3, -1, 10, 24},
    {"money", 3, 3, 19, "$", nullptr, nullptr, 0, 2, 0, 1, 0, 4, 4, 3, -1, 10, 11},
    {"smallmoney", 3, 3, 10, "$", nullptr, nullptr, 0, 2, 0, 1, 0, 4, 4, 3, -1, 10, 21},
    {"int", 4, 4, 10, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, 4, -1, 10, 7},
    {"smallint", 5, 5, 5, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, 5, -1, 10, 6},
    {"float", 6, 6, 53, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, -1, -1, 6, -1, 2, 8},
    {"real", 7, 7, 24, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, -1, -1, 7, -1, 2, 23},
    {"date", 9, 91, 10, "'", "'", nullptr, 0, 3, -1, 0, -1, -1, -1, 9, 1, -1, 0},
    {"datetime", 11, 93, 23, "'", "'", nullptr, 0, 3, -1, 0, -1, 3, 3, 9, 3, -1, 12},
    {"datetime2", 11, 93, 27, "'", "'", "scale", 0, 3, -1, 0, -1, 0, 7, 9, 3, -1, 0},
    {"smalldatetime", 11, 93, 16, "'", "'", nullptr, 0, 3, -1, 0, -1, 0, 0, 9, 3, -1, 22},
    {"varchar", 12, 12, 8000, "'", "'", "max length", 0, 3, -1, 0, -1, -1, -1, 12, -1, -1, 2},
};

// A null pointer gives NULL, so table entries with no prefix, suffix or create params produce NULL
// cells rather than empty text.
Value textOrNull(const char* s) {
    return s ? Value(QString::fromLatin1(s)) : Value();
}

} // namespace

// sp_datatype_info and sp_sproc_columns match as name prefixes, while sp_server_info and
// sp_executesql must match exactly. runCatalogueProc is tried between them, and a name nothing
// handles raises error 2812.
int Session::Impl::runSystemProc(const QString& name, std::vector<Param>& params, ResultSink& sink) {
    if (name.startsWith(QStringLiteral("sp_datatype_info"))) {
        const Value dt =
            convertValue(paramValue(params, QStringLiteral("@data_type"), 0), TypeSpec{SqlType::Int});
        // A NULL or missing @data_type becomes 0, which lists every type.
        const int dataType = isNull(dt) ? 0 : int(std::get<std::int64_t>(dt));
        const bool odbc3 = odbc3Param(params, 1);
        // Folds the date and time codes 91, 92 and 93 to 9, 10 and 11, so a filter given in one
        // ODBC version's codes still matches rows sent in the other's.
        auto same = [](int a, int b) {
            auto norm = [](int x) { return x == 91 ? 9 : x == 92 ? 10 : x == 93 ? 11 : x; };
            return norm(a) == norm(b);
        };
        sink.columns({col("TYPE_NAME", SqlType::NVarChar),
                      col("DATA_TYPE", SqlType::SmallInt),
                      col("PRECISION", SqlType::Int),
                      col("LITERAL_PREFIX", SqlType::VarChar, 32),
                      col("LITERAL_SUFFIX", SqlType::VarChar, 32),
                      col("CREATE_PARAMS", SqlType::VarChar, 32),
                      col("NULLABLE", SqlType::SmallInt),
                      col("CASE_SENSITIVE", SqlType::SmallInt),
                      col("SEARCHABLE", SqlType::SmallInt),
                      col("UNSIGNED_ATTRIBUTE", SqlType::SmallInt),
                      col("MONEY", SqlType::SmallInt),
                      col("AUTO_INCREMENT", SqlType::SmallInt),
                      col("LOCAL_TYPE_NAME", SqlType::NVarChar),
                      col("MINIMUM_SCALE", SqlType::SmallInt),
                      col("MAXIMUM_SCALE", SqlType::SmallInt),
                      col("SQL_DATA_TYPE", SqlType::SmallInt),
                      col("SQL_DATETIME_SUB", SqlType::SmallInt),
                      col("NUM_PREC_RADIX", SqlType::Int),
                      col("INTERVAL_PRECISION", SqlType::SmallInt),
                      col("USERTYPE", SqlType::SmallInt)});
        std::int64_t n = 0;
        for (const TypeRow& t : kTypes) {
            const int code = odbc3 ? t.odbc3 : t.odbc2;
            // With ODBC 3 and @data_type 93, only datetime, datetime2 and smalldatetime pass, all
            // with code 93.
            if (dataType != 0 && !same(code, dataType))
                continue;
            // NULLABLE is always 1, LOCAL_TYPE_NAME repeats the type name and INTERVAL_PRECISION
            // is NULL, in the same column order as declared above.
            sink.row({QString::fromLatin1(t.name),
                      std::int64_t(code),
                      std::int64_t(t.precision),
                      textOrNull(t.prefix),
                      textOrNull(t.suffix),
                      textOrNull(t.params),
                      std::int64_t(1),
                      std::int64_t(t.caseSensitive),
                      std::int64_t(t.searchable),
                      intOrNull(t.unsignedAttr),
                      std::int64_t(t.money),
                      intOrNull(t.autoIncrement),
                      QString::fromLatin1(t.name),
                      intOrNull(t.minScale),
                      intOrNull(t.maxScale),
                      std::int64_t(t.sqlDataType),
                      intOrNull(t.datetimeSub),
                      intOrNull(t.radix),
                      Value(),
                      std::int64_t(t.usertype)});
            ++n;
        }
        sink.statementDone(n);
        return 0;
    }
    // Unnamed arguments are read at positions 0, 2, 3 and 4; position 1 is not read.
    if (name.startsWith(QStringLiteral("sp_sproc_columns"))) {
        const QString procName = textParam(params, QStringLiteral("@procedure_name"), 0);
        const QString qualifier = textParam(params, QStringLiteral("@procedure_qualifier"), 2);
        const QString column = textParam(params, QStringLiteral("@column_name"), 3);
        const bool odbc3 = odbc3Param(params, 4);
        std::vector<ColumnInfo> columns = {
            col("PROCEDURE_QUALIFIER", SqlType::NVarChar), col("PROCEDURE_OWNER", SqlType::NVarChar),
            col("PROCEDURE_NAME", SqlType::NVarChar, 134), col("COLUMN_NAME", SqlType::NVarChar),
            col("COLUMN_TYPE", SqlType::SmallInt)};
        // The five procedure columns come first, matching the five values each row starts with
        // before appendDescription adds the rest.
        for (ColumnInfo& c : descriptionColumns())
            columns.push_back(std::move(c));
        sink.columns(columns);
        std::vector<std::shared_ptr<ProcEntry>> matches;
        {
            // The folded procedure name is a LIKE pattern, and an empty qualifier means the
            // session's current database. The registry is scanned under the engine mutex, and
            // matches are held as shared pointers so the rows can be built after the lock is
            // released.
            const QString pattern = foldText(procName);
            const QString db = qualifier.isEmpty() ? currentDb : qualifier;
            std::lock_guard lock(engine->mutex);
            for (const auto& [k, e] : engine->procedures) {
                if (e->def.database.compare(db, Qt::CaseInsensitive) != 0)
                    continue;
                if (likeMatch(pattern, foldText(e->def.name)))
                    matches.push_back(e);
            }
        }
        std::int64_t n = 0;
        // An empty column name becomes %, which matches every column.
        const QString columnPattern = foldText(column.isEmpty() ? QStringLiteral("%") : column);
        for (const auto& e : matches) {
            const ProcedureDef& def = e->def;
            // Rows whose column name fails the pattern are skipped and not counted. The rest get
            // the database, owner dbo, the procedure name with ;1 appended, the column name and
            // COLUMN_TYPE, then the description of the parameter's type.
            auto emitRow = [&](const QString& colName, int columnType, const ProcParam& p, int ordinal,
                               const Value& defaultText) {
                if (!likeMatch(columnPattern, foldText(colName)))
                    return;
                std::vector<Value> row = {def.database, QStringLiteral("dbo"),
                                          def.name + QStringLiteral(";1"), colName, std::int64_t(columnType)};
                Described d;
                d.type = typeOfParam(p);
                d.defaultText = defaultText;
                d.ordinal = ordinal;
                appendDescription(row, d, odbc3);
                sink.row(row);
                ++n;
            };
            // Each procedure first gets a return value row with COLUMN_TYPE 5, type Int and
            // ordinal 0. Its parameters follow with ordinals from 1 and COLUMN_TYPE 2 for output
            // or 1 for input.
            ProcParam ret;
            ret.name = QStringLiteral("@RETURN_VALUE");
            ret.type = SqlType::Int;
            emitRow(ret.name, 5, ret, 0, Value());
            int ordinal = 1;
            for (const ProcParam& p : def.params) {
                const Value defaultText = p.defaultValue ? Value(valueText(*p.defaultValue)) : Value();
                emitRow(p.name, p.output ? 2 : 1, p, ordinal++, defaultText);
            }
        }
        sink.statementDone(n);
        return 0;
    }
    // A true result means the catalogue procedure has already sent its whole result.
    if (runCatalogueProc(name, params, sink))
        return 0;
    if (name == u"sp_server_info") {
        sink.columns({col("attribute_id", SqlType::Int), col("attribute_name", SqlType::NVarChar, 60),
                      col("attribute_value", SqlType::NVarChar, 255)});
        // Fixed attribute rows, sent in this order.
        const std::vector<std::pair<int, std::pair<const char*, QString>>> rows = {
            {1, {"DBMS_NAME", QStringLiteral("Microsoft SQL Server")}},
            {2, {"DBMS_VER", QStringLiteral("Microsoft SQL Server 2019 - 15.0.2000.5")}},
            {10, {"OWNER_TERM", QStringLiteral("owner")}},
            {11, {"TABLE_TERM", QStringLiteral("table")}},
            {12, {"MAX_OWNER_NAME_LENGTH", QStringLiteral("128")}},
            {16, {"IDENTIFIER_CASE", QStringLiteral("MIXED")}},
            {18, {"COLLATION_SEQ", QStringLiteral("charset=cp1254 collate=Turkish_CI_AS")}},
            {500, {"SYS_SPROC_VERSION", QStringLiteral("15.00.2000")}},
        };
        // A NULL or missing @attribute_id returns every row; an id that matches none sends zero
        // rows but still ends the statement.
        const Value filter =
            convertValue(paramValue(params, QStringLiteral("@attribute_id"), 0), TypeSpec{SqlType::Int});
        std::int64_t n = 0;
        for (const auto& [id, nv] : rows) {
            if (!isNull(filter) && std::get<std::int64_t>(filter) != id)
                continue;
            sink.row({std::int64_t(id), QString::fromLatin1(nv.first), nv.second});
            ++n;
        }
        sink.statementDone(n);
        return 0;
    }
    if (name == u"sp_executesql") {
        if (params.empty())
            throw error(
                201, 16,
                QStringLiteral("Procedure or function 'sp_executesql' expects parameter '@statement', which "
                               "was not supplied."),
                4);
        // The first argument is the statement and the second the declaration list, both taken by
        // position whatever their names; the arguments after them are values.
        const QString sql = valueText(params[0].value);
        const QString decl = params.size() > 1 ? valueText(params[1].value) : QString();
        std::vector<Param> values(params.begin() + std::min<qsizetype>(2, qsizetype(params.size())),
                                  params.end());
        const std::vector<VarDecl> decls = parseParamDeclarations(decl);
        Frame f;
        // Each declared variable starts as NULL in a fresh frame under its lowercased name, so
        // declared parameters that are not supplied stay NULL.
        for (const VarDecl& d : decls)
            f.vars.insert(d.name.toLower(), Var{Value(), d.type});
        size_t k = 0;
        for (const Param& p : values) {
            // Unnamed values bind to the declarations in order and named ones bind by their own
            // name, but k advances for both. For "@a int, @b int" and values (1, 2), @a gets 1 and
            // @b gets 2; a third unnamed value has no declaration and raises error 8144.
            QString n = p.name.isEmpty() ? (k < decls.size() ? decls[k].name : QString()) : withAt(p.name);
            ++k;
            if (n.isEmpty())
                throw error(
                    8144, 16,
                    QStringLiteral("Procedure or function sp_executesql has too many arguments specified."));
            assign(f, n, p.value);
        }
        // Translation is looked up through the engine's cache by text and current database, and
        // the list runs with the frame built above.
        auto list = engine->translateCached(sql, currentDb);
        execList(*list, f, sink);
        return 0;
    }
    throw error(2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
}

} // namespace standin
