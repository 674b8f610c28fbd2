#pragma once

#include "Values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the parser builds while it reads: translated expressions with the type
// they are known to have, FROM items and query cores; and the quoting and
// error helpers its parts share.
namespace standin::sql::parser {

inline SqlMessage syntaxError(const QString& near) {
    return makeError(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
}

inline SqlMessage unsupported(const QString& what) {
    return makeError(
        102, 15,
        QStringLiteral("Incorrect syntax near '%1'. This construct is not supported by the server.")
            .arg(what));
}

// Wraps text in the quote character, doubling the quote inside.
inline QString quoted(const QString& text, QChar quote) {
    QString out;
    out.reserve(text.size() + 2);
    out.append(quote);
    for (QChar c : text) {
        if (c == quote)
            out.append(quote);
        out.append(c);
    }
    out.append(quote);
    return out;
}

inline QString quoteIdent(const QString& name) {
    return quoted(name, u'"');
}

inline QString quoteString(const QString& text) {
    return quoted(text, u'\'');
}

struct Ex {
    QString sql;
    std::optional<TypeSpec> hint;
    bool isColumn = false;
    QString name{};     // of a column reference
    QString variable{}; // "@x" when the expression is that variable alone
    bool numeric() const {
        if (!hint)
            return false;
        switch (hint->type) {
        case SqlType::Bit:
        case SqlType::TinyInt:
        case SqlType::SmallInt:
        case SqlType::Int:
        case SqlType::BigInt:
        case SqlType::Real:
        case SqlType::Float:
        case SqlType::Decimal:
        case SqlType::Money:
            return true;
        default:
            return false;
        }
    }
    bool text() const { return hint && hint->isText(); }
    bool decimal() const { return hint && (hint->type == SqlType::Decimal || hint->type == SqlType::Money); }
    // Decimal or money with more digits than a double holds exactly.
    bool wideDecimal() const { return decimal() && hint->precision > 15; }
    // A number whose sum or difference with another such still fits a
    // double's 15 digits: int and smaller, decimal of 14 digits at most.
    bool narrowNumber() const {
        return numeric() && hint->type != SqlType::BigInt && hint->type != SqlType::Money &&
               (hint->type != SqlType::Decimal || hint->precision <= 14);
    }
    bool floating() const { return hint && (hint->type == SqlType::Float || hint->type == SqlType::Real); }
};

inline TypeSpec ofType(SqlType type, int length = 4000) {
    TypeSpec t;
    t.type = type;
    t.length = length;
    return t;
}

// numeric(38, 0), the type of identity values.
inline TypeSpec identityType() {
    TypeSpec t;
    t.type = SqlType::Decimal;
    t.precision = 38;
    t.scale = 0;
    return t;
}

struct FromItem {
    QString join; // "" for the first, ", ", " JOIN ", " LEFT JOIN " ...
    QString source;
    QString on;
    QString alias; // as written
    QString tableSql;
    QString tableName; // last name part of a plain table
    bool inner = true;
};

inline QString joinFrom(const std::vector<FromItem>& items, size_t first = 0) {
    QString out;
    for (size_t i = first; i < items.size(); ++i) {
        const FromItem& it = items[i];
        if (i != first)
            out += it.join;
        out += it.source;
        if (!it.on.isEmpty() && i != first)
            out += QStringLiteral(" ON ") + it.on;
    }
    return out;
}

struct Core {
    QString sql;
    QString limit;
    QString firstName; // how an enclosing query names the first column; empty: unknown
    std::vector<std::optional<TypeSpec>> hints;
    // Per column: "@x" when it is that variable alone (its declared type
    // is the column's), else empty.
    std::vector<QString> variables;
    std::vector<std::optional<QString>> names;
    // The name of each column as a common table expression sees it (alias or
    // column name); empty when it has none.
    QStringList columnNames;
    bool hasStar = false;
    std::vector<QString> assignVars;
    bool hasValueItems = false;
    QString intoTable;
    bool intoTemp = false;
};

struct Query {
    QString sql;
    QString firstName;
    std::vector<std::optional<TypeSpec>> hints;
    std::vector<QString> variables;
    std::vector<std::optional<QString>> names;
    QStringList columnNames;
    bool hasStar = false;
    std::vector<QString> assignVars;
    QString intoTable;
    bool intoTemp = false;
};

inline QString canonicalDatePart(const QString& raw) {
    const QString p = raw.toLower();
    static const std::vector<std::pair<QString, QStringList>> parts = {
        {QStringLiteral("year"), {QStringLiteral("yy"), QStringLiteral("yyyy")}},
        {QStringLiteral("quarter"), {QStringLiteral("qq"), QStringLiteral("q")}},
        {QStringLiteral("month"), {QStringLiteral("mm"), QStringLiteral("m")}},
        {QStringLiteral("dayofyear"), {QStringLiteral("dy"), QStringLiteral("y")}},
        {QStringLiteral("day"), {QStringLiteral("dd"), QStringLiteral("d")}},
        {QStringLiteral("week"), {QStringLiteral("wk"), QStringLiteral("ww")}},
        {QStringLiteral("weekday"), {QStringLiteral("dw"), QStringLiteral("w")}},
        {QStringLiteral("hour"), {QStringLiteral("hh")}},
        {QStringLiteral("minute"), {QStringLiteral("mi"), QStringLiteral("n")}},
        {QStringLiteral("second"), {QStringLiteral("ss"), QStringLiteral("s")}},
        {QStringLiteral("millisecond"), {QStringLiteral("ms")}},
    };
    for (const auto& [name, aliases] : parts)
        if (p == name || aliases.contains(p))
            return name;
    return QString();
}

} // namespace standin::sql::parser
