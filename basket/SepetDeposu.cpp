/*
 * Reads and writes the current user's tb_sepet lines through prepared statements and stored
 * procedures, each on a fresh query from the connection callback. yaz writes one line: it updates
 * a known key or inserts, and settles races with other writers by switching between the two.
 * listele returns the rows as values in listeKolonlari order, plus the procedure's output totals.
 * Every call binds the same identity (customer, representative flag and code, terminal) with null
 * texts made empty, so the user-scoped filters match.
 */
#include "SepetDeposu.h"

#include "ProgramUser.h"
#include "SqlHelper.h"
#include "StokBilgi.h"

namespace {

// A bound text is never NULL: an empty representative code is stored as ''
// so that the user-basket comparisons match it.
QString metin(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

bool ciftSatir(const sql::Error& e) {
    // Looks for either of two listed codes in the driver's native error; ekle treats such a
    // failure as the product already being in the basket.
    return e.nativeCode.contains(QLatin1String("2627")) || e.nativeCode.contains(QLatin1String("2601"));
}

const QString kEkle = QStringLiteral(
    "insert into tb_sepet "
    "(cari_kodu,stok_kodu,miktar,plasiyermi,plasiyer_kodu,terminal_no,cep_isk,kayit_id,sp_not,"
    "OZELFIYAT) values "
    "(:cari_kodu,:stok_kodu,:miktar,:plasiyermi,:plasiyer_kodu,:terminal_no,:cep_isk,:kayit_id,"
    ":sp_not,:OZELFIYAT)");
const QString kGuncelle = QStringLiteral("update tb_sepet set miktar=:miktar, cep_isk=:cep_isk, "
                                         "plasiyermi=:plasiyermi, plasiyer_kodu=:plasiyer_kodu, "
                                         "terminal_no=:terminal_no, kayit_id=:kayit_id, sp_not =:sp_not, "
                                         "OZELFIYAT =:OZELFIYAT where inckeyno =:inckeyno");
// Appended after an existing where clause, this narrows the statement to lines of this user on
// this terminal. Its three parameters are bound only when it is appended.
const QString kKullaniciSatirlari = QStringLiteral(
    "\nand plasiyermi=:plasiyermi and plasiyer_kodu=:plasiyer_kodu and terminal_no=:terminal_no");

} // namespace

const QString& TSepetDeposu::ekleSql() {
    return kEkle;
}

const QStringList& TSepetDeposu::listeKolonlari() {
    // The order fixes each value's index in a listed row: listele reads columns in this order, and
    // TSepet::deger looks a name's position up here.
    static const QStringList k = {
        QStringLiteral("INCKEYNO"),       QStringLiteral("sp_onay"),       QStringLiteral("stok_kodu"),
        QStringLiteral("STOK_ADI"),       QStringLiteral("IMG"),           QStringLiteral("sp_not"),
        QStringLiteral("sepet_kayit"),    QStringLiteral("uretici_kodu"),  QStringLiteral("kayit_zamani"),
        QStringLiteral("marka"),          QStringLiteral("muadil"),        QStringLiteral("muadil_kod"),
        QStringLiteral("miktar"),         QStringLiteral("stok_durum"),    QStringLiteral("stok_durum1"),
        QStringLiteral("stok_durum2"),    QStringLiteral("stok_durum3"),   QStringLiteral("TSTOKDURUM"),
        QStringLiteral("STOK_BAKIYE"),    QStringLiteral("STOK_BAKIYE1"),  QStringLiteral("STOK_BAKIYE2"),
        QStringLiteral("STOK_BAKIYE3"),   QStringLiteral("olcu_br1"),      QStringLiteral("Liste_fiat"),
        QStringLiteral("ORAN1"),          QStringLiteral("ORAN2"),         QStringLiteral("ORAN3"),
        QStringLiteral("ORAN4"),          QStringLiteral("ORAN5"),         QStringLiteral("ORAN6"),
        QStringLiteral("ORAN7"),          QStringLiteral("cep_isk"),       QStringLiteral("OZELFIYAT"),
        QStringLiteral("NETMALIYET"),     QStringLiteral("KDVNETMALIYET"), QStringLiteral("NETTOPLAM"),
        QStringLiteral("KDVLINETTOPLAM"), QStringLiteral("raf_kodu"),      QStringLiteral("KAMPANYA"),
        QStringLiteral("RENK1"),
    };
    return k;
}

TSepetDeposu::TSepetDeposu(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user) {}

QString TSepetDeposu::plasiyermi() const {
    return metin(m_user.Plasiyermi);
}
QString TSepetDeposu::plasiyerKodu() const {
    return metin(m_user.PlasiyerKodu);
}
QString TSepetDeposu::kayitId() const {
    // A representative's lines are tagged with the representative code; anyone else's with the
    // customer code.
    return m_user.plasiyerMi() ? plasiyerKodu() : metin(m_user.CariKodu);
}

Result<std::optional<TSepetDeposu::MevcutSatir>> TSepetDeposu::mevcutSatir(const QString& stokKodu) const {
    sql::Query q(m_baglanti());
    q.prepare(TStokBilgi::kSepetKotrolSql);
    q.bind(QStringLiteral("stok_kodu"), stokKodu);
    q.bind(QStringLiteral("cari_kodu"), metin(m_user.CariKodu));
    if (!q.exec())
        return q.error();
    // Only the first row is used; no row means the product is not in this customer's basket,
    // unless the fetch failed.
    if (!q.next())
        return q.error().isError() ? Result<std::optional<MevcutSatir>>(q.error())
                                   : Result<std::optional<MevcutSatir>>(std::nullopt);
    MevcutSatir s;
    s.inckeyno = sql::toInt(q.value(QStringLiteral("inckeyno")));
    s.miktar = q.value(QStringLiteral("miktar")).toDouble();
    s.cepIsk = q.value(QStringLiteral("cep_isk")).toDouble();
    s.kayitId = q.value(QStringLiteral("kayit_id")).toString();
    s.spNot = q.value(QStringLiteral("sp_not")).toString();
    s.ozelFiyat = q.value(QStringLiteral("OZELFIYAT")).toDouble();
    // Checked again after the values are read, so a failure while reading them is not returned as
    // a line.
    if (q.error().isError())
        return q.error();
    return std::optional<MevcutSatir>(s);
}

Result<int> TSepetDeposu::ekle(const Yazim& y) const {
    sql::Query q(m_baglanti());
    q.prepare(kEkle);
    q.bind(QStringLiteral("cari_kodu"), metin(m_user.CariKodu));
    q.bind(QStringLiteral("stok_kodu"), y.stokKodu);
    q.bind(QStringLiteral("miktar"), y.miktar);
    q.bind(QStringLiteral("plasiyermi"), plasiyermi());
    q.bind(QStringLiteral("plasiyer_kodu"), plasiyerKodu());
    q.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
    q.bind(QStringLiteral("cep_isk"), y.cepIsk);
    q.bind(QStringLiteral("kayit_id"), kayitId());
    q.bind(QStringLiteral("sp_not"), metin(y.spNot));
    q.bind(QStringLiteral("OZELFIYAT"), y.ozelFiyat);
    // Gives 1 for an inserted line, 0 when the insert failed as a duplicate, and the error
    // otherwise.
    if (q.exec())
        return 1;
    if (ciftSatir(q.error()))
        return 0;
    return q.error();
}

Result<int> TSepetDeposu::guncelle(const Yazim& y) const {
    sql::Query q(m_baglanti());
    q.prepare(kGuncelle);
    q.bind(QStringLiteral("miktar"), y.miktar);
    q.bind(QStringLiteral("cep_isk"), y.cepIsk);
    q.bind(QStringLiteral("plasiyermi"), plasiyermi());
    q.bind(QStringLiteral("plasiyer_kodu"), plasiyerKodu());
    q.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
    q.bind(QStringLiteral("kayit_id"), kayitId());
    q.bind(QStringLiteral("sp_not"), metin(y.spNot));
    q.bind(QStringLiteral("OZELFIYAT"), y.ozelFiyat);
    q.bind(QStringLiteral("inckeyno"), y.kayitNumarasi);
    if (!q.exec())
        return q.error();
    // An affected count of 0 tells yazBirKez that no line with that key is left.
    return q.numRowsAffected();
}

Result<void> TSepetDeposu::yaz(const Yazim& y) const {
    // Tries once more only after a connection error, and only when the refresh callback is set and
    // reports success. Other errors return at once.
    Result<void> r = yazBirKez(y);
    if (!r && r.error().isConnectionError() && m_yenile && m_yenile())
        r = yazBirKez(y);
    return r;
}

Result<void> TSepetDeposu::yazBirKez(const Yazim& y) const {
    Yazim yazim = y;
    // Each turn either writes or learns that the line appeared or vanished
    // meanwhile; a few turns settle any race between two writers.
    for (int tur = 0; tur < 4; ++tur) {
        if (yazim.kayitNumarasi > 0) {
            const Result<int> degisen = guncelle(yazim);
            if (!degisen)
                return degisen.error();
            if (*degisen > 0)
                return {};
            yazim.kayitNumarasi = 0; // deleted by another user: insert it again
        }
        const Result<int> eklendi = ekle(yazim);
        if (!eklendi)
            return eklendi.error();
        if (*eklendi > 0)
            return {};
        // Another user (or this confirm before a lost reply) put the
        // product in: update that line.
        const auto mevcut = mevcutSatir(yazim.stokKodu);
        if (!mevcut)
            return mevcut.error();
        if (*mevcut)
            yazim.kayitNumarasi = (*mevcut)->inckeyno;
    }
    return sql::Error::make(
        QSqlError::TransactionError,
        QStringLiteral("Sepet satırı yazılamadı: satır başka kullanıcılarca değiştiriliyor."));
}

Result<TSepetDeposu::Liste> TSepetDeposu::listele(bool tumSepet) const {
    // TUMU chooses the whole customer basket or only this user's lines, and KAYIT_ID goes as a
    // null text. The four totals come back as output parameters.
    sql::Call c(m_baglanti(), QStringLiteral("ap_Sepet"));
    c.in(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    c.in(QStringLiteral("PLASIYERMI"), plasiyermi());
    c.in(QStringLiteral("PLASIYERKODU"), plasiyerKodu());
    c.in(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    c.in(QStringLiteral("TUMU"), tumSepet);
    c.out(QStringLiteral("BRUTTUTAR"), QMetaType::Double);
    c.out(QStringLiteral("SATIRISK"), QMetaType::Double);
    c.out(QStringLiteral("TOPLAMISK"), QMetaType::Double);
    c.out(QStringLiteral("KDV"), QMetaType::Double);
    c.in(QStringLiteral("KAYIT_ID"), QVariant(QMetaType(QMetaType::QString)));
    if (!c.exec())
        return c.error();
    Liste l;
    l.kolonlar = listeKolonlari();
    while (c.next()) {
        // Each row is stored as plain values in listeKolonlari order, sized to the column list.
        QList<QVariant> satir;
        satir.reserve(l.kolonlar.size());
        for (const QString& kolon : l.kolonlar)
            satir << c.value(kolon);
        l.satirlar << std::move(satir);
    }
    if (c.error().isError())
        return c.error();
    // The totals are read only after every row has been fetched. The error is checked again so
    // that a failed read of them is not returned as a listing.
    l.toplamlar.brutTutar = c.output(QStringLiteral("BRUTTUTAR")).toDouble();
    l.toplamlar.satirIsk = c.output(QStringLiteral("SATIRISK")).toDouble();
    l.toplamlar.toplamIsk = c.output(QStringLiteral("TOPLAMISK")).toDouble();
    l.toplamlar.kdv = c.output(QStringLiteral("KDV")).toDouble();
    if (c.error().isError())
        return c.error();
    return l;
}

Result<std::optional<TSepetDeposu::Karsilanabilir>> TSepetDeposu::karsilanabilir(bool tumSepet) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral(
        "EXEC ap_SepetKarsilanabilirTutar :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:TUMU"));
    q.bind(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    q.bind(QStringLiteral("PLASIYERMI"), plasiyermi());
    q.bind(QStringLiteral("PLASIYERKODU"), plasiyerKodu());
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    q.bind(QStringLiteral("TUMU"), tumSepet);
    if (!q.exec())
        return q.error();
    // No row means there are no satisfiable totals, not an error; TSepet then leaves the box
    // without values.
    if (!q.next())
        return q.error().isError() ? Result<std::optional<Karsilanabilir>>(q.error())
                                   : Result<std::optional<Karsilanabilir>>(std::nullopt);
    Karsilanabilir k;
    k.toplam = q.value(QStringLiteral("TOPLAMTUTAR")).toDouble();
    k.kdv = q.value(QStringLiteral("KDVTUTAR")).toDouble();
    if (q.error().isError())
        return q.error();
    return std::optional<Karsilanabilir>(k);
}

Result<void> TSepetDeposu::tumunuOnayla(bool onay, bool tumSepet) const {
    sql::Query q(m_baglanti());
    // With tumSepet, every line of the customer is approved or cleared; otherwise the user filter
    // keeps it to this user's lines on this terminal.
    q.prepare(QStringLiteral("update tb_sepet set sp_onay=:onay where cari_kodu=:cari_kodu") +
              (tumSepet ? QString() : kKullaniciSatirlari));
    q.bind(QStringLiteral("onay"), onay ? 1 : 0);
    q.bind(QStringLiteral("cari_kodu"), metin(m_user.CariKodu));
    if (!tumSepet) {
        q.bind(QStringLiteral("plasiyermi"), plasiyermi());
        q.bind(QStringLiteral("plasiyer_kodu"), plasiyerKodu());
        q.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
    }
    q.exec();
    // The exec result itself is not tested; the returned Result is built from q.error() after it.
    return q.error();
}

Result<void> TSepetDeposu::satirOnayla(int inckeyno, bool onay) const {
    sql::Query q(m_baglanti());
    q.prepare(QStringLiteral("update tb_sepet set sp_onay=:sp_onay where inckeyno=:inckeyno"));
    q.bind(QStringLiteral("sp_onay"), onay ? 1 : 0);
    q.bind(QStringLiteral("inckeyno"), inckeyno);
    q.exec();
    return q.error();
}

Result<void> TSepetDeposu::satirSil(int inckeyno) const {
    sql::Query q(m_baglanti());
    // The key alone selects the line to delete, with no user filter.
    q.prepare(QStringLiteral("EXEC ap_SepetDeleteID :KEY"));
    q.bind(QStringLiteral("KEY"), inckeyno);
    q.exec();
    return q.error();
}

Result<void> TSepetDeposu::sepetiSil(bool tumSepet) const {
    sql::Query q(m_baglanti());
    // Receives the same identity and TUMU scope as listele.
    q.prepare(QStringLiteral("EXEC ap_SepetDelete :CARIKOD,:PLASIYERMI,:PLASIYERKODU,:TERMINALNO,:TUMU"));
    q.bind(QStringLiteral("CARIKOD"), metin(m_user.CariKodu));
    q.bind(QStringLiteral("PLASIYERMI"), plasiyermi());
    q.bind(QStringLiteral("PLASIYERKODU"), plasiyerKodu());
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    q.bind(QStringLiteral("TUMU"), tumSepet);
    q.exec();
    return q.error();
}
