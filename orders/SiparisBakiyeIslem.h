#pragma once

#include "KayitModeli.h"
#include "Result.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TProgramUser;

// Order-balance operations (tb_siparisbakiyeislem): decisions on open ERP
// order lines, "SEVK" (ship) or "IPTAL" (cancel), recorded by customers and
// sales representatives and worked off by the back office.
namespace bakiye_islem {

inline const QString Sevk = QStringLiteral("SEVK");
inline const QString Iptal = QStringLiteral("IPTAL");
// How an operation is shown: "Sevk Et", "İptal Et"; empty for none.
QString islemMetni(const QString& islem);

// The close statement: the operation "K", who closed it and when. Runs on
// the given connection (inside the caller's transaction, if any).
Result<void> kapat(QSqlDatabase db, qlonglong incKeyNo, const QString& kapatanKullanici);

} // namespace bakiye_islem

// The grid of the balance operation dialog ("Sipariş Bakiye İşlemleri")
// without its window: the customer's open balance lines copied in, "İşlem"
// and "Açıklama" for the user to fill, the sum of the lines to ship, and the
// record of the decisions in one transaction.
class TSiparisBakiyeIslem : public QAbstractTableModel {
    Q_OBJECT
public:
    using Baglanti = std::function<QSqlDatabase()>;
    enum Kolon {
        Tarih,
        SiparisNo,
        StokKodu,
        StokAdi,
        UreticiKodu,
        Marka,
        Durumu,
        Bakiye,
        KalanMiktar,
        Islem,
        NetTutar,
        Aciklama,
        KolonSayisi
    };
    static constexpr int kAciklamaUzunlugu = 200;

    TSiparisBakiyeIslem(Baglanti baglanti, const TProgramUser& user, QObject* parent = nullptr);

    // Copies every row of the customer's balance list (ap_MSiparisBak's
    // columns); "İşlem" and "Açıklama" start empty.
    void doldur(const KayitModeli& bakiyeler);

    // "Seçilenlerin Tutarı : " + the sum of "Net Tutar" of the lines to ship,
    // "0.00".
    double secilenlerinTutari() const;
    QString tutarMetni() const;

    // "Kaydet": the checks in grid order, the question, then one operation
    // per row with an "İşlem", all in one transaction (a failure records
    // none). The cautions and the question go through MesajGoster/OnayAl.
    enum class Sonuc { IslemYok, AciklamaEksik, Vazgecildi, Kaydedildi };
    Result<Sonuc> kaydet(const QDate& bugun);
    // The row the cursor goes to after AciklamaEksik.
    int eksikSatir() const { return m_eksikSatir; }

    static QString islemYokMesaji();
    static QString aciklamaMesaji();
    static QString kayitSorusu();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // "İşlem" takes "SEVK", "IPTAL" or empty (also "Sevk Et", "İptal Et");
    // "Açıklama" at most 200 characters. Other columns are read-only.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void tutarDegisti(const QString& metin);

private:
    struct Satir {
        QVariant tarih;
        QString siparisNo, stokKodu, stokAdi, ureticiKodu, marka, durum;
        QVariant bakiye;
        double kalan = 0;
        QString islem;
        double netTutar = 0;
        QString aciklama;
    };
    QString kayitId() const;

    Baglanti m_baglanti;
    const TProgramUser& m_user;
    QList<Satir> m_satirlar;
    int m_eksikSatir = -1;
};

// The back office's list of open operations ("Satış Destek", tab "Sipariş
// Bakiye İşlemleri") without its widgets.
class TSiparisBakiyeIslemleri {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisBakiyeIslemleri(Baglanti baglanti, const TProgramUser& user);
    ~TSiparisBakiyeIslemleri();

    KayitModeli& liste() const { return *m_liste; }
    // "Yenile": "EXEC ap_SiparisBakiyeIslemleri".
    Result<void> yenile();
    // "İşlemleri Kapat": only with listed rows; the question, then every
    // listed operation closed in one transaction, "İşlemler tamamlandı..",
    // and the list read again. False when nothing was asked or answered "Hayır".
    Result<bool> islemleriKapat();
    // The row's customer and operation ("SEVK"/"IPTAL"); empty out of range.
    QString cariKod(int satir) const;
    QString islem(int satir) const;

    static QString kapatmaSorusu();
    static QString tamamMesaji();

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
    std::unique_ptr<KayitModeli> m_liste;
};
