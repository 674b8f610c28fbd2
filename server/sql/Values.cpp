/*
 * Maps SQL type names and declarations to TypeSpec values and back to names, and builds SqlMessage
 * errors. typeFromDecl splits a declaration such as "DECIMAL(18,2)" into a name and up to two
 * integer arguments, with MAX as -2 and an absent or unreadable argument as -1. It passes them to
 * typeFromName, which picks the SqlType and fills length, precision, scale and the fixed flag from
 * those arguments or from defaults for each type. Names match in any case, and a name not listed
 * gives an empty result.
 */
#include "Values.h"

namespace standin::sql {

std::optional<TypeSpec> typeFromName(const QString& rawName, int arg1, int arg2) {
    const QString name = rawName.toUpper();
    TypeSpec t;
    // Used by the text and binary types. An arg1 of -2 (MAX) gives length -1, a non-negative arg1
    // is taken as it is, and -1 (absent) takes the caller's default. The defaults are 8000 for
    // VARCHAR, VARBINARY and BINARY, 4000 for NVARCHAR, 128 for SYSNAME, 1 for CHAR, CHARACTER and
    // NCHAR, and 36 for UNIQUEIDENTIFIER, which is kept as NVARCHAR. Only CHAR, CHARACTER, NCHAR
    // and BINARY with a positive length are fixed. So "CHAR" is fixed with length 1, while
    // CHAR(MAX) and CHAR(0) stay variable.
    auto text = [&](SqlType type, int defaultLength) {
        t.type = type;
        t.length = arg1 == -2 ? -1 : (arg1 >= 0 ? arg1 : defaultLength);
        t.fixed = t.length > 0 &&
                  (name == u"CHAR" || name == u"CHARACTER" || name == u"NCHAR" || name == u"BINARY");
        return t;
    };
    if (name == u"INT" || name == u"INTEGER")
        t.type = SqlType::Int;
    else if (name == u"BIGINT")
        t.type = SqlType::BigInt;
    else if (name == u"SMALLINT")
        t.type = SqlType::SmallInt;
    else if (name == u"TINYINT")
        t.type = SqlType::TinyInt;
    else if (name == u"BIT" || name == u"BOOLEAN")
        t.type = SqlType::Bit;
    else if (name == u"FLOAT" || name == u"DOUBLE")
        t.type = SqlType::Float;
    else if (name == u"REAL")
        t.type = SqlType::Real;
    else if (name == u"DECIMAL" || name == u"NUMERIC" || name == u"NUM") {
        t.type = SqlType::Decimal;
        // A precision of 0 or none falls back to 18 and a missing scale to 0. So DECIMAL gives
        // 18,0 and DECIMAL(10,2) gives 10,2.
        t.precision = arg1 > 0 ? arg1 : 18;
        t.scale = arg2 >= 0 ? arg2 : 0;
    } else if (name == u"MONEY" || name == u"SMALLMONEY") {
        t.type = SqlType::Money;
        // SMALLMONEY differs from MONEY only in precision; both keep four decimal places.
        t.precision = name == u"MONEY" ? 19 : kSmallMoneyPrecision;
        t.scale = 4;
    } else if (name == u"VARCHAR" || name == u"CHAR" || name == u"CHARACTER")
        return text(SqlType::VarChar, arg1 == -1 && name == u"VARCHAR" ? 8000 : 1);
    else if (name == u"NVARCHAR" || name == u"NCHAR" || name == u"SYSNAME")
        return text(SqlType::NVarChar, name == u"SYSNAME" ? 128 : (name == u"NVARCHAR" ? 4000 : 1));
    else if (name == u"TEXT" || name == u"CLOB")
        return text(SqlType::VarChar, -1);
    else if (name == u"NTEXT" || name == u"XML")
        return text(SqlType::NVarChar, -1);
    else if (name == u"DATE")
        t.type = SqlType::Date;
    else if (name == u"DATETIME" || name == u"SMALLDATETIME" || name == u"TIMESTAMP")
        t.type = SqlType::DateTime;
    else if (name == u"DATETIME2")
        t.type = SqlType::DateTime2;
    else if (name == u"TIME" || name == u"DATETIMEOFFSET") {
        t.type = name == u"TIME" ? SqlType::Time : SqlType::DateTimeOffset;
        // Fractional-second digits. A scale outside 0..7, or no scale, becomes 7, so TIME(9) and
        // TIME both give scale 7.
        t.scale = arg1 >= 0 && arg1 <= 7 ? arg1 : 7;
    } else if (name == u"VARBINARY" || name == u"BINARY")
        return text(SqlType::VarBinary, 8000);
    else if (name == u"IMAGE" || name == u"BLOB")
        return text(SqlType::VarBinary, -1);
    else if (name == u"UNIQUEIDENTIFIER")
        return text(SqlType::NVarChar, 36);
    else
        return std::nullopt;
    // The integer, floating, decimal, money and date types reach here; their length keeps the
    // TypeSpec default, which they do not use.
    return t;
}

std::optional<TypeSpec> typeFromDecl(const char* decl) {
    // Null and empty declarations give no type before any parsing.
    if (!decl || !*decl)
        return std::nullopt;
    const QString s = QString::fromUtf8(decl).trimmed();
    const qsizetype open = s.indexOf(u'(');
    QString name = (open < 0 ? s : s.left(open)).trimmed();
    int a1 = -1;
    int a2 = -1;
    if (open >= 0) {
        const qsizetype close = s.indexOf(u')', open);
        // The arguments run from after '(' to the first ')' after it, or to the end of the text
        // when ')' is missing. So "DECIMAL(18, 2)" splits into "18" and " 2", and each is trimmed
        // below.
        const QStringList args = s.mid(open + 1, close < 0 ? -1 : close - open - 1).split(u',');
        auto arg = [](const QString& a) {
            const QString v = a.trimmed();
            // MAX and -1 both become -2, so "NVARCHAR(-1)", as declarationText writes MAX, reads
            // back as MAX. Text that is not an integer counts as absent (-1), so "VARCHAR(abc)"
            // gets the default 8000.
            if (v.compare(u"MAX", Qt::CaseInsensitive) == 0 || v == u"-1")
                return -2;
            bool ok = false;
            const int n = v.toInt(&ok);
            return ok ? n : -1;
        };
        if (!args.isEmpty())
            a1 = arg(args[0]);
        if (args.size() > 1)
            a2 = arg(args[1]);
    }
    // "INT IDENTITY", "UNSIGNED BIG INT": use the first word.
    const qsizetype space = name.indexOf(u' ');
    // Only a space after at least one character cuts the name. Arguments already read still go
    // with the first word.
    if (space > 0)
        name = name.left(space);
    if (auto t = typeFromName(name, a1, a2))
        return t;
    if (name.compare(u"INTEGER", Qt::CaseInsensitive) == 0)
        return TypeSpec{SqlType::Int};
    return std::nullopt;
}

// Decimal is named "numeric". A value outside the listed cases falls through to "sql_variant".
QString typeName(SqlType type) {
    switch (type) {
    case SqlType::Bit:
        return QStringLiteral("bit");
    case SqlType::TinyInt:
        return QStringLiteral("tinyint");
    case SqlType::SmallInt:
        return QStringLiteral("smallint");
    case SqlType::Int:
        return QStringLiteral("int");
    case SqlType::BigInt:
        return QStringLiteral("bigint");
    case SqlType::Real:
        return QStringLiteral("real");
    case SqlType::Float:
        return QStringLiteral("float");
    case SqlType::Decimal:
        return QStringLiteral("numeric");
    case SqlType::Money:
        return QStringLiteral("money");
    case SqlType::VarChar:
        return QStringLiteral("varchar");
    case SqlType::NVarChar:
        return QStringLiteral("nvarchar");
    case SqlType::Date:
        return QStringLiteral("date");
    case SqlType::DateTime:
        return QStringLiteral("datetime");
    case SqlType::DateTime2:
        return QStringLiteral("datetime2");
    case SqlType::Time:
        return QStringLiteral("time");
    case SqlType::DateTimeOffset:
        return QStringLiteral("datetimeoffset");
    case SqlType::VarBinary:
        return QStringLiteral("varbinary");
    }
    return QStringLiteral("sql_variant");
}

// Only fills the four fields; callers that omit state get 1 from the declaration.
SqlMessage makeError(int number, int severity, const QString& text, int state) {
    SqlMessage m;
    m.number = number;
    m.severity = severity;
    m.state = state;
    m.text = text;
    return m;
}

} // namespace standin::sql
