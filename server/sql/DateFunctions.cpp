/*
 * Implements the date functions registered with SQLite: the current time, adding an interval,
 * counting part boundaries between two dates, extracting a part, the last day of a month, and a
 * date test. Each function reads its arguments through the shared argument helpers. Each returns
 * SQL NULL when an argument is null or a date cannot be read. Datetimes are written back as text
 * through dateTimeText. Part names are compared exactly against lowercase literals. An unknown
 * part leaves DATEADD's input unchanged and makes DATEDIFF and DATEPART return 0.
 */
#include "SqliteBuiltins.h"

namespace standin::sql::builtins {

namespace {

// Returns the Julian day of the Sunday on or before d. dayOfWeek runs from Monday 1 to Sunday 7,
// so % 7 turns Sunday into 0. A Wednesday (3) steps back three days, and a Sunday stays where it
// is.
std::int64_t weekStart(QDate d) {
    // Weeks start on Sunday (DATEFIRST 7).
    return d.toJulianDay() - (d.dayOfWeek() % 7);
}

} // namespace

void getDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QDateTime now = host(ctx)->now();
    // A single nonzero argument asks for UTC; otherwise the host time is returned unconverted.
    if (argc == 1 && sqlite3_value_int(argv[0]) != 0)
        now = now.toUTC();
    resultText(ctx, dateTimeText(now));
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
    // month and quarter use QDate::addMonths, which clamps to the end of the month, so January 31
    // plus one month gives the last day of February. dayofyear and weekday add plain days.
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
    // The result must be a valid datetime with a year from 1753 to 9999; anything outside that
    // range throws rather than yielding NULL.
    if (!r.isValid() || r.date().year() < 1753 || r.date().year() > 9999)
        throw makeError(517, 16, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    resultText(ctx, dateTimeText(r));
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
    // Each part counts the boundaries crossed, not whole elapsed units. Year compares only the
    // year numbers, so 2025-12-31 to 2026-01-01 gives 1. Hour ignores minutes, so 10:59 to 11:00
    // gives 1. Week counts Sundays crossed, so a Saturday to the following Sunday gives 1.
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
    // The count must fit a signed 32-bit integer. Millisecond differences pass that limit after
    // about 24.8 days.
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
    // week numbers January 1 as week 1 and starts a new week each Sunday, so if January 1 is a
    // Saturday, January 2 is week 2. weekday maps Sunday to 1 and Saturday to 7.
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
    // Keeps the year and month and returns their last day at midnight, so 2024-02-10 15:00 gives
    // 2024-02-29 00:00:00.000.
    resultText(ctx, dateTimeText(naiveDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(0, 0))));
}

void isDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    // Only a text value can give 1, and only when parseDateTime accepts it; numbers and NULL give
    // 0.
    sqlite3_result_int(ctx, t == SQLITE_TEXT && parseDateTime(argText(argv[0])) ? 1 : 0);
}

} // namespace standin::sql::builtins
