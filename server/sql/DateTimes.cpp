/*
 * Converts between QDateTime values and their text forms for storage and for styled conversion.
 * dateTimeText and dateText write fixed-width forms, which parseStoredDateTime reads back by
 * character position. parseDateTime is a lenient scanner for free-form text, built on the Reader
 * cursor and readTime. formatDateStyle chooses an output layout by numeric style code.
 * parseDateTime uses that same code only to choose between month-first and day-first order.
 */
#include "Values.h"

#include <cstdio>

namespace standin::sql {

QString dateTimeText(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    char buf[32];
    // For four-digit years this is always 23 characters, for example 2026-01-05 09:30:00.250. The
    // length-23 case of parseStoredDateTime reads this layout back.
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

// Forward-only cursor over the input. Every accessor checks i against the end, so a read past the
// text gives false instead of indexing out of range.
struct Reader {
    QStringView s;
    qsizetype i = 0;
    void skipSpaces() {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    // Reads at most nine digits so v cannot overflow int. count reports how many digits were read,
    // and 0 lets callers reject a missing field. A tenth digit is left unread for the caller to
    // trip over.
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

// Reads h:m, then an optional :s and an optional fraction after '.' or ','. The hour digits must
// be followed directly by ':'.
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
            // Only the first three fraction digits count; later ones are consumed and dropped.
            // Short fractions are padded below, so .5 gives 500 ms and .12345 gives 123.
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
    // Spaces are skipped even when no AM/PM follows, leaving the cursor after them.
    r.skipSpaces();
    int hour = h;
    if (r.i + 1 < r.s.size() &&
        (r.s[r.i] == u'A' || r.s[r.i] == u'a' || r.s[r.i] == u'P' || r.s[r.i] == u'p') &&
        (r.s[r.i + 1] == u'M' || r.s[r.i + 1] == u'm')) {
        const bool pm = r.s[r.i] == u'P' || r.s[r.i] == u'p';
        // 12AM becomes 0 and 12PM stays 12, while 3PM becomes 15. An hour such as 13 with PM
        // becomes 25 and fails the QTime check below.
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
    // Accepts only three lengths: 10 for dateText, 23 for dateTimeText, and 19 for the same layout
    // without milliseconds. The length test runs first, so p[4], p[7] and later positions are only
    // read within the input; the digits lambda returns -1 for any non-digit.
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
    // Blank or all-space input means 1900-01-01 at midnight.
    if (r.s.isEmpty())
        return naiveDateTime(QDate(1900, 1, 1), QTime(0, 0));
    int n1 = 0;
    const qsizetype start = r.i;
    int a = r.digits(n1);
    QDate date;
    // A colon right after the first number marks time-only text, which is given the date
    // 1900-01-01.
    if (r.at(u':')) {
        r.i = start;
        auto t = readTime(r);
        r.skipSpaces();
        if (!t || !r.atEnd())
            return std::nullopt;
        return naiveDateTime(QDate(1900, 1, 1), *t);
    }
    // Eight digits are read as yyyymmdd, so 20260105 gives 2026-01-05.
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
        // Two-digit years pivot at 50: 49 gives 2049 and 50 gives 1950.
        if (n3 == 2)
            y += y < 50 ? 2000 : 1900;
        else if (n3 != 4)
            return std::nullopt;
        // A dot separator or any of these styles means day first. So 05/01/2026 is 5 January under
        // style 103 and May 1 otherwise.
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
    // One trailing Z is accepted and ignored; any other leftover text fails the parse.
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
    // Any style without a case, including 0 and 100, falls to the default layout.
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
        // Style 4 prints only the last two digits of the year.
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
        // Hours 0 and 12 both print as 12, so midnight is 12:00AM. %2d pads the day and hour with
        // a space, not a zero.
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return out(std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[d.month() - 1], d.day(),
                                 d.year(), h12, t.minute(), t.hour() < 12 ? "AM" : "PM"));
    }
    }
}

} // namespace standin::sql
