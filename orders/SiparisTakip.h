#pragma once

#include "KayitModeli.h"
#include "Result.h"
#include "SiparisAgacModeli.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class TProgramUser;

// The customer's order page without its widgets: the orders waiting for
// transfer and the transferred ones with their lines, the open balances of
// the ERP's customer orders, re-ordering an order and putting an open
// balance into the basket. Everything is for the current customer
// (TProgramUser::CariKodu); nothing runs while nobody is logged in.
class TSiparisTakip {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisTakip(Baglanti baglanti, const TProgramUser& user);
    ~TSiparisTakip();

    // The two order tabs: waiting ("H", a failed transfer included) and
    // transferred ("E").
    SiparisAgacModeli& siparisler(bool onaylanmis) const;
    KayitModeli& bakiyeler() const { return *m_bakiyeler; }
    // The representative's tab "Müşteri Sipariş Bakiyeleri".
    KayitModeli& plsBakiyeleri() const { return *m_plsBakiyeleri; }

    // "EXEC ap_Siparis :CARIKOD,:ONAY", and when it has rows
    // "EXEC ap_SiparisDetay :CARIKOD,:ONAY" for the lines.
    Result<void> siparisleriYukle(bool onaylanmis);
    // "EXEC ap_MSiparisBak :CARKODS,:ILKTARIH,:SONTARIH". Dates in the
    // wrong order give an empty list.
    Result<void> bakiyeleriGetir(const QDate& ilk, const QDate& son);
    // The balance dates' defaults: 1 January of the previous year, 31
    // December of the current one.
    static QDate varsayilanIlkTarih(const QDate& bugun);
    static QDate varsayilanSonTarih(const QDate& bugun);
    // "EXEC ap_PlsSiparisBakiye :PLASIYERKODU,:SUBEKODU": the user's
    // CariPlasiyerKodu, NULL when it is empty; the branch NULL.
    Result<void> plsBakiyeleriYenile();
    // The product list's windows (sales representatives): the open orders of
    // a product ("EXEC ap_StokMusteriSiparis :STOKKODU,:SUBEKODU" with 0),
    // and the current customer's balances of every date (1900 to 2050).
    static QList<KayitModeli::Kolon> stokMusteriSiparisKolonlari();
    static QList<KayitModeli::Kolon> cariSiparisKolonlari();
    Result<void> stokMusteriSiparisleri(KayitModeli& model, const QString& stokKodu) const;
    Result<void> cariSiparisBakiyeleri(KayitModeli& model) const;
    // Empties every list (another customer was chosen).
    void temizle();

    // Re-order ("Sipariş içeriğini sepete ekle") of an order of a tab: the
    // question, "EXEC ap_SiparisToSepet ...", the positive message. No
    // order (siparis < 0): nothing at all.
    enum class TekrarSonucu { SiparisYok, Vazgecildi, Eklendi };
    Result<TekrarSonucu> tekrarSiparis(bool onaylanmis, int siparis);

    // "Sepet'e ekle (Sipariş İptal Kaydı da oluşturur)" of a balance row:
    // the cancellation record and the basket line in one transaction.
    enum class BakiyeSonucu { ListeBos, ZatenSepette, Vazgecildi, Eklendi };
    Result<BakiyeSonucu> bakiyeyiSepeteEkle(int satir, const QDate& bugun);
    // Whether the current customer's basket holds a product; by default
    // asks tb_sepet (the basket page may answer from its own lines).
    void setSepetteVarMi(std::function<Result<bool>(const QString& stokKodu)> sorgu);
    // Called after a line reached the basket (the basket page reloads).
    void setSepetDegisti(std::function<void()> bildir) { m_sepetDegisti = std::move(bildir); }

    // The fixed texts.
    static QString tekrarSorusu();
    static QString tekrarMesaji();
    static QString zatenSepetteMesaji();
    static QString bakiyeSorusu();
    static QString bakiyeMesaji(const QString& stokKodu, double miktar);

private:
    QString kayitId() const;
    Result<bool> sepetteVarMi(const QString& stokKodu) const;

    Baglanti m_baglanti;
    const TProgramUser& m_user;
    std::unique_ptr<SiparisAgacModeli> m_bekleyen;
    std::unique_ptr<SiparisAgacModeli> m_onaylanan;
    std::unique_ptr<KayitModeli> m_bakiyeler;
    std::unique_ptr<KayitModeli> m_plsBakiyeleri;
    std::function<Result<bool>(const QString&)> m_sepetteVarMi;
    std::function<void()> m_sepetDegisti;
};
