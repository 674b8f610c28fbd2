/*
 * Looks up part numbers and writes basket lines through temporary tables of the session. Each
 * attempt recreates its table, fills it with multi-row bound inserts in chunks, then runs one
 * stored procedure and reads its rows by position. One database handle from m_baglanti is used for
 * all statements of an attempt, so the table and procedure share a session. bul and yaz repeat an
 * attempt once, only after a connection error the refresher reports as repaired; m_gidisDonus
 * counts every statement executed.
 */
#include "HizliSiparisDeposu.h"

#include "ProgramUser.h"
#include "SqlHelper.h"

#include <cmath>

namespace {

QString metin(const QString& s) {
    // A null string is bound as an empty one, so the NOT NULL columns and the procedure parameters
    // get text, not a null value.
    return s.isNull() ? QStringLiteral("") : s;
}

int tamsayi(const QVariant& v) {
    // Rounds to the nearest whole number: 11.6 gives 12 and 2.5 gives 3. A null or non-numeric
    // value gives 0.
    return int(std::lround(v.toDouble()));
}

// "INSERT INTO <tablo> (<kolonlar>) VALUES (:a0,:b0),(:a1,:b1),..." for n
// rows; the placeholders are the column letters and the row.
QString cokluEkle(const QString& tablo, const QStringList& kolonlar, int n) {
    // For table "#T", columns SATIR and KOD, and n = 2 this gives "INSERT INTO #T (SATIR,KOD)
    // VALUES (:a0,:b0),(:a1,:b1)". Placeholder letters start at 'a' per column.
    QString s = QStringLiteral("INSERT INTO ") + tablo + QStringLiteral(" (") + kolonlar.join(u',') +
                QStringLiteral(") VALUES ");
    s.reserve(s.size() + n * kolonlar.size() * 8);
    for (int i = 0; i < n; ++i) {
        s += i ? QStringLiteral(",(") : QStringLiteral("(");
        for (int k = 0; k < kolonlar.size(); ++k) {
            if (k)
                s += u',';
            s += u':';
            s += QChar(u'a' + k);
            s += QString::number(i);
        }
        s += u')';
    }
    return s;
}

QString yer(int kolon, int satir) {
    // Must produce the same names as cokluEkle: yer(1, 3) is "b3".
    return QChar(u'a' + kolon) + QString::number(satir);
}

// Dropping first makes a second attempt in the same session start from an empty table. SATIR is
// the key, so two searches with one line number make the insert fail.
const QString kGirdiTablosu =
    QStringLiteral("IF OBJECT_ID(N'tempdb..#HIZLI_GIRDI') IS NOT NULL DROP TABLE #HIZLI_GIRDI;\n"
                   "CREATE TABLE #HIZLI_GIRDI (SATIR INT NOT NULL PRIMARY KEY, KOD NVARCHAR(100) NOT NULL, "
                   "ANAHTAR NVARCHAR(100) NULL);");
// STOK_KODU is the key, so a batch must carry each product once, which degerlendir's merge
// provides.
const QString kSepetTablosu = QStringLiteral(
    "IF OBJECT_ID(N'tempdb..#HIZLI_SEPET') IS NOT NULL DROP TABLE #HIZLI_SEPET;\n"
    "CREATE TABLE #HIZLI_SEPET (STOK_KODU VARCHAR(35) NOT NULL PRIMARY KEY, MIKTAR FLOAT NOT NULL, "
    "SP_NOT NVARCHAR(250) NULL);");

} // namespace

THizliSiparisDeposu::THizliSiparisDeposu(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user) {}

Result<QList<THizliSiparisDeposu::Urun>> THizliSiparisDeposu::bul(const QList<Arama>& aramalar) {
    Result<QList<Urun>> r = bulBirKez(aramalar);
    // Only a lost connection is retried, and only when the refresher reports it open again; other
    // errors return as they are.
    if (!r && r.error().isConnectionError() && m_yenile && m_yenile())
        r = bulBirKez(aramalar);
    return r;
}

Result<QList<THizliSiparisDeposu::Urun>> THizliSiparisDeposu::bulBirKez(const QList<Arama>& aramalar) {
    const QSqlDatabase db = m_baglanti();
    {
        sql::Query q(db);
        ++m_gidisDonus;
        if (!q.exec(kGirdiTablosu))
            return q.error();
    }
    const QStringList kolonlar = {QStringLiteral("SATIR"), QStringLiteral("KOD")};
    // 2500 searches are sent as three inserts of 1000, 1000 and 500 rows.
    for (qsizetype bas = 0; bas < aramalar.size(); bas += kGirdiParcasi) {
        const int n = int(std::min<qsizetype>(kGirdiParcasi, aramalar.size() - bas));
        sql::Query q(db);
        q.prepare(cokluEkle(QStringLiteral("#HIZLI_GIRDI"), kolonlar, n));
        for (int i = 0; i < n; ++i) {
            const Arama& a = aramalar[bas + i];
            q.bind(yer(0, i), a.satir);
            q.bind(yer(1, i), metin(a.kod));
        }
        ++m_gidisDonus;
        if (!q.exec())
            return q.error();
    }

    sql::Query q(db);
    // The result columns are read by position 0 to 18, so their order must match the procedure's
    // result.
    q.prepare(QStringLiteral("EXEC ap_HizliSiparisBul :CARIKOD"));
    q.bind(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    ++m_gidisDonus;
    if (!q.exec())
        return q.error();
    QList<Urun> sonuc;
    sonuc.reserve(aramalar.size());
    while (q.next()) {
        Urun u;
        u.satir = tamsayi(q.value(0));
        u.stokKodu = q.value(1).toString();
        u.kaynak = tamsayi(q.value(2));
        u.stokAdi = q.value(3).toString();
        u.marka = q.value(4).toString();
        u.ureticiKodu = q.value(5).toString();
        u.listeFiat = q.value(6).toDouble();
        u.netFiat = q.value(7).toDouble();
        u.kdvliNetFiyat = q.value(8).toDouble();
        u.stokDurum = q.value(9).toString();
        u.stokDurum1 = q.value(10).toString();
        u.stokDurum2 = q.value(11).toString();
        u.fabrikaDurum = tamsayi(q.value(12));
        u.minSiparis = tamsayi(q.value(13));
        u.koliAdedi = tamsayi(q.value(14));
        u.birim = q.value(15).toString();
        u.uyari = q.value(16).toString();
        u.sepetInckeyno = tamsayi(q.value(17));
        u.sepetMiktar = q.value(18).toDouble();
        sonuc << std::move(u);
    }
    // Checked after reading, so a failure while fetching rows is returned rather than a partial
    // list.
    if (q.error().isError())
        return q.error();
    return sonuc;
}

Result<QList<THizliSiparisDeposu::Yazilan>> THizliSiparisDeposu::yaz(const QList<Yazim>& satirlar) {
    Result<QList<Yazilan>> r = yazBirKez(satirlar);
    // Writing the same lines again is harmless: when the first attempt
    // reached the server before the connection broke, the lines are
    // updated to the same values.
    if (!r && r.error().isConnectionError() && m_yenile && m_yenile())
        r = yazBirKez(satirlar);
    return r;
}

Result<QList<THizliSiparisDeposu::Yazilan>> THizliSiparisDeposu::yazBirKez(const QList<Yazim>& satirlar) {
    const QSqlDatabase db = m_baglanti();
    {
        sql::Query q(db);
        ++m_gidisDonus;
        if (!q.exec(kSepetTablosu))
            return q.error();
    }
    const QStringList kolonlar = {QStringLiteral("STOK_KODU"), QStringLiteral("MIKTAR"),
                                  QStringLiteral("SP_NOT")};
    for (qsizetype bas = 0; bas < satirlar.size(); bas += kSepetParcasi) {
        const int n = int(std::min<qsizetype>(kSepetParcasi, satirlar.size() - bas));
        sql::Query q(db);
        q.prepare(cokluEkle(QStringLiteral("#HIZLI_SEPET"), kolonlar, n));
        for (int i = 0; i < n; ++i) {
            const Yazim& y = satirlar[bas + i];
            q.bind(yer(0, i), metin(y.stokKodu));
            q.bind(yer(1, i), y.miktar);
            // Without a note, a typed null string is bound, so SP_NOT is null.
            q.bind(yer(2, i), y.notVar ? QVariant(metin(y.spNot)) : QVariant(QMetaType(QMetaType::QString)));
        }
        ++m_gidisDonus;
        if (!q.exec())
            return q.error();
    }

    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_HizliSiparisSepeteYaz :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,"
                             ":KAYIT_ID"));
    q.bind(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    q.bind(QStringLiteral("PLASIYERMI"), metin(m_user.Plasiyermi));
    q.bind(QStringLiteral("PLASIYERKODU"), metin(m_user.PlasiyerKodu));
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    // KAYIT_ID carries the salesman code for a salesman user, otherwise the customer code.
    q.bind(QStringLiteral("KAYIT_ID"),
           m_user.plasiyerMi() ? metin(m_user.PlasiyerKodu) : metin(m_user.CariKodu));
    ++m_gidisDonus;
    if (!q.exec())
        return q.error();
    QList<Yazilan> sonuc;
    sonuc.reserve(satirlar.size());
    while (q.next()) {
        Yazilan y;
        y.stokKodu = q.value(0).toString();
        y.inckeyno = tamsayi(q.value(1));
        y.yeni = sql::toBool(q.value(2));
        sonuc << std::move(y);
    }
    if (q.error().isError())
        return q.error();
    return sonuc;
}
