/*
 * Turns the catalogue's search criteria into one stored-procedure call and runs it through a
 * background loader. The same file holds small queries that fill the picker lists. Bul checks
 * permission, connection and criteria, closes the previous result and starts a load; the loader
 * hands back a number that is kept in m_no. The loader's signals carry that number, and only the
 * current one reaches UrunModeli, so rows from a load that was replaced are dropped. When the
 * current load ends, yuklemeBitti reports an empty result, writes a TB_ARAMA log row and adds the
 * criteria to the history ring.
 */
#include "AramaMantigi.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "UrunModeli.h"
#include "Utilities.h"

#include <QEventLoop>
#include <QTimer>

// Shifts every entry one slot toward the front, which drops the entry at index 0 (the oldest),
// then puts the new search in the last slot; the cursor is not moved.
void AramaGecmisi::ekle(const TArama& arama) {
    for (int i = 0; i < kBoyut - 1; ++i)
        m_kayitlar[std::size_t(i)] = m_kayitlar[std::size_t(i + 1)];
    m_kayitlar[kBoyut - 1] = arama;
}

// Steps the cursor back one slot and wraps from 0 to kBoyut - 1, so from index 0 the first call
// returns the newest entry, then kBoyut - 2 and so on.
const TArama& AramaGecmisi::geri() {
    m_imlec = m_imlec == 0 ? kBoyut - 1 : m_imlec - 1;
    return m_kayitlar[std::size_t(m_imlec)];
}

// The list position is the stock-status index from the criteria; entry 0 is blank, so index 0
// sends an empty STOKDURUM. QList::value returns an empty option for an index out of range.
const QList<StokDurumSecenegi>& stokDurumSecenekleri() {
    static const QList<StokDurumSecenegi> secenekler{
        {QString(), QString()},
        {QStringLiteral("S1"), QStringLiteral("Var")},
        {QStringLiteral("S2"), QStringLiteral("Kritik")},
        {QStringLiteral("S3"), QStringLiteral("Tedarik Sürecinde")},
        {QStringLiteral("S4"), QStringLiteral("Sipariş İle")},
        {QStringLiteral("S5"), QStringLiteral("Yok")},
        {QStringLiteral("S6"), QStringLiteral("Arayınız")},
        {QStringLiteral("S7"), QStringLiteral("Mal Kabul Aşamasında")},
        {QStringLiteral("S8"), QStringLiteral("Fabrikada var")},
    };
    return secenekler;
}

// A company with no entry falls to the caller's default, which Bul gives as
// ParametreVaryasyonu::Yok.
const QHash<QString, ParametreVaryasyonu>& parametreVaryasyonlari() {
    static const QHash<QString, ParametreVaryasyonu> tablo;
    return tablo;
}

const QHash<QString, QList<ArayuzDegisikligi>>& arayuzVaryasyonlari() {
    static const QHash<QString, QList<ArayuzDegisikligi>> tablo;
    return tablo;
}

// The keys are the fourteen placeholders of listeSql. The main group gets '%' added for a prefix
// match, e.g. "01" becomes "01%"; anaKategori 0 or less sends it empty. A variation can then
// override fields: in YedekAltGrup2 with yedek set, ALTGRUP2 becomes "E"; in OrjinalVeGrupKodu,
// ANAGRUP is the original code without '%'.
UrunYukleyici::Parametreler aramaParametreleri(const AramaKriterleri& k, const TProgramUser& user,
                                               ParametreVaryasyonu varyasyon) {
    QString anaGrup = k.anaKategori < 1 ? QString() : k.anaKategoriDeger + QLatin1Char('%');
    QString altGrup1 = k.altKategori < 0 ? QString() : k.altKategoriDeger;
    QString altGrup2 = k.altKategori2 < 0 ? QString() : k.altKategori2Deger;
    const QString stokDurum = k.stokDurumu < 0 ? QString() : stokDurumSecenekleri().value(k.stokDurumu).deger;
    const QString e = QStringLiteral("E");
    switch (varyasyon) {
    case ParametreVaryasyonu::Yok:
        break;
    case ParametreVaryasyonu::YedekAltGrup2:
        if (k.yedek)
            altGrup2 = e;
        break;
    case ParametreVaryasyonu::YedekAltGrup1GrupKoduAltGrup2:
        if (k.yedek)
            altGrup1 = e;
        if (!k.grupKodu.isEmpty())
            altGrup2 = e;
        break;
    case ParametreVaryasyonu::OrjinalVeGrupKodu:
        anaGrup = k.orjinalKodu;
        altGrup1 = k.grupKodu;
        break;
    }
    return {
        {QStringLiteral("METIN"), k.hizli},         {QStringLiteral("MARKA"), k.tedarikci},
        {QStringLiteral("CARIKOD"), user.CariKodu}, {QStringLiteral("ANAGRUP"), anaGrup},
        {QStringLiteral("ALTGRUP1"), altGrup1},     {QStringLiteral("ALTGRUP2"), altGrup2},
        {QStringLiteral("ARACMARKA"), k.aracMarka}, {QStringLiteral("ARACMODEL"), k.aracModel},
        {QStringLiteral("MUADIL"), k.muadil},       {QStringLiteral("TAMAMLAYICI"), k.tamamlayici},
        {QStringLiteral("STOKDURUM"), stokDurum},   {QStringLiteral("KMP"), k.kampanya},
        {QStringLiteral("YENI"), k.yeni},           {QStringLiteral("ISPLASIYER"), user.plasiyerMi()},
    };
}

// Only the text fields and flags are checked, not the category indexes. A stock status of 0 (the
// blank option) counts as a criterion here even though it sends an empty value.
bool kriterVar(const AramaKriterleri& k) {
    for (const QString* s :
         {&k.hizli, &k.anaKategoriMetin, &k.altKategoriMetin, &k.altKategori2Metin, &k.tedarikci,
          &k.aracModel, &k.grupKodu, &k.orjinalKodu, &k.aracMarka, &k.muadil, &k.tamamlayici})
        if (!s->isEmpty())
            return true;
    return k.stokDurumu >= 0 || k.kampanya || k.yeni || k.yedek;
}

// Each non-empty field adds "label->{value} ", e.g. hizli "FREN" gives "[Hızlı Arama]->{FREN} ".
// Stock status 0 adds nothing because its text is blank; logYaz stores the result in KISIT1.
QString aramaAciklamasi(const AramaKriterleri& k) {
    QString s;
    const auto parca = [&s](const QString& etiket, const QString& deger) {
        if (!deger.isEmpty())
            s += etiket + QStringLiteral("->{") + deger + QStringLiteral("} ");
    };
    parca(QStringLiteral("[Hızlı Arama]"), k.hizli);
    parca(QStringLiteral("[Araç Marka]"), k.aracMarka);
    parca(QStringLiteral("[Araç Model]"), k.aracModel);
    if (k.stokDurumu > 0)
        parca(QStringLiteral("[Stok Durumu]"), stokDurumSecenekleri().value(k.stokDurumu).metin);
    parca(QStringLiteral("[Tedarikçi]"), k.tedarikci);
    parca(QStringLiteral("[Ana Ürün Grubu]"), k.anaKategoriMetin);
    parca(QStringLiteral("[Alt Ürün Grubu 1]"), k.altKategoriMetin);
    parca(QStringLiteral("[Alt Ürün Grubu 2]"), k.altKategori2Metin);
    if (k.kampanya)
        s += QStringLiteral("[Kampanya]->{x} ");
    if (k.yeni)
        s += QStringLiteral("[Yeni]->{x} ");
    parca(QStringLiteral("[Muadil]"), k.muadil);
    parca(QStringLiteral("[Orjinal Kodu]"), k.orjinalKodu);
    parca(QStringLiteral("[Grup Kodu]"), k.grupKodu);
    return s;
}

// Stays empty unless supplier, campaign, new or quick text is set, and then no message is shown.
// For example, supplier "X" with quick text "Y" gives "X Markalı  Y aramalı  ürün bulunamadı.. ".
QString bosSonucMetni(const AramaKriterleri& k) {
    QString s;
    if (!k.tedarikci.isEmpty())
        s = k.tedarikci + QStringLiteral(" Markalı ");
    if (k.kampanya)
        s += QStringLiteral(" Kampanyalı ");
    if (k.yeni)
        s += QStringLiteral(" Yeni ");
    if (!k.hizli.isEmpty())
        s += QLatin1Char(' ') + k.hizli + QStringLiteral(" aramalı ");
    if (!s.isEmpty())
        s += QStringLiteral(" ürün bulunamadı.. ");
    return s;
}

// Only these fields go into the history; the categories, substitute, complementary and spare
// values are not recorded.
TArama gecmisKaydi(const AramaKriterleri& k) {
    TArama a;
    a.Hizli = k.hizli;
    a.Kmp = k.kampanya;
    a.Yeni = k.yeni;
    a.StokDurumu = k.stokDurumu;
    a.Tedarikci = k.tedarikci;
    a.AracMarka = k.aracMarka;
    a.AracModel = k.aracModel;
    a.OrjinalKodu = k.orjinalKodu;
    a.GrupKodu = k.grupKodu;
    return a;
}

// The placeholder order here is the procedure's argument order; aramaParametreleri binds them by
// name.
QString listeSql(bool katalogGorunum) {
    return QStringLiteral("EXEC ") +
           (katalogGorunum ? QStringLiteral("ap_ListeNew") : QStringLiteral("ap_Liste")) +
           QStringLiteral(
               " :METIN,:MARKA,:CARIKOD,:ANAGRUP,:ALTGRUP1,:ALTGRUP2,:ARACMARKA,:ARACMODEL,:MUADIL,"
               ":TAMAMLAYICI,:STOKDURUM,:KMP,:YENI,:ISPLASIYER");
}

// ---------------------------------------------------------------- lists

namespace {

// With no column name the first column is read, otherwise the named one. The error is checked
// again after the loop because next() also returns false when fetching fails.
Result<QStringList> ilkKolonlar(sql::Query& q, const QString& kolon = {}) {
    if (!q.exec())
        return q.error();
    QStringList out;
    while (q.next())
        out << (kolon.isEmpty() ? q.value(0) : q.value(kolon)).toString();
    if (q.error().isError())
        return q.error();
    return out;
}

Result<QList<ListeOgesi>> ogeler(sql::Query& q) {
    if (!q.exec())
        return q.error();
    QList<ListeOgesi> out;
    while (q.next())
        out << ListeOgesi{q.value(0).toString(), q.value(1).toString()};
    if (q.error().isError())
        return q.error();
    return out;
}

} // namespace

Result<QStringList> tedarikciler(const QSqlDatabase& db) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_Marka"));
    return ilkKolonlar(q, QStringLiteral("MARKA"));
}

Result<QStringList> aracMarkalari(const QSqlDatabase& db) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_AracMarka"));
    return ilkKolonlar(q);
}

Result<QStringList> aracModelleri(const QSqlDatabase& db, const QString& marka) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_AracModel :MARKA"));
    q.bind(QStringLiteral("MARKA"), marka);
    return ilkKolonlar(q);
}

Result<QList<ListeOgesi>> anaKategoriler(const QSqlDatabase& db) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_AnaKategori"));
    return ogeler(q);
}

Result<QList<ListeOgesi>> altKategoriler(const QSqlDatabase& db, const QString& anaDeger) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_AltKategori :KOD"));
    // A '%' is added so the procedure matches every subcategory whose code starts with the main
    // one.
    q.bind(QStringLiteral("KOD"), QString(anaDeger + QLatin1Char('%')));
    return ogeler(q);
}

Result<QList<ListeOgesi>> altKategoriler2(const QSqlDatabase& db) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_AltKategori2"));
    return ogeler(q);
}

Result<QStringList> tedarikciListesi(const QSqlDatabase& db) {
    sql::Query q(db);
    q.prepare(QStringLiteral(
        "SELECT MARKA FROM VW_LISTE where ISNULL(MARKA,'')<>'' GROUP BY MARKA order by MARKA"));
    return ilkKolonlar(q);
}

Result<QString> urunBilgisi(const QSqlDatabase& db, const QString& stokKodu) {
    sql::Query q(db);
    q.prepare(QStringLiteral("select BILGI from TBLSTOKBIL WHERE STOK_KODU=:STOKKODU"));
    // The stock code is mapped before the lookup because the ERP stores it in mapped form.
    q.bind(QStringLiteral("STOKKODU"), mapTurkishLetters(stokKodu));
    if (!q.exec())
        return q.error();
    QString bilgi;
    if (q.next()) // the ERP keeps Turkish letters in its mapped form
        bilgi = unmapTurkishLetters(q.value(0).toString());
    if (q.error().isError())
        return q.error();
    return bilgi;
}

// ---------------------------------------------------------------- TAramaMantigi

namespace {
const QString kBaglantiKoptu = QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz");
}

TAramaMantigi::TAramaMantigi(Baglam baglam, UrunModeli& model, UrunYukleyici& yukleyici, QObject* parent)
    : QObject(parent)
    , m_baglam(std::move(baglam))
    , m_model(model)
    , m_yukleyici(yukleyici) {
    // Each handler compares the signal's number with m_no, so rows and headers from a replaced or
    // released load never reach the model.
    connect(&m_yukleyici, &UrunYukleyici::acildi, this,
            [this](int no, const QStringList& kolonlar, const QList<UrunTablosu::Tur>& turler) {
                if (no == m_no)
                    m_model.ac(kolonlar, turler);
            });
    connect(&m_yukleyici, &UrunYukleyici::satirlarGeldi, this,
            [this](int no, const std::shared_ptr<const UrunTablosu>& parca) {
                if (no == m_no)
                    m_model.ekle(*parca);
            });
    connect(&m_yukleyici, &UrunYukleyici::bitti, this, &TAramaMantigi::yuklemeBitti);
    // An export of a result that still loads waits for the rest of it; the
    // parts arrive through this thread's events.
    m_model.setTumunuYukleyici([this] {
        if (!yukleniyor())
            return;
        QEventLoop dongu;
        QTimer bakici;
        bakici.setInterval(20);
        connect(&bakici, &QTimer::timeout, &dongu, [this, &dongu] {
            if (!yukleniyor())
                dongu.quit();
        });
        bakici.start();
        dongu.exec(QEventLoop::ExcludeUserInputEvents);
    });
}

// Steps run in this order: permission, history-cursor reset, parameters, connection check (skipped
// for qynHost or when no checker is set), criteria check. Only after all of these pass is the old
// load released and the model closed, so a rejected search leaves the previous result on screen.
TAramaMantigi::Sonuc TAramaMantigi::Bul(const AramaKriterleri& k) {
    const TProgramUser& user = *m_baglam.user;
    if (!user.plasiyerMi() && !user.Aramayapsin) {
        MesajGoster(QStringLiteral("Arama yapma yetkiniz bulunmamaktadır"), MesajDikkat);
        return Sonuc::Yetkisiz;
    }
    m_gecmis.imleciSifirla();
    const UrunYukleyici::Parametreler parametreler = aramaParametreleri(
        k, user, parametreVaryasyonlari().value(m_baglam.companyBr, ParametreVaryasyonu::Yok));
    if (!m_baglam.qynHost && m_baglam.baglantiKontrol && !m_baglam.baglantiKontrol())
        return Sonuc::BaglantiYok;
    if (!kriterVar(k)) {
        MesajGoster(QStringLiteral("En az bir kriter seçmelisiniz..."), MesajDikkat);
        return Sonuc::KriterYok;
    }
    m_yukleyici.birak();
    m_model.kapat();
    m_son = k;
    // The new number replaces m_no before any signal of this load can be handled, so the earlier
    // load's late signals fail the comparison.
    m_no = m_yukleyici.baslat(listeSql(katalogGorunum), parametreler);
    return Sonuc::Basladi;
}

void TAramaMantigi::birak() {
    m_yukleyici.birak();
    // Zero marks that no load is current, so every later signal is ignored and yukleniyor reports
    // false.
    m_no = 0;
}

bool TAramaMantigi::yukleniyor() const {
    return m_no != 0 && m_yukleyici.yukleniyor();
}

void TAramaMantigi::temizle() {
    birak();
    m_model.kapat();
    m_gecmis.imleciSifirla();
}

// m_no is cleared first. On failure nothing is logged and nothing is added to the history. The log
// is written before the history entry, and a failed log is reported through hata; bitti is still
// emitted.
void TAramaMantigi::yuklemeBitti(int no, int satirSayisi, const sql::Error& hata) {
    if (no != m_no)
        return;
    m_no = 0;
    if (hata.isError()) {
        // The search's own connection is opened again at the next search; a
        // lost server is told and the program goes on.
        if (hata.isConnectionError())
            MesajGoster(kBaglantiKoptu, MesajDikkat);
        else
            emit this->hata(hata);
        return;
    }
    // When no header arrived the model is opened with no columns, so the view shows an empty
    // result rather than a closed one.
    if (!m_model.acikMi())
        m_model.ac({}, {});
    if (satirSayisi == 0) {
        const QString metin = bosSonucMetni(m_son);
        if (!metin.isEmpty())
            MesajGoster(metin, MesajDikkat);
    }
    const Result<void> log = logYaz(m_son, satirSayisi);
    // Searches for a substitute part are not added to the history.
    if (m_son.muadil.isEmpty())
        m_gecmis.ekle(gecmisKaydi(m_son));
    if (!log)
        emit this->hata(log.error());
    emit bitti(satirSayisi);
}

Result<void> TAramaMantigi::logYaz(const AramaKriterleri& k, int satirSayisi) {
    const TProgramUser& user = *m_baglam.user;
    sql::Query q(m_baglam.baglanti());
    q.prepare(QStringLiteral("INSERT INTO TB_ARAMA(KULLID,TERMINALNO,KISIT1,SONUC,AKTIFSURE,LOGINID) "
                             "VALUES(:KULLID,:TERMINALNO,:KISIT1,:SONUC,:AKTIFSURE,:LOGINID)"));
    // Salespeople are logged by their salesperson code and other users by their account code.
    q.bind(QStringLiteral("KULLID"), user.plasiyerMi() ? user.PlasiyerKodu : user.CariKodu);
    q.bind(QStringLiteral("TERMINALNO"), user.TerninalNo);
    q.bind(QStringLiteral("KISIT1"), aramaAciklamasi(k));
    q.bind(QStringLiteral("SONUC"), satirSayisi);
    // When the optional callbacks are not set, active time and login id are logged as 0.
    q.bind(QStringLiteral("AKTIFSURE"), m_baglam.aktifDakika ? m_baglam.aktifDakika() : 0.0);
    q.bind(QStringLiteral("LOGINID"), m_baglam.loginId ? m_baglam.loginId() : 0);
    q.exec();
    return q.error();
}
