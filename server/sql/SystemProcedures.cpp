#include "SessionImpl.h"

namespace standin {

// ---------------------------------------------------------------------------
// System procedures that drivers call.

namespace {

ColumnInfo col(const char* name, SqlType type, int length = 0) {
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

const TypeRow kTypes[] = {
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

Value intOrNull(int v) {
    return v < 0 ? Value() : Value(std::int64_t(v));
}

Value textOrNull(const char* s) {
    return s ? Value(QString::fromLatin1(s)) : Value();
}

// ODBC type code of a server type for SQLProcedureColumns.
struct OdbcType {
    int dataType;
    const char* name;
    int precision;
    int length;
};

OdbcType odbcType(const ProcParam& p, bool odbc3) {
    switch (p.type) {
    case SqlType::Bit:
        return {-7, "bit", 1, 1};
    case SqlType::TinyInt:
        return {-6, "tinyint", 3, 1};
    case SqlType::SmallInt:
        return {5, "smallint", 5, 2};
    case SqlType::Int:
        return {4, "int", 10, 4};
    case SqlType::BigInt:
        return {-5, "bigint", 19, 8};
    case SqlType::Real:
        return {7, "real", 24, 4};
    case SqlType::Float:
        return {6, "float", 53, 8};
    case SqlType::Decimal:
        return {3, "decimal", p.precision, p.precision + 2};
    case SqlType::Money:
        if (p.precision == kSmallMoneyPrecision)
            return {3, "smallmoney", 10, 12};
        return {3, "money", 19, 21};
    case SqlType::VarChar:
        return {p.length < 0 ? -1 : 12, p.length < 0 ? "varchar(max)" : "varchar",
                p.length < 0 ? 2147483647 : p.length, p.length < 0 ? 2147483647 : p.length};
    case SqlType::NVarChar:
        return {p.length < 0 ? -10 : -9, p.length < 0 ? "nvarchar(max)" : "nvarchar",
                p.length < 0 ? 1073741823 : p.length, p.length < 0 ? 2147483647 : p.length * 2};
    case SqlType::Date:
        return {odbc3 ? 91 : 9, "date", 10, 6};
    case SqlType::DateTime:
        return {odbc3 ? 93 : 11, "datetime", 23, 16};
    case SqlType::DateTime2:
        return {odbc3 ? 93 : 11, "datetime2", 27, 16};
    case SqlType::VarBinary:
        return {p.length < 0 ? -4 : -3, p.length < 0 ? "varbinary(max)" : "varbinary",
                p.length < 0 ? 2147483647 : p.length, p.length < 0 ? 2147483647 : p.length};
    }
    return {-9, "nvarchar", 4000, 8000};
}

Value paramValue(const std::vector<Param>& params, const QString& name, size_t position) {
    for (const Param& p : params)
        if (!p.name.isEmpty() && withAt(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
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

} // namespace

int Session::Impl::runSystemProc(const QString& name, std::vector<Param>& params, ResultSink& sink) {
    if (name.startsWith(QStringLiteral("sp_datatype_info"))) {
        const Value dt =
            convertValue(paramValue(params, QStringLiteral("@data_type"), 0), TypeSpec{SqlType::Int});
        const Value ver =
            convertValue(paramValue(params, QStringLiteral("@ODBCVer"), 1), TypeSpec{SqlType::Int});
        const int dataType = isNull(dt) ? 0 : int(std::get<std::int64_t>(dt));
        const bool odbc3 = !isNull(ver) && std::get<std::int64_t>(ver) >= 3;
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
            if (dataType != 0 && !same(code, dataType))
                continue;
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
    if (name.startsWith(QStringLiteral("sp_sproc_columns"))) {
        const QString procName = valueText(paramValue(params, QStringLiteral("@procedure_name"), 0));
        const QString qualifier = valueText(paramValue(params, QStringLiteral("@procedure_qualifier"), 2));
        const QString column = valueText(paramValue(params, QStringLiteral("@column_name"), 3));
        const Value ver =
            convertValue(paramValue(params, QStringLiteral("@ODBCVer"), 4), TypeSpec{SqlType::Int});
        const bool odbc3 = !isNull(ver) && std::get<std::int64_t>(ver) >= 3;
        sink.columns({col("PROCEDURE_QUALIFIER", SqlType::NVarChar),
                      col("PROCEDURE_OWNER", SqlType::NVarChar),
                      col("PROCEDURE_NAME", SqlType::NVarChar, 134),
                      col("COLUMN_NAME", SqlType::NVarChar),
                      col("COLUMN_TYPE", SqlType::SmallInt),
                      col("DATA_TYPE", SqlType::SmallInt),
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
                      col("SS_DATA_TYPE", SqlType::TinyInt)});
        std::vector<std::shared_ptr<ProcEntry>> matches;
        {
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
        const QString columnPattern = foldText(column.isEmpty() ? QStringLiteral("%") : column);
        for (const auto& e : matches) {
            const ProcedureDef& def = e->def;
            auto emitRow = [&](const QString& colName, int columnType, const ProcParam& p, int ordinal,
                               const Value& defaultText) {
                if (!likeMatch(columnPattern, foldText(colName)))
                    return;
                const OdbcType t = odbcType(p, odbc3);
                const bool dateLike =
                    p.type == SqlType::Date || p.type == SqlType::DateTime || p.type == SqlType::DateTime2;
                const bool textLike =
                    p.type == SqlType::VarChar || p.type == SqlType::NVarChar || p.type == SqlType::VarBinary;
                sink.row({def.database,
                          QStringLiteral("dbo"),
                          def.name + QStringLiteral(";1"),
                          colName,
                          std::int64_t(columnType),
                          std::int64_t(t.dataType),
                          QString::fromLatin1(t.name),
                          std::int64_t(t.precision),
                          std::int64_t(t.length),
                          p.type == SqlType::Decimal || p.type == SqlType::Money
                              ? Value(std::int64_t(p.scale))
                          : dateLike ? Value(std::int64_t(3))
                                     : Value(),
                          textLike || dateLike ? Value() : Value(std::int64_t(10)),
                          std::int64_t(1),
                          Value(),
                          defaultText,
                          std::int64_t(dateLike ? 9 : t.dataType),
                          dateLike ? Value(std::int64_t(p.type == SqlType::Date ? 1 : 3)) : Value(),
                          textLike ? Value(std::int64_t(t.length)) : Value(),
                          std::int64_t(ordinal),
                          QStringLiteral("YES"),
                          std::int64_t(0)});
                ++n;
            };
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
    if (name == u"sp_server_info") {
        sink.columns({col("attribute_id", SqlType::Int), col("attribute_name", SqlType::NVarChar, 60),
                      col("attribute_value", SqlType::NVarChar, 255)});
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
        const QString sql = valueText(params[0].value);
        const QString decl = params.size() > 1 ? valueText(params[1].value) : QString();
        std::vector<Param> values(params.begin() + std::min<qsizetype>(2, qsizetype(params.size())),
                                  params.end());
        const std::vector<VarDecl> decls = parseParamDeclarations(decl);
        Frame f;
        for (const VarDecl& d : decls)
            f.vars.insert(d.name.toLower(), Var{Value(), d.type});
        size_t k = 0;
        for (const Param& p : values) {
            QString n = p.name.isEmpty() ? (k < decls.size() ? decls[k].name : QString()) : withAt(p.name);
            ++k;
            if (n.isEmpty())
                throw error(
                    8144, 16,
                    QStringLiteral("Procedure or function sp_executesql has too many arguments specified."));
            assign(f, n, p.value);
        }
        auto list = engine->translateCached(sql, currentDb);
        execList(*list, f, sink);
        return 0;
    }
    throw error(2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
}

} // namespace standin
