#include "Functions.h"

#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>

namespace standin::sql {

namespace {

const char kErrorPrefix[] = "MSSQL|";

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

FunctionHost* host(sqlite3_context* ctx) {
    return static_cast<FunctionHost*>(sqlite3_user_data(ctx));
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

template <Fn F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        F(ctx, argc, argv);
    } catch (const SqlMessage& m) {
        resultError(ctx, m);
    } catch (const std::exception& e) {
        resultError(ctx, makeError(50000, 16, QString::fromUtf8(e.what())));
    }
}

SqlMessage divideByZero() {
    return makeError(8134, 16, QStringLiteral("Divide by zero error encountered."));
}

// A number from a value for arithmetic; text is converted as SQL Server
// converts it to the other operand's type.
Value numericOperand(sqlite3_value* v, bool otherIsInteger) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const Value text = argText(v);
        return convertValue(text, TypeSpec{otherIsInteger ? SqlType::BigInt : SqlType::Float});
    }
    }
}

bool isNumberType(int t) {
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

std::optional<QDateTime> dateOperand(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const QString s = argText(v);
    if (s.size() < 8 || !s.contains(u'-'))
        return std::nullopt;
    return parseDateTime(s);
}

void tsqlAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r))
            throw makeError(
                8115, 16,
                QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        sqlite3_result_int64(ctx, r);
        return;
    }
    if (isNumberType(ta) && isNumberType(tb)) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
        return;
    }
    if (ta == SQLITE_BLOB && tb == SQLITE_BLOB) {
        QByteArray a(static_cast<const char*>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
        a.append(static_cast<const char*>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1]));
        sqlite3_result_blob(ctx, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        return;
    }
    if (!isNumberType(ta) && !isNumberType(tb)) {
        // Both text: concatenation.
        const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int na = sqlite3_value_bytes(argv[0]);
        const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const int nb = sqlite3_value_bytes(argv[1]);
        QByteArray out;
        out.reserve(na + nb);
        out.append(a, na);
        out.append(b, nb);
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    // A date kept as text plus a number of days.
    sqlite3_value* textArg = isNumberType(ta) ? argv[1] : argv[0];
    sqlite3_value* numArg = isNumberType(ta) ? argv[0] : argv[1];
    if (auto dt = dateOperand(textArg)) {
        const double days = sqlite3_value_double(numArg);
        resultText(ctx, dateTimeText(dt->addMSecs(qint64(std::llround(days * 86400000.0)))));
        return;
    }
    const bool otherInt = sqlite3_value_type(numArg) == SQLITE_INTEGER;
    const Value a = numericOperand(argv[0], otherInt);
    const Value b = numericOperand(argv[1], otherInt);
    if (a.index() == 2 && b.index() == 2)
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) + std::get<std::int64_t>(b));
    else
        sqlite3_result_double(ctx, std::get<double>(convertValue(a, TypeSpec{SqlType::Float})) +
                                       std::get<double>(convertValue(b, TypeSpec{SqlType::Float})));
}

void tsqlSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r))
            throw makeError(
                8115, 16,
                QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        sqlite3_result_int64(ctx, r);
        return;
    }
    if (isNumberType(ta) && isNumberType(tb)) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) - sqlite3_value_double(argv[1]));
        return;
    }
    if (isNumberType(tb)) {
        if (auto dt = dateOperand(argv[0])) {
            const double days = sqlite3_value_double(argv[1]);
            resultText(ctx, dateTimeText(dt->addMSecs(-qint64(std::llround(days * 86400000.0)))));
            return;
        }
    }
    if (!isNumberType(ta) && !isNumberType(tb)) {
        auto a = dateOperand(argv[0]);
        auto b = dateOperand(argv[1]);
        if (a && b) {
            // datetime - datetime: the difference as a datetime after 1900-01-01, here in days.
            sqlite3_result_double(ctx, double(b->msecsTo(*a)) / 86400000.0);
            return;
        }
    }
    const bool otherInt = ta == SQLITE_INTEGER || tb == SQLITE_INTEGER;
    const Value a = numericOperand(argv[0], otherInt);
    const Value b = numericOperand(argv[1], otherInt);
    if (a.index() == 2 && b.index() == 2)
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) - std::get<std::int64_t>(b));
    else
        sqlite3_result_double(ctx, std::get<double>(convertValue(a, TypeSpec{SqlType::Float})) -
                                       std::get<double>(convertValue(b, TypeSpec{SqlType::Float})));
}

void tsqlDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool ai = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
    const bool bi = sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
    const Value a = numericOperand(argv[0], bi);
    const Value b = numericOperand(argv[1], ai);
    if (a.index() == 2 && b.index() == 2) {
        const std::int64_t d = std::get<std::int64_t>(b);
        if (d == 0)
            throw divideByZero();
        if (d == -1 && std::get<std::int64_t>(a) == std::numeric_limits<std::int64_t>::min())
            throw makeError(
                8115, 16,
                QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) / d);
        return;
    }
    const double x = std::get<double>(convertValue(a, TypeSpec{SqlType::Float}));
    const double y = std::get<double>(convertValue(b, TypeSpec{SqlType::Float}));
    if (y == 0.0)
        throw divideByZero();
    sqlite3_result_double(ctx, x / y);
}

void tsqlMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Value a = numericOperand(argv[0], true);
    const Value b = numericOperand(argv[1], true);
    if (a.index() == 2 && b.index() == 2) {
        const std::int64_t d = std::get<std::int64_t>(b);
        if (d == 0)
            throw divideByZero();
        if (d == -1) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) % d);
        return;
    }
    const double y = std::get<double>(convertValue(b, TypeSpec{SqlType::Float}));
    if (y == 0.0)
        throw divideByZero();
    sqlite3_result_double(ctx, std::fmod(std::get<double>(convertValue(a, TypeSpec{SqlType::Float})), y));
}

void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls like(pattern, text [, escape]).
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The folded pattern is kept with the statement while the pattern stays the same.
    const QString* pattern = static_cast<const QString*>(sqlite3_get_auxdata(ctx, 0));
    QString local;
    if (!pattern) {
        local = foldText(argText(argv[0]));
        sqlite3_set_auxdata(ctx, 0, new QString(local), [](void* p) { delete static_cast<QString*>(p); });
        pattern = &local;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1)
            throw makeError(
                506, 16,
                QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.")
                    .arg(e));
        esc = foldChar(e[0]);
    }
    const QString text = argText(argv[1]);
    sqlite3_result_int(ctx, likeMatch(*pattern, foldText(text), esc) ? 1 : 0);
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, upperTurkish(argText(argv[0])));
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, lowerTurkish(argText(argv[0])));
}

QString textOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return doubleText(sqlite3_value_double(v));
    return argText(v);
}

void lenFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

void dataLengthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else if (t == SQLITE_BLOB)
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    else if (t == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, 4);
    else if (t == SQLITE_FLOAT)
        sqlite3_result_int64(ctx, 8);
    else
        sqlite3_result_int64(ctx, argText(argv[0]).size());
}

std::int64_t intArg(sqlite3_value* v) {
    const Value n = convertValue(fromSqlite(v), TypeSpec{SqlType::BigInt});
    return std::get<std::int64_t>(n);
}

void substringFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t start = intArg(argv[1]);
    const std::int64_t len = intArg(argv[2]);
    if (len < 0)
        throw makeError(537, 16,
                        QStringLiteral("Invalid length parameter passed to the LEFT or SUBSTRING function."));
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const QByteArray b(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                           sqlite3_value_bytes(argv[0]));
        const std::int64_t from = std::max<std::int64_t>(start, 1);
        const std::int64_t to = std::min<std::int64_t>(start + len, b.size() + 1);
        const QByteArray r = to > from ? b.mid(from - 1, to - from) : QByteArray();
        sqlite3_result_blob(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
        return;
    }
    const QString s = textOf(argv[0]);
    const std::int64_t from = std::max<std::int64_t>(start, 1);
    const std::int64_t to = std::min<std::int64_t>(start + len, s.size() + 1);
    resultText(ctx, to > from ? s.mid(from - 1, to - from) : QString());
}

void leftFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = intArg(argv[1]);
    if (n < 0)
        throw makeError(536, 16, QStringLiteral("Invalid length parameter passed to the left function."));
    resultText(ctx, textOf(argv[0]).left(n));
}

void rightFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = intArg(argv[1]);
    if (n < 0)
        throw makeError(536, 16, QStringLiteral("Invalid length parameter passed to the right function."));
    resultText(ctx, textOf(argv[0]).right(n));
}

void charIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString find = foldText(textOf(argv[0]));
    const QString in = foldText(textOf(argv[1]));
    std::int64_t start = argc == 3 ? intArg(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (find.isEmpty()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, in.indexOf(find, start - 1) + 1);
}

void patIndexFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, patIndex(foldText(argText(argv[0])), foldText(textOf(argv[1]))));
}

void replaceFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    const QString find = textOf(argv[1]);
    const QString with = textOf(argv[2]);
    if (find.isEmpty()) {
        resultText(ctx, s);
        return;
    }
    // Case-insensitive as the collation: folding keeps every position.
    const QString fs = foldText(s);
    const QString ff = foldText(find);
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = fs.indexOf(ff, from);
        if (at < 0)
            break;
        out += QStringView(s).mid(from, at - from);
        out += with;
        from = at + find.size();
    }
    out += QStringView(s).mid(from);
    resultText(ctx, out);
}

void replicateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = intArg(argv[1]);
    if (n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    if (s.size() * n > 8000 * 4)
        throw makeError(1701, 16, QStringLiteral("REPLICATE result too long."));
    resultText(ctx, s.repeated(n));
}

void reverseFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = textOf(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(ctx, s);
}

void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double v = std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}));
    const int len = argc > 1 ? int(intArg(argv[1])) : 10;
    const int dec = argc > 2 ? int(std::min<std::int64_t>(intArg(argv[2]), 16)) : 0;
    QString s = QString::number(v, 'f', dec);
    if (s.size() > len)
        s = QString(len, u'*');
    resultText(ctx, s.rightJustified(len, u' '));
}

void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out += textOf(argv[i]);
    resultText(ctx, out);
}

double roundHalfAway(double v, int digits) {
    const double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(std::min(argc, 2), argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int digits = int(intArg(argv[1]));
    const bool truncate = argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL && intArg(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        std::int64_t v = sqlite3_value_int64(argv[0]);
        if (digits < 0) {
            const double f = std::pow(10.0, -digits);
            v = std::int64_t(truncate ? std::trunc(double(v) / f) * f : std::round(double(v) / f) * f);
        }
        sqlite3_result_int64(ctx, v);
        return;
    }
    const double v = std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}));
    if (truncate) {
        const double f = std::pow(10.0, digits);
        sqlite3_result_double(ctx, std::trunc(v * f) / f);
    } else {
        sqlite3_result_double(ctx, roundHalfAway(v, digits));
    }
}

void floorFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(
        ctx, std::floor(std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}))));
}

void ceilingFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(
        ctx, std::ceil(std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}))));
}

void mathFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString name = argText(argv[0]);
    if (name == u"PI") {
        sqlite3_result_double(ctx, M_PI);
        return;
    }
    if (name == u"RAND") {
        static thread_local std::mt19937_64 gen{std::random_device{}()};
        sqlite3_result_double(ctx, std::uniform_real_distribution<double>(0.0, 1.0)(gen));
        return;
    }
    if (argc < 2 || anyNull(argc - 1, argv + 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto num = [&](int i) {
        return std::get<double>(convertValue(fromSqlite(argv[i]), TypeSpec{SqlType::Float}));
    };
    const double x = num(1);
    double r = 0;
    if (name == u"POWER") {
        if (argc < 3)
            throw makeError(174, 15, QStringLiteral("The power function requires 2 argument(s)."));
        r = std::pow(x, num(2));
    } else if (name == u"SQRT") {
        if (x < 0)
            throw makeError(3623, 16, QStringLiteral("An invalid floating point operation occurred."));
        r = std::sqrt(x);
    } else if (name == u"SIGN") {
        r = x > 0 ? 1 : (x < 0 ? -1 : 0);
    } else if (name == u"SQUARE") {
        r = x * x;
    } else if (name == u"LOG") {
        if (x <= 0)
            throw makeError(3623, 16, QStringLiteral("An invalid floating point operation occurred."));
        r = std::log(x);
    } else if (name == u"EXP") {
        r = std::exp(x);
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER &&
        (name == u"SIGN" || name == u"POWER" || name == u"SQUARE") && std::fabs(r) < 9e18 &&
        r == std::floor(r))
        sqlite3_result_int64(ctx, std::int64_t(r));
    else
        sqlite3_result_double(ctx, r);
}

void getDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QDateTime now = host(ctx)->now();
    if (argc == 1 && sqlite3_value_int(argv[0]) != 0)
        now = now.toUTC();
    resultText(ctx, dateTimeText(now));
}

std::optional<QDateTime> dateArg(sqlite3_value* v) {
    const Value raw = fromSqlite(v);
    const Value d = convertValue(raw, TypeSpec{SqlType::DateTime});
    if (isNull(d))
        return std::nullopt;
    return std::get<QDateTime>(d);
}

void dateAddFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString part = argText(argv[0]);
    const std::int64_t n = intArg(argv[1]);
    auto dt = dateArg(argv[2]);
    if (!dt) {
        sqlite3_result_null(ctx);
        return;
    }
    QDateTime r = *dt;
    if (part == u"year")
        r = r.addYears(int(n));
    else if (part == u"quarter")
        r = r.addMonths(int(n * 3));
    else if (part == u"month")
        r = r.addMonths(int(n));
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        r = r.addDays(n);
    else if (part == u"week")
        r = r.addDays(n * 7);
    else if (part == u"hour")
        r = r.addSecs(n * 3600);
    else if (part == u"minute")
        r = r.addSecs(n * 60);
    else if (part == u"second")
        r = r.addSecs(n);
    else if (part == u"millisecond")
        r = r.addMSecs(n);
    if (!r.isValid() || r.date().year() < 1753 || r.date().year() > 9999)
        throw makeError(517, 16, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    resultText(ctx, dateTimeText(r));
}

std::int64_t weekStart(QDate d) {
    // Weeks start on Sunday (DATEFIRST 7).
    return d.toJulianDay() - (d.dayOfWeek() % 7);
}

void dateDiffFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString part = argText(argv[0]);
    auto a = dateArg(argv[1]);
    auto b = dateArg(argv[2]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate da = a->date();
    const QDate db = b->date();
    const std::int64_t days = db.toJulianDay() - da.toJulianDay();
    std::int64_t r = 0;
    if (part == u"year")
        r = db.year() - da.year();
    else if (part == u"quarter")
        r = (db.year() - da.year()) * 4 + ((db.month() - 1) / 3 - (da.month() - 1) / 3);
    else if (part == u"month")
        r = (db.year() - da.year()) * 12 + (db.month() - da.month());
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        r = days;
    else if (part == u"week")
        r = (weekStart(db) - weekStart(da)) / 7;
    else if (part == u"hour")
        r = days * 24 + (b->time().hour() - a->time().hour());
    else if (part == u"minute")
        r = (days * 24 + (b->time().hour() - a->time().hour())) * 60 +
            (b->time().minute() - a->time().minute());
    else if (part == u"second")
        r = ((days * 24 + (b->time().hour() - a->time().hour())) * 60 +
             (b->time().minute() - a->time().minute())) *
                60 +
            (b->time().second() - a->time().second());
    else if (part == u"millisecond")
        r = a->msecsTo(*b);
    if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min())
        throw makeError(
            535, 16,
            QStringLiteral("The datediff function resulted in an overflow. The number of dateparts "
                           "separating two date/time instances is too large."));
    sqlite3_result_int64(ctx, r);
}

void datePartFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString part = argText(argv[0]);
    auto dt = dateArg(argv[1]);
    if (!dt) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt->date();
    const QTime t = dt->time();
    std::int64_t r = 0;
    if (part == u"year")
        r = d.year();
    else if (part == u"quarter")
        r = (d.month() - 1) / 3 + 1;
    else if (part == u"month")
        r = d.month();
    else if (part == u"dayofyear")
        r = d.dayOfYear();
    else if (part == u"day")
        r = d.day();
    else if (part == u"week")
        r = (weekStart(d) - weekStart(QDate(d.year(), 1, 1))) / 7 + 1;
    else if (part == u"weekday")
        r = d.dayOfWeek() % 7 + 1;
    else if (part == u"hour")
        r = t.hour();
    else if (part == u"minute")
        r = t.minute();
    else if (part == u"second")
        r = t.second();
    else if (part == u"millisecond")
        r = t.msec();
    sqlite3_result_int64(ctx, r);
}

void eomonthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto dt = dateArg(argv[0]);
    if (!dt) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt->date();
    resultText(ctx, dateTimeText(naiveDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(0, 0))));
}

void isDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    sqlite3_result_int(ctx, t == SQLITE_TEXT && parseDateTime(argText(argv[0])) ? 1 : 0);
}

void isNumericFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    sqlite3_result_int(ctx, t == SQLITE_TEXT && parseNumber(argText(argv[0])) ? 1 : 0);
}

void convertFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TypeSpec type;
    type.type = static_cast<SqlType>(sqlite3_value_int(argv[1]));
    type.length = sqlite3_value_int(argv[2]);
    type.precision = sqlite3_value_int(argv[3]);
    type.scale = sqlite3_value_int(argv[4]);
    const int style = sqlite3_value_type(argv[5]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[5]);
    const bool tryForm = sqlite3_value_int(argv[6]) != 0;
    try {
        resultValue(ctx, convertValue(fromSqlite(argv[0]), type, style));
    } catch (const SqlMessage&) {
        if (!tryForm)
            throw;
        sqlite3_result_null(ctx);
    }
}

void dbNameFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 0) {
        resultText(ctx, host(ctx)->currentDatabase());
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString name = host(ctx)->databaseName(int(intArg(argv[0])));
    if (name.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, name);
}

void dbIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString name = argc == 0 ? host(ctx)->currentDatabase() : argText(argv[0]);
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int id = host(ctx)->databaseId(name);
    if (id == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, id);
}

void objectIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    (void)argc;
    auto id = host(ctx)->objectId(argText(argv[0]));
    if (id)
        sqlite3_result_int(ctx, *id);
    else
        sqlite3_result_null(ctx);
}

void newIdFn(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void sysVarFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultValue(ctx, host(ctx)->systemVariable(argText(argv[0])));
}

// Rank of an ASCII byte in the Turkish case-insensitive order (as compareTurkishCi).
inline int asciiRank(unsigned char c) {
    if (c == 'I')
        return 'i' * 4 - 1; // I is the capital of ı, which comes before i
    if (c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c + 32);
    return c * 4;
}

// tsql_scalar(x): the value of a scalar subquery; more than one row is 512.
struct ScalarState {
    std::int64_t count;
    sqlite3_value* first;
};

void scalarStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, sizeof(ScalarState)));
    if (!state)
        return;
    if (state->count++ == 0)
        state->first = sqlite3_value_dup(argv[0]);
}

void scalarFinal(sqlite3_context* ctx) {
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->count > 1)
        resultError(ctx, makeError(512, 16,
                                   QStringLiteral(
                                       "Subquery returned more than 1 value. This is not permitted when the "
                                       "subquery follows =, !=, <, <= , >, >= or when the subquery is used "
                                       "as an expression.")));
    else if (state->first)
        sqlite3_result_value(ctx, state->first);
    else
        sqlite3_result_null(ctx);
    sqlite3_value_free(state->first);
}

int collate(void*, int na, const void* a, int nb, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    bool ascii = true;
    for (int i = 0; i < na && ascii; ++i)
        ascii = x[i] < 0x80;
    for (int i = 0; i < nb && ascii; ++i)
        ascii = y[i] < 0x80;
    if (ascii) {
        // Most codes and names: no conversion to UTF-16.
        while (na > 0 && x[na - 1] == ' ')
            --na;
        while (nb > 0 && y[nb - 1] == ' ')
            --nb;
        const int n = std::min(na, nb);
        for (int i = 0; i < n; ++i) {
            const int rx = asciiRank(x[i]);
            const int ry = asciiRank(y[i]);
            if (rx != ry)
                return rx < ry ? -1 : 1;
        }
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    const QString sx = QString::fromUtf8(static_cast<const char*>(a), na);
    const QString sy = QString::fromUtf8(static_cast<const char*>(b), nb);
    return compareTurkishCi(sx, sy);
}

} // namespace

Value fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return argText(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return Value();
    }
}

Value columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(st, i));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QByteArray(p, sqlite3_column_bytes(st, i));
    }
    default:
        return Value();
    }
}

int bindValue(sqlite3_stmt* st, int i, const Value& v) {
    switch (v.index()) {
    case 0:
        return sqlite3_bind_null(st, i);
    case 1:
        return sqlite3_bind_int(st, i, std::get<bool>(v) ? 1 : 0);
    case 2:
        return sqlite3_bind_int64(st, i, std::get<std::int64_t>(v));
    case 3:
        return sqlite3_bind_double(st, i, std::get<double>(v));
    case 4: {
        const QByteArray u = std::get<QString>(v).toUtf8();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    case 5: {
        const QByteArray& b = std::get<QByteArray>(v);
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case 6: {
        // A date is a datetime at midnight, as SQL Server compares them.
        const QByteArray u = dateTimeText(naiveDateTime(std::get<QDate>(v), QTime(0, 0))).toLatin1();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    case 7: {
        const QByteArray u = dateTimeText(std::get<QDateTime>(v)).toLatin1();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

void resultValue(sqlite3_context* ctx, const Value& v) {
    switch (v.index()) {
    case 0:
        sqlite3_result_null(ctx);
        return;
    case 1:
        sqlite3_result_int(ctx, std::get<bool>(v) ? 1 : 0);
        return;
    case 2:
        sqlite3_result_int64(ctx, std::get<std::int64_t>(v));
        return;
    case 3:
        sqlite3_result_double(ctx, std::get<double>(v));
        return;
    case 4:
        resultText(ctx, std::get<QString>(v));
        return;
    case 5: {
        const QByteArray& b = std::get<QByteArray>(v);
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case 6:
        resultText(ctx, dateTimeText(naiveDateTime(std::get<QDate>(v), QTime(0, 0))));
        return;
    case 7:
        resultText(ctx, dateTimeText(std::get<QDateTime>(v)));
        return;
    }
}

void resultError(sqlite3_context* ctx, const SqlMessage& m) {
    const QByteArray text = QByteArray(kErrorPrefix) + QByteArray::number(m.number) + '|' +
                            QByteArray::number(m.severity) + '|' + QByteArray::number(m.state) + '|' +
                            m.text.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

std::optional<SqlMessage> decodeError(const char* sqliteMessage) {
    if (!sqliteMessage)
        return std::nullopt;
    const QByteArray s(sqliteMessage);
    const qsizetype at = s.indexOf(kErrorPrefix);
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> parts = s.mid(at + qsizetype(sizeof kErrorPrefix) - 1).split('|');
    if (parts.size() < 4)
        return std::nullopt;
    SqlMessage m;
    m.number = parts[0].toInt();
    m.severity = parts[1].toInt();
    m.state = parts[2].toInt();
    QByteArray text = parts[3];
    for (qsizetype i = 4; i < parts.size(); ++i)
        text += '|' + parts[i];
    m.text = QString::fromUtf8(text);
    return m;
}

void registerBuiltins(sqlite3* db, FunctionHost* h) {
    struct Def {
        const char* name;
        int argc;
        Fn fn;
        bool deterministic;
    };
    const Def defs[] = {
        {"like", 2, guarded<likeFn>, true},
        {"like", 3, guarded<likeFn>, true},
        {"upper", 1, guarded<upperFn>, true},
        {"lower", 1, guarded<lowerFn>, true},
        {"tsql_add", 2, guarded<tsqlAdd>, true},
        {"tsql_sub", 2, guarded<tsqlSub>, true},
        {"tsql_div", 2, guarded<tsqlDiv>, true},
        {"tsql_mod", 2, guarded<tsqlMod>, true},
        {"tsql_len", 1, guarded<lenFn>, true},
        {"tsql_datalength", 1, guarded<dataLengthFn>, true},
        {"tsql_substring", 3, guarded<substringFn>, true},
        {"tsql_left", 2, guarded<leftFn>, true},
        {"tsql_right", 2, guarded<rightFn>, true},
        {"tsql_charindex", 2, guarded<charIndexFn>, true},
        {"tsql_charindex", 3, guarded<charIndexFn>, true},
        {"tsql_patindex", 2, guarded<patIndexFn>, true},
        {"tsql_replace", 3, guarded<replaceFn>, true},
        {"tsql_replicate", 2, guarded<replicateFn>, true},
        {"tsql_reverse", 1, guarded<reverseFn>, true},
        {"tsql_str", -1, guarded<strFn>, true},
        {"tsql_concat", -1, guarded<concatFn>, true},
        {"tsql_round", 2, guarded<roundFn>, true},
        {"tsql_round", 3, guarded<roundFn>, true},
        {"tsql_floor", 1, guarded<floorFn>, true},
        {"tsql_ceiling", 1, guarded<ceilingFn>, true},
        {"tsql_math", -1, guarded<mathFn>, false},
        {"tsql_getdate", 0, guarded<getDateFn>, false},
        {"tsql_getdate", 1, guarded<getDateFn>, false},
        {"tsql_dateadd", 3, guarded<dateAddFn>, true},
        {"tsql_datediff", 3, guarded<dateDiffFn>, true},
        {"tsql_datepart", 2, guarded<datePartFn>, true},
        {"tsql_eomonth", 1, guarded<eomonthFn>, true},
        {"tsql_isdate", 1, guarded<isDateFn>, true},
        {"tsql_isnumeric", 1, guarded<isNumericFn>, true},
        {"tsql_convert", 7, guarded<convertFn>, true},
        {"tsql_db_name", 0, guarded<dbNameFn>, false},
        {"tsql_db_name", 1, guarded<dbNameFn>, false},
        {"tsql_db_id", 0, guarded<dbIdFn>, false},
        {"tsql_db_id", 1, guarded<dbIdFn>, false},
        {"tsql_object_id", 1, guarded<objectIdFn>, false},
        {"tsql_object_id", 2, guarded<objectIdFn>, false},
        {"tsql_newid", 0, guarded<newIdFn>, false},
        {"tsql_sysvar", 1, guarded<sysVarFn>, false},
    };
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.name, d.argc,
                                   SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0), h, d.fn,
                                   nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_scalar", 1, SQLITE_UTF8, nullptr, nullptr, scalarStep, scalarFinal,
                               nullptr);
    sqlite3_create_collation_v2(db, "TURKISH_CI_AS", SQLITE_UTF8, nullptr, collate, nullptr);
}

void registerScalar(sqlite3* db, const QString& name, int argCount, const ScalarFunction& function) {
    auto* copy = new ScalarFunction(function);
    const QByteArray n = name.toLower().toUtf8();
    sqlite3_create_function_v2(
        db, n.constData(), argCount, SQLITE_UTF8, copy,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            auto* f = static_cast<ScalarFunction*>(sqlite3_user_data(ctx));
            try {
                std::vector<Value> args;
                args.reserve(size_t(argc));
                for (int i = 0; i < argc; ++i)
                    args.push_back(fromSqlite(argv[i]));
                resultValue(ctx, (*f)(args));
            } catch (const SqlMessage& m) {
                resultError(ctx, m);
            } catch (const std::exception& e) {
                resultError(ctx, makeError(50000, 16, QString::fromUtf8(e.what())));
            }
        },
        nullptr, nullptr, [](void* p) { delete static_cast<ScalarFunction*>(p); });
}

} // namespace standin::sql
