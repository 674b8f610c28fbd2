/*
 * Implements the watch-list calls as prepared statements. Each call takes a connection from the
 * Baglanti function and uses the current user's customer code. Reads map each result row into
 * Gelen, Satir or a table keyed by column names, and writes hand back the statement's error.
 * sepeteEkle() is the only call with its own transaction. It refuses to run while one is already
 * open, then deletes watch rows and inserts basket lines with TSepetDeposu's insert statement,
 * rolling everything back on the first failure.
 */
#include "TakipListesi.h"

#include "ProgramUser.h"
#include "SepetDeposu.h"
#include "SqlHelper.h"

namespace {

// A null customer code is bound as an empty string rather than as a null value.
QString metin(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// True when the driver's native code contains either of the two codes checked; contains() also
// matches when the code sits inside longer text.
bool ciftSatir(const sql::Error& e) {
    return e.nativeCode.contains(QLatin1String("2627")) || e.nativeCode.contains(QLatin1String("2601"));
}

} // namespace

// Two lines: the second begins with "and", so they are joined with a line
// break (glued, "vw_liste.stok_koduand" would not parse).
const QString TTakipListesi::kDenetimSql = QStringLiteral(
    "select inckeyno,vw_liste.stok_kodu,stok_adi,miktar,stok_durum,onay,MARKA,URETICI_KODU from "
    "tb_stoktakiplistesi,vw_liste where tb_stoktakiplistesi.stok_kodu=vw_liste.stok_kodu\n"
    "and cari_kodu=:cari_kodu and stok_durum  IN ('1VAR','2KRT')");

TTakipListesi::TTakipListesi(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user) {}

Result<TTakipListesi::Ekleme> TTakipListesi::ekle(const QString& stokKodu, int miktar) const {
    // The range is checked before any connection is taken: for example, 0 or 1,000,001 returns
    // MiktarGecersiz with no query run.
    if (miktar < kEnAzMiktar || miktar > kEnCokMiktar)
        return Ekleme::MiktarGecersiz;
    // The connection is taken once, so the lookup and the insert run on the same one.
    const QSqlDatabase db = m_baglanti();
    {
        // The lookup query is scoped so that it is finished before the insert is prepared on the
        // same connection.
        sql::Query q(db);
        q.prepare(QStringLiteral(
            "SELECT STOK_KODU FROM TB_STOKTAKIPLISTESI WHERE CARI_KODU=:CARIKODU AND STOK_KODU=:STOKKODU"));
        q.bind(QStringLiteral("CARIKODU"), metin(m_user.CariKodu));
        q.bind(QStringLiteral("STOKKODU"), stokKodu);
        if (!q.exec())
            return q.error();
        // Any row means this customer already watches the product.
        if (q.next())
            return Ekleme::ZatenVar;
        // next() returns false both at the end of the rows and on a fetch error, and this check
        // tells the two apart.
        if (q.error().isError())
            return q.error();
    }
    sql::Query q(db);
    q.prepare(QStringLiteral("INSERT INTO tb_stoktakiplistesi (CARI_KODU,STOK_KODU,MIKTAR) VALUES "
                             "(:CARI_KODU,:STOK_KODU,:MIKTAR)"));
    q.bind(QStringLiteral("CARI_KODU"), metin(m_user.CariKodu));
    q.bind(QStringLiteral("STOK_KODU"), stokKodu);
    q.bind(QStringLiteral("MIKTAR"), static_cast<double>(miktar));
    if (q.exec())
        return Ekleme::Eklendi;
    // A duplicate-key error means another terminal inserted the same customer and product after
    // the lookup. It is reported as ZatenVar, not as an error.
    if (ciftSatir(q.error()))
        return Ekleme::ZatenVar;
    return q.error();
}

Result<QList<TTakipListesi::Gelen>> TTakipListesi::gelenler() const {
    sql::Query q(m_baglanti());
    q.prepare(kDenetimSql);
    q.bind(QStringLiteral("cari_kodu"), metin(m_user.CariKodu));
    if (!q.exec())
        return q.error();
    QList<Gelen> l;
    while (q.next()) {
        Gelen g;
        g.inckeyno = sql::toInt(q.value(QStringLiteral("inckeyno")));
        g.stokKodu = q.value(QStringLiteral("stok_kodu")).toString();
        g.stokAdi = q.value(QStringLiteral("stok_adi")).toString();
        g.miktar = q.value(QStringLiteral("miktar")).toDouble();
        g.stokDurum = q.value(QStringLiteral("stok_durum")).toString();
        // Only a value of exactly 1 counts as ticked.
        g.onay = sql::toInt(q.value(QStringLiteral("onay"))) == 1;
        g.marka = q.value(QStringLiteral("MARKA")).toString();
        g.ureticiKodu = q.value(QStringLiteral("URETICI_KODU")).toString();
        l << g;
    }
    // A fetch error part-way through discards the rows read so far.
    if (q.error().isError())
        return q.error();
    return l;
}

Result<void> TTakipListesi::onayYaz(int inckeyno, bool onay) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("UPDATE tb_stoktakiplistesi SET onay=:ONAY WHERE INCKEYNO=:KEY"));
    q.bind(QStringLiteral("ONAY"), onay ? 1 : 0);
    q.bind(QStringLiteral("KEY"), inckeyno);
    q.exec();
    return q.error();
}

Result<int> TTakipListesi::sepeteEkle(const QList<Gelen>& secilenler) const {
    // Held as a non-const copy because transaction(), commit() and rollback() are called on it.
    QSqlDatabase db = m_baglanti();
    {
        // Work of another operation must not be committed with this one.
        sql::Query q(db);
        if (!q.exec(QStringLiteral("SELECT @@TRANCOUNT AS N")))
            return q.error();
        // A count query that returns no row is also refused, with its own transaction error when
        // the driver reports none.
        if (!q.next())
            return q.error().isError()
                       ? q.error()
                       : sql::Error::make(QSqlError::TransactionError, QStringLiteral("@@TRANCOUNT"));
        // A count above 0 means a transaction is already open on this connection, so the call
        // stops before starting its own.
        if (sql::toInt(q.value(QStringLiteral("N"))) > 0)
            return sql::Error::make(QSqlError::TransactionError,
                                    QStringLiteral("Açık bir işlem varken sepete eklenemez."));
    }
    if (!db.transaction())
        return sql::Error::fromQt(db.lastError());
    // The basket store is given a function that returns this same connection. Here it only
    // supplies the representative flag, the representative code and the record id bound below.
    const TSepetDeposu sepet([db] { return db; }, m_user);
    int eklenen = 0;
    for (const Gelen& g : secilenler) {
        // The delete comes before the insert: its affected-row count decides whether this arrival
        // is still owed a basket line, so two terminals moving the same row add it only once.
        sql::Query sil(db);
        sil.prepare(QStringLiteral("DELETE FROM tb_stoktakiplistesi where INCKEYNO=:KEY"));
        sil.bind(QStringLiteral("KEY"), g.inckeyno);
        if (!sil.exec()) {
            const sql::Error e = sil.error();
            // The error is kept before rolling back. Every failure undoes the deletes and inserts
            // already done for earlier rows.
            db.rollback();
            return e;
        }
        // Another terminal moved the row meanwhile: its line is in the
        // basket already.
        if (sil.numRowsAffected() < 1)
            continue;
        sql::Query q(db);
        q.prepare(TSepetDeposu::ekleSql());
        q.bind(QStringLiteral("cari_kodu"), metin(m_user.CariKodu));
        q.bind(QStringLiteral("stok_kodu"), g.stokKodu);
        q.bind(QStringLiteral("miktar"), g.miktar);
        q.bind(QStringLiteral("plasiyermi"), sepet.plasiyermi());
        q.bind(QStringLiteral("plasiyer_kodu"), sepet.plasiyerKodu());
        q.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
        q.bind(QStringLiteral("cep_isk"), 0.0);
        q.bind(QStringLiteral("kayit_id"), sepet.kayitId());
        q.bind(QStringLiteral("sp_not"), QStringLiteral(""));
        q.bind(QStringLiteral("OZELFIYAT"), 0.0);
        if (!q.exec()) {
            const sql::Error e = q.error();
            db.rollback();
            return e;
        }
        // Only rows whose delete removed something are counted: for example, three selected rows
        // with one already moved returns 2.
        ++eklenen;
    }
    // A failed commit is followed by a rollback, so the transaction does not stay open on the
    // connection.
    if (!db.commit()) {
        const sql::Error e = sql::Error::fromQt(db.lastError());
        db.rollback();
        return e;
    }
    return eklenen;
}

Result<QList<TTakipListesi::Satir>> TTakipListesi::liste() const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_TakipListesi :CARIKOD"));
    q.bind(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    if (!q.exec())
        return q.error();
    QList<Satir> l;
    while (q.next()) {
        Satir s;
        s.inckeyno = sql::toInt(q.value(QStringLiteral("INCKEYNO")));
        s.stokKodu = q.value(QStringLiteral("STOK_KODU")).toString();
        s.stokAdi = q.value(QStringLiteral("STOK_ADI")).toString();
        s.marka = q.value(QStringLiteral("MARKA")).toString();
        s.ureticiKodu = q.value(QStringLiteral("URETICI_KODU")).toString();
        s.miktar = q.value(QStringLiteral("MIKTAR")).toDouble();
        s.stokDurum = q.value(QStringLiteral("STOK_DURUM")).toString();
        l << s;
    }
    if (q.error().isError())
        return q.error();
    return l;
}

Result<void> TTakipListesi::satirSil(int inckeyno) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("DELETE FROM tb_stoktakiplistesi where INCKEYNO=:KEY"));
    q.bind(QStringLiteral("KEY"), inckeyno);
    q.exec();
    return q.error();
}

const QStringList& TTakipListesi::tumListeKolonlari() {
    static const QStringList k = {
        QStringLiteral("CARI_KOD"),     QStringLiteral("CARI_ISIM"),    QStringLiteral("STOK_KODU"),
        QStringLiteral("STOK_ADI"),     QStringLiteral("URETICI_KODU"), QStringLiteral("PLASIYER_KODU"),
        QStringLiteral("KAYIT_ZAMANI"), QStringLiteral("MARKA"),
    };
    return k;
}

Result<TTakipListesi::Tablo> TTakipListesi::tumListe() const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("EXEC ap_TakipListesiTum :PLASIYERKODU"));
    // An empty representative code is bound as a typed null string; otherwise the code itself is
    // bound.
    q.bind(QStringLiteral("PLASIYERKODU"), m_user.CariPlasiyerKodu.isEmpty()
                                               ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(m_user.CariPlasiyerKodu));
    if (!q.exec())
        return q.error();
    Tablo t;
    // Cells are read by the names in tumListeKolonlari(), so each row list lines up by position
    // with t.kolonlar.
    t.kolonlar = tumListeKolonlari();
    while (q.next()) {
        QList<QVariant> satir;
        for (const QString& k : t.kolonlar)
            satir << q.value(k);
        t.satirlar << satir;
    }
    if (q.error().isError())
        return q.error();
    return t;
}
