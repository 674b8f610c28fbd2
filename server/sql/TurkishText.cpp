#include "Values.h"

namespace standin::sql {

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

} // namespace standin::sql
