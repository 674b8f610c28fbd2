#include "Values.h"

#include <QUuid>

#include <cmath>
#include <limits>

namespace standin::sql {

std::optional<TypeSpec> typeFromName(const QString& rawName, int arg1, int arg2) {
    const QString name = rawName.toUpper();
    TypeSpec t;
    auto text = [&](SqlType type, int defaultLength) {
        t.type = type;
        t.length = arg1 == -2 ? -1 : (arg1 >= 0 ? arg1 : defaultLength);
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
        t.precision = arg1 > 0 ? arg1 : 18;
        t.scale = arg2 >= 0 ? arg2 : 0;
    } else if (name == u"MONEY" || name == u"SMALLMONEY") {
        t.type = SqlType::Money;
        t.precision = 19;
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
    else if (name == u"VARBINARY" || name == u"BINARY")
        return text(SqlType::VarBinary, 8000);
    else if (name == u"IMAGE" || name == u"BLOB")
        return text(SqlType::VarBinary, -1);
    else if (name == u"UNIQUEIDENTIFIER")
        return text(SqlType::NVarChar, 36);
    else
        return std::nullopt;
    return t;
}

std::optional<TypeSpec> typeFromDecl(const char* decl) {
    if (!decl || !*decl)
        return std::nullopt;
    const QString s = QString::fromUtf8(decl).trimmed();
    const qsizetype open = s.indexOf(u'(');
    QString name = (open < 0 ? s : s.left(open)).trimmed();
    int a1 = -1;
    int a2 = -1;
    if (open >= 0) {
        const qsizetype close = s.indexOf(u')', open);
        const QStringList args = s.mid(open + 1, close < 0 ? -1 : close - open - 1).split(u',');
        auto arg = [](const QString& a) {
            const QString v = a.trimmed();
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
    if (space > 0)
        name = name.left(space);
    if (auto t = typeFromName(name, a1, a2))
        return t;
    if (name.compare(u"INTEGER", Qt::CaseInsensitive) == 0)
        return TypeSpec{SqlType::Int};
    return std::nullopt;
}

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
    case SqlType::VarBinary:
        return QStringLiteral("varbinary");
    }
    return QStringLiteral("sql_variant");
}

SqlMessage makeError(int number, int severity, const QString& text, int state) {
    SqlMessage m;
    m.number = number;
    m.severity = severity;
    m.state = state;
    m.text = text;
    return m;
}

QString foldText(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        o[i] = foldChar(text[i]);
    return out;
}

QString upperTurkish(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'i')
            out.append(QChar(0x130));
        else if (c.unicode() == 0x131)
            out.append(u'I');
        else
            out.append(c.toUpper());
    }
    return out;
}

QString lowerTurkish(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(foldChar(c));
    return out;
}

int compareTurkishCi(QStringView a, QStringView b) {
    qsizetype na = a.size();
    qsizetype nb = b.size();
    while (na > 0 && a[na - 1] == u' ')
        --na;
    while (nb > 0 && b[nb - 1] == u' ')
        --nb;
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = foldChar(a[i]);
        const QChar y = foldChar(b[i]);
        if (x != y) {
            // Turkish alphabetical order for the letters that differ from ASCII order.
            auto rank = [](QChar c) -> int {
                switch (c.unicode()) {
                case 0xE7: // ç after c
                    return 'c' * 4 + 1;
                case 0x11F: // ğ after g
                    return 'g' * 4 + 1;
                case 0x131: // ı before i
                    return 'i' * 4 - 1;
                case 0xF6: // ö after o
                    return 'o' * 4 + 1;
                case 0x15F: // ş after s
                    return 's' * 4 + 1;
                case 0xFC: // ü after u
                    return 'u' * 4 + 1;
                default:
                    return c.unicode() < 128 ? c.unicode() * 4 : 0x10000 + c.unicode();
                }
            };
            return rank(x) < rank(y) ? -1 : 1;
        }
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

namespace {

// Matches a [..] class at pattern[p] (p after '['); sets end to the index after ']'.
bool classMatch(QStringView pattern, qsizetype p, QChar c, qsizetype& end) {
    bool negate = false;
    if (p < pattern.size() && pattern[p] == u'^') {
        negate = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    while (p < pattern.size() && (pattern[p] != u']' || first)) {
        first = false;
        const QChar lo = pattern[p];
        if (p + 2 < pattern.size() && pattern[p + 1] == u'-' && pattern[p + 2] != u']') {
            const QChar hi = pattern[p + 2];
            if (c >= lo && c <= hi)
                found = true;
            p += 3;
        } else {
            if (c == lo)
                found = true;
            ++p;
        }
    }
    end = p < pattern.size() ? p + 1 : p;
    return found != negate;
}

bool hasClose(QStringView pattern, qsizetype p) {
    return pattern.indexOf(u']', p + 1) > p;
}

// Matches one pattern element (a literal, an escaped character, _ or a [class])
// at pat[p] against c; sets next to the element after it.
bool elementMatches(QStringView pat, qsizetype p, QChar c, QChar escape, qsizetype& next) {
    const QChar pc = pat[p];
    if (!escape.isNull() && pc == escape && p + 1 < pat.size()) {
        next = p + 2;
        return c == pat[p + 1];
    }
    if (pc == u'_') {
        next = p + 1;
        return true;
    }
    if (pc == u'[' && hasClose(pat, p))
        return classMatch(pat, p + 1, c, next);
    next = p + 1;
    return pc == c;
}

// The classic wildcard walk: on a mismatch, go back to the last % and let it
// take one more character. Time O(pattern x text), never exponential.
bool likeFrom(QStringView pat, QStringView text, QChar escape) {
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pat.size() && pat[p] == u'%' && !(!escape.isNull() && escape == u'%')) {
            while (p < pat.size() && pat[p] == u'%')
                ++p;
            starP = p;
            starT = t;
            continue;
        }
        qsizetype next = 0;
        if (p < pat.size() && elementMatches(pat, p, text[t], escape, next)) {
            p = next;
            ++t;
            continue;
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pat.size() && pat[p] == u'%')
        ++p;
    return p == pat.size();
}

} // namespace

bool likeMatch(QStringView pattern, QStringView text, QChar escape) {
    return likeFrom(pattern, text, escape);
}

int patIndex(QStringView pattern, QStringView text) {
    if (!pattern.startsWith(u'%'))
        return likeMatch(pattern, text) ? 1 : 0;
    QStringView rest = pattern;
    while (rest.startsWith(u'%'))
        rest = rest.mid(1);
    // The rest matches from position i: to the end of text, or to anywhere when it ends with '%'.
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (likeMatch(rest, text.mid(i)))
            return int(i + 1);
    return 0;
}

QString dateTimeText(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buf);
}

QString dateText(QDate d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(buf);
}

namespace {

struct Reader {
    QStringView s;
    qsizetype i = 0;
    void skipSpaces() {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    int digits(int& count) {
        int v = 0;
        count = 0;
        while (i < s.size() && s[i].isDigit() && count < 9) {
            v = v * 10 + s[i].digitValue();
            ++i;
            ++count;
        }
        return v;
    }
    bool at(char16_t c) const { return i < s.size() && s[i] == c; }
    bool atEnd() const { return i >= s.size(); }
};

std::optional<QTime> readTime(Reader& r) {
    int n = 0;
    const int h = r.digits(n);
    if (n == 0 || !r.at(u':'))
        return std::nullopt;
    ++r.i;
    const int m = r.digits(n);
    if (n == 0)
        return std::nullopt;
    int sec = 0;
    int ms = 0;
    if (r.at(u':')) {
        ++r.i;
        sec = r.digits(n);
        if (n == 0)
            return std::nullopt;
        if (r.at(u'.') || r.at(u',')) {
            ++r.i;
            int frac = 0;
            int fn = 0;
            while (!r.atEnd() && r.s[r.i].isDigit()) {
                if (fn < 3) {
                    frac = frac * 10 + r.s[r.i].digitValue();
                    ++fn;
                }
                ++r.i;
            }
            while (fn < 3) {
                frac *= 10;
                ++fn;
            }
            ms = frac;
        }
    }
    r.skipSpaces();
    int hour = h;
    if (r.i + 1 < r.s.size() &&
        (r.s[r.i] == u'A' || r.s[r.i] == u'a' || r.s[r.i] == u'P' || r.s[r.i] == u'p') &&
        (r.s[r.i + 1] == u'M' || r.s[r.i + 1] == u'm')) {
        const bool pm = r.s[r.i] == u'P' || r.s[r.i] == u'p';
        if (hour == 12)
            hour = 0;
        if (pm)
            hour += 12;
        r.i += 2;
    }
    QTime t(hour, m, sec, ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

std::optional<QDateTime> parseStoredDateTime(const char* p, int n) {
    auto digits = [p](int at, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = p[at + i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if ((n != 10 && n != 19 && n != 23) || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    const int y = digits(0, 4);
    const int m = digits(5, 2);
    const int d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n >= 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return std::nullopt;
        h = digits(11, 2);
        mi = digits(14, 2);
        sec = digits(17, 2);
        if (n == 23) {
            if (p[19] != '.')
                return std::nullopt;
            ms = digits(20, 3);
        }
        if (h < 0 || mi < 0 || sec < 0 || ms < 0)
            return std::nullopt;
    }
    const QDate date(y, m, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return naiveDateTime(date, time);
}

std::optional<QDateTime> parseDateTime(QStringView text, int style) {
    Reader r{text.trimmed()};
    if (r.s.isEmpty())
        return naiveDateTime(QDate(1900, 1, 1), QTime(0, 0));
    int n1 = 0;
    const qsizetype start = r.i;
    int a = r.digits(n1);
    QDate date;
    if (r.at(u':')) {
        r.i = start;
        auto t = readTime(r);
        r.skipSpaces();
        if (!t || !r.atEnd())
            return std::nullopt;
        return naiveDateTime(QDate(1900, 1, 1), *t);
    }
    if (n1 == 8 && (r.atEnd() || r.at(u' ') || r.at(u'T'))) {
        date = QDate(a / 10000, (a / 100) % 100, a % 100);
    } else if (n1 == 4 && (r.at(u'-') || r.at(u'/') || r.at(u'.'))) {
        const QChar sep = r.s[r.i++];
        int n2 = 0;
        const int m = r.digits(n2);
        if (n2 == 0 || !r.at(sep.unicode()))
            return std::nullopt;
        ++r.i;
        int n3 = 0;
        const int d = r.digits(n3);
        if (n3 == 0)
            return std::nullopt;
        date = QDate(a, m, d);
    } else if ((n1 == 1 || n1 == 2) && (r.at(u'-') || r.at(u'/') || r.at(u'.'))) {
        const QChar sep = r.s[r.i++];
        int n2 = 0;
        const int b = r.digits(n2);
        if (n2 == 0 || !r.at(sep.unicode()))
            return std::nullopt;
        ++r.i;
        int n3 = 0;
        int y = r.digits(n3);
        if (n3 == 2)
            y += y < 50 ? 2000 : 1900;
        else if (n3 != 4)
            return std::nullopt;
        const bool dayFirst = sep == u'.' || style == 103 || style == 104 || style == 105 || style == 3 ||
                              style == 4 || style == 5;
        date = dayFirst ? QDate(y, b, a) : QDate(y, a, b);
    } else {
        return std::nullopt;
    }
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (r.at(u'T') || r.at(u' ')) {
        ++r.i;
        r.skipSpaces();
        if (!r.atEnd()) {
            auto t = readTime(r);
            if (!t)
                return std::nullopt;
            time = *t;
        }
    }
    r.skipSpaces();
    if (r.at(u'Z'))
        ++r.i;
    if (!r.atEnd())
        return std::nullopt;
    return naiveDateTime(date, time);
}

QString formatDateStyle(const QDateTime& v, int style) {
    const QDate d = v.date();
    const QTime t = v.time();
    char buf[40];
    auto out = [&](int len) { return QString::fromLatin1(buf, len); };
    switch (style) {
    case 101:
        return out(std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month(), d.day(), d.year()));
    case 102:
        return out(std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year(), d.month(), d.day()));
    case 103:
        return out(std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day(), d.month(), d.year()));
    case 104:
        return out(std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day(), d.month(), d.year()));
    case 105:
        return out(std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.day(), d.month(), d.year()));
    case 4:
        return out(std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d.day(), d.month(), d.year() % 100));
    case 108:
    case 8:
        return out(std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second()));
    case 112:
        return out(std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day()));
    case 23:
        return dateText(d);
    case 120:
    case 20:
        return out(std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                 d.day(), t.hour(), t.minute(), t.second()));
    case 126:
        return out(std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(),
                                 d.day(), t.hour(), t.minute(), t.second(), t.msec()));
    case 121:
    case 21:
        return dateTimeText(v);
    default: {
        // Style 0/100: "Jan  5 2026  9:30AM"
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return out(std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[d.month() - 1], d.day(),
                                 d.year(), h12, t.minute(), t.hour() < 12 ? "AM" : "PM"));
    }
    }
}

QString doubleText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

QString valueText(const Value& v) {
    switch (v.index()) {
    case 0:
        return QString();
    case 1:
        return std::get<bool>(v) ? QStringLiteral("1") : QStringLiteral("0");
    case 2:
        return QString::number(std::get<std::int64_t>(v));
    case 3:
        return doubleText(std::get<double>(v));
    case 4:
        return std::get<QString>(v);
    case 5:
        return QString::fromUtf8(std::get<QByteArray>(v));
    case 6:
        return dateText(std::get<QDate>(v));
    case 7:
        return dateTimeText(std::get<QDateTime>(v));
    }
    return QString();
}

std::optional<double> parseNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> parseInteger(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::int64_t(0); // SQL Server: CAST('' AS INT) = 0
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(n);
}

namespace {

QString sourceTypeName(const Value& v) {
    switch (v.index()) {
    case 2:
        return QStringLiteral("int");
    case 3:
        return QStringLiteral("float");
    case 5:
        return QStringLiteral("varbinary");
    default:
        return QStringLiteral("varchar");
    }
}

SqlMessage conversionFailed(const Value& v, const TypeSpec& to) {
    if (to.type == SqlType::Date || to.type == SqlType::DateTime || to.type == SqlType::DateTime2)
        return makeError(
            241, 16,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    if (to.type == SqlType::Float || to.type == SqlType::Real || to.type == SqlType::Decimal ||
        to.type == SqlType::Money)
        return makeError(
            8114, 16,
            QStringLiteral("Error converting data type %1 to %2.").arg(sourceTypeName(v), typeName(to.type)));
    return makeError(245, 16,
                     QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.")
                         .arg(sourceTypeName(v), valueText(v), typeName(to.type)));
}

SqlMessage overflow(const TypeSpec& to) {
    return makeError(8115, 16,
                     QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                         .arg(typeName(to.type)));
}

Value integerInRange(std::int64_t n, const TypeSpec& to) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    if (to.type == SqlType::Int) {
        lo = std::numeric_limits<std::int32_t>::min();
        hi = std::numeric_limits<std::int32_t>::max();
    } else if (to.type == SqlType::SmallInt) {
        lo = -32768;
        hi = 32767;
    } else if (to.type == SqlType::TinyInt) {
        lo = 0;
        hi = 255;
    }
    if (n < lo || n > hi)
        throw overflow(to);
    return n;
}

} // namespace

Value convertValue(const Value& v, const TypeSpec& to, int style) {
    if (isNull(v))
        return v;
    switch (to.type) {
    case SqlType::Bit:
        switch (v.index()) {
        case 1:
            return v;
        case 2:
            return std::get<std::int64_t>(v) != 0;
        case 3:
            return std::get<double>(v) != 0.0;
        case 4: {
            const QString s = std::get<QString>(v).trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            if (auto n = parseInteger(s))
                return *n != 0;
            throw conversionFailed(v, to);
        }
        default:
            throw conversionFailed(v, to);
        }
    case SqlType::TinyInt:
    case SqlType::SmallInt:
    case SqlType::Int:
    case SqlType::BigInt:
        switch (v.index()) {
        case 1:
            return std::int64_t(std::get<bool>(v) ? 1 : 0);
        case 2:
            return integerInRange(std::get<std::int64_t>(v), to);
        case 3: {
            const double d = std::trunc(std::get<double>(v));
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw overflow(to);
            return integerInRange(static_cast<std::int64_t>(d), to);
        }
        case 4: {
            if (auto n = parseInteger(std::get<QString>(v)))
                return integerInRange(*n, to);
            throw conversionFailed(v, to);
        }
        default:
            throw conversionFailed(v, to);
        }
    case SqlType::Real:
    case SqlType::Float:
    case SqlType::Decimal:
    case SqlType::Money: {
        double d = 0;
        switch (v.index()) {
        case 1:
            d = std::get<bool>(v) ? 1 : 0;
            break;
        case 2:
            d = double(std::get<std::int64_t>(v));
            break;
        case 3:
            d = std::get<double>(v);
            break;
        case 4: {
            // SQL Server: an empty text is 0.
            if (std::get<QString>(v).trimmed().isEmpty()) {
                d = 0;
                break;
            }
            auto n = parseNumber(std::get<QString>(v));
            if (!n)
                throw conversionFailed(v, to);
            d = *n;
            break;
        }
        default:
            throw conversionFailed(v, to);
        }
        if (to.type == SqlType::Decimal || to.type == SqlType::Money) {
            const double scale = std::pow(10.0, to.scale);
            d = std::round(d * scale) / scale;
            if (to.type == SqlType::Decimal && std::fabs(d) >= std::pow(10.0, to.precision - to.scale))
                throw makeError(
                    8115, 16,
                    QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                        .arg(sourceTypeName(v)));
        }
        return d;
    }
    case SqlType::VarChar:
    case SqlType::NVarChar: {
        QString s;
        if (v.index() == 7 || v.index() == 6) {
            const QDateTime dt =
                v.index() == 7 ? std::get<QDateTime>(v) : naiveDateTime(std::get<QDate>(v), QTime(0, 0));
            s = style >= 0 ? formatDateStyle(dt, style)
                           : (v.index() == 6 ? dateText(dt.date()) : dateTimeText(dt));
        } else if (v.index() == 4 && style >= 0 && style != 0) {
            // A date kept as text, converted with a style.
            if (auto dt = parseDateTime(std::get<QString>(v)))
                s = formatDateStyle(*dt, style);
            else
                s = std::get<QString>(v);
        } else {
            s = valueText(v);
        }
        if (to.length >= 0 && s.size() > to.length) {
            if (v.index() == 2 || v.index() == 3)
                return QStringLiteral("*"); // SQL Server's answer to a number that does not fit
            s.truncate(to.length);
        }
        return s;
    }
    case SqlType::Date:
    case SqlType::DateTime:
    case SqlType::DateTime2: {
        QDateTime dt;
        switch (v.index()) {
        case 4: {
            auto p = parseDateTime(std::get<QString>(v), style);
            if (!p)
                throw conversionFailed(v, to);
            dt = *p;
            break;
        }
        case 6:
            dt = naiveDateTime(std::get<QDate>(v), QTime(0, 0));
            break;
        case 7:
            dt = std::get<QDateTime>(v);
            break;
        case 2:
        case 3: {
            // Numbers are days since 1900-01-01.
            const double days = v.index() == 2 ? double(std::get<std::int64_t>(v)) : std::get<double>(v);
            const double whole = std::floor(days);
            dt = naiveDateTime(QDate(1900, 1, 1).addDays(qint64(whole)), QTime(0, 0))
                     .addMSecs(qint64(std::llround((days - whole) * 86400000.0)));
            break;
        }
        default:
            throw conversionFailed(v, to);
        }
        if (to.type == SqlType::Date)
            return dt.date();
        return dt;
    }
    case SqlType::VarBinary:
        switch (v.index()) {
        case 5:
            return v;
        case 4:
            return std::get<QString>(v).toUtf8();
        default:
            throw conversionFailed(v, to);
        }
    }
    return v;
}

} // namespace standin::sql
