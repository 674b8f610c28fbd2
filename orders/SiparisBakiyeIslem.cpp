/*
 * Records and closes order-balance decisions in tb_siparisbakiyeislem. TSiparisBakiyeIslem is an
 * editable table model: doldur copies a customer's balance rows into it, the user sets an
 * operation and a description per row, and each edit re-emits the ship total; kaydet then checks
 * the rows, asks for confirmation and inserts every row with an operation in one transaction.
 * TSiparisBakiyeIslemleri lists the open operations through a stored procedure and closes every
 * listed one in one transaction with bakiye_islem::kapat, then reloads the list. Both classes get
 * their connection from the Baglanti function at the moment of use.
 */
#include "SiparisBakiyeIslem.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "SqlHelper.h"

#include <QSqlError>

namespace bakiye_islem {

// Any code other than SEVK or IPTAL, including the empty one, shows as empty text.
QString islemMetni(const QString& islem) {
    if (islem == Sevk)
        return QStringLiteral("Sevk Et");
    if (islem == Iptal)
        return QStringLiteral("İptal Et");
    return {};
}

// Marks the operation "K" with the closer and the server time. An inc_key_no that matches no row
// updates nothing and still returns success.
Result<void> kapat(QSqlDatabase db, qlonglong incKeyNo, const QString& kapatanKullanici) {
    sql::Query q(db);
    q.prepare(QStringLiteral("UPDATE tb_siparisbakiyeislem SET durum ='K' ,kapatan_kullanici = "
                             ":kapatan_kullanici ,kapatma_tarihi = GETDATE() WHERE inc_key_no=:inc_key_no"));
    q.bind(QStringLiteral("kapatan_kullanici"), kapatanKullanici);
    q.bind(QStringLiteral("inc_key_no"), incKeyNo);
    if (!q.exec())
        return q.error();
    return {};
}

} // namespace bakiye_islem

namespace {

// Rolls back, then hands e back as a failed Result, so callers can roll back and return the error
// in one step.
Result<void> geriAl(QSqlDatabase& db, const sql::Error& e) {
    db.rollback();
    return e;
}

} // namespace

// ------------------------------------------------------------ the dialog

TSiparisBakiyeIslem::TSiparisBakiyeIslem(Baglanti baglanti, const TProgramUser& user, QObject* parent)
    : QAbstractTableModel(parent)
    , m_baglanti(std::move(baglanti))
    , m_user(user) {}

// The reset clears any earlier operations and descriptions. Emitting the total afterwards makes
// the label show "0.00", because no row has an operation yet.
void TSiparisBakiyeIslem::doldur(const KayitModeli& b) {
    beginResetModel();
    m_satirlar.clear();
    for (int i = 0; i < b.rowCount(); ++i) {
        Satir s;
        s.tarih = b.deger(i, QStringLiteral("sthar_tarih"));
        s.siparisNo = b.deger(i, QStringLiteral("FISNO")).toString();
        s.stokKodu = b.deger(i, QStringLiteral("stok_kodu")).toString();
        s.stokAdi = b.deger(i, QStringLiteral("stok_Adi")).toString();
        s.ureticiKodu = b.deger(i, QStringLiteral("URETICI_KODU")).toString();
        s.marka = b.deger(i, QStringLiteral("MARKA")).toString();
        s.durum = b.deger(i, QStringLiteral("STOK_DURUM")).toString();
        s.bakiye = b.deger(i, QStringLiteral("STOK_BAKIYE"));
        s.kalan = b.deger(i, QStringLiteral("KALANMIK")).toDouble();
        s.netTutar = b.deger(i, QStringLiteral("NETTUTAR")).toDouble();
        m_satirlar << s;
    }
    m_eksikSatir = -1;
    endResetModel();
    emit tutarDegisti(tutarMetni());
}

// Only SEVK rows count; IPTAL rows and rows with no operation add nothing. Rows of 10.5 SEVK, 4
// IPTAL and 2 SEVK give 12.5, shown by tutarMetni as "12.50".
double TSiparisBakiyeIslem::secilenlerinTutari() const {
    double t = 0;
    for (const Satir& s : m_satirlar)
        if (s.islem == bakiye_islem::Sevk)
            t += s.netTutar;
    return t;
}

QString TSiparisBakiyeIslem::tutarMetni() const {
    return QStringLiteral("Seçilenlerin Tutarı : ") + QString::number(secilenlerinTutari(), 'f', 2);
}

QString TSiparisBakiyeIslem::islemYokMesaji() {
    return QStringLiteral("En az bir sipariş için işlem seçmelisiniz...");
}

QString TSiparisBakiyeIslem::aciklamaMesaji() {
    return QStringLiteral("Açıklama kısmını doldurmalısınız...");
}

QString TSiparisBakiyeIslem::kayitSorusu() {
    return QStringLiteral("Sipariş Bakiye İşlemleri kaydedilecek eminmisiniz?.");
}

// The record id is the representative code when the user is a representative ("E"), otherwise the
// customer code.
QString TSiparisBakiyeIslem::kayitId() const {
    return m_user.Plasiyermi == QLatin1String("E") ? m_user.PlasiyerKodu : m_user.CariKodu;
}

Result<TSiparisBakiyeIslem::Sonuc> TSiparisBakiyeIslem::kaydet(const QDate& bugun) {
    // Cleared first, so the value is -1 unless this call stops on a missing description.
    m_eksikSatir = -1;
    int ilk = -1;
    for (int i = 0; i < m_satirlar.size() && ilk < 0; ++i)
        if (!m_satirlar.at(i).islem.isEmpty())
            ilk = i;
    if (ilk < 0) {
        MesajGoster(islemYokMesaji(), MesajDikkat);
        return Sonuc::IslemYok;
    }
    // The description check looks at the first row with an operation; m_eksikSatir is set so the
    // view can move the cursor there.
    if (m_satirlar.at(ilk).aciklama.trimmed().isEmpty()) {
        m_eksikSatir = ilk;
        MesajGoster(aciklamaMesaji(), MesajDikkat);
        return Sonuc::AciklamaEksik;
    }
    if (!OnayAl(kayitSorusu()))
        return Sonuc::Vazgecildi;

    QSqlDatabase db = m_baglanti();
    // From here on, a failed insert rolls back the rows already inserted, so either all the
    // decisions are recorded or none.
    if (!db.transaction())
        return sql::Error::fromQt(db.lastError());
    for (const Satir& s : std::as_const(m_satirlar)) {
        if (s.islem.isEmpty())
            continue;
        sql::Query q(db);
        q.prepare(
            QStringLiteral("INSERT INTO tb_siparisbakiyeislem (cari_kod ,islem_tarih ,stok_kodu ,siparis_no "
                           ",kalan_miktar ,islem ,durum ,ACIKLAMA ,KAYITID ,TERMINALNO ) VALUES (:cari_kod "
                           ",:islem_tarih ,:stok_kodu ,:siparis_no ,:kalan_miktar ,:islem ,:durum ,:ACIKLAMA "
                           ",:KAYITID ,:TERMINALNO )"));
        // cari_kod is always the logged-in user's customer code, while KAYITID tells a
        // representative apart through kayitId.
        q.bind(QStringLiteral("cari_kod"), m_user.CariKodu);
        // The operation date is midnight of the given day, not the current time.
        q.bind(QStringLiteral("islem_tarih"), bugun.startOfDay());
        q.bind(QStringLiteral("stok_kodu"), s.stokKodu);
        q.bind(QStringLiteral("siparis_no"), s.siparisNo);
        q.bind(QStringLiteral("kalan_miktar"), s.kalan);
        q.bind(QStringLiteral("islem"), s.islem);
        // New operations start as "A"; bakiye_islem::kapat later sets them to "K".
        q.bind(QStringLiteral("durum"), QStringLiteral("A"));
        q.bind(QStringLiteral("ACIKLAMA"), s.aciklama);
        q.bind(QStringLiteral("KAYITID"), kayitId());
        q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
        if (!q.exec()) {
            const sql::Error e = q.error();
            return geriAl(db, e).error();
        }
    }
    if (!db.commit())
        return geriAl(db, sql::Error::fromQt(db.lastError())).error();
    return Sonuc::Kaydedildi;
}

// The model is a flat table: a valid parent has no children.
int TSiparisBakiyeIslem::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_satirlar.size());
}

int TSiparisBakiyeIslem::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : KolonSayisi;
}

QVariant TSiparisBakiyeIslem::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_satirlar.size())
        return {};
    const Satir& s = m_satirlar.at(index.row());
    // For editing, the operation column gives the stored code ("SEVK") rather than the shown text,
    // so the editor and setData work with codes; other columns fall through to the display value.
    if (role == Qt::EditRole) {
        if (index.column() == Islem)
            return s.islem;
        if (index.column() == Aciklama)
            return s.aciklama;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Tarih:
        return KayitModeli::gosterim(s.tarih);
    case SiparisNo:
        return s.siparisNo;
    case StokKodu:
        return s.stokKodu;
    case StokAdi:
        return s.stokAdi;
    case UreticiKodu:
        return s.ureticiKodu;
    case Marka:
        return s.marka;
    case Durumu:
        return s.durum;
    case Bakiye:
        return KayitModeli::gosterim(s.bakiye);
    case KalanMiktar:
        return KayitModeli::gosterim(s.kalan);
    case Islem:
        return bakiye_islem::islemMetni(s.islem);
    case NetTutar:
        return KayitModeli::gosterim(s.netTutar);
    case Aciklama:
        return s.aciklama;
    default:
        return {};
    }
}

// The 12 titles follow the Kolon order. QStringList::value gives an empty value for a section
// outside the list.
QVariant TSiparisBakiyeIslem::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList basliklar = {
        QStringLiteral("Tarih"),    QStringLiteral("Sipariş No"),   QStringLiteral("Stok Kodu"),
        QStringLiteral("Stok Adı"), QStringLiteral("Üretici Kodu"), QStringLiteral("Marka"),
        QStringLiteral("Durumu"),   QStringLiteral("Bakiye"),       QStringLiteral("Kalan Miktar"),
        QStringLiteral("İşlem"),    QStringLiteral("Net Tutar"),    QStringLiteral("Açıklama")};
    return basliklar.value(section);
}

// Only EditRole changes data, and only in the operation and description columns.
bool TSiparisBakiyeIslem::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_satirlar.size() || role != Qt::EditRole)
        return false;
    Satir& s = m_satirlar[index.row()];
    if (index.column() == Islem) {
        // Both the shown text and the code are accepted: "Sevk Et" becomes "SEVK", an empty value
        // clears the operation, and anything else, such as "sevk", is rejected because the
        // comparison is case-sensitive.
        QString v = value.toString().trimmed();
        if (v == bakiye_islem::islemMetni(bakiye_islem::Sevk))
            v = bakiye_islem::Sevk;
        else if (v == bakiye_islem::islemMetni(bakiye_islem::Iptal))
            v = bakiye_islem::Iptal;
        if (!v.isEmpty() && v != bakiye_islem::Sevk && v != bakiye_islem::Iptal)
            return false;
        s.islem = v;
    } else if (index.column() == Aciklama) {
        const QString v = value.toString();
        // Text longer than kAciklamaUzunlugu is rejected, not cut, and the row keeps its old
        // description.
        if (v.size() > kAciklamaUzunlugu)
            return false;
        s.aciklama = v;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    // Emitted on every accepted edit, description edits included, so the total label stays in
    // step.
    emit tutarDegisti(tutarMetni());
    return true;
}

// Only the two columns that setData accepts are marked editable.
Qt::ItemFlags TSiparisBakiyeIslem::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Islem || index.column() == Aciklama)
        f |= Qt::ItemIsEditable;
    return f;
}

// ------------------------------------------------------ the back office

namespace {

// Each entry gives the field name, the title and a width. islemleriKapat reads inc_key_no from
// this list, so that column must stay in it.
QList<KayitModeli::Kolon> islemKolonlari() {
    return {{QStringLiteral("cari_kod"), QStringLiteral("Cari Kodu"), 90},
            {QStringLiteral("cari_isim"), QStringLiteral("Cari İsim"), 200},
            {QStringLiteral("islem_tarih"), QStringLiteral("İşlem Tarihi"), 90},
            {QStringLiteral("stok_kodu"), QStringLiteral("Stok Kodu"), 110},
            {QStringLiteral("stok_adi"), QStringLiteral("Stok Adı"), 200},
            {QStringLiteral("siparis_no"), QStringLiteral("Sipariş No"), 110},
            {QStringLiteral("kalan_miktar"), QStringLiteral("Kalan Miktar"), 80},
            {QStringLiteral("islem"), QStringLiteral("İşlem"), 60},
            {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 250},
            {QStringLiteral("inc_key_no"), QStringLiteral("Sıra"), 0}};
}

} // namespace

TSiparisBakiyeIslemleri::TSiparisBakiyeIslemleri(Baglanti baglanti, const TProgramUser& user)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_liste(std::make_unique<KayitModeli>(islemKolonlari())) {}

TSiparisBakiyeIslemleri::~TSiparisBakiyeIslemleri() = default;

QString TSiparisBakiyeIslemleri::kapatmaSorusu() {
    return QStringLiteral("Sipariş Bakiye İşlemleri Kapatılacak Eminmisiniz..");
}

QString TSiparisBakiyeIslemleri::tamamMesaji() {
    return QStringLiteral("İşlemler tamamlandı..");
}

// If the procedure fails, yukle is not called and the list keeps its earlier rows.
Result<void> TSiparisBakiyeIslemleri::yenile() {
    sql::Query q(m_baglanti());
    if (!q.exec(QStringLiteral("EXEC ap_SiparisBakiyeIslemleri")))
        return q.error();
    return m_liste->yukle(q);
}

QString TSiparisBakiyeIslemleri::cariKod(int satir) const {
    return m_liste->deger(satir, QStringLiteral("cari_kod")).toString();
}

// The value is trimmed, so a padded code compares equal to "SEVK" or "IPTAL".
QString TSiparisBakiyeIslemleri::islem(int satir) const {
    return m_liste->deger(satir, QStringLiteral("islem")).toString().trimmed();
}

// Returns false without touching the database when the list is not open, is empty, or the user
// declines. Every listed row is closed with the user's representative code as the closer.
Result<bool> TSiparisBakiyeIslemleri::islemleriKapat() {
    if (!m_liste->acikMi() || m_liste->rowCount() == 0)
        return false;
    if (!OnayAl(kapatmaSorusu()))
        return false;
    QSqlDatabase db = m_baglanti();
    if (!db.transaction())
        return sql::Error::fromQt(db.lastError());
    for (int i = 0; i < m_liste->rowCount(); ++i) {
        const Result<void> r = bakiye_islem::kapat(
            db, m_liste->deger(i, QStringLiteral("inc_key_no")).toLongLong(), m_user.PlasiyerKodu);
        if (!r)
            return geriAl(db, r.error()).error();
    }
    if (!db.commit())
        return geriAl(db, sql::Error::fromQt(db.lastError())).error();
    MesajGoster(tamamMesaji(), MesajOlumlu);
    // A reload error is returned even though the closing was already committed.
    if (const Result<void> r = yenile(); !r)
        return r.error();
    return true;
}
