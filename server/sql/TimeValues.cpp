/*
 * Parses and prints the text forms of time and datetimeoffset values, counting time in ticks since
 * midnight, with ten million ticks per second. readTicks reads a clock time, readTemporal splits a
 * string into an optional date, a time and an optional zone offset, and temporalOf builds that
 * Temporal from a text, date or date-time Value. timeTicksOf, offsetDateTimeOf and localDateTimeOf
 * pick parts from temporalOf, filling a missing date with a fixed default and a missing offset
 * with zero. roundTicks, timeText and offsetDateTimeText round and print values at a scale of
 * fraction digits.
 */
#include "Values.h"

#include <cstdio>

// time and datetimeoffset: kept in the engine as text in one fixed form,
// "hh:mm:ss[.fffffff]" and "yyyy-MM-dd hh:mm:ss[.fffffff] +hh:mm", with as
// many fraction digits as the type's scale.
namespace standin::sql {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr int kMaxOffsetMinutes = 14 * 60;

// Ticks per step at a given scale, 10 to the power of (7 - scale): scale 3 gives 10000, one
// millisecond, and scale 7 or more gives 1.
std::int64_t unitOf(int scale) {
    std::int64_t unit = 1;
    for (int i = scale; i < 7; ++i)
        unit *= 10;
    return unit;
}

// date and offsetMinutes stay empty when the text had none, so each caller picks its own default;
// ticks stays 0 when there was no time.
struct Temporal {
    std::optional<QDate> date;
    std::int64_t ticks = 0;
    std::optional<int> offsetMinutes;
};

// "h:mm[:ss[.fffffff]] [AM|PM]" from the start of text to its end.
std::optional<std::int64_t> readTicks(QStringView s) {
    qsizetype i = 0;
    // Reads at most maxDigits digits and reports how many through count, so callers can demand
    // exactly two digits for minutes and seconds.
    auto number = [&](int maxDigits, int& count) {
        std::int64_t v = 0;
        count = 0;
        while (i < s.size() && s[i].isDigit() && count < maxDigits) {
            v = v * 10 + s[i].digitValue();
            ++i;
            ++count;
        }
        return v;
    };
    int n = 0;
    std::int64_t h = number(2, n);
    if (n == 0 || i >= s.size() || s[i] != u':')
        return std::nullopt;
    ++i;
    const std::int64_t m = number(2, n);
    if (n != 2)
        return std::nullopt;
    std::int64_t sec = 0;
    std::int64_t fraction = 0;
    if (i < s.size() && s[i] == u':') {
        ++i;
        sec = number(2, n);
        if (n != 2)
            return std::nullopt;
        if (i < s.size() && s[i] == u'.') {
            ++i;
            fraction = number(7, n);
            // More than seven fraction digits are refused, and fewer are scaled up to seven: '.5'
            // becomes 5000000 ticks, half a second.
            if (n == 0 || (i < s.size() && s[i].isDigit()))
                return std::nullopt;
            for (; n < 7; ++n)
                fraction *= 10;
        }
    }
    while (i < s.size() && s[i].isSpace())
        ++i;
    // An AM or PM marker needs an hour from 1 to 12. 12 AM becomes hour 0 and 12 PM stays 12, so
    // '12:30 AM' gives hour 0 and '1:05 PM' gives hour 13.
    if (i + 1 < s.size() && (s[i + 1] == u'M' || s[i + 1] == u'm')) {
        const QChar c = s[i];
        const bool pm = c == u'P' || c == u'p';
        if (!pm && c != u'A' && c != u'a')
            return std::nullopt;
        if (h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (pm ? 12 : 0);
        i += 2;
    }
    // All the text must be used and every field must be in range, so '24:00' and '10:60' fail.
    if (i != s.size() || h > 23 || m > 59 || sec > 59)
        return std::nullopt;
    return ((h * 60 + m) * 60 + sec) * kTicksPerSecond + fraction;
}

// A date, a time, or both, with an optional zone offset ("+03:00", "Z").
std::optional<Temporal> readTemporal(QStringView text) {
    QStringView s = text.trimmed();
    Temporal t;
    // A trailing Z means offset 0. A six-character tail of the form +hh:mm or -hh:mm is read as an
    // offset only when the text before it holds a colon, that is, only after a time. Offsets
    // beyond 14 hours are refused.
    if (s.endsWith(u'Z') || s.endsWith(u'z')) {
        t.offsetMinutes = 0;
        s = s.chopped(1).trimmed();
    } else if (s.size() >= 6) {
        const QStringView tail = s.right(6);
        if ((tail[0] == u'+' || tail[0] == u'-') && tail[1].isDigit() && tail[2].isDigit() &&
            tail[3] == u':' && tail[4].isDigit() && tail[5].isDigit() &&
            s.left(s.size() - 6).contains(u':')) {
            const int hours = tail.mid(1, 2).toInt();
            const int minutes = tail.mid(4, 2).toInt();
            const int total = hours * 60 + minutes;
            if (hours > 14 || minutes > 59 || total > kMaxOffsetMinutes)
                return std::nullopt;
            t.offsetMinutes = tail[0] == u'-' ? -total : total;
            s = s.chopped(6).trimmed();
        }
    }
    // The time token is the one holding the first colon, found by walking back to a space or a T.
    // The text before it, less a trailing T, is the date part.
    const qsizetype colon = s.indexOf(u':');
    QStringView datePart = s;
    if (colon >= 0) {
        qsizetype start = colon;
        while (start > 0 && s[start - 1] != u' ' && s[start - 1] != u'T')
            --start;
        datePart = s.left(start).trimmed();
        if (datePart.endsWith(u'T'))
            datePart.chop(1);
        const auto ticks = readTicks(s.mid(start));
        if (!ticks)
            return std::nullopt;
        t.ticks = *ticks;
    }
    // A date part that still holds a colon means a second time token, so it fails. Text with
    // neither a date nor a colon fails too.
    if (!datePart.isEmpty()) {
        if (datePart.contains(u':'))
            return std::nullopt;
        const auto d = parseDateTime(datePart);
        if (!d)
            return std::nullopt;
        t.date = d->date();
    } else if (colon < 0) {
        return std::nullopt;
    }
    return t;
}

// Switches on the variant index, which the std::get calls show to be 4 for text, 6 for date and 7
// for date-time. A date-time's milliseconds become ticks at 10000 each, so digits below a
// millisecond are zero. Any other kind gives nullopt.
std::optional<Temporal> temporalOf(const Value& v) {
    switch (v.index()) {
    case 4:
        return readTemporal(std::get<QString>(v));
    case 6:
        return Temporal{std::get<QDate>(v), 0, std::nullopt};
    case 7: {
        const QDateTime& dt = std::get<QDateTime>(v);
        return Temporal{dt.date(), std::int64_t(dt.time().msecsSinceStartOfDay()) * 10000, std::nullopt};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Rounds half up to a multiple of unitOf(scale). At scale 3, 1234567 gives 1230000 and 1235000
// gives 1240000. The result can reach a full day.
std::int64_t roundTicks(std::int64_t ticks, int scale) {
    const std::int64_t unit = unitOf(scale);
    return (ticks + unit / 2) / unit * unit;
}

// Hours are printed from the total without wrapping at 24. The fraction is taken by printing all
// seven tick digits and keeping the first scale of them, which cuts rather than rounds. For
// example, 452965000000 ticks at scale 2 print as 12:34:56.50.
QString timeText(std::int64_t ticks, int scale) {
    const std::int64_t seconds = ticks / kTicksPerSecond;
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                          int(seconds % 60));
    if (scale > 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%07lld", static_cast<long long>(ticks % kTicksPerSecond));
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%.*s", scale, fraction);
    }
    return QString::fromLatin1(buf, n);
}

std::optional<std::int64_t> timeTicksOf(const Value& value) {
    const auto t = temporalOf(value);
    if (!t)
        return std::nullopt;
    return t->ticks;
}

std::optional<OffsetDateTime> offsetDateTimeOf(const Value& value) {
    const auto t = temporalOf(value);
    if (!t)
        return std::nullopt;
    return OffsetDateTime{t->date.value_or(QDate(1900, 1, 1)), t->ticks, t->offsetMinutes.value_or(0)};
}

// Rounding can carry the time up to kTicksPerDay, which rolls over to midnight of the next date.
// The zone is printed from the absolute minutes with a sign, so -330 gives ' -05:30'.
QString offsetDateTimeText(OffsetDateTime value, int scale) {
    value.ticks = roundTicks(value.ticks, scale);
    if (value.ticks >= kTicksPerDay) {
        value.ticks -= kTicksPerDay;
        value.date = value.date.addDays(1);
    }
    const int offset = std::abs(value.offsetMinutes);
    char zone[16];
    std::snprintf(zone, sizeof zone, " %c%02d:%02d", value.offsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return dateText(value.date) + u' ' + timeText(value.ticks, scale) + QString::fromLatin1(zone);
}

// Drops the offset and every tick below a millisecond (ticks / 10000), then builds the date-time
// through naiveDateTime.
std::optional<QDateTime> localDateTimeOf(const Value& value) {
    const auto t = temporalOf(value);
    if (!t)
        return std::nullopt;
    return naiveDateTime(t->date.value_or(QDate(1900, 1, 1)),
                         QTime::fromMSecsSinceStartOfDay(int(t->ticks / 10000)));
}

} // namespace standin::sql
