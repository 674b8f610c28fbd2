#pragma once

#include "ErpLink.h"
#include "KayitModeli.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TProgramUser;
class TProperties;

// Closing open ERP order lines (the windows "Sipariş Kapatma") without
// their widgets: per order or customer (TfrmSiparisKapatma, optionally only
// the lines of the customer's open "IPTAL" balance operations), or per
// brand (TfrmMarkaSiparisKapatma).
//
// Lines are read on the company connection with bound values. "Siparişleri
// Kapat" closes the selected lines in the ERP through the ERP link's query
// object, and with the operation filter also their balance operations, in
// one transaction on the company connection: every selected line and
// operation is closed, or (after any failure) none.
class TSiparisKapatma {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    enum class Tur { Siparis, Marka };

    TSiparisKapatma(Baglanti baglanti, const TProgramUser& user, const TProperties& props,
                    erp::KernelFabrikasi fabrika, Tur tur);
    ~TSiparisKapatma();

    Tur tur() const { return m_tur; }
    // The closable lines, in the grid's column order.
    KayitModeli& satirlar() const { return *m_satirlar; }

    // "Şube Kodu": the branches of TB_SUBELER with IsCokluSube, else the
    // branch of the settings row.
    Result<QStringList> subeler() const;

    // Leaving a filled field: true when the order (FTIRSIP '6'), the
    // customer or the brand exists.
    Result<bool> siparisVarMi(const QString& siparisNo) const;
    Result<bool> cariVarMi(const QString& cariKod) const;
    Result<bool> markaVarMi(const QString& marka) const;

    // "Stokları Getir". Without an order number and customer (or brand) the
    // cursor goes to the field (CariBos / MarkaBos) and nothing is read.
    struct Kriter {
        int sube = 0;
        QString siparisNo;
        QString cariKod;
        bool islemdekiler = false; // "Sipariş Bakiye İşlemlerindekini getir"
        QString marka;
    };
    enum class Getirme { CariBos, MarkaBos, Getirildi };
    Result<Getirme> stoklariGetir(const Kriter& kriter);
    // Another order, customer or brand typed: the list closes.
    void listeyiKapat() { m_satirlar->temizle(); }

    // "Siparişleri Kapat" for the given rows (in selection order).
    // ListeBos: the list is open and empty (the cursor goes to the first
    // field); SecimYok: the caution was shown; Vazgecildi: "Hayır" or the
    // ERP could not be opened (its message was shown); Kapatildi: "Siparişler
    // Kapatıldı" was shown and the list closed. An error is the ERP's
    // failure as "Netsis Uyari Mesajı: ..." with nothing closed.
    enum class Kapatma { ListeBos, SecimYok, Vazgecildi, Kapatildi };
    Result<Kapatma> siparisleriKapat(const QList<int>& seciliSatirlar);

    static QString secimYokMesaji(Tur tur);
    static QString kapatmaSorusu();
    static QString kapatildiMesaji();

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    erp::KernelFabrikasi m_fabrika;
    Tur m_tur;
    std::unique_ptr<KayitModeli> m_satirlar;
    // What the current list was read for.
    Kriter m_kriter;
};
