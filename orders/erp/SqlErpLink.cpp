/*
 * Implements the ERP link directly on the company database. SqlKernel checks that the branch
 * exists and builds a shared Ortam holding the settings, branch and user. SqlSirket hands that
 * Ortam to each SqlBelge and to its own query and print calls. A SqlBelge collects its header and
 * lines in memory; kaydet numbers it, checks the customer and the number, and inserts the header,
 * the supplementary texts and the lines, inside the caller's transaction or one of its own.
 * Dispatch-note lines also raise the delivered quantity of their order line and lower warehouse
 * stock, and free-form queries have the ERP's short table names expanded first.
 */
#include "SqlErpLink.h"

#include "Rapor.h"
#include "SqlHelper.h"
#include "TextForms.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <deque>

namespace erp {
namespace {

// The native error code matched against a failed insert; kaydet moves a series number on when the
// writes fail with it.
const QString kDuplicateKey = QStringLiteral("2627");

// Turkish letters in the ERP's single-byte form (sent as NVARCHAR: the
// server's code page has no Þ, Ý, Ð); a null stays null.
QString erpMetni(const QString& metin) {
    return metin.isNull() ? QString() : mapTurkishLetters(metin);
}

QVariant tarihDegeri(const QDateTime& t) {
    // An invalid date is bound as a null of QDateTime type, so the column receives NULL.
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime));
}

QVariant gunDegeri(const QDate& g) {
    // A date is stored as the start of that day.
    return g.isValid() ? QVariant(g.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

double netFiyati(const BelgeSatiri& s) {
    // An explicit net price wins; otherwise the gross price is reduced by each of the six
    // discounts in turn, compounding, so 100 with 10% and 5% gives 100 × 0.9 × 0.95 = 85.5.
    if (s.netFiyat > 0)
        return s.netFiyat;
    double f = s.brutFiyat;
    for (double i : s.iskontolar)
        f *= 1.0 - i / 100.0;
    // Rounded to four decimals: 12.345678 becomes 12.3457.
    return std::round(f * 10000.0) / 10000.0;
}

// LIKE pattern of a literal prefix: % _ [ taken literally.
QString likeOnEki(const QString& metin) {
    // For example, "A_1" becomes "A[_]1%", so the underscore matches only itself.
    QString s;
    for (QChar c : metin) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            s += QLatin1Char('[') + c + QLatin1Char(']');
        else
            s += c;
    }
    return s + QLatin1Char('%');
}

// The ERP's short table names, outside quoted text.
QString tamAdlar(const QString& komut) {
    // The word boundaries leave a name that is already prefixed alone: "STHAR" matches, but
    // "TBLSTHAR" does not, because no boundary falls between L and S.
    static const QRegularExpression ad(
        QStringLiteral("\\b(SIPATRA|SIPAMAS|STHAR|FATUIRS|FATUEK|STSABIT|CASABIT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString sonuc;
    qsizetype i = 0;
    // The walk alternates: the unquoted stretch up to the next quote is rewritten, then the quoted
    // literal is copied unchanged.
    while (i < komut.size()) {
        const qsizetype tirnak = komut.indexOf(QLatin1Char('\''), i);
        const qsizetype son = tirnak < 0 ? komut.size() : tirnak;
        QString parca = komut.mid(i, son - i);
        parca.replace(ad, QStringLiteral("TBL\\1"));
        sonuc += parca;
        if (tirnak < 0)
            break;
        qsizetype kapanis = tirnak + 1;
        while (kapanis < komut.size()) {
            if (komut.at(kapanis) == QLatin1Char('\'')) {
                // A doubled quote is an escaped quote inside the literal, so scanning continues
                // past both characters.
                if (kapanis + 1 < komut.size() && komut.at(kapanis + 1) == QLatin1Char('\'')) {
                    kapanis += 2;
                    continue;
                }
                break;
            }
            ++kapanis;
        }
        // Copies through the closing quote; an unterminated literal makes kapanis equal the size,
        // so mid copies it to the end.
        sonuc += komut.mid(tirnak, kapanis + 1 - tirnak);
        i = kapanis + 1;
    }
    return sonuc;
}

// The company and every document it makes share this through shared_ptr, so documents keep their
// settings and branch even after the company object is gone.
struct Ortam {
    SqlErpAyarlari ayarlar;
    int sube = 0;
    QString kullanici;
    // Asks the settings' connection function for a handle on each call.
    QSqlDatabase db() const { return ayarlar.baglanti(); }
};

// Holds a document in memory until kaydet; before then the database is only read, for numbering
// and prices.
class SqlBelge : public Belge {
public:
    SqlBelge(std::shared_ptr<const Ortam> ortam, BelgeTipi tip)
        : m_ortam(std::move(ortam))
        , m_tip(tip) {}

    BelgeTipi tip() const override { return m_tip; }
    BelgeBasligi& baslik() override { return m_baslik; }
    BelgeSatiri& satirEkle(const QString& stokKodu) override {
        // A deque keeps the references returned by satirEkle and satir valid when more lines are
        // added.
        m_satirlar.emplace_back();
        m_satirlar.back().stokKodu = stokKodu;
        return m_satirlar.back();
    }
    int satirSayisi() const override { return static_cast<int>(m_satirlar.size()); }
    // at() throws std::out_of_range for a position outside the lines.
    BelgeSatiri& satir(int sira) override { return m_satirlar.at(static_cast<std::size_t>(sira)); }

    Result<QString> sonrakiNumara(const QString& seri) override;
    Result<SatirGorunumu> satirGorunumu(int sira, bool kosullu) override;
    Result<QString> kaydet() override;

private:
    bool siparisMi() const { return m_tip == BelgeTipi::Siparis; }
    QString baslikTablosu() const {
        return siparisMi() ? QStringLiteral("TBLSIPAMAS") : QStringLiteral("TBLFATUIRS");
    }
    // The header type code bound as FTIRSIP or FKOD: "6" for an order and "3" for a dispatch note,
    // matching the table that baslikTablosu picks.
    QString ftirsip() const { return siparisMi() ? QStringLiteral("6") : QStringLiteral("3"); }
    Result<bool> numaraKullaniliyor(const QString& no) const;
    Result<void> adim(const QString& ad) const {
        // Without a step hook every step passes; a hook that returns an error stops yaz at the
        // named step.
        return m_ortam->ayarlar.adimKontrolu ? m_ortam->ayarlar.adimKontrolu(ad) : Result<void>();
    }
    Result<void> yaz();
    Result<void> baslikYaz();
    Result<void> ekYaz();
    Result<void> siparisSatiriYaz(const BelgeSatiri& s, int kontrolNo);
    Result<void> irsaliyeSatiriYaz(const BelgeSatiri& s, int sira);
    // The values both kinds of line write under the same names.
    void satirDegerleri(sql::Query& q, const BelgeSatiri& s) const;

    std::shared_ptr<const Ortam> m_ortam;
    BelgeTipi m_tip;
    BelgeBasligi m_baslik;
    std::deque<BelgeSatiri> m_satirlar;
    QHash<QString, double> m_fiyatlar; // the line view's price by upper-case product code
};

// Reads the series' highest counter for this branch and document kind, then puts series + (counter
// + 1), zero-padded to 15 characters, into the header. Nothing is reserved in the database, so
// another save can take the same number before this one is saved.
Result<QString> SqlBelge::sonrakiNumara(const QString& seri) {
    // At least one counter digit must fit in the 15 characters.
    if (seri.size() >= BelgeNoUzunlugu)
        return hata(QStringLiteral("Seri \"%1\" %2 karakterden kısa olmalı").arg(seri).arg(BelgeNoUzunlugu));
    // The highest number of the series: the counters lie between seri + "0"
    // and seri + ":" (the character after '9'), read from the top; a few
    // numbers there with letters after the first digit are passed over.
    qlonglong son = 0;
    static const QRegularExpression rakamlar(QStringLiteral("^[0-9]+$"));
    // The first pass reads only the top 20 candidates. If none of them has an all-digit counter
    // and all 20 rows came back, a second pass reads without the limit; fewer than 20 rows means
    // every candidate has been seen.
    for (const QString& ust : {QStringLiteral("TOP 20 "), QString()}) {
        sql::Query q(m_ortam->db());
        q.prepare(QStringLiteral("SELECT %1FATIRS_NO FROM %2 WHERE SUBE_KODU = :SUBE AND FTIRSIP = :FTIRSIP "
                                 "AND FATIRS_NO >= :ALT AND FATIRS_NO < :UST AND FATIRS_NO LIKE :ONEK "
                                 "AND LEN(FATIRS_NO) = %3 ORDER BY FATIRS_NO DESC")
                      .arg(ust, baslikTablosu())
                      .arg(BelgeNoUzunlugu));
        q.bind(QStringLiteral("SUBE"), m_ortam->sube);
        q.bind(QStringLiteral("FTIRSIP"), ftirsip());
        // Together with the LIKE on the escaped prefix, this range keeps only numbers whose series
        // is followed by a digit.
        q.bind(QStringLiteral("ALT"), QString(seri + QLatin1Char('0')));
        q.bind(QStringLiteral("UST"), QString(seri + QLatin1Char(':')));
        q.bind(QStringLiteral("ONEK"), likeOnEki(seri));
        if (!q.exec())
            return q.error();
        int okunan = 0;
        bool bulundu = false;
        while (!bulundu && q.next()) {
            ++okunan;
            // The text after the series must be all digits: for series "A", "A00000000000041"
            // yields 41.
            const QString kalan = q.value(0).toString().mid(seri.size());
            if (rakamlar.match(kalan).hasMatch()) {
                son = kalan.toLongLong();
                bulundu = true;
            }
        }
        if (q.error().isError())
            return q.error();
        if (bulundu || okunan < 20)
            break;
    }
    // Series "SIP" leaves 12 digits, so after a highest counter of 41 the next number is
    // "SIP000000000042"; with no match, son stays 0 and the counter starts at 1.
    const int hane = BelgeNoUzunlugu - static_cast<int>(seri.size());
    const QString sayac = QString::number(son + 1).rightJustified(hane, QLatin1Char('0'));
    // A counter that no longer fits means the series is full: a 14-character series whose last
    // counter is 9 needs "10", two digits for one place.
    if (sayac.size() > hane)
        return hata(QStringLiteral("\"%1\" serisinin numaraları bitti").arg(seri));
    // The series is kept so that kaydet can renumber from it if this number is taken before
    // saving.
    m_baslik.seri = seri;
    m_baslik.belgeNo = seri + sayac;
    return m_baslik.belgeNo;
}

Result<SatirGorunumu> SqlBelge::satirGorunumu(int sira, bool kosullu) {
    if (sira < 0 || sira >= satirSayisi())
        return hata(QStringLiteral("Satır %1 yok").arg(sira));
    const BelgeSatiri& s = satir(sira);
    // Prices are cached by upper-cased product code; the first miss fetches every uncached line in
    // a single query, so later calls for other lines need no query.
    if (!m_fiyatlar.contains(s.stokKodu.toUpper())) {
        // The prices of every line not read yet, in one query.
        QStringList kodlar;
        // Duplicates are dropped by exact text while the cache is case-folded, so two codes that
        // differ only in case are both sent.
        for (const BelgeSatiri& l : m_satirlar)
            if (!m_fiyatlar.contains(l.stokKodu.toUpper()) && !kodlar.contains(l.stokKodu))
                kodlar << l.stokKodu;
        QStringList yerler;
        // One placeholder per code: three codes give IN (:S0,:S1,:S2).
        for (int i = 0; i < kodlar.size(); ++i)
            yerler << QStringLiteral(":S%1").arg(i);
        sql::Query q(m_ortam->db());
        q.prepare(QStringLiteral("SELECT STOK_KODU, SATIS_FIAT1 FROM TBLSTSABIT WHERE STOK_KODU IN (%1)")
                      .arg(yerler.join(QLatin1Char(','))));
        for (int i = 0; i < kodlar.size(); ++i)
            q.bind(QStringLiteral("S%1").arg(i), kodlar.at(i));
        if (!q.exec())
            return q.error();
        // Codes the server does not return stay out of the cache, so asking for such a line
        // queries again and then fails below.
        while (q.next())
            m_fiyatlar.insert(q.value(0).toString().toUpper(), q.value(1).toDouble());
        if (q.error().isError())
            return q.error();
    }
    const auto fiyat = m_fiyatlar.constFind(s.stokKodu.toUpper());
    if (fiyat == m_fiyatlar.constEnd())
        return hata(QStringLiteral("%1 kodlu stok kartı bulunamadı").arg(s.stokKodu));
    SatirGorunumu g;
    g.fiyat = *fiyat;
    // This binding reads a single price, SATIS_FIAT1; the customer price equals it, and the
    // condition view is that price with a second value of zero.
    g.cariFiyat = g.fiyat;
    if (kosullu)
        g.kosulDegerleri = {g.fiyat, 0.0};
    return g;
}

// Counts header rows with the same branch, type and number; any count above zero means the number
// is taken.
Result<bool> SqlBelge::numaraKullaniliyor(const QString& no) const {
    sql::Query q(m_ortam->db());
    q.prepare(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE SUBE_KODU = :SUBE AND FTIRSIP = :FTIRSIP "
                             "AND FATIRS_NO = :NO")
                  .arg(baslikTablosu()));
    q.bind(QStringLiteral("SUBE"), m_ortam->sube);
    q.bind(QStringLiteral("FTIRSIP"), ftirsip());
    q.bind(QStringLiteral("NO"), no);
    // A query that ran but produced no row still fails, with a message of its own.
    if (!q.exec() || !q.next())
        return q.error().isError() ? q.error() : hata(QStringLiteral("Numara denetlenemedi"));
    return sql::toInt(q.value(0)) > 0;
}

Result<QString> SqlBelge::kaydet() {
    BelgeBasligi& b = m_baslik;
    if (b.cariKod.isEmpty())
        return hata(QStringLiteral("Belgenin cari kodu yok"));
    // An empty number with a series is numbered here; with neither a number nor a series, saving
    // is refused.
    if (b.belgeNo.isEmpty()) {
        if (b.seri.isEmpty())
            return hata(QStringLiteral("Belge numarası yok"));
        if (const Result<QString> no = sonrakiNumara(b.seri); !no)
            return no.error();
    }
    // Typed numbers must have the full length too, so a 12-character number is refused.
    if (b.belgeNo.size() != BelgeNoUzunlugu)
        return hata(
            QStringLiteral("Belge numarası %1 karakter olmalı: %2").arg(BelgeNoUzunlugu).arg(b.belgeNo));

    // In one look: the caller's transaction, the customer card, the number.
    sql::Query d(m_ortam->db());
    // Three answers in one round trip: the open transaction count, the customer cards with this
    // code, and the header rows with this number.
    d.prepare(
        QStringLiteral("SELECT @@TRANCOUNT AS N, (SELECT COUNT(*) FROM TBLCASABIT WHERE CARI_KOD = :CARI) "
                       "AS C, (SELECT COUNT(*) FROM %1 WHERE SUBE_KODU = :SUBE AND FTIRSIP = :FTIRSIP AND "
                       "FATIRS_NO = :NO) AS K")
            .arg(baslikTablosu()));
    d.bind(QStringLiteral("CARI"), b.cariKod);
    d.bind(QStringLiteral("SUBE"), m_ortam->sube);
    d.bind(QStringLiteral("FTIRSIP"), ftirsip());
    d.bind(QStringLiteral("NO"), b.belgeNo);
    if (!d.exec() || !d.next())
        return d.error().isError() ? d.error() : hata(QStringLiteral("Belge denetlenemedi"));
    // A transaction count of zero means no caller transaction is open, so this method begins,
    // commits and rolls back a transaction of its own.
    const bool kendiIslemi = sql::toInt(d.value(0)) == 0;
    const bool cariVar = sql::toInt(d.value(1)) > 0;
    // This check is reused for the first attempt only inside the caller's transaction; with a
    // transaction of its own, the number is checked again after that transaction begins.
    Result<bool> ilkBakis = sql::toInt(d.value(2)) > 0;
    // finish() releases the result set before the same connection begins a transaction and writes.
    d.finish();
    if (!cariVar)
        return hata(QStringLiteral("%1 kodlu cari kart bulunamadı").arg(b.cariKod));
    // Inside the caller's transaction; without one, a transaction of our own.
    QSqlDatabase db = m_ortam->db();
    if (kendiIslemi && !db.transaction())
        return sql::Error::fromQt(db.lastError());

    Result<void> r;
    // A series number another save took meanwhile: the next free one.
    for (int deneme = 0;; ++deneme) {
        const Result<bool> kullaniliyor =
            deneme == 0 && !kendiIslemi ? std::move(ilkBakis) : numaraKullaniliyor(b.belgeNo);
        if (!kullaniliyor) {
            r = kullaniliyor.error();
            break;
        }
        // A number counts as coming from the series only if it starts with the stored series text.
        const bool seridenMi = !b.seri.isEmpty() && b.belgeNo.startsWith(b.seri);
        if (*kullaniliyor) {
            if (!seridenMi || deneme >= 3) {
                r = hata(QStringLiteral("%1 numaralı belge zaten kayıtlı").arg(b.belgeNo));
                break;
            }
            if (const Result<QString> no = sonrakiNumara(b.seri); !no) {
                r = no.error();
                break;
            }
            continue;
        }
        r = yaz();
        // A duplicate-key failure from the writes also moves a series number on, up to the same
        // limit.
        if (!r && seridenMi && deneme < 3 && r.error().nativeCode.contains(kDuplicateKey))
            continue;
        break;
    }
    // Only a transaction begun here is committed or rolled back; inside the caller's transaction a
    // failure is simply returned.
    if (kendiIslemi) {
        // A failed commit becomes the returned error, and the rollback below follows.
        if (r && !db.commit())
            r = sql::Error::fromQt(db.lastError());
        if (!r)
            db.rollback();
    }
    if (!r)
        return r.error();
    // The returned number may differ from the one the caller set if the document was renumbered.
    return b.belgeNo;
}

// The order is header, supplementary texts, then lines. The first failure stops the rest, and rows
// already written are undone only if the enclosing transaction rolls back.
Result<void> SqlBelge::yaz() {
    if (Result<void> r = adim(QStringLiteral("baslik")); !r)
        return r;
    if (Result<void> r = baslikYaz(); !r)
        return r;
    if (Result<void> r = ekYaz(); !r)
        return r;
    int k = 0;
    // k becomes the order line's control number (STRA_SIPKONT) or the dispatch note's SIRA,
    // starting at 1.
    for (const BelgeSatiri& s : m_satirlar) {
        ++k;
        if (Result<void> r = adim(QStringLiteral("satir:%1").arg(k)); !r)
            return r;
        if (Result<void> r = siparisMi() ? siparisSatiriYaz(s, k) : irsaliyeSatiriYaz(s, k); !r)
            return r;
    }
    return {};
}

Result<void> SqlBelge::baslikYaz() {
    const BelgeBasligi& b = m_baslik;
    double brut = 0, kdv = 0;
    // Totals are built from each line's net price times its quantity, with VAT taken per line at
    // its own rate: 2 × 50 at 20% gives 100 gross and 20 VAT.
    for (const BelgeSatiri& s : m_satirlar) {
        const double tutar = netFiyati(s) * s.miktar;
        brut += tutar;
        kdv += tutar * s.kdvOrani / 100.0;
    }
    // Freight is added to the gross and carries no VAT in these totals.
    if (b.nakliyeTutari)
        brut += *b.nakliyeTutari;
    sql::Query q(m_ortam->db());
    const QString ortak = QStringLiteral("SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, ODEMETARIHI, "
                                         "SIPARIS_TEST, FIYATTARIHI, KOSULTARIHI, "
                                         "KAYITTARIHI, TIPI, ACIKLAMA, KDV_DAHILMI, HESAPLAMA, PLA_KODU, "
                                         "PROJE_KODU, KAYITYAPANKUL, BRUTTUTAR, "
                                         "KDV, GENELTOPLAM");
    // TIPI is written as the literal 2 for both document kinds.
    const QString degerler = QStringLiteral(":SUBE, :FTIRSIP, :NO, :CARI, :T1, :T2, :T3, :T4, :T5, :KAYIT, "
                                            "2, :ACIKLAMA, :KDVDAHIL, :HESAP, :PLA, "
                                            ":PROJE, :KULL, :BRUT, :KDV, :TOPLAM");
    if (siparisMi())
        q.prepare(
            QStringLiteral("INSERT INTO TBLSIPAMAS (%1, NAKLIYE_TUTARI, OZEL_ISARET) VALUES (%2, :NAKLIYE, "
                           ":OZEL)")
                .arg(ortak, degerler));
    else
        q.prepare(QStringLiteral("INSERT INTO TBLFATUIRS (%1, FATKALEM_ADEDI) VALUES (%2, :KALEM)")
                      .arg(ortak, degerler));
    q.bind(QStringLiteral("SUBE"), m_ortam->sube);
    q.bind(QStringLiteral("FTIRSIP"), ftirsip());
    q.bind(QStringLiteral("NO"), b.belgeNo);
    q.bind(QStringLiteral("CARI"), b.cariKod);
    for (int i = 0; i < 5; ++i)
        q.bind(QStringLiteral("T%1").arg(i + 1), tarihDegeri(b.tarihler[static_cast<std::size_t>(i)]));
    q.bind(QStringLiteral("KAYIT"), tarihDegeri(b.kayitTarihi));
    // The header text is cut to 50 characters before the letter mapping.
    q.bindUnicode(QStringLiteral("ACIKLAMA"), erpMetni(b.aciklama.left(50)));
    q.bind(QStringLiteral("KDVDAHIL"), b.kdvDahil ? QStringLiteral("E") : QStringLiteral("H"));
    q.bind(QStringLiteral("HESAP"), b.kosulluHesap ? QStringLiteral("K") : QStringLiteral("N"));
    q.bind(QStringLiteral("PLA"), b.plasiyerKodu);
    q.bind(QStringLiteral("PROJE"), b.projeKodu);
    // The recording user is cut to 12 characters.
    q.bind(QStringLiteral("KULL"), m_ortam->kullanici.left(12));
    // Each total is rounded to two decimals on its own, and the grand total is rounded from the
    // unrounded sum.
    q.bind(QStringLiteral("BRUT"), std::round(brut * 100.0) / 100.0);
    q.bind(QStringLiteral("KDV"), std::round(kdv * 100.0) / 100.0);
    q.bind(QStringLiteral("TOPLAM"), std::round((brut + kdv) * 100.0) / 100.0);
    if (siparisMi()) {
        // Missing freight and an empty flag are bound as typed nulls.
        q.bind(QStringLiteral("NAKLIYE"),
               b.nakliyeTutari ? QVariant(*b.nakliyeTutari) : QVariant(QMetaType(QMetaType::Double)));
        q.bind(QStringLiteral("OZEL"),
               b.ozelBayrak.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(b.ozelBayrak));
    } else {
        // Dispatch notes record their line count here instead of freight and the flag.
        q.bind(QStringLiteral("KALEM"), satirSayisi());
    }
    if (!q.exec())
        return q.error();
    return {};
}

// Writes one TBLFATUEK row per document holding the 14 supplementary texts, each cut to 100
// characters; texts never set are null and go in as NULL.
Result<void> SqlBelge::ekYaz() {
    const BelgeBasligi& b = m_baslik;
    QString kolonlar, yerler;
    for (int i = 1; i <= 14; ++i) {
        kolonlar += QStringLiteral(", ACIK%1").arg(i);
        yerler += QStringLiteral(", :ACIK%1").arg(i);
    }
    sql::Query q(m_ortam->db());
    q.prepare(
        QStringLiteral("INSERT INTO TBLFATUEK (SUBE_KODU, FKOD, FATIRSNO, CKOD%1) VALUES (:SUBE, :FKOD, :NO, "
                       ":CARI%2)")
            .arg(kolonlar, yerler));
    q.bind(QStringLiteral("SUBE"), m_ortam->sube);
    q.bind(QStringLiteral("FKOD"), ftirsip());
    q.bind(QStringLiteral("NO"), b.belgeNo);
    q.bind(QStringLiteral("CARI"), b.cariKod);
    for (int i = 1; i <= 14; ++i)
        q.bindUnicode(QStringLiteral("ACIK%1").arg(i),
                      erpMetni(b.ekAciklamalar[static_cast<std::size_t>(i - 1)].left(100)));
    if (!q.exec())
        return q.error();
    return {};
}

// Binds the placeholders that both line inserts share, so both line kinds take the customer, the
// header's first date and the net price from the same source.
void SqlBelge::satirDegerleri(sql::Query& q, const BelgeSatiri& s) const {
    q.bind(QStringLiteral("SUBE"), m_ortam->sube);
    q.bind(QStringLiteral("NO"), m_baslik.belgeNo);
    q.bind(QStringLiteral("CARI"), m_baslik.cariKod);
    q.bind(QStringLiteral("TARIH"), tarihDegeri(m_baslik.tarihler[0]));
    q.bind(QStringLiteral("STOK"), s.stokKodu);
    q.bind(QStringLiteral("DEPO"), s.depoKodu);
    q.bind(QStringLiteral("MIKTAR"), s.miktar);
    q.bind(QStringLiteral("NF"), netFiyati(s));
    q.bind(QStringLiteral("BF"), s.brutFiyat);
    q.bind(QStringLiteral("KDV"), s.kdvOrani);
    for (int i = 0; i < 6; ++i)
        q.bind(QStringLiteral("I%1").arg(i + 1), s.iskontolar[static_cast<std::size_t>(i)]);
    q.bindUnicode(QStringLiteral("NOT"), erpMetni(s.aciklama.left(100)));
    q.bind(QStringLiteral("VADE"), gunDegeri(s.vadeTarihi));
    q.bind(QStringLiteral("ODEGUN"), s.odemeGunu);
    q.bind(QStringLiteral("PROJE"), s.projeKodu);
}

Result<void> SqlBelge::siparisSatiriYaz(const BelgeSatiri& s, int kontrolNo) {
    const BelgeBasligi& b = m_baslik;
    sql::Query q(m_ortam->db());
    // The customer code fills both STHAR_ACIKLAMA and STHAR_CARIKOD, and the line note goes to
    // EKALAN1. The quantity goes to both GCMIK columns, and FIRMA_DOVTUT starts at 0; dispatch
    // notes later count deliveries in it and look the line up by STHAR_ACIKLAMA.
    q.prepare(QStringLiteral(
        "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, STHAR_GCKOD, "
        "STHAR_HTUR, "
        "STHAR_TARIH, STHAR_TESTAR, STHAR_GCMIK, STHAR_GCMIK2, FIRMA_DOVTUT, STHAR_NF, STHAR_BF, STHAR_KDV, "
        "STHAR_SATISK, STHAR_SATISK2, STRA_SATISK3, STRA_SATISK4, STRA_SATISK5, STRA_SATISK6, STHAR_FIAT, "
        "STHAR_DOVFIAT, STHAR_CARIFIAT, KOSUL_FIAT, KOSUL_ORAN, STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT, "
        "C_YEDEK6, EKALAN1, VADE_TARIHI, STHAR_ODEGUN, PROJE_KODU) VALUES (:SUBE, :DEPO, :NO, '6', :STOK, "
        "'C', "
        "'H', :TARIH, :TESLIM, :MIKTAR, :MIKTAR, 0, :NF, :BF, :KDV, :I1, :I2, :I3, :I4, :I5, :I6, :FIAT, "
        ":FIAT, "
        ":CARIFIAT, :KF, :KO, :CARI, :CARI, :KONT, '', :NOT, :VADE, :ODEGUN, :PROJE)"));
    satirDegerleri(q, s);
    // The delivery date is the header's first date, the same as the line date.
    q.bind(QStringLiteral("TESLIM"), tarihDegeri(b.tarihler[0]));
    q.bind(QStringLiteral("FIAT"), s.fiyat);
    q.bind(QStringLiteral("CARIFIAT"), s.cariFiyat);
    q.bind(QStringLiteral("KF"), s.kosulDegerleri[0]);
    q.bind(QStringLiteral("KO"), s.kosulDegerleri[1]);
    q.bind(QStringLiteral("KONT"), kontrolNo);
    if (!q.exec())
        return q.error();
    return {};
}

Result<void> SqlBelge::irsaliyeSatiriYaz(const BelgeSatiri& s, int sira) {
    const BelgeBasligi& b = m_baslik;
    // A zero or negative quantity is refused before anything is written for the line.
    if (s.miktar <= 0)
        return hata(QStringLiteral("%1 satırının miktarı sıfırdan büyük olmalı").arg(s.stokKodu));
    // The order line delivered: never more than it still has open.
    if (!s.siparisNo.isEmpty()) {
        sql::Query t(m_ortam->db());
        // A conditional update: the delivered total grows only if the open amount, ordered minus
        // delivered, covers this quantity, with 0.000001 of slack. With 10 ordered and 7
        // delivered, 3 is accepted but 3.5 is not.
        t.prepare(
            QStringLiteral("UPDATE TBLSIPATRA SET FIRMA_DOVTUT = FIRMA_DOVTUT + :MIKTAR WHERE FISNO = :NO "
                           "AND STRA_SIPKONT = :KONT AND STOK_KODU = :STOK AND STHAR_ACIKLAMA = :CARI "
                           "AND STHAR_GCKOD = 'C' AND STHAR_HTUR = 'H' AND SUBE_KODU = :SUBE "
                           "AND STHAR_GCMIK - FIRMA_DOVTUT >= :MIKTAR - 0.000001"));
        t.bind(QStringLiteral("MIKTAR"), s.miktar);
        t.bind(QStringLiteral("NO"), s.siparisNo);
        t.bind(QStringLiteral("KONT"), s.siparisKontrolNo);
        t.bind(QStringLiteral("STOK"), s.stokKodu);
        t.bind(QStringLiteral("CARI"), b.cariKod);
        t.bind(QStringLiteral("SUBE"), m_ortam->sube);
        if (!t.exec())
            return t.error();
        // Any count other than exactly one rejects the line, whether no line matched, no open
        // amount was left, or several lines matched.
        if (t.numRowsAffected() != 1)
            return hata(QStringLiteral("%1 siparişinin %2 satırında (%3) teslim edilecek %4 açık miktar yok")
                            .arg(s.siparisNo)
                            .arg(s.siparisKontrolNo)
                            .arg(s.stokKodu)
                            .arg(s.miktar));
    }
    sql::Query q(m_ortam->db());
    // Here too the customer code goes to STHAR_ACIKLAMA, and the note goes to EKALAN.
    q.prepare(QStringLiteral(
        "INSERT INTO TBLSTHAR (SUBE_KODU, FISNO, STHAR_FTIRSIP, STHAR_GCKOD, STHAR_BGTIP, STOK_KODU, "
        "STHAR_GCMIK, "
        "STHAR_BF, STHAR_NF, STHAR_SATISK, STHAR_SATISK2, STRA_SATISK3, STRA_SATISK4, STRA_SATISK5, "
        "STRA_SATISK6, STHAR_ACIKLAMA, STHAR_TARIH, SIRA, STHAR_HTUR, STHAR_CARIKOD, STHAR_SIPNUM, "
        "STRA_SIPKONT, "
        "DEPO_KODU, STHAR_KDV, EKALAN, VADE_TARIHI, STHAR_ODEGUN, PROJE_KODU) VALUES (:SUBE, :NO, '3', 'C', "
        "'I', "
        ":STOK, :MIKTAR, :BF, :NF, :I1, :I2, :I3, :I4, :I5, :I6, :CARI, :TARIH, :SIRA, 'H', :CARI, :SIPNO, "
        ":KONT, :DEPO, :KDV, :NOT, :VADE, :ODEGUN, :PROJE)"));
    satirDegerleri(q, s);
    q.bind(QStringLiteral("SIRA"), sira);
    q.bind(QStringLiteral("SIPNO"),
           s.siparisNo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.siparisNo));
    q.bind(QStringLiteral("KONT"), s.siparisKontrolNo);
    if (!q.exec())
        return q.error();
    // The ERP's stock of the warehouse goes down.
    const int depo = s.depoKodu >= 1 && s.depoKodu <= 3 ? s.depoKodu : 1;
    sql::Query st(m_ortam->db());
    // Only warehouses 1 to 3 have a balance column, and any other code is booked to DEPO1, so code
    // 5 reduces DEPO1. The column comes from formatting, and the quantity is bound.
    st.prepare(QStringLiteral("UPDATE TBLSTOKBAKIYE SET DEPO%1 = DEPO%1 - :MIKTAR WHERE STOK_KODU = :STOK")
                   .arg(depo));
    st.bind(QStringLiteral("MIKTAR"), s.miktar);
    st.bind(QStringLiteral("STOK"), s.stokKodu);
    if (!st.exec())
        return st.error();
    return {};
}

// The print layout for both kinds: header lines with {name} placeholders that yazdir fills, five
// columns keyed by the field names of its RaporVerisi, and a total line.
RaporSablonu belgeSablonu(BelgeTipi tip) {
    RaporSablonu s;
    s.ad = tip == BelgeTipi::Siparis ? QStringLiteral("Sipariş") : QStringLiteral("İrsaliye");
    s.degiskenler = {QStringLiteral("Baslik"),   QStringLiteral("BelgeNo"),  QStringLiteral("Tarih"),
                     QStringLiteral("CariKod"),  QStringLiteral("CariIsim"), QStringLiteral("CariAdres"),
                     QStringLiteral("Aciklama"), QStringLiteral("Toplam")};
    s.baslik = {{QStringLiteral("{Baslik}"), false, true},
                {QStringLiteral("Belge No: {BelgeNo}    Tarih: {Tarih}")},
                {QStringLiteral("{CariKod} {CariIsim}")},
                {QStringLiteral("{CariAdres}")},
                {QStringLiteral("{Aciklama}")}};
    s.kolonlar = {{QStringLiteral("Stok Kodu"), QStringLiteral("STOK_KODU"), RaporBicimi::Metin, 20},
                  {QStringLiteral("Stok Adı"), QStringLiteral("STOK_ADI"), RaporBicimi::Metin, 38},
                  {QStringLiteral("Miktar"), QStringLiteral("MIKTAR"), RaporBicimi::Sayi, 10},
                  {QStringLiteral("Net Fiyat"), QStringLiteral("NF"), RaporBicimi::Para, 14},
                  {QStringLiteral("Tutar"), QStringLiteral("TUTAR"), RaporBicimi::Para, 18}};
    s.ozet = {{QStringLiteral("Genel Toplam: {Toplam}"), true, true}};
    return s;
}

class SqlSirket : public Sirket {
public:
    explicit SqlSirket(std::shared_ptr<const Ortam> ortam)
        : m_ortam(std::move(ortam)) {}

    int sube() const override { return m_ortam->sube; }
    // Each new document shares the company's Ortam.
    std::unique_ptr<Belge> yeniBelge(BelgeTipi tip) override {
        return std::make_unique<SqlBelge>(m_ortam, tip);
    }

    Result<QString> sorguAlani(const QString& sorgu, const QString& alan,
                               const QVariantMap& degerler) override {
        sql::Query q(m_ortam->db());
        if (!hazirla(q, sorgu, degerler) || !q.exec())
            return q.error();
        if (!q.next())
            return q.error().isError() ? Result<QString>(q.error()) : QString();
        const QVariant v = q.value(alan);
        if (q.error().isError())
            return q.error();
        // The value comes back with the ERP's single-byte letters mapped back to Turkish.
        return unmapTurkishLetters(v.toString());
    }

    Result<int> calistir(const QString& komut, const QVariantMap& degerler) override {
        sql::Query q(m_ortam->db());
        if (!hazirla(q, komut, degerler) || !q.exec())
            return q.error();
        return q.numRowsAffected();
    }

    Result<void> yazdir(BelgeTipi tip, const QString& belgeNo, const QString& cariKod) override;

private:
    // Short table names are expanded before preparing, and every map entry is bound under its key.
    static bool hazirla(sql::Query& q, const QString& metin, const QVariantMap& degerler) {
        if (!q.prepare(tamAdlar(metin)))
            return false;
        for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
            q.bind(it.key(), it.value());
        return true;
    }
    std::shared_ptr<const Ortam> m_ortam;
};

Result<void> SqlSirket::yazdir(BelgeTipi tip, const QString& belgeNo, const QString& cariKod) {
    // Without a printer function, printing fails before any query runs.
    if (!m_ortam->ayarlar.yazici)
        return hata(QStringLiteral("Yazıcı tanımlı değil"));
    const bool siparis = tip == BelgeTipi::Siparis;
    sql::Query b(m_ortam->db());
    // Reads the header and the customer card in one query; the LEFT JOIN keeps the header when no
    // card matches, which leaves the name and address empty.
    b.prepare(
        QStringLiteral("SELECT H.TARIH, H.ACIKLAMA, H.GENELTOPLAM, C.CARI_ISIM, C.CARI_ADRES, C.CARI_IL, "
                       "C.CARI_ILCE FROM %1 H LEFT JOIN TBLCASABIT C ON C.CARI_KOD = H.CARI_KODU "
                       "WHERE H.SUBE_KODU = :SUBE AND H.FTIRSIP = :FTIRSIP AND H.FATIRS_NO = :NO "
                       "AND H.CARI_KODU = :CARI")
            .arg(siparis ? QStringLiteral("TBLSIPAMAS") : QStringLiteral("TBLFATUIRS")));
    b.bind(QStringLiteral("SUBE"), m_ortam->sube);
    b.bind(QStringLiteral("FTIRSIP"), siparis ? QStringLiteral("6") : QStringLiteral("3"));
    b.bind(QStringLiteral("NO"), belgeNo);
    b.bind(QStringLiteral("CARI"), cariKod);
    if (!b.exec())
        return b.error();
    // With no header for this branch, type, number and customer, the document is reported as not
    // found.
    if (!b.next())
        return b.error().isError() ? b.error()
                                   : hata(QStringLiteral("%1 numaralı belge bulunamadı").arg(belgeNo));
    Rapor rapor(belgeSablonu(tip));
    rapor.degiskenAyarla(QStringLiteral("Baslik"),
                         siparis ? QStringLiteral("SİPARİŞ") : QStringLiteral("İRSALİYE"));
    rapor.degiskenAyarla(QStringLiteral("BelgeNo"), belgeNo);
    rapor.degiskenAyarla(QStringLiteral("Tarih"),
                         b.value(0).toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
    rapor.degiskenAyarla(QStringLiteral("CariKod"), cariKod);
    rapor.degiskenAyarla(QStringLiteral("CariIsim"), unmapTurkishLetters(b.value(3).toString()));
    // The address reads "address district / city", because value 6 (CARI_ILCE) is placed before
    // value 5 (CARI_IL); trimmed() removes the outer spaces left by an empty address.
    rapor.degiskenAyarla(
        QStringLiteral("CariAdres"),
        unmapTurkishLetters(QStringLiteral("%1 %2 / %3")
                                .arg(b.value(4).toString(), b.value(6).toString(), b.value(5).toString())
                                .trimmed()));
    rapor.degiskenAyarla(QStringLiteral("Aciklama"), unmapTurkishLetters(b.value(1).toString()));
    rapor.degiskenAyarla(QStringLiteral("Toplam"), paraMetni(b.value(2).toDouble()));
    // finish() frees the header result before the line query runs on the same connection.
    b.finish();

    sql::Query l(m_ortam->db());
    // Order lines come in control-number order and dispatch lines in SIRA order, both matched on
    // the customer code stored in STHAR_ACIKLAMA.
    l.prepare(
        siparis
            ? QStringLiteral("SELECT L.STOK_KODU, S.STOK_ADI, L.STHAR_GCMIK, L.STHAR_NF FROM TBLSIPATRA L "
                             "LEFT JOIN TBLSTSABIT S ON S.STOK_KODU = L.STOK_KODU WHERE L.SUBE_KODU = :SUBE "
                             "AND L.FISNO = :NO AND L.STHAR_ACIKLAMA = :CARI ORDER BY L.STRA_SIPKONT")
            : QStringLiteral("SELECT L.STOK_KODU, S.STOK_ADI, L.STHAR_GCMIK, L.STHAR_NF FROM TBLSTHAR L "
                             "LEFT JOIN TBLSTSABIT S ON S.STOK_KODU = L.STOK_KODU WHERE L.SUBE_KODU = :SUBE "
                             "AND L.STHAR_FTIRSIP = '3' AND L.FISNO = :NO AND L.STHAR_ACIKLAMA = :CARI "
                             "ORDER BY L.SIRA"));
    l.bind(QStringLiteral("SUBE"), m_ortam->sube);
    l.bind(QStringLiteral("NO"), belgeNo);
    l.bind(QStringLiteral("CARI"), cariKod);
    if (!l.exec())
        return l.error();
    RaporVerisi veri;
    veri.alanlar = {QStringLiteral("STOK_KODU"), QStringLiteral("STOK_ADI"), QStringLiteral("MIKTAR"),
                    QStringLiteral("NF"), QStringLiteral("TUTAR")};
    while (l.next()) {
        const double miktar = l.value(2).toDouble();
        const double nf = l.value(3).toDouble();
        // Each line's amount is computed here as quantity times net price, not read from the
        // database.
        veri.satirlar.append(
            {l.value(0), unmapTurkishLetters(l.value(1).toString()), miktar, nf, miktar * nf});
    }
    if (l.error().isError())
        return l.error();
    rapor.veriBagla(std::move(veri));
    // The printer function's result becomes the result of the call.
    return m_ortam->ayarlar.yazici(rapor);
}

class SqlKernel : public Kernel {
public:
    explicit SqlKernel(SqlErpAyarlari ayarlar)
        : m_ayarlar(std::move(ayarlar)) {}

    Result<std::unique_ptr<Sirket>> sirketAc(const SirketBilgisi& bilgi) override {
        // Without a connection function the handle is invalid and therefore not open, so the same
        // error follows.
        QSqlDatabase db = m_ayarlar.baglanti ? m_ayarlar.baglanti() : QSqlDatabase();
        if (!db.isOpen())
            return hata(QStringLiteral("Şirket bağlantısı açık değil"));
        sql::Query q(db);
        // The branch must have a row in the document parameters; a count of 0 refuses the opening.
        q.prepare(QStringLiteral("SELECT COUNT(*) AS N FROM TBLSFATUPRM WHERE SUBE_KODU = :SUBE"));
        q.bind(QStringLiteral("SUBE"), bilgi.sube);
        if (!q.exec() || !q.next())
            return q.error().isError() ? q.error() : hata(QStringLiteral("Şirket açılamadı"));
        if (sql::toInt(q.value(0)) == 0)
            return hata(
                QStringLiteral("%1 şirketinde %2 numaralı şube yok").arg(bilgi.sirket).arg(bilgi.sube));
        // The Ortam copies the settings, the branch and the ERP user; this binding does not read
        // the other fields of bilgi.
        auto ortam = std::make_shared<Ortam>();
        ortam->ayarlar = m_ayarlar;
        ortam->sube = bilgi.sube;
        ortam->kullanici = bilgi.kullanici;
        return std::unique_ptr<Sirket>(std::make_unique<SqlSirket>(std::move(ortam)));
    }

private:
    SqlErpAyarlari m_ayarlar;
};

} // namespace

KernelFabrikasi sqlErpFabrikasi(SqlErpAyarlari ayarlar) {
    // The settings are captured by value, and each call makes a new kernel from that same copy.
    return [ayarlar = std::move(ayarlar)]() -> Result<std::unique_ptr<Kernel>> {
        return std::unique_ptr<Kernel>(std::make_unique<SqlKernel>(ayarlar));
    };
}

KernelFabrikasi erpBaglantisi(const QString& ad, SqlErpAyarlari ayarlar) {
    // An empty name, or "sql" in any case, picks this binding. Any other name yields a factory
    // whose every call fails with the name in its text, which KernelCreate then shows.
    if (ad.isEmpty() || ad.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
        return sqlErpFabrikasi(std::move(ayarlar));
    return [ad]() -> Result<std::unique_ptr<Kernel>> {
        return hata(QStringLiteral("Bilinmeyen ERP bağlantısı: %1").arg(ad));
    };
}

} // namespace erp
