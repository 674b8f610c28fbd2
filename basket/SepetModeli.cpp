/*
 * Builds the basket grid's columns and the model that shows TSepet's listing in them.
 * sepetGridiKolonlari() fixes the column order, which kolonIndeksi() searches. yenile() rebuilds
 * the table from m_sepet.liste() and drops any pending approval. setData() keeps at most one
 * pending tick. data() answers the approval cell from that pending tick first and from the stored
 * sp_onay second, and the page reads the tick through bekleyenOnay() and clears it with
 * bekleyeniBirak() once written. Every other cell and role goes to UrunModeli.
 */
#include "SepetModeli.h"

#include "GridRolleri.h"
#include "SqlHelper.h"

#include <QLocale>

// The order of the appends below is the grid's standard order.
QList<UrunKolonu> sepetGridiKolonlari() {
    const QList<UrunKolonu> urun = urunGridiKolonlari();
    QList<UrunKolonu> k;
    // A product grid column with the basket's caption; the basket shows it.
    const auto al = [&](const char* ad, const char* baslik) {
        // The name must be one that urunGridiKolonlari() has, because kolonBul's index goes
        // straight to at().
        UrunKolonu c = urun.at(kolonBul(urun, QString::fromLatin1(ad)));
        c.baslik = QString::fromUtf8(baslik);
        c.gorunur = true;
        k << c;
    };
    k << urunKolonu("Onay", "sp_onay", "onay", KolonTuru::Onay, 40);
    al("stokKodu", "Stok Kodu");
    al("urunAdi", "Ürün Adı");
    al("resim", "Resim");
    k << urunKolonu("Not", "sp_not", "satirNotu", KolonTuru::Metin, 120);
    k << urunKolonu("Sepete atan", "sepet_kayit", "sepeteAtan", KolonTuru::Metin, 110);
    al("orjinalKodu", "ORJİNAL KODU");
    k << urunKolonu("Tarih Saat", "kayit_zamani", "tarihSaat", KolonTuru::TarihSaat, 110);
    al("tedarikci", "Tedarikçi");
    al("muadil", "M");
    k << urunKolonu("Miktar", "miktar", "miktar", KolonTuru::Miktar, 60);
    al("stokDurum", "Stok Durumu");
    al("stokDurum1", "2");
    al("stokDurum2", "3");
    al("fabrikaStok", "Fabrika Stok");
    al("bakiye", "BAKIYE");
    al("bakiye1", "DEPO");
    al("bakiye2", "DEPO 3");
    al("birim", "Birim");
    al("listeFiyati", "Liste Fiyatı");
    al("isk1", "İSK1 %");
    al("isk2", "İSK2 %");
    al("isk3", "İSK3 %");
    al("isk4", "İSK1 %");
    al("isk5", "KMP %");
    al("isk6", "İSK6 %");
    al("isk7", "İSK7 %");
    k << urunKolonu("CEP %", "cep_isk", "cepIsk", KolonTuru::Oran, 44);
    k << urunKolonu("Özel Fiyat", "OZELFIYAT", "ozelFiyat", KolonTuru::Fiyat, 80);
    al("netMaliyet", "Net Fiyat");
    al("kdvDahilNetMaliyet", "KDV'li Net Fiyat");
    k << urunKolonu("Net Toplam", "NETTOPLAM", "netToplam", KolonTuru::Fiyat, 100);
    k << urunKolonu("KDV'li Net Toplam", "KDVLINETTOPLAM", "kdvliNetToplam", KolonTuru::Fiyat, 110);
    al("rafKodu", "Raf Kodu");
    return k;
}

int SepetModeli::kolonIndeksi(const QString& alan) {
    // Built on the first call only; the first column whose listing name matches ignoring case
    // wins.
    static const QList<UrunKolonu> k = sepetGridiKolonlari();
    for (int i = 0; i < k.size(); ++i)
        if (k.at(i).alan.compare(alan, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

SepetModeli::SepetModeli(const TSepet& sepet, QObject* parent)
    : UrunModeli(sepetGridiKolonlari(), parent)
    , m_sepet(sepet) {
    // The settings are copied, changed and set back whole, so the other presentation settings stay
    // as they were.
    SunumAyarlari a = sunum().ayarlar();
    a.sepetGridi = true;
    sunum().setAyarlar(a);
}

void SepetModeli::yenile() {
    // Row positions change with the new listing, so a tick kept for an old row is dropped rather
    // than carried over.
    m_bekleyen.reset();
    const TSepetDeposu::Liste& liste = m_sepet.liste();
    // Each column's kind from its first value (numbers, texts, dates).
    QList<UrunTablosu::Tur> turler;
    // A column whose values are all null stays Metin; one whose first value is null and whose
    // second is a double is typed from the double.
    for (qsizetype c = 0; c < liste.kolonlar.size(); ++c) {
        UrunTablosu::Tur tur = UrunTablosu::Tur::Metin;
        for (const QList<QVariant>& satir : liste.satirlar) {
            const QVariant& v = satir.at(c);
            if (!v.isNull()) {
                tur = UrunTablosu::turu(v.metaType());
                break;
            }
        }
        turler << tur;
    }
    UrunTablosu tablo(liste.kolonlar, turler);
    for (const QList<QVariant>& satir : liste.satirlar)
        tablo.satirEkle(satir);
    doldur(std::move(tablo));
}

double SepetModeli::toplamMiktar() const {
    const int kolon = tablo().kolonIndeksi(u"miktar");
    double t = 0.0;
    for (int i = 0; i < rowCount(); ++i)
        t += tablo().sayi(i, kolon);
    return t;
}

QString SepetModeli::toplamMiktarMetni(double miktar) {
    // No decimals, with Turkish grouping: 1234.6 shows as "1.235".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(miktar, 'f', 0);
}

bool SepetModeli::onayKolonu(const QModelIndex& index) const {
    return index.isValid() && index.column() < kolonlar().size() &&
           kolonlar().at(index.column()).tur == KolonTuru::Onay;
}

bool SepetModeli::onayli(int satir) const {
    // The pending tick overrides the stored value only on the row whose INCKEYNO it carries.
    if (m_bekleyen && m_bekleyen->inckeyno == sql::toInt(deger(satir, QStringLiteral("INCKEYNO"))))
        return m_bekleyen->onay;
    return sql::toInt(deger(satir, QStringLiteral("sp_onay"))) == 1;
}

QVariant SepetModeli::data(const QModelIndex& index, int role) const {
    if (onayKolonu(index) && index.row() < rowCount()) {
        if (role == Qt::CheckStateRole)
            return onayli(index.row()) ? Qt::Checked : Qt::Unchecked;
        // The value roles give 1.0 or 0.0, so they agree with the check box even while a tick is
        // pending.
        if (role == Qt::EditRole || role == DegerRolu || role == grid::HamDegerRolu)
            return onayli(index.row()) ? 1.0 : 0.0;
    }
    return UrunModeli::data(index, role);
}

bool SepetModeli::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only a check-state change of the approval cell is taken, and only while approval may be
    // changed.
    if (!onayKolonu(index) || role != Qt::CheckStateRole || !m_onayDegistirilebilir)
        return false;
    const int key = sql::toInt(deger(index.row(), QStringLiteral("INCKEYNO")));
    const bool onay = value.toInt() == Qt::Checked;
    // One pending edit, as one edited row of a grid: a tick on another line
    // first needs the page to post this one.
    if (m_bekleyen && m_bekleyen->inckeyno != key)
        return false;
    const bool kayitli = sql::toInt(deger(index.row(), QStringLiteral("sp_onay"))) == 1;
    // Setting a line back to its stored value clears the pending tick, so nothing is written and
    // another line can be ticked.
    if (onay == kayitli)
        m_bekleyen.reset();
    else
        m_bekleyen = BekleyenOnay{key, onay};
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SepetModeli::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the approval cell is editable, and only while approval may be changed; every other cell
    // is just enabled and selectable.
    if (onayKolonu(index) && m_onayDegistirilebilir)
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return f;
}
