#pragma once

#include "Eklenti.h"
#include "ErpLink.h"
#include "SiparisGonder.h"

#include <QByteArray>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;
class SepetEklentisi;
class TPlsSiparisBakiyeSayfasi;
class TSiparisOnay;
class TSiparisOnaySayfasi;
class TSiparisSayfasi;
class TSiparisTakip;
class UrunEylemleri;
class TSiparisAktarim;
class TSiparisBakiyeIslemleri;
class TSiparisBilgiMantigi;
class TSiparisPaneli;
class TVadeKontrol;

// Orders as a subsystem of the main window: the overdue-debt check (which
// later subsystems reuse) and the send: the "İşlem" group with "Sipariş
// Gönder" on the basket page, the order-info dialog, the payment redirect.
// Following orders: the "Sipariş" page, the "Satış Destek" tabs "Sipariş
// Onay", "Sevke Hazır" and "Sevk Edilemeyen" with the approval timer and
// its alert, the representative's "Müşteri Sipariş Bakiyeleri", the order
// detail window and the product list's balance windows.
class SiparisEklentisi final : public Eklenti {
public:
    // pencere: the parent of the order-info dialog; sepet: the basket
    // subsystem whose page gets the "İşlem" group.
    SiparisEklentisi(QWidget* pencere, SepetEklentisi& sepet);
    ~SiparisEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TVadeKontrol& vadeKontrol() const { return *m_vade; }
    TSiparisGonder& siparisGonder() const { return *m_gonder; }
    TSiparisPaneli* panel() const;
    TSiparisTakip* takip() const { return m_takip.get(); }
    TSiparisOnay* onay() const { return m_onay.get(); }
    TSiparisSayfasi* siparisSayfasi() const;
    TSiparisOnaySayfasi* onaySayfasi() const;

    // What app/ hands over before the registration: the catalogue's product
    // actions, the page switch, the ageing report of a customer (finance's).
    void setUrunEylemleri(UrunEylemleri* eylemler) { m_urunEylemleri = eylemler; }
    void setSayfaAcici(std::function<void(Sayfa)> ac) { m_sayfaAc = std::move(ac); }
    void setYaslandirmaGoster(std::function<void(const QString&, QWidget*)> goster) {
        m_yaslandirmaGoster = std::move(goster);
    }
    // Opens the order detail window for an order, modally.
    void siparisAc(ProgramNesneleri& program, int siparisNo);
    // Opens the order merge window ("Sipariş Birleştirme") modally: empty
    // (cariKod empty), or with the customer looked up and its lines loaded;
    // islemFiltresi: only the lines with a pending "SEVK" balance operation;
    // ebeveyn: the window's parent (none: the main window).
    void birlestirmeAc(const QString& cariKod = {}, bool islemFiltresi = false, QWidget* ebeveyn = nullptr);
    // The sound of new orders ("ses_wav").
    static QByteArray yeniSiparisSesi();
    // The ERP link the order windows use (the binding Ayarlar.ini [Netsis]
    // Baglanti names; "sql", our SqlErpLink, by default).
    const erp::KernelFabrikasi& erpFabrikasi() const { return m_erpFabrikasi; }
    TSiparisAktarim* aktarim() const { return m_aktarim.get(); }
    // The bulk transfer of the selected incoming orders ("Netsis'e Aktar ve
    // Yazdır"): the question, a progress window with "Vazgeç", the summary;
    // the approval timer is off meanwhile and back on at every exit.
    void topluAktar(ProgramNesneleri& program, const QList<qlonglong>& siparisler);
    // "Takip Listesine Ekle" of the balance grid: the watch list's dialog
    // (the watch list's subsystem hands it over).
    void setTakipListesineEkle(std::function<void(const QString& stokKodu, const QString& stokAdi)> ekle) {
        m_takipListesineEkle = std::move(ekle);
    }
    // Opens the merge window for a customer after a transfer (IsIrsaliye).
    void setIrsaliyeyeCevir(std::function<void(const QString& cariKod, QWidget* ebeveyn)> ac) {
        m_irsaliyeyeCevir = std::move(ac);
    }

private:
    std::optional<SiparisBilgisi> siparisBilgiAl(ProgramNesneleri& program);
    void takipKaydet(EklentiKaydi& kayit);
    void birlestirmeKaydet(EklentiKaydi& kayit);
    // Locking, the balance operations and the order closing.
    void bakiyeIslemleriKaydet(EklentiKaydi& kayit);
    void kilitAc(ProgramNesneleri& program, int satir);
    void bakiyeIslemAc(ProgramNesneleri& program);
    // The order closing (per brand, or per order or customer; with a
    // customer and islemdekiler, its open "IPTAL" operations' lines).
    void kapatmaAc(ProgramNesneleri& program, bool marka, const QString& cariKod, bool islemdekiler);

    QPointer<QWidget> m_pencere;
    SepetEklentisi& m_sepet;
    std::unique_ptr<TVadeKontrol> m_vade;
    std::unique_ptr<TSiparisGonder> m_gonder;
    QPointer<TSiparisPaneli> m_panel;
    std::unique_ptr<TSiparisTakip> m_takip;
    std::unique_ptr<TSiparisOnay> m_onay;
    std::unique_ptr<TSiparisBakiyeIslemleri> m_bakiyeIslemleri;
    QPointer<TSiparisSayfasi> m_siparisSayfasi;
    QPointer<TSiparisOnaySayfasi> m_onaySayfasi;
    UrunEylemleri* m_urunEylemleri = nullptr;
    std::function<void(Sayfa)> m_sayfaAc;
    std::function<void(const QString&, QWidget*)> m_yaslandirmaGoster;
    erp::KernelFabrikasi m_erpFabrikasi;
    std::unique_ptr<TSiparisAktarim> m_aktarim;
    std::function<void(const QString&, QWidget*)> m_irsaliyeyeCevir;
    std::function<void(const QString&, const QString&)> m_takipListesineEkle;
    ProgramNesneleri* m_program = nullptr;
};
