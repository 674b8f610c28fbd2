/*
 * Turns pasted or file text into order lines in stages. ayiriciBul picks the separator, metniOku
 * splits the text into lines and satirBol splits each line into cells of a Tablo. eslemeBul
 * decides whether the first line is a header and which column plays which role. girdiSatirlari
 * builds one GirdiSatiri per data line, checking the part number and parsing the quantity with
 * miktarCoz. Header words are compared after katla folds case, Turkish letters and punctuation,
 * against one dictionary built on first use. girdiSatirlari takes the mapping as an argument, so a
 * mapping the user changed can be applied to the same Tablo.
 */
#include "HizliSiparisGirdisi.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace hizli_siparis {

namespace {

// Upper case, Turkish letters as plain Latin letters, and only letters and
// digits: "Parça No." -> "PARCANO".
QString katla(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        // Dotted and dotless i in both cases fold to I, so "Miktarı" and "MIKTARI" meet the same
        // key.
        case u'ı':
        case u'i':
        case u'İ':
        case u'I':
            r += u'I';
            continue;
        case u'ş':
        case u'Ş':
            r += u'S';
            continue;
        case u'ğ':
        case u'Ğ':
            r += u'G';
            continue;
        case u'ç':
        case u'Ç':
            r += u'C';
            continue;
        case u'ö':
        case u'Ö':
            r += u'O';
            continue;
        case u'ü':
        case u'Ü':
            r += u'U';
            continue;
        default:
            break;
        }
        // Anything that is not a letter or digit, such as a space, dot or slash, is dropped:
        // "Sipariş Miktarı" becomes "SIPARISMIKTARI".
        if (c.isLetterOrNumber())
            r += c.toUpper();
    }
    return r;
}

const QHash<QString, Kolon>& baslikSozlugu() {
    // Built once on first call. The keys are already folded, so every lookup must pass its cell
    // through katla first.
    static const QHash<QString, Kolon> s = [] {
        QHash<QString, Kolon> h;
        for (const char* k :
             {"STOKKODU",      "STOKKOD",    "STOKNO",      "KOD",         "KODU",         "PARCANO",
              "PARCANUMARASI", "PARCAKODU",  "PARCA",       "URUNKODU",    "URUNNO",       "MALZEMEKODU",
              "MALZEMENO",     "ORJINALKOD", "ORJINALKODU", "ORIJINALKOD", "ORIJINALKODU", "OEM",
              "OEMNO",         "OEMKODU",    "URETICIKODU", "REFERANS",    "REFERANSNO",   "REF",
              "PARTNO",        "PARTNUMBER", "PARTNR",      "ARTIKELNR",   "ITEM",         "ITEMNO",
              "SKU",           "CODE"})
            h.insert(QString::fromLatin1(k), Kolon::StokKodu);
        for (const char* k : {"MIKTAR", "MIKTARI", "ADET", "ADEDI", "ADT", "MIK", "SAYI", "QTY", "QUANTITY",
                              "MENGE", "SIPARISMIKTARI", "SIPARISADEDI"})
            h.insert(QString::fromLatin1(k), Kolon::Miktar);
        for (const char* k : {"MARKA", "MARKASI", "BRAND", "URETICI", "MARKE"})
            h.insert(QString::fromLatin1(k), Kolon::Marka);
        for (const char* k :
             {"NOT", "NOTU", "NOTLAR", "ACIKLAMA", "ACIKLAMASI", "NOTE", "NOTES", "REMARK", "SATIRNOTU"})
            h.insert(QString::fromLatin1(k), Kolon::Not);
        // Known columns that are not used: the header still counts as one.
        for (const char* k : {"URUNADI", "STOKADI", "ADI", "AD", "NAME", "DESCRIPTION", "FIYAT", "PRICE",
                              "SIRA", "SIRANO", "NO", "BIRIM", "UNIT", "TUTAR"})
            h.insert(QString::fromLatin1(k), Kolon::Yok);
        return h;
    }();
    return s;
}

// Uses contains, so words mapped to Kolon::Yok also make a line count as a header.
bool baslikKelimesiMi(const QString& hucre) {
    return baslikSozlugu().contains(katla(hucre));
}

// One line split at the separator. Returns false when a quote was never
// closed (the cell then holds the rest of the line).
bool satirBol(QStringView satir, QChar ayirici, QStringList* hucreler) {
    bool kapali = true;
    QString hucre;
    qsizetype i = 0;
    const qsizetype n = satir.size();
    auto hucreBitir = [&] {
        *hucreler << hucre.trimmed();
        hucre.clear();
    };
    // i <= n lets the loop close a last cell after a trailing separator: "a;" yields "a" and an
    // empty cell, and an empty line yields one empty cell.
    while (i <= n) {
        // Start of a cell: blanks before an opening quote are skipped.
        qsizetype j = i;
        while (j < n && satir[j] != ayirici && satir[j].isSpace())
            ++j;
        // A quote opens a quoted cell only when it is the first non-blank character of the cell;
        // anywhere else it is kept as text, so ab"c stays as written.
        if (j < n && satir[j] == u'"') {
            i = j + 1;
            bool kapandi = false;
            while (i < n) {
                if (satir[i] == u'"') {
                    // A doubled quote inside a quoted cell stands for one quote character.
                    if (i + 1 < n && satir[i + 1] == u'"') {
                        hucre += u'"';
                        i += 2;
                        continue;
                    }
                    kapandi = true;
                    ++i;
                    break;
                }
                hucre += satir[i++];
            }
            if (!kapandi)
                kapali = false;
            // Anything between the closing quote and the separator is kept.
            while (i < n && satir[i] != ayirici)
                hucre += satir[i++];
        } else {
            while (i < n && satir[i] != ayirici)
                hucre += satir[i++];
        }
        hucreBitir();
        // At the end of the line this makes i = n + 1, which ends the loop.
        ++i; // past the separator (or the end)
    }
    return kapali;
}

// Each quote toggles the in-quote state, so separators inside quotes are not counted; a doubled
// quote toggles twice and changes nothing.
int ayiriciSayisi(QStringView satir, QChar ayirici) {
    int sayi = 0;
    bool tirnakta = false;
    for (QChar c : satir) {
        if (c == u'"')
            tirnakta = !tirnakta;
        else if (c == ayirici && !tirnakta)
            ++sayi;
    }
    return sayi;
}

// Whole-number-like cells: what a quantity column holds.
bool sayiGibi(const QString& hucre) {
    // Accepts an optional sign and at most one decimal part with a dot or comma: "12", "-3" and
    // "1,5" match, while "1.000.000" and "12 adet" do not.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+([.,]\\d+)?$"));
    return re.match(hucre).hasMatch();
}

} // namespace

QString kolonAdi(Kolon k) {
    switch (k) {
    case Kolon::StokKodu:
        return QStringLiteral("Stok Kodu");
    case Kolon::Miktar:
        return QStringLiteral("Miktar");
    case Kolon::Marka:
        return QStringLiteral("Marka");
    case Kolon::Not:
        return QStringLiteral("Not");
    case Kolon::Yok:
        break;
    }
    return QStringLiteral("(Kullanılmaz)");
}

// The width of the widest line. Shorter lines are not padded, so readers must check cell indexes
// against each line's own size.
int Tablo::kolonSayisi() const {
    int n = 0;
    for (const Satir& s : satirlar)
        n = std::max(n, int(s.hucreler.size()));
    return n;
}

QChar ayiriciBul(const QString& metin) {
    // Only '\n' splits here. A trailing '\r' stays on the line, but trimming still shows a line
    // that is otherwise empty as blank.
    const QList<QStringView> satirlar = QStringView(metin).split(u'\n');
    const QChar adaylar[] = {u'\t', u';', u','};
    int enIyi = -1;
    int enIyiSayi = 0;
    // Candidates are tried in the order tab, ';', ',', and the first one that at least half of the
    // examined lines hold is returned at once. With 10 lines of which 6 hold ';' and 10 hold ',',
    // tab fails, ';' gives 6*2 >= 10 and wins.
    for (int a = 0; a < 3; ++a) {
        int tutan = 0;
        int bakilan = 0;
        for (QStringView s : satirlar) {
            if (s.trimmed().isEmpty())
                continue;
            // At most 200 non-blank lines are examined for each candidate.
            if (++bakilan > 200)
                break;
            if (ayiriciSayisi(s, adaylar[a]) > 0)
                ++tutan;
        }
        // The first candidate held by at least half the lines wins; else
        // the one held by most.
        if (bakilan > 0 && tutan * 2 >= bakilan)
            return adaylar[a];
        if (tutan > enIyiSayi) {
            enIyi = a;
            enIyiSayi = tutan;
        }
    }
    // When no line holds any candidate, tab is returned, which gives one column per line.
    return enIyi < 0 ? QChar(u'\t') : adaylar[enIyi];
}

Tablo metniOku(const QString& metin, QChar ayirici) {
    Tablo t;
    QStringView v(metin);
    if (v.startsWith(QChar(0xFEFF)))
        v = v.mid(1);
    int satirNo = 0;
    qsizetype bas = 0;
    // bas <= size keeps a last line that has no line break after it. The check below stops when
    // the text ends right after a break, so "a\nb\n" gives two lines, not three.
    while (bas <= v.size()) {
        qsizetype son = bas;
        while (son < v.size() && v[son] != u'\n' && v[son] != u'\r')
            ++son;
        if (son == v.size() && bas == son)
            break; // no line after the last line break
        QStringView satir = v.mid(bas, son - bas);
        // satirNo counts blank lines too, so it matches the line number the user sees in the
        // source.
        ++satirNo;
        // "\r\n" is one line break.
        bas = son + 1;
        // "\r\n" consumes two characters, while a lone '\r' or '\n' consumes one; "\n\r" therefore
        // counts as two breaks with an empty line between them.
        if (son < v.size() && v[son] == u'\r' && son + 1 < v.size() && v[son + 1] == u'\n')
            ++bas;
        if (satir.trimmed().isEmpty()) {
            ++t.bosSatir;
            continue;
        }
        Tablo::Satir s;
        s.satirNo = satirNo;
        // A line with an unclosed quote is kept even when all its cells are empty, so its message
        // reaches the user.
        if (!satirBol(satir, ayirici, &s.hucreler))
            s.hata = QStringLiteral("Satırda kapanmamış bir tırnak işareti (\") var.");
        bool bos = true;
        for (const QString& h : s.hucreler)
            bos = bos && h.isEmpty();
        if (bos && s.hata.isEmpty()) {
            ++t.bosSatir; // separators only: ";;;"
            continue;
        }
        t.satirlar << std::move(s);
    }
    return t;
}

Tablo metniOku(const QString& metin) {
    return metniOku(metin, ayiriciBul(metin));
}

Kolon baslikKolonu(const QString& hucre) {
    return baslikSozlugu().value(katla(hucre), Kolon::Yok);
}

KolonEslemesi eslemeBul(const Tablo& t) {
    KolonEslemesi e;
    const int kolonSayisi = t.kolonSayisi();
    // Every column starts as Kolon::Yok, and kolonlar has kolonSayisi entries even when the first
    // line is shorter.
    e.kolonlar = QList<Kolon>(kolonSayisi, Kolon::Yok);
    if (kolonSayisi == 0)
        return e;

    // A header: the first line names at least one column, and none of its
    // cells is a quantity-like number.
    const Tablo::Satir& ilk = t.satirlar.first();
    bool baslik = false;
    // A quantity-like cell anywhere in the first line rules out a header, even when other cells
    // are header words: "Kod;5" is read as data.
    for (const QString& h : ilk.hucreler) {
        if (sayiGibi(h)) {
            baslik = false;
            break;
        }
        baslik = baslik || baslikKelimesiMi(h);
    }
    if (baslik) {
        e.baslikVar = true;
        // Words mapped to Yok leave their column unused, and a second column naming a role already
        // taken stays Yok: "Kod;Stok Kodu;Adet" gives StokKodu, Yok, Miktar.
        for (int k = 0; k < ilk.hucreler.size(); ++k) {
            const Kolon rol = baslikKolonu(ilk.hucreler[k]);
            // The first column named for a role takes it.
            if (rol != Kolon::Yok && !e.kolonlar.contains(rol))
                e.kolonlar[k] = rol;
        }
        // A header counts as certain only when it names both a part-number column and a quantity
        // column.
        e.kesin = e.kolonlar.contains(Kolon::StokKodu) && e.kolonlar.contains(Kolon::Miktar);
        return e;
    }

    // No header: look at the columns' content (the first lines suffice).
    struct Istatistik {
        int dolu = 0;
        int sayi = 0;
        double enBuyuk = 0;
    };
    QList<Istatistik> ist(kolonSayisi);
    int bakilan = 0;
    for (const Tablo::Satir& s : t.satirlar) {
        // Statistics come from the first 500 lines only.
        if (++bakilan > 500)
            break;
        for (int k = 0; k < s.hucreler.size(); ++k) {
            const QString& h = s.hucreler[k];
            if (h.isEmpty())
                continue;
            ++ist[k].dolu;
            if (sayiGibi(h)) {
                ++ist[k].sayi;
                ist[k].enBuyuk =
                    std::max(ist[k].enBuyuk, std::abs(QString(h).replace(u',', u'.').toDouble()));
            }
        }
    }
    const int satirSayisi = std::min(bakilan, int(t.satirlar.size()));
    // With 9 lines, a column needs 5 filled cells (5*2 >= 9); 4 are not enough.
    auto cogunluk = [&](int n) { return n * 2 >= satirSayisi; }; // at least half the lines

    // Quantity: a column filled on at least half the lines with numbers
    // (80 % of its cells at least); of several, the one of
    // the smallest values (part numbers of digits run long).
    int miktar = -1;
    int adaySayisi = 0;
    for (int k = 0; k < kolonSayisi; ++k) {
        // A candidate must be filled on at least half the lines and have at least 80 % numeric
        // cells: 8 numbers among 10 filled cells pass (80 >= 80), but 7 do not.
        if (!cogunluk(ist[k].dolu) || ist[k].sayi * 10 < ist[k].dolu * 8)
            continue;
        ++adaySayisi;
        // The column with the smallest largest value wins: one that tops out at 20 beats one that
        // reaches 4500000.
        if (miktar < 0 || ist[k].enBuyuk < ist[miktar].enBuyuk)
            miktar = k;
    }
    int kod = -1;
    // The part number is the leftmost other column filled on at least half the lines, whether
    // numeric or not.
    for (int k = 0; k < kolonSayisi; ++k)
        if (k != miktar && cogunluk(ist[k].dolu)) {
            kod = k;
            break;
        }
    if (miktar >= 0)
        e.kolonlar[miktar] = Kolon::Miktar;
    if (kod >= 0)
        e.kolonlar[kod] = Kolon::StokKodu;
    // Doubtful: a role missing, or two number columns of like values.
    e.kesin = miktar >= 0 && kod >= 0;
    // With two or more numeric candidates and an all-numeric code column, the guess stays certain
    // only if codes exceed 1,000,000 and quantities stay within 10,000. Codes up to 12345678 with
    // quantities up to 50 pass; codes that reach only 9000 do not.
    if (adaySayisi > 1 && kod >= 0 && ist[kod].sayi == ist[kod].dolu)
        e.kesin = e.kesin && ist[kod].enBuyuk > 1000000 && ist[miktar].enBuyuk <= 10000;
    return e;
}

Miktar miktarCoz(const QString& metin) {
    const QString t = metin.trimmed();
    Miktar m;
    if (t.isEmpty()) {
        m.hata = QStringLiteral("Miktar girilmemiş.");
        return m;
    }
    // The groups are the sign, the integer digits, and the digits after a single '.' or ','.
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]+)(?:[.,]([0-9]+))?$"));
    const QRegularExpressionMatch s = re.match(t);
    if (!s.hasMatch()) {
        m.hata = QStringLiteral("Miktar sayı değil: ") + t;
        return m;
    }
    const QString tam = s.captured(2);
    const QString kesir = s.captured(3);
    const bool kesirSifir = std::all_of(kesir.begin(), kesir.end(), [](QChar c) { return c == u'0'; });
    bool sifir = std::all_of(tam.begin(), tam.end(), [](QChar c) { return c == u'0'; });
    // "-0" and "-0,00" are not refused as negative here; they fall through to the zero check.
    if (s.captured(1) == u"-" && !(sifir && kesirSifir)) {
        m.hata = QStringLiteral("Miktar eksi olamaz: ") + t;
        return m;
    }
    // "12,00" passes as 12, while "12,5" is refused here.
    if (!kesirSifir) {
        m.hata = QStringLiteral("Miktar tam sayı olmalı: ") + t;
        return m;
    }
    // "1.000" may be a thousand written with a separator or a one with
    // three decimals: not guessed.
    if (kesir.size() == 3) {
        m.hata = QStringLiteral("Miktar anlaşılamadı (binlik ayırıcı mı, ondalık mı?): ") + t;
        return m;
    }
    if (sifir) {
        m.hata = QStringLiteral("Miktar sıfır olamaz.");
        return m;
    }
    bool ok = false;
    // More than nine integer digits are refused without converting, which keeps toLongLong and the
    // int cast in range. Leading zeros count toward the nine, so "0000000012" is refused as well.
    const qlonglong n = tam.size() > 9 ? -1 : tam.toLongLong(&ok);
    if (!ok || n > 1000000) {
        m.hata = QStringLiteral("Miktar en fazla 1000000 olabilir: ") + t;
        return m;
    }
    m.miktar = int(n);
    return m;
}

QList<GirdiSatiri> girdiSatirlari(const Tablo& t, const KolonEslemesi& e) {
    QList<GirdiSatiri> sonuc;
    sonuc.reserve(t.satirlar.size());
    // indexOf gives -1 for a role no column has. The hucre lambda then returns an empty cell, as
    // it does for lines that are too short.
    const int kKod = e.kolon(Kolon::StokKodu);
    const int kMiktar = e.kolon(Kolon::Miktar);
    const int kMarka = e.kolon(Kolon::Marka);
    const int kNot = e.kolon(Kolon::Not);
    // When there is a header, it is the first entry of satirlar and is skipped.
    for (qsizetype i = e.baslikVar ? 1 : 0; i < t.satirlar.size(); ++i) {
        const Tablo::Satir& s = t.satirlar[i];
        auto hucre = [&s](int k) { return k >= 0 && k < s.hucreler.size() ? s.hucreler[k] : QString(); };
        GirdiSatiri g;
        g.satirNo = s.satirNo;
        g.stokKodu = hucre(kKod);
        g.miktarMetni = hucre(kMiktar);
        g.marka = hucre(kMarka);
        g.aciklama = hucre(kNot);
        // Only the first failing check sets hata, in this order: missing columns, the line's
        // reading error, an empty part number, a part number that is too long, a note that is too
        // long, and then the quantity.
        if (kKod < 0)
            g.hata = QStringLiteral("Stok kodu kolonu seçilmemiş.");
        else if (kMiktar < 0)
            g.hata = QStringLiteral("Miktar kolonu seçilmemiş.");
        else if (!s.hata.isEmpty())
            g.hata = s.hata;
        else if (g.stokKodu.isEmpty())
            g.hata = QStringLiteral("Stok kodu boş.");
        else if (g.stokKodu.size() > kEnUzunKod)
            g.hata = QStringLiteral("Stok kodu %1 karakterden uzun.").arg(kEnUzunKod);
        else if (g.aciklama.size() > kEnUzunNot)
            g.hata = QStringLiteral("Not %1 karakterden uzun.").arg(kEnUzunNot);
        // The quantity is parsed whenever a quantity column exists, so a line refused for an empty
        // part number still gets its number. The quantity's own message is used only when nothing
        // earlier failed.
        if (g.hata.isEmpty() || kMiktar >= 0) {
            const Miktar m = miktarCoz(g.miktarMetni);
            if (g.hata.isEmpty())
                g.hata = m.hata;
            g.miktar = m.hata.isEmpty() ? m.miktar : 0;
        }
        sonuc << std::move(g);
    }
    return sonuc;
}

} // namespace hizli_siparis
