/*
 * Loads the open lines of ERP orders into a grid model, sums a selection, and writes the selected
 * lines as one ERP dispatch note, then prints it through the ERP or as an order control form. A
 * session starts with ac(), which picks the branch. The field handlers siparisNoBirakildi and
 * cariKoduBirakildi fill the customer and its condition and representative facts. stoklariGetir
 * fills the rows, the balance-operation flag and the supplementary texts, and irsaliyeOlustur then
 * reads all of these through olustur. irsaliyeOlustur runs the checks, the question, the ERP
 * session and one transaction on the company connection, and commits only when the ERP save and
 * every clean-up and balance closing have succeeded. After every attempt past the question,
 * sifirla clears the numbers, the customer and the list.
 */
#include "SiparisBirlestirme.h"

#include "ErpIslemleri.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporSablonlari.h"
#include "TextForms.h"

#include <QLocale>
#include <QSqlRecord>

namespace {

// Every column name, parameter name and message in this file passes through here, so its Turkish
// letters are read as UTF-8.
QString s(const char* metin) {
    return QString::fromUtf8(metin);
}

// The open lines of a customer's ERP orders.
const char* const kCariSatirlari =
    "SELECT TBLSIPATRA.*,(STHAR_SATISK*100000) AS STHAR_SATISK1,TBLSIPAMAS.TIPI,TBLSIPAMAS.KOD2,"
    "TBLSIPAMAS.ACIKLAMA,STOK_ADI,FIRMA_DOVTUT AS TESLIMMIK, CASE WHEN (STHAR_GCMIK-FIRMA_DOVTUT)> "
    "STOK_BAKIYE THEN STOK_BAKIYE ELSE (STHAR_GCMIK-FIRMA_DOVTUT) END AS KESILECEKMIK,TBLSIPAMAS.FATIRS_NO,"
    "TBLSIPAMAS.CARI_KODU,(STHAR_GCMIK-FIRMA_DOVTUT) AS KALANMIK,((STHAR_GCMIK-FIRMA_DOVTUT) * STHAR_NF) AS "
    "NETTUTAR,STOK_BAKIYE AS BAKIYE FROM TBLSIPAMAS,QYN_VW_STOKSABIT,TBLSIPATRA WHERE (TBLSIPATRA.SUBE_KODU "
    "= :SUBE_KODU) AND (STHAR_HTUR = 'H') AND (ISNULL(TBLSIPAMAS.UPDATE_KODU ,  '' )  <> 'Y') AND "
    "(TBLSIPAMAS.CARI_KODU = :CKOD1) AND ((TBLSIPAMAS.TIPI <> 1) AND (TBLSIPAMAS.TIPI <> 3)) AND "
    "(TBLSIPATRA.STOK_KODU = QYN_VW_STOKSABIT.STOK_KODU) AND (STHAR_GCKOD='C') AND ((((STHAR_GCMIK > "
    "FIRMA_DOVTUT) OR (STHAR_MALFISK <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9<>-1)) OR (((STHAR_GCMIK2 <> "
    "FIRMA_DOVTUT) OR (KKMALF <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9=-1))) AND (TBLSIPATRA.FISNO = "
    "TBLSIPAMAS.FATIRS_NO) AND (TBLSIPATRA.STHAR_FTIRSIP = TBLSIPAMAS.FTIRSIP) AND "
    "(TBLSIPATRA.STHAR_ACIKLAMA "
    "= TBLSIPAMAS.CARI_KODU) AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND (STHAR_CARIKOD= :CKOD2) "
    "ORDER BY TBLSIPATRA.STHAR_TARIH DESC,TBLSIPATRA.INCKEYNO DESC";

// The open lines of one ERP order.
const char* const kSiparisSatirlari =
    "SELECT TBLSIPATRA.*,(STHAR_SATISK*100000) AS STHAR_SATISK1,TBLSIPAMAS.TIPI,TBLSIPAMAS.KOD2,"
    "TBLSIPAMAS.ACIKLAMA,STOK_ADI,FIRMA_DOVTUT AS TESLIMMIK, CASE WHEN (STHAR_GCMIK-FIRMA_DOVTUT)> "
    "STOK_BAKIYE THEN STOK_BAKIYE ELSE (STHAR_GCMIK-FIRMA_DOVTUT) END AS KESILECEKMIK,TBLSIPAMAS.FATIRS_NO,"
    "TBLSIPAMAS.CARI_KODU,(STHAR_GCMIK-FIRMA_DOVTUT) AS KALANMIK,((STHAR_GCMIK-FIRMA_DOVTUT) * STHAR_NF) AS "
    "NETTUTAR,STOK_BAKIYE AS BAKIYE FROM TBLSIPAMAS,QYN_VW_STOKSABIT,TBLSIPATRA WHERE (TBLSIPATRA.SUBE_KODU "
    "=:SUBE_KODU) AND (STHAR_HTUR = 'H') AND (ISNULL(TBLSIPAMAS.UPDATE_KODU ,  '' )  <> 'Y') AND "
    "((TBLSIPAMAS.TIPI <> 1) AND (TBLSIPAMAS.TIPI <> 3)) AND "
    "(TBLSIPATRA.STOK_KODU = QYN_VW_STOKSABIT.STOK_KODU) AND (STHAR_GCKOD='C') AND ((((STHAR_GCMIK > "
    "FIRMA_DOVTUT) OR (STHAR_MALFISK <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9<>-1)) OR (((STHAR_GCMIK2 <> "
    "FIRMA_DOVTUT) OR (KKMALF <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9=-1))) AND (TBLSIPATRA.FISNO = "
    "TBLSIPAMAS.FATIRS_NO) AND (TBLSIPATRA.STHAR_FTIRSIP = TBLSIPAMAS.FTIRSIP) AND "
    "(TBLSIPATRA.STHAR_ACIKLAMA "
    "= TBLSIPAMAS.CARI_KODU) AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND (TBLSIPATRA.FISNO=:FISNO) "
    "ORDER BY TBLSIPATRA.STHAR_TARIH DESC,TBLSIPATRA.INCKEYNO DESC";

// The open lines of a customer with a pending "SEVK" balance operation.
const char* const kIslemSatirlari =
    "SELECT TB_SIPARISBAKIYEISLEM.INC_KEY_NO,TBLSIPATRA.*,(STHAR_SATISK*100000) AS "
    "STHAR_SATISK1,TBLSIPAMAS.TIPI,TBLSIPAMAS.KOD2,TBLSIPAMAS.ACIKLAMA,VW_LISTE.STOK_ADI,FIRMA_DOVTUT AS "
    "TESLIMMIK, CASE WHEN (STHAR_GCMIK-FIRMA_DOVTUT)> STOK_BAKIYE THEN STOK_BAKIYE ELSE "
    "(STHAR_GCMIK-FIRMA_DOVTUT) END AS KESILECEKMIK,TBLSIPAMAS.FATIRS_NO,TBLSIPAMAS.CARI_KODU,"
    "(STHAR_GCMIK-FIRMA_DOVTUT) AS KALANMIK,((STHAR_GCMIK-FIRMA_DOVTUT) * STHAR_NF) AS NETTUTAR,STOK_BAKIYE "
    "AS BAKIYE FROM TBLSIPAMAS,VW_LISTE,TBLSIPATRA,TB_SIPARISBAKIYEISLEM  WHERE (TBLSIPATRA.SUBE_KODU = "
    ":SUBE_KODU) AND (STHAR_HTUR = 'H') AND (ISNULL(TBLSIPAMAS.UPDATE_KODU ,  '' )  <> 'Y') AND "
    "(TBLSIPAMAS.CARI_KODU = :CKOD1) AND ((TBLSIPAMAS.TIPI <> 1) AND (TBLSIPAMAS.TIPI <> 3)) AND "
    "(TBLSIPATRA.STOK_KODU = VW_LISTE.STOK_KODU) AND (TBLSIPAMAS.CARI_KODU = TB_SIPARISBAKIYEISLEM.CARI_KOD) "
    "AND (TBLSIPATRA.STOK_KODU =  TB_SIPARISBAKIYEISLEM.STOK_KODU) AND (TBLSIPATRA.FISNO = "
    "TB_SIPARISBAKIYEISLEM.SIPARIS_NO) AND (DURUM = 'A') AND (ISLEM = 'SEVK') AND (STHAR_GCKOD='C') AND "
    "((((STHAR_GCMIK > FIRMA_DOVTUT) OR (STHAR_MALFISK <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9<>-1)) OR "
    "(((STHAR_GCMIK2 <> FIRMA_DOVTUT) OR (KKMALF <> FIRMA_DOVMAL))AND(TBLSIPATRA.L_YEDEK9=-1))) AND "
    "(TBLSIPATRA.FISNO = TBLSIPAMAS.FATIRS_NO) AND (TBLSIPATRA.STHAR_FTIRSIP = TBLSIPAMAS.FTIRSIP) AND "
    "(TBLSIPATRA.STHAR_ACIKLAMA = TBLSIPAMAS.CARI_KODU) AND ( ISNULL(TBLSIPATRA.C_YEDEK6,  '' ) <> 'P') AND "
    "(STHAR_CARIKOD= :CKOD2) ORDER BY TBLSIPATRA.STHAR_TARIH DESC,TBLSIPATRA.INCKEYNO DESC";

// Reads the fourteen supplementary texts of an order's FKOD '6' row. ekAciklamalariOku binds the
// first grid row's FISNO and STHAR_CARIKOD.
const char* const kEkAciklamalar =
    "SELECT ACIK1,ACIK2,ACIK3,ACIK4,ACIK5,ACIK6,ACIK7,ACIK8,ACIK9,ACIK10,ACIK11,ACIK12,ACIK13,ACIK14 FROM "
    "TBLFATUEK WHERE FATIRSNO=:FATIRSNO AND CKOD=:CKOD AND FKOD = '6'";

// Closes one balance operation: status 'K', the closing user and the server time. It is keyed by
// INC_KEY_NO, and among the three line queries only kIslemSatirlari selects that column.
const char* const kIslemKapat = "UPDATE tb_siparisbakiyeislem SET durum ='K' ,kapatan_kullanici = "
                                ":kapatan_kullanici ,kapatma_tarihi = GETDATE() WHERE inc_key_no=:inc_key_no";

// Deletes the staging rows of one order number and product code. olustur runs it inside the note's
// transaction, so a rollback restores them.
const char* const kTemizle =
    "delete from tb_siparis_temp where siparis_no=:siparis_no and stok_kodu=:stok_kodu";

// The control form's header: the dispatch note (FTIRSIP '3') with its supplementary texts and the
// customer's name, address, district/city and phone. The outer joins keep the note row even when
// those rows are missing.
const char* const kFormBasligi =
    "SELECT dbo.TBLFATUIRS.FATIRS_NO, dbo.TBLFATUIRS.CARI_KODU, dbo.TBLFATUIRS.TARIH, dbo.TBLFATUIRS.KDV, "
    "dbo.TBLFATUIRS.GENELTOPLAM, dbo.TBLCASABIT.CARI_ISIM, ISNULL(dbo.TBLCASABIT.CARI_ILCE, '') + ' / ' + "
    "ISNULL(dbo.TBLCASABIT.CARI_IL, '') AS CARI_ILILCE, dbo.TBLCASABIT.CARI_ADRES,dbo.TBLCASABIT.CARI_TEL, "
    "dbo.TBLCASABIT.PLASIYER_KODU, dbo.TBLFATUEK.ACIK4, dbo.TBLFATUEK.ACIK8,dbo.TBLFATUEK.ACIK9,"
    "dbo.TBLFATUEK.ACIK10 FROM dbo.TBLFATUIRS WITH(NOLOCK) LEFT OUTER JOIN dbo.TBLFATUEK WITH(NOLOCK) ON "
    "dbo.TBLFATUIRS.FTIRSIP = dbo.TBLFATUEK.FKOD AND dbo.TBLFATUIRS.CARI_KODU = dbo.TBLFATUEK.CKOD AND "
    "dbo.TBLFATUIRS.FATIRS_NO = dbo.TBLFATUEK.FATIRSNO LEFT OUTER JOIN dbo.TBLCASABIT WITH(NOLOCK) ON "
    "dbo.TBLFATUIRS.CARI_KODU = dbo.TBLCASABIT.CARI_KOD WHERE (dbo.TBLFATUIRS.FTIRSIP = '3') AND "
    "FATIRS_NO=:FATIRS_NO AND CARI_KODU=:CARI_KODU";

// The lines in shelf order (the product code qualified: the engine does not
// resolve an ORDER BY name to the select list when joined tables share it).
const char* const kFormSatirlari =
    "SELECT dbo.TBLSTSABIT.STOK_KODU, dbo.TBLSTSABIT.URETICI_KODU,dbo.TBLSTSABIT.STOK_ADI, "
    "dbo.TBLSTSABIT.GRUP_KODU AS MARKA, dbo.TBLSTHAR.STHAR_GCMIK,KULL1S AS RAF_KODU,TBLSTHAR.EKALAN AS "
    "SATIRNOT,DEPO1+STHAR_GCMIK AS BAKIYE FROM dbo.TBLSTSABIT WITH(NOLOCK) LEFT OUTER JOIN dbo.TBLSTHAR "
    "WITH(NOLOCK) ON dbo.TBLSTSABIT.STOK_KODU = dbo.TBLSTHAR.STOK_KODU LEFT OUTER JOIN dbo.TBLSTSABITEK "
    "WITH(NOLOCK) ON dbo.TBLSTSABIT.STOK_KODU = dbo.TBLSTSABITEK.STOK_KODU LEFT OUTER JOIN "
    "dbo.QYN_VW_STOKBAKIYE WITH(NOLOCK) ON dbo.TBLSTSABIT.STOK_KODU = dbo.QYN_VW_STOKBAKIYE.STOK_KODU WHERE "
    "(dbo.TBLSTHAR.STHAR_HTUR = 'H') AND (STHAR_GCKOD='C') AND FISNO=:FISNO AND STHAR_CARIKOD=:STHAR_CARIKOD "
    "ORDER BY KULL1S,dbo.TBLSTSABIT.STOK_KODU";

// The distinct order numbers that the note's lines carry, in ascending order. kontrolFormu joins
// them and dates only the last one.
const char* const kFormSiparisleri =
    "SELECT STHAR_SIPNUM FROM TBLSTHAR WITH(NOLOCK) WHERE STHAR_FTIRSIP='3'  AND  FISNO=:FISNO AND "
    "STHAR_CARIKOD=:STHAR_CARIKOD GROUP BY STHAR_SIPNUM ORDER BY STHAR_SIPNUM";

// The date of one ERP order, matched with LIKE. The caller passes the number through likeDegismez,
// so it matches only literally.
const char* const kFormSiparisTarihi = "SELECT TARIH FROM TBLSIPAMAS WHERE FATIRS_NO LIKE :ENTEGRENO";

// A text the ERP keeps in its letter form, with real Turkish letters.
QVariant gercekHarfler(const QVariant& deger) {
    // Only a non-null string is converted. Numbers, dates and nulls pass unchanged, so the grid
    // keeps their types and a null stays null, which the EKALAN1 check in olustur relies on.
    if (deger.metaType().id() == QMetaType::QString && !deger.isNull())
        return unmapTurkishLetters(deger.toString());
    return deger;
}

// Reads a column by name with its letters restored; a null column gives an empty text.
QString metin(sql::Query& q, const char* alan) {
    return unmapTurkishLetters(q.value(QString::fromLatin1(alan)).toString());
}

} // namespace

// Wraps each %, _ and [ in brackets, so a LIKE pattern matches it as itself; [ needs this too,
// because it opens a character class. Example: "A_1%" becomes "A[_]1[%]", and all other characters
// are copied unchanged.
QString likeDegismez(const QString& metin) {
    QString sonuc;
    sonuc.reserve(metin.size());
    for (const QChar c : metin) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            sonuc += QLatin1Char('[') + c + QLatin1Char(']');
        else
            sonuc += c;
    }
    return sonuc;
}

// The grid model is built once with the fixed column list. satirlariOku later maps each query's
// columns to these by name.
TSiparisBirlestirme::TSiparisBirlestirme(Baglantilar b, const TProgramUser& user, const TProperties& props)
    : m_b(std::move(b))
    , m_user(user)
    , m_props(props)
    , m_satirlar(std::make_unique<KayitModeli>(kolonlar())) {}

TSiparisBirlestirme::~TSiparisBirlestirme() = default;

QList<KayitModeli::Kolon> TSiparisBirlestirme::kolonlar() {
    // "İsk 1" shows the stored rate STHAR_SATISK, in per cent like the
    // other five (the query's STHAR_SATISK1 is that rate times 100000).
    return {
        {s("STHAR_TARIH"), s("Belge Tarihi"), 80},
        {s("FISNO"), s("Belge No"), 110},
        {s("STRA_SIPKONT"), s("KN"), 35},
        {s("STHAR_TESTAR"), s("Teslim Tarihi"), 80},
        {s("STOK_KODU"), s("Stok Kodu"), 110},
        {s("STOK_ADI"), s("Stok Adı"), 200},
        {s("STHAR_GCMIK"), s("Miktar"), 60},
        {s("TESLIMMIK"), s("Teslim Miktar"), 70},
        {s("KALANMIK"), s("Kalan Miktar"), 70},
        {s("BAKIYE"), s("Stok Bakiye"), 70},
        {s("KESILECEKMIK"), s("Kesilecek Miktar"), 80},
        {s("STHAR_BF"), s("Brüt Fiyat"), 80},
        {s("INCKEYNO"), s("Sıra"), 50},
        {s("STHAR_CARIKOD"), s("Tes.Cari Kodu"), 90},
        {s("KOSULKODU"), s("Koşul Kodu"), 70},
        {s("ACIKLAMA"), s("Açıklama"), 90},
        {s("STHAR_SATISK"), s("İsk 1"), 45},
        {s("STHAR_SATISK2"), s("İsk 2"), 45},
        {s("STRA_SATISK3"), s("İsk 3"), 45},
        {s("STRA_SATISK4"), s("İsk 4"), 45},
        {s("STRA_SATISK5"), s("İsk 5"), 45},
        {s("STRA_SATISK6"), s("İsk 6"), 45},
        {s("STHAR_NF"), s("Net Fiyat"), 70},
        {s("DEPO_KODU"), s("Depo Kodu"), 50},
        {s("INC_KEY_NO"), s("INC_KEY_NO"), 50},
        {s("NETTUTAR"), s("NETTUTAR"), 70},
        {s("EKALAN1"), s("Ek Alan1"), 90},
        {s("VADE_TARIHI"), s("Vade Tarih"), 80},
        {s("STHAR_ODEGUN"), s("Vade Gün"), 50},
    };
}

// Indexes 22 to 25 of kolonlar() are Net Fiyat, Depo Kodu, INC_KEY_NO and NETTUTAR. Inserting or
// moving a column there shifts which ones are hidden.
bool TSiparisBirlestirme::gizliKolon(int kolon) {
    return kolon >= 22 && kolon <= 25;
}

QString TSiparisBirlestirme::satirSecinMesaji() {
    return s("İrsaliye'ye çevirilecek satırları seçmelisiniz...");
}

QString TSiparisBirlestirme::stokYokMesaji() {
    return s("Teslim edilecek stok bulunamadı......");
}

QString TSiparisBirlestirme::soru() {
    return s("Sipariş irsaliyeleştirilecek. Eminmisiniz");
}

QString TSiparisBirlestirme::basariMesaji() {
    return s("Sipariş hatasız bir şekilde irsaliyeye çevrildi...");
}

// Uses the injected clock when one is set, else the system time. Tarih, the note's record times
// and the form's SAAT all come from here.
QDateTime TSiparisBirlestirme::simdi() const {
    return m_b.simdi ? m_b.simdi() : QDateTime::currentDateTime();
}

// Sets the defaults and reads the branch codes: all distinct codes of TB_SUBELER with IsCokluSube,
// else those of TB_AYARLAR. With no rows, SubeKodu becomes empty, and its later toInt() binds 0.
Result<void> TSiparisBirlestirme::ac() {
    Tarih = simdi().date();
    Basim = m_props.IsPrintCheck;
    Seri = m_props.SeriNo;
    m_subeler.clear();
    sql::Query q(m_b.sirket());
    if (!q.exec(m_props.IsCokluSube ? s("SELECT SUBE_KODU FROM TB_SUBELER GROUP BY SUBE_KODU")
                                    : s("SELECT SUBE_KODU FROM TB_AYARLAR")))
        return q.error();
    while (q.next())
        m_subeler << q.value(0).toString();
    // An error raised while stepping through the rows is reported instead of a shortened branch
    // list.
    if (q.error().isError())
        return q.error();
    SubeKodu = m_subeler.value(0);
    return {};
}

// Clears the rows, the balance flag and the supplementary texts together. A later note can then
// never use the texts or balance keys of a list that is no longer shown.
void TSiparisBirlestirme::listeyiKapat() {
    m_satirlar->temizle();
    m_islemli = false;
    m_ekAciklamalar.reset();
}

// Only ERP orders (FTIRSIP '6') are searched, and the first matching row's customer is taken. Any
// customer facts from an earlier check are left as they are until "Cari Kodu" is left again.
Result<TSiparisBirlestirme::Odak> TSiparisBirlestirme::siparisNoBirakildi() {
    if (SiparisNo.isEmpty())
        return Odak::Yok;
    sql::Query q(m_b.sirket());
    q.prepare(s("SELECT CARI_KODU FROM TBLSIPAMAS WHERE FATIRS_NO LIKE :BELGENO AND FTIRSIP='6'"));
    q.bind(s("BELGENO"), likeDegismez(SiparisNo));
    if (!q.exec())
        return q.error();
    // No row is told apart from a failed read: a failure returns the error, and a true miss keeps
    // the cursor in "Sipariş No".
    if (!q.next())
        return q.error().isError() ? Result<Odak>(q.error()) : Result<Odak>(Odak::SiparisNo);
    CariKodu = q.value(0).toString();
    return Odak::CariKodu;
}

Result<TSiparisBirlestirme::Odak> TSiparisBirlestirme::cariKoduBirakildi() {
    if (CariKodu.isEmpty())
        return Odak::Yok;
    // The three customer facts are reset before the query, so an unknown customer or a failed read
    // leaves none of the previous customer's values for olustur.
    m_cariBulundu = false;
    m_isKosul = false;
    m_plasiyerKodu.clear();
    sql::Query q(m_b.sirket());
    q.prepare(
        s("SELECT CAST((CASE WHEN ISNULL(TB_CARISABIT.KOSUL_KODU,'') = '' THEN 0 ELSE 1 END) AS BIT) AS "
          "ISKOSUL,CARI_KOD,PLASIYER_KODU FROM TB_CARISABIT WHERE CARI_KOD =:CARI_KOD"));
    q.bind(s("CARI_KOD"), CariKodu);
    if (!q.exec())
        return q.error();
    if (!q.next())
        return q.error().isError() ? Result<Odak>(q.error()) : Result<Odak>(Odak::CariKodu);
    m_cariBulundu = true;
    // ISKOSUL is 1 exactly when the customer's KOSUL_KODU is neither null nor empty.
    m_isKosul = sql::toBool(q.value(s("ISKOSUL")));
    m_plasiyerKodu = q.value(s("PLASIYER_KODU")).toString();
    return Odak::Yok;
}

Result<TSiparisBirlestirme::Odak> TSiparisBirlestirme::stoklariGetir() {
    // The list is closed first, so a failed read leaves an empty grid rather than the old rows. A
    // filled "Sipariş No" wins over "Cari Kodu" and the balance option.
    listeyiKapat();
    QSqlDatabase db = m_b.sirket();
    Result<void> r;
    if (!SiparisNo.isEmpty()) {
        r = satirlariOku(db, QString::fromUtf8(kSiparisSatirlari), false);
    } else if (CariKodu.isEmpty()) {
        return Odak::CariKodu;
    } else {
        r = satirlariOku(db, QString::fromUtf8(bakiyeIslemleri ? kIslemSatirlari : kCariSatirlari),
                         bakiyeIslemleri);
    }
    if (!r)
        return r.error();
    // The supplementary texts are read only when rows exist, because they are looked up from row
    // 0's order and customer.
    if (m_satirlar->rowCount() > 0)
        if (const Result<void> e = ekAciklamalariOku(db); !e)
            return e.error();
    return Odak::Yok;
}

Result<void> TSiparisBirlestirme::satirlariOku(QSqlDatabase& db, const QString& sorgu, bool islemli) {
    sql::Query q(db);
    q.prepare(sorgu);
    // A non-numeric branch code binds as 0.
    q.bind(s("SUBE_KODU"), SubeKodu.toInt());
    // The kind of query is told from its text: the single-order query has :FISNO, and the other
    // two take the customer twice.
    if (sorgu.contains(QLatin1String(":FISNO")))
        q.bind(s("FISNO"), SiparisNo);
    else {
        q.bind(s("CKOD1"), CariKodu);
        q.bind(s("CKOD2"), CariKodu);
    }
    if (!q.exec())
        return q.error();
    // Column positions are looked up once, by the grid's field names. A field the query lacks,
    // such as INC_KEY_NO outside kIslemSatirlari, gets -1 and so a null in every row.
    QList<int> indeksler;
    const QSqlRecord record = q.record();
    for (const KayitModeli::Kolon& k : m_satirlar->kolonlar())
        indeksler.append(record.indexOf(k.alan));
    QList<QList<QVariant>> satirlar;
    while (q.next()) {
        QList<QVariant> satir;
        satir.reserve(indeksler.size());
        for (int i : std::as_const(indeksler))
            satir.append(i >= 0 ? gercekHarfler(q.value(i)) : QVariant());
        satirlar.append(std::move(satir));
    }
    if (q.error().isError())
        return q.error();
    // The rows reach the model only after a complete read, so a read error leaves the list empty.
    m_satirlar->satirlariAyarla(std::move(satirlar));
    // Records whether these rows came from kIslemSatirlari and so carry INC_KEY_NO. olustur checks
    // this flag, not only the checkbox, before closing balance operations.
    m_islemli = islemli;
    return {};
}

Result<void> TSiparisBirlestirme::ekAciklamalariOku(QSqlDatabase& db) {
    // The texts are reset first. When no row is found they stay empty and no error is returned,
    // because q.error() is then not an error.
    m_ekAciklamalar.reset();
    sql::Query q(db);
    q.prepare(QString::fromUtf8(kEkAciklamalar));
    q.bind(s("FATIRSNO"), m_satirlar->deger(0, s("FISNO")).toString());
    q.bind(s("CKOD"), m_satirlar->deger(0, s("STHAR_CARIKOD")).toString());
    if (!q.exec())
        return q.error();
    if (q.next()) {
        std::array<QString, 14> a;
        for (int i = 0; i < 14; ++i)
            a[size_t(i)] = unmapTurkishLetters(q.value(i).toString());
        m_ekAciklamalar = a;
    }
    return q.error();
}

// Each listed index adds its NETTUTAR, so a repeated index counts twice; a null value adds 0.
double TSiparisBirlestirme::secilenTutar(const QList<int>& secilenler) const {
    double toplam = 0;
    for (int satir : secilenler)
        toplam += m_satirlar->deger(satir, s("NETTUTAR")).toDouble();
    return toplam;
}

// Turkish formatting uses a comma for the decimal point, and grouping is switched off. Example:
// 1234.5 becomes "Seçilenlerin Tutarı : 1234,50".
QString TSiparisBirlestirme::secimMetni(const QList<int>& secilenler) const {
    QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    turkce.setNumberOptions(QLocale::OmitGroupSeparator);
    return s("Seçilenlerin Tutarı : ") + turkce.toString(secilenTutar(secilenler), 'f', 2);
}

// Clears the order, customer and note numbers, resets Tarih to today and closes the list. The
// branch, the series, "Basım" and the balance option are kept.
void TSiparisBirlestirme::sifirla() {
    SiparisNo.clear();
    CariKodu.clear();
    IrsaliyeNo.clear();
    Tarih = simdi().date();
    listeyiKapat();
}

TSiparisBirlestirme::Olusturma TSiparisBirlestirme::irsaliyeOlustur(const QList<int>& secilenler) {
    Olusturma o;
    // 1. The field checks move the cursor.
    if (m_satirlar->acikMi() && m_satirlar->rowCount() == 0) {
        o.odak = Odak::SiparisNo;
        return o;
    }
    if (CariKodu.isEmpty()) {
        o.odak = Odak::CariKodu;
        return o;
    }
    // A typed note number must have exactly erp::BelgeNoUzunlugu characters. An empty one is
    // allowed and leaves the numbering to the series or the ERP.
    if (!IrsaliyeNo.isEmpty() && IrsaliyeNo.size() != erp::BelgeNoUzunlugu) {
        o.odak = Odak::IrsaliyeNo;
        return o;
    }
    // 2. The selection and its quantities.
    QList<int> satirlar;
    // Out-of-range and repeated indexes are dropped, and first occurrences keep their order.
    // Example: {3, -1, 3, 1} with 5 rows becomes {3, 1}.
    for (int satir : secilenler)
        if (satir >= 0 && satir < m_satirlar->rowCount() && !satirlar.contains(satir))
            satirlar << satir;
    if (satirlar.isEmpty()) {
        MesajGoster(satirSecinMesaji(), MesajDikkat);
        o.sonuc = Sonuc::Uyarildi;
        return o;
    }
    double kesilecek = 0;
    // Negative quantities count as 0, so they cannot cancel positive ones. The caution appears
    // only when no selected line has anything to deliver.
    for (int satir : std::as_const(satirlar))
        kesilecek += std::max(0.0, m_satirlar->deger(satir, s("KESILECEKMIK")).toDouble());
    if (kesilecek <= 0) {
        MesajGoster(stokYokMesaji(), MesajDikkat);
        o.sonuc = Sonuc::Uyarildi;
        return o;
    }
    // The question comes only after all the checks. Answering no changes nothing, and the fields
    // and the list stay as they are.
    if (!OnayAl(soru())) {
        o.sonuc = Sonuc::Vazgecildi;
        return o;
    }

    // 3. to 6. One transaction of the company connection.
    QSqlDatabase db = m_b.sirket();
    // Every path from here on ends in sifirla(), whatever the outcome.
    if (!db.transaction()) {
        MesajGoster(erp::netsisUyarisi(sql::Error::fromQt(db.lastError())), MesajDikkat);
        sifirla();
        o.sonuc = Sonuc::Hata;
        return o;
    }
    // The customer is copied while it is set, for the print after the commit.
    const QString cari = CariKodu;
    erp::Oturum erp(m_b.erp);
    // When the kernel or the company cannot be opened, the transaction is rolled back with nothing
    // written. The result is Durduruldu, and no message is shown here.
    if (!erp.KernelCreate() || !erp.SirketCreate(erp::sirketBilgisi(m_props, m_user, SubeKodu.toInt()))) {
        db.rollback();
        sifirla();
        o.sonuc = Sonuc::Durduruldu;
        return o;
    }
    bool numaraHatasi = false;
    // numaraHatasi is set only when taking the next series number fails. That failure already
    // carries its full text, so it is shown without the ERP warning wrapper.
    const Result<QString> no = olustur(db, *erp.sirket(), satirlar, &numaraHatasi);
    if (!no) {
        db.rollback();
        // The numbering's own text; every other failure as the ERP's warning.
        MesajGoster(numaraHatasi ? no.error().text : erp::netsisUyarisi(no.error()), MesajDikkat);
        sifirla();
        o.sonuc = Sonuc::Hata;
        return o;
    }
    // The commit's error is captured before the rollback, so the message reports the commit
    // failure itself.
    if (!db.commit()) {
        const sql::Error e = sql::Error::fromQt(db.lastError());
        db.rollback();
        MesajGoster(erp::netsisUyarisi(e), MesajDikkat);
        sifirla();
        o.sonuc = Sonuc::Hata;
        return o;
    }
    // The saved number goes into the field before m_alanlarDegisti, so the window shows it before
    // the success message.
    o.irsaliyeNo = *no;
    IrsaliyeNo = *no;
    if (m_alanlarDegisti)
        m_alanlarDegisti();
    MesajGoster(basariMesaji(), MesajOlumlu);

    // 7. The print, after the commit: a failure keeps the note.
    if (Basim)
        if (const Result<void> r = yazdir(*erp.sirket(), *no, cari); !r)
            MesajGoster(s("Irsaliye Basılamadı. Hata mesaji: %1").arg(r.error().text), MesajDikkat);

    // 8. The window is reset; the company and the kernel close with erp.
    sifirla();
    // Olusturuldu is returned even when the print failed; that failure was only shown as a
    // caution.
    o.sonuc = Sonuc::Olusturuldu;
    return o;
}

Result<QString> TSiparisBirlestirme::olustur(QSqlDatabase& db, erp::Sirket& sirket,
                                             const QList<int>& secilenler, bool* numaraHatasi) {
    // Opens an empty dispatch note document from the ERP company. The header and the lines are
    // filled below, and nothing is stored until kaydet().
    std::unique_ptr<erp::Belge> belge = sirket.yeniBelge(erp::BelgeTipi::Irsaliye);
    if (!belge)
        return erp::hata(s("İrsaliye belgesi açılamadı"));
    bool seridenAlindi = false;
    // A series number is taken only when no number was typed and SeriOtomatik is on. It is written
    // into IrsaliyeNo at once, and a later failure clears it again through sifirla() in the
    // caller.
    if (IrsaliyeNo.isEmpty() && m_props.SeriOtomatik) {
        const Result<QString> no = belge->sonrakiNumara(Seri);
        if (!no) {
            *numaraHatasi = true;
            return erp::hata(s("Fatura Kaydedilemedi. Hata mesaji: %1").arg(no.error().text));
        }
        IrsaliyeNo = *no;
        seridenAlindi = true;
        if (m_alanlarDegisti)
            m_alanlarDegisti();
    }
    // The company's condition check runs before the header is built. Its answer only matters
    // together with the customer's own ISKOSUL.
    const Result<bool> kosul = erp::KosulKontrol(sirket, SubeKodu.toInt());
    if (!kosul)
        return kosul.error();

    // 4. The header.
    const QDateTime simdiki = simdi();
    const QDateTime tarih = Tarih.startOfDay();
    erp::BelgeBasligi& b = belge->baslik();
    b.belgeNo = IrsaliyeNo;
    // The series goes into the header when the number came from it, or when there is no number at
    // all. A typed number is sent without a series.
    b.seri = seridenAlindi || IrsaliyeNo.isEmpty() ? Seri : QString();
    b.cariKod = CariKodu;
    b.tarihler[0] = tarih;
    b.tarihler[4] = tarih;
    b.tarihler[1] = tarih;
    b.tarihler[2] = simdiki;
    b.tarihler[3] = simdiki;
    b.kayitTarihi = simdiki;
    b.kdvDahil = false;
    if (m_ekAciklamalar)
        b.ekAciklamalar = *m_ekAciklamalar;
    // Condition pricing needs both the company check and the customer flag. The representative is
    // set only for customers without a condition code.
    b.kosulluHesap = *kosul && m_isKosul;
    if (!m_isKosul)
        b.plasiyerKodu = m_plasiyerKodu;
    if (m_props.ProjeAktif)
        b.projeKodu = m_props.ProjeKodu;

    // 5. The lines with something to deliver, in selection order.
    const auto d = [this](int satir, const char* alan) { return m_satirlar->deger(satir, s(alan)); };
    // Lines are added in the caller's order. Lines with nothing to deliver are skipped, so a
    // selection that mixes empty and deliverable lines still writes the deliverable ones.
    for (int satir : secilenler) {
        const double miktar = d(satir, "KESILECEKMIK").toDouble();
        if (miktar <= 0)
            continue;
        const QString stokKodu = KayitModeli::gosterim(d(satir, "STOK_KODU"));
        erp::BelgeSatiri& l = belge->satirEkle(stokKodu);
        l.miktar = miktar;
        l.brutFiyat = d(satir, "STHAR_BF").toDouble();
        l.siparisNo = KayitModeli::gosterim(d(satir, "FISNO"));
        l.siparisKontrolNo = d(satir, "STRA_SIPKONT").toInt();
        // The staging rows of the company's order; a description that is no
        // order number has none.
        bool sayi = false;
        // Example: "  123 " gives 123 and cleans up that order's staging rows for this product,
        // while "ABC" fails the parse and deletes nothing.
        const int siparisNo = d(satir, "ACIKLAMA").toString().trimmed().toInt(&sayi);
        if (sayi) {
            sql::Query temizle(db);
            temizle.prepare(QString::fromUtf8(kTemizle));
            temizle.bind(s("siparis_no"), siparisNo);
            temizle.bind(s("stok_kodu"), stokKodu);
            (void)temizle.exec(); // the clean-up's failure does not stop the note
        }
        l.iskontolar = {d(satir, "STHAR_SATISK").toDouble(), d(satir, "STHAR_SATISK2").toDouble(),
                        d(satir, "STRA_SATISK3").toDouble(), d(satir, "STRA_SATISK4").toDouble(),
                        d(satir, "STRA_SATISK5").toDouble(), d(satir, "STRA_SATISK6").toDouble()};
        l.netFiyat = d(satir, "STHAR_NF").toDouble();
        l.depoKodu = d(satir, "DEPO_KODU").toInt();
        const QVariant ek = d(satir, "EKALAN1");
        l.aciklama = ek.isNull() ? QString() : ek.toString();
        l.vadeTarihi = d(satir, "VADE_TARIHI").toDate();
        l.odemeGunu = d(satir, "STHAR_ODEGUN").toInt();
        if (m_props.ProjeAktif)
            l.projeKodu = m_props.ProjeKodu;
        // The closing needs the option and rows read with kIslemSatirlari. If the option was
        // switched on after another read, m_islemli is false and no null key is bound. A failed
        // closing ends the note, and the caller rolls back.
        if (bakiyeIslemleri && m_islemli) {
            sql::Query kapat(db);
            kapat.prepare(QString::fromUtf8(kIslemKapat));
            kapat.bind(s("kapatan_kullanici"), m_user.PlasiyerKodu);
            kapat.bind(s("inc_key_no"), d(satir, "INC_KEY_NO").toInt());
            if (!kapat.exec())
                return kapat.error();
        }
    }

    // 6. Save: the final number.
    const Result<QString> kayit = belge->kaydet();
    if (!kayit)
        return kayit.error();
    return *kayit;
}

// Without IrsaliyeOzelBasim the ERP prints its own note. Otherwise the control form is built and
// passed to raporYazdir.
Result<void> TSiparisBirlestirme::yazdir(erp::Sirket& sirket, const QString& no, const QString& cari) {
    if (!m_props.IrsaliyeOzelBasim)
        return sirket.yazdir(erp::BelgeTipi::Irsaliye, no, cari);
    const Result<std::optional<Rapor>> rapor = kontrolFormu(no, cari);
    if (!rapor)
        return rapor.error();
    // A note that was not found has already shown its caution, so there is nothing to print and no
    // error.
    if (!*rapor)
        return {};
    // With no print callback, the error text "Yazıcı yok" reaches the caller's print-failure
    // message.
    if (!m_b.raporYazdir)
        return erp::hata(s("Yazıcı yok"));
    return m_b.raporYazdir(**rapor);
}

// Runs four reads in order: header, lines, order numbers, then the last order's date. Any read
// error returns at once with no report.
Result<std::optional<Rapor>> TSiparisBirlestirme::kontrolFormu(const QString& irsaliyeNo,
                                                               const QString& cariKod) {
    QSqlDatabase db = m_b.sirket();
    Rapor rapor(siparisKontrolFisiSablonu());
    {
        sql::Query q(db);
        q.prepare(QString::fromUtf8(kFormBasligi));
        q.bind(s("FATIRS_NO"), irsaliyeNo);
        q.bind(s("CARI_KODU"), cariKod);
        if (!q.exec())
            return q.error();
        if (!q.next()) {
            if (q.error().isError())
                return q.error();
            MesajGoster(s("Sipariş bulunamadı tekrar kontrol ediniz..."), MesajDikkat);
            return std::optional<Rapor>();
        }
        // TARIH keeps only the note's day. SAAT is the program clock's current time, not a time
        // stored with the note.
        const QDateTime tarih = q.value(s("TARIH")).toDateTime();
        rapor.degiskenAyarla(s("FATIRS_NO"), q.value(s("FATIRS_NO")).toString());
        rapor.degiskenAyarla(s("CARI_KODU"), q.value(s("CARI_KODU")).toString());
        rapor.degiskenAyarla(s("TARIH"), tarih.date().toString(s("dd.MM.yyyy")));
        rapor.degiskenAyarla(s("SAAT"), simdi().time().toString(s("HH:mm")));
        rapor.degiskenAyarla(s("CARI_ISIM"), metin(q, "CARI_ISIM"));
        rapor.degiskenAyarla(s("CARI_ADRES"), metin(q, "CARI_ADRES"));
        rapor.degiskenAyarla(s("CARI_ILILCE"), metin(q, "CARI_ILILCE"));
        rapor.degiskenAyarla(s("CARI_TEL"), metin(q, "CARI_TEL"));
        rapor.degiskenAyarla(s("PLASIYER_KODU"), metin(q, "PLASIYER_KODU"));
        // Each of the four supplementary texts becomes a report variable under its own column
        // name.
        for (const char* alan : {"ACIK4", "ACIK8", "ACIK9", "ACIK10"})
            rapor.degiskenAyarla(QString::fromLatin1(alan), metin(q, alan));
    }
    {
        sql::Query q(db);
        q.prepare(QString::fromUtf8(kFormSatirlari));
        q.bind(s("FISNO"), irsaliyeNo);
        q.bind(s("STHAR_CARIKOD"), cariKod);
        if (!q.exec())
            return q.error();
        RaporVerisi veri;
        // The values of each row are appended in the order of alanlar, which is the order the
        // report template's fields are matched to.
        veri.alanlar = {s("STOK_KODU"),   s("URETICI_KODU"), s("STOK_ADI"), s("MARKA"),
                        s("STHAR_GCMIK"), s("RAF_KODU"),     s("SATIRNOT"), s("BAKIYE")};
        while (q.next()) {
            QList<QVariant> satir;
            for (const QString& alan : std::as_const(veri.alanlar))
                satir << gercekHarfler(q.value(alan));
            veri.satirlar << satir;
        }
        if (q.error().isError())
            return q.error();
        rapor.veriBagla(std::move(veri));
    }
    QStringList siparisler;
    {
        sql::Query q(db);
        q.prepare(QString::fromUtf8(kFormSiparisleri));
        q.bind(s("FISNO"), irsaliyeNo);
        q.bind(s("STHAR_CARIKOD"), cariKod);
        if (!q.exec())
            return q.error();
        while (q.next())
            siparisler << q.value(0).toString();
        if (q.error().isError())
            return q.error();
    }
    // Each number is preceded by a space. Example: {"A1", "A2"} gives " A1 A2", and no orders give
    // an empty text.
    QString numaralar;
    for (const QString& no : std::as_const(siparisler))
        numaralar += QLatin1Char(' ') + no;
    QString siparisTarihi;
    // Only the last order in ascending order is dated. No orders, or no matching order row, leave
    // the date empty.
    if (!siparisler.isEmpty()) {
        sql::Query q(db);
        q.prepare(QString::fromUtf8(kFormSiparisTarihi));
        q.bind(s("ENTEGRENO"), likeDegismez(siparisler.last()));
        if (!q.exec())
            return q.error();
        if (q.next())
            siparisTarihi = q.value(0).toDateTime().toString(s("dd.MM.yyyy HH:mm"));
        if (q.error().isError())
            return q.error();
    }
    rapor.degiskenAyarla(s("SiparisNumaralari"), numaralar);
    rapor.degiskenAyarla(s("SiparisTarihi"), siparisTarihi);
    // The printing user's KullaniciKodu, while closed balance operations record the PlasiyerKodu.
    rapor.degiskenAyarla(s("Yazdiran"), m_user.KullaniciKodu);
    return std::optional<Rapor>(std::move(rapor));
}
