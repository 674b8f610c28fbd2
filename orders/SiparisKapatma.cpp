/*
 * Reads the closable open order lines into a KayitModeli and closes the chosen ones. stoklariGetir
 * builds one of three SELECT statements from acikSatirlar, ortakKosullar and a variant condition
 * (brand, order number or customer, the customer one optionally joined to its open IPTAL balance
 * operations), binds the values by name, loads the model and remembers the criteria.
 * siparisleriKapat then reads each selected row's fields back from that model, opens an ERP
 * session for the remembered branch and runs the updates of every row in one transaction on the
 * company connection, rolling back at the first failure. The ERP branch and the operation flag
 * come from m_kriter, so closing relies on an earlier successful stoklariGetir.
 */
#include "SiparisKapatma.h"

#include "ErpIslemleri.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SiparisBakiyeIslem.h"
#include "SqlHelper.h"

#include <QSqlError>

namespace {

using Kolon = KayitModeli::Kolon;

// Each column is field name, header and width. The width-0 fields are still read: siparisleriKapat
// reads STHAR_ACIKLAMA and INC_KEY_NO back by name, and INC_KEY_NO only has values when the
// operation variant selected it.
QList<Kolon> satirKolonlari() {
    return {{QStringLiteral("STHAR_TARIH"), QStringLiteral("Belge Tarihi"), 80},
            {QStringLiteral("FISNO"), QStringLiteral("Belge No"), 110},
            {QStringLiteral("SIPDURUM"), QStringLiteral("Sipariş Türü"), 70},
            {QStringLiteral("STRA_SIPKONT"), QStringLiteral("KN"), 35},
            {QStringLiteral("STHAR_TESTAR"), QStringLiteral("Teslim Tarihi"), 80},
            {QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 110},
            {QStringLiteral("STOK_ADI"), QStringLiteral("Stok Adı"), 200},
            {QStringLiteral("STHAR_GCMIK"), QStringLiteral("Miktar"), 60},
            {QStringLiteral("TESLIMMIK"), QStringLiteral("Teslim Miktarı"), 70},
            {QStringLiteral("KALANMIK"), QStringLiteral("Kalan Miktar"), 70},
            {QStringLiteral("STHAR_BF"), QStringLiteral("Birim Fiyat"), 80},
            {QStringLiteral("INCKEYNO"), QStringLiteral("Sıra"), 50},
            {QStringLiteral("STHAR_NF"), QStringLiteral("Net Fiyat"), 0},
            {QStringLiteral("DEPO_KODU"), QStringLiteral("Depo Kodu"), 0},
            {QStringLiteral("INC_KEY_NO"), QStringLiteral("İşlem No"), 0},
            {QStringLiteral("STHAR_ACIKLAMA"), QStringLiteral("Cari"), 0}};
}

// The open-lines statement: its columns and tables (extra: the operation
// variant's), then the fixed conditions, then the variant's own.
QString acikSatirlar(const QString& stokAdi, const QString& ekKolon, const QString& ekTablo,
                     const QString& subeKosulu, const QString& ekKosul) {
    // %1 is the stock-name column. %2 and %3 are pasted straight after "BAKIYE" and "TBLSIPATRA",
    // so a non-empty extra must begin with a comma. %4 is the branch condition. The text ends in
    // "AND ", so ekKosul must continue the condition and the caller appends the final one and the
    // ORDER BY. KALANMIK is the ordered minus the FIRMA_DOVTUT quantity; KESILECEKMIK caps it at
    // the stock balance: 10 ordered, 4 delivered, balance 3 gives KALANMIK 6 and KESILECEKMIK 3.
    return QStringLiteral(
               "SELECT CASE WHEN TBLSIPATRA.STHAR_HTUR = 'K' THEN 'Kapalı' WHEN TBLSIPATRA.STHAR_HTUR = 'H' "
               "THEN "
               "'Açık' END AS SIPDURUM,TBLSIPATRA.*,(STHAR_SATISK*100000) AS "
               "STHAR_SATISK1,TBLSIPAMAS.TIPI,TBLSIPAMAS.KOD2,TBLSIPAMAS.ACIKLAMA,%1,FIRMA_DOVTUT AS "
               "TESLIMMIK, "
               "CASE WHEN (STHAR_GCMIK-FIRMA_DOVTUT)> STOK_BAKIYE THEN STOK_BAKIYE ELSE "
               "(STHAR_GCMIK-FIRMA_DOVTUT) "
               "END AS KESILECEKMIK,(STHAR_GCMIK-FIRMA_DOVTUT) AS KALANMIK,STOK_BAKIYE AS BAKIYE%2 FROM "
               "TBLSIPAMAS,VW_LISTE,TBLSIPATRA%3 WHERE %4 AND (STHAR_HTUR = 'H') AND "
               "(ISNULL(TBLSIPAMAS.UPDATE_KODU ,  '' )  <> 'Y') AND ")
               .arg(stokAdi, ekKolon, ekTablo, subeKosulu) +
           ekKosul;
}

// The conditions every variant shares after the customer's.
QString ortakKosullar() {
    // Joins the line to its header on FISNO/FATIRS_NO, FTIRSIP and customer (STHAR_ACIKLAMA), and
    // to VW_LISTE on STOK_KODU. The open-line test switches on L_YEDEK9: when it is -1,
    // STHAR_GCMIK2 and KKMALF are compared instead of STHAR_GCMIK and STHAR_MALFISK. It also ends
    // in "AND " for the variant's last condition.
    return QStringLiteral(
        "((TBLSIPAMAS.TIPI <> 1) AND (TBLSIPAMAS.TIPI <> 3)) AND (TBLSIPATRA.STOK_KODU = VW_LISTE.STOK_KODU) "
        "AND "
        "(STHAR_GCKOD='C') AND ((((STHAR_GCMIK > FIRMA_DOVTUT) OR (STHAR_MALFISK <> "
        "FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9<>-1)) OR (((STHAR_GCMIK2 <> FIRMA_DOVTUT) OR (KKMALF <> "
        "FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9=-1))) AND (TBLSIPATRA.FISNO = TBLSIPAMAS.FATIRS_NO) AND "
        "(TBLSIPATRA.STHAR_FTIRSIP = TBLSIPAMAS.FTIRSIP) AND (TBLSIPATRA.STHAR_ACIKLAMA = "
        "TBLSIPAMAS.CARI_KODU) "
        "AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND ");
}

// The leading space separates the order from the condition it is appended to.
const QString kSirala = QStringLiteral(" ORDER BY TBLSIPATRA.FISNO,TBLSIPATRA.STRA_SIPKONT");

} // namespace

// The model is made here with its columns, so satirlar() has a model before any read.
TSiparisKapatma::TSiparisKapatma(Baglanti baglanti, const TProgramUser& user, const TProperties& props,
                                 erp::KernelFabrikasi fabrika, Tur tur)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props)
    , m_fabrika(std::move(fabrika))
    , m_tur(tur)
    , m_satirlar(std::make_unique<KayitModeli>(satirKolonlari())) {}

TSiparisKapatma::~TSiparisKapatma() = default;

QString TSiparisKapatma::secimYokMesaji(Tur tur) {
    return tur == Tur::Siparis ? QStringLiteral("İrsaliye'ye çevirilecek satırları seçmelisiniz...")
                               : QStringLiteral("Kapatılacak satırları seçmelisiniz...");
}

QString TSiparisKapatma::kapatmaSorusu() {
    return QStringLiteral("Siparişler Kapatılacak. Eminmisiniz");
}

QString TSiparisKapatma::kapatildiMesaji() {
    return QStringLiteral("Siparişler Kapatıldı");
}

// With IsCokluSube the GROUP BY gives each branch code once. An error from the statement or from
// reading its rows is returned; no rows give an empty list.
Result<QStringList> TSiparisKapatma::subeler() const {
    sql::Query q(m_baglanti());
    if (!q.exec(m_props.IsCokluSube ? QStringLiteral("SELECT SUBE_KODU FROM TB_SUBELER GROUP BY SUBE_KODU")
                                    : QStringLiteral("SELECT SUBE_KODU FROM TB_AYARLAR")))
        return q.error();
    QStringList kodlar;
    while (q.next())
        kodlar << q.value(0).toString();
    if (q.error().isError())
        return q.error();
    return kodlar;
}

namespace {

// True when the statement returns at least one row. The error is checked after next() because a
// false next() can also mean a failed read, not just no row.
Result<bool> satirVar(const QSqlDatabase& db, const QString& metin, const QString& ad,
                      const QVariant& deger) {
    sql::Query q(db);
    q.prepare(metin);
    q.bind(ad, deger);
    if (!q.exec())
        return q.error();
    const bool var = q.next();
    if (q.error().isError())
        return q.error();
    return var;
}

} // namespace

// SQL Server LIKE treats a bracketed character literally: "A_1" becomes "A[_]1". Without other
// wildcards, LIKE then matches the whole number only.
Result<bool> TSiparisKapatma::siparisVarMi(const QString& siparisNo) const {
    // The typed number is taken literally: % _ [ are no wildcards.
    QString desen;
    for (const QChar c : siparisNo) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            desen += QLatin1Char('[') + c + QLatin1Char(']');
        else
            desen += c;
    }
    return satirVar(
        m_baglanti(),
        QStringLiteral("SELECT CARI_KODU FROM TBLSIPAMAS WHERE FATIRS_NO LIKE :BELGENO AND FTIRSIP='6'"),
        QStringLiteral("BELGENO"), desen);
}

Result<bool> TSiparisKapatma::cariVarMi(const QString& cariKod) const {
    return satirVar(
        m_baglanti(),
        QStringLiteral("SELECT CARI_KOD,PLASIYER_KODU FROM TB_CARISABIT WHERE CARI_KOD =:CARI_KOD"),
        QStringLiteral("CARI_KOD"), cariKod);
}

// Trimmed here as in stoklariGetir, so the check and the read use the same brand text.
Result<bool> TSiparisKapatma::markaVarMi(const QString& marka) const {
    // The brand as the product list keeps it: the same form the lines are
    // read with.
    return satirVar(m_baglanti(), QStringLiteral("SELECT MARKA FROM VW_MARKA WHERE MARKA =:MARKA "),
                    QStringLiteral("MARKA"), marka.trimmed());
}

// The variant is chosen in this order: brand mode, then order number (the customer is ignored),
// then customer. An empty brand or customer returns before any statement is run.
Result<TSiparisKapatma::Getirme> TSiparisKapatma::stoklariGetir(const Kriter& kriter) {
    sql::Query q(m_baglanti());
    if (m_tur == Tur::Marka) {
        if (kriter.marka.trimmed().isEmpty())
            return Getirme::MarkaBos;
        // The chosen branch only.
        q.prepare(acikSatirlar(QStringLiteral("STOK_ADI"), {}, {},
                               QStringLiteral("(TBLSIPATRA.SUBE_KODU =:SUBEKODU)"), ortakKosullar()) +
                  QStringLiteral("(MARKA =:MKOD)") + kSirala);
        q.bind(QStringLiteral("SUBEKODU"), kriter.sube);
        q.bind(QStringLiteral("MKOD"), kriter.marka.trimmed());
    } else if (!kriter.siparisNo.isEmpty()) {
        q.prepare(acikSatirlar(QStringLiteral("VW_LISTE.STOK_ADI"), {}, {},
                               QStringLiteral("(TBLSIPATRA.SUBE_KODU =:SUBE_KODU)"), ortakKosullar()) +
                  QStringLiteral("(TBLSIPATRA.FISNO=:FISNO)") + kSirala);
        q.bind(QStringLiteral("SUBE_KODU"), kriter.sube);
        q.bind(QStringLiteral("FISNO"), kriter.siparisNo);
    } else if (kriter.cariKod.isEmpty()) {
        return Getirme::CariBos;
    } else {
        // The customer condition goes in front of the shared ones because acikSatirlar puts
        // ekKosul after the fixed conditions. The same code is bound again as CKOD2 for the line's
        // own customer field.
        const QString cari = QStringLiteral("(TBLSIPAMAS.CARI_KODU = :CKOD1) AND ");
        // Keeps only the lines with a TB_SIPARISBAKIYEISLEM row of the same customer, stock and
        // order in DURUM 'A' and ISLEM 'IPTAL'. Its INC_KEY_NO is added as a column for closing
        // the operation later.
        if (kriter.islemdekiler)
            q.prepare(
                acikSatirlar(QStringLiteral("VW_LISTE.STOK_ADI"),
                             QStringLiteral(",TB_SIPARISBAKIYEISLEM.INC_KEY_NO"),
                             QStringLiteral(",TB_SIPARISBAKIYEISLEM"),
                             QStringLiteral("(TBLSIPATRA.SUBE_KODU =:SUBE_KODU)"), cari + ortakKosullar()) +
                QStringLiteral("(TBLSIPAMAS.CARI_KODU = TB_SIPARISBAKIYEISLEM.CARI_KOD) AND "
                               "(TBLSIPATRA.STOK_KODU =  TB_SIPARISBAKIYEISLEM.STOK_KODU) AND "
                               "(TBLSIPATRA.FISNO = TB_SIPARISBAKIYEISLEM.SIPARIS_NO) AND (DURUM = 'A') AND "
                               "(ISLEM = 'IPTAL') AND (STHAR_CARIKOD= :CKOD2)") +
                kSirala);
        else
            q.prepare(acikSatirlar(QStringLiteral("VW_LISTE.STOK_ADI"), {}, {},
                                   QStringLiteral("(TBLSIPATRA.SUBE_KODU =:SUBE_KODU)"),
                                   cari + ortakKosullar()) +
                      QStringLiteral("(STHAR_CARIKOD= :CKOD2)") + kSirala);
        q.bind(QStringLiteral("SUBE_KODU"), kriter.sube);
        q.bind(QStringLiteral("CKOD1"), kriter.cariKod);
        q.bind(QStringLiteral("CKOD2"), kriter.cariKod);
    }
    if (!q.exec())
        return q.error();
    if (const Result<void> r = m_satirlar->yukle(q); !r)
        return r.error();
    // The criteria are stored only after a successful load, so a failed read leaves the earlier
    // list's branch and filter in force.
    m_kriter = kriter;
    return Getirme::Getirildi;
}

Result<TSiparisKapatma::Kapatma> TSiparisKapatma::siparisleriKapat(const QList<int>& seciliSatirlar) {
    // ListeBos applies only to an open, empty list.
    if (m_satirlar->acikMi() && m_satirlar->rowCount() == 0)
        return Kapatma::ListeBos;
    QList<int> satirlar;
    // Rows outside the model and repeats are dropped, keeping the first order: {3,1,3,9} over 5
    // rows gives {3,1}.
    for (int s : seciliSatirlar)
        if (s >= 0 && s < m_satirlar->rowCount() && !satirlar.contains(s))
            satirlar << s;
    if (satirlar.isEmpty()) {
        MesajGoster(secimYokMesaji(m_tur), MesajDikkat);
        return Kapatma::SecimYok;
    }
    if (!OnayAl(kapatmaSorusu()))
        return Kapatma::Vazgecildi;

    erp::Oturum erp(m_fabrika);
    // The ERP company is opened for the branch the current list was read with.
    if (!erp.KernelCreate() || !erp.SirketCreate(erp::sirketBilgisi(m_props, m_user, m_kriter.sube)))
        return Kapatma::Vazgecildi;
    erp::Sirket& sirket = *erp.sirket();
    // Balance operations are closed only for order-mode lists read with the operation filter, the
    // only ones that selected INC_KEY_NO.
    const bool islemler = m_tur == Tur::Siparis && m_kriter.islemdekiler;

    // One transaction: the ERP's lines (our binding writes them on this
    // connection) and the balance operations together.
    QSqlDatabase db = m_baglanti();
    // The transaction starts before the first update, so every update below belongs to it. A
    // failure to start is returned as a TransactionError carrying the Netsis warning text.
    if (!db.transaction())
        return sql::Error::make(QSqlError::TransactionError,
                                erp::netsisUyarisi(sql::Error::fromQt(db.lastError())));
    // Rolls back everything done so far, then returns the failure with its type kept and the
    // message in the Netsis warning form.
    const auto geriAl = [&db](const sql::Error& e) -> Result<Kapatma> {
        db.rollback();
        return sql::Error::make(e.type, erp::netsisUyarisi(e));
    };
    for (int s : std::as_const(satirlar)) {
        const auto deger = [&](const QString& alan) { return m_satirlar->deger(s, alan); };
        // FISNO, STOK_KODU and STRA_SIPKONT are the keys both updates share. The customer is added
        // only for the SIPATRA update, which matches on STHAR_ACIKLAMA too.
        const QVariantMap satir = {
            {QStringLiteral("FISNO"), deger(QStringLiteral("FISNO")).toString()},
            {QStringLiteral("STOK_KODU"), deger(QStringLiteral("STOK_KODU")).toString()},
            {QStringLiteral("STRA_SIPKONT"), deger(QStringLiteral("STRA_SIPKONT")).toInt()}};
        QVariantMap ilk = satir;
        ilk.insert(QStringLiteral("STHAR_ACIKLAMA"), deger(QStringLiteral("STHAR_ACIKLAMA")).toString());
        // Marks the order line closed ('K') with the current time on the server.
        Result<int> r = sirket.calistir(
            QStringLiteral("UPDATE SIPATRA SET STHAR_HTUR = 'K',YEDEK17 = GETDATE() WHERE FISNO = :FISNO AND "
                           "STOK_KODU = :STOK_KODU AND STRA_SIPKONT = :STRA_SIPKONT AND STHAR_ACIKLAMA = "
                           ":STHAR_ACIKLAMA AND STHAR_GCKOD = 'C'"),
            ilk);
        if (!r)
            return geriAl(r.error());
        // Marks the stock movements that refer to this order line as closed.
        r = sirket.calistir(
            QStringLiteral("UPDATE STHAR SET STHAR_SIP_TURU = 'K' WHERE STHAR_SIPNUM = :FISNO AND "
                           "STOK_KODU = :STOK_KODU AND STRA_SIPKONT = :STRA_SIPKONT AND "
                           "STHAR_GCKOD = 'C'"),
            satir);
        if (!r)
            return geriAl(r.error());
        if (islemler) {
            // Closes the line's balance operation by its INC_KEY_NO, under the user's
            // PlasiyerKodu, on the same connection and transaction.
            const Result<void> k = bakiye_islem::kapat(db, deger(QStringLiteral("INC_KEY_NO")).toLongLong(),
                                                       m_user.PlasiyerKodu);
            if (!k)
                return geriAl(k.error());
        }
    }
    // A failed commit is also rolled back and returned as an error.
    if (!db.commit())
        return geriAl(sql::Error::fromQt(db.lastError()));
    MesajGoster(kapatildiMesaji(), MesajOlumlu);
    // The list is cleared so the closed lines are not offered again; the next close needs a new
    // read.
    m_satirlar->temizle();
    return Kapatma::Kapatildi;
}
