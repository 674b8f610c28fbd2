#pragma once

#include "KayitModeli.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class TProgramUser;
class TProperties;

// The order detail window ("Sipariş Detay", TFrmSiparisDetay) without its
// widgets: the header and lines of one order, the customer's account
// figures, the margin grade, deleting and editing lines with the totals
// recomputed, the accounting approval and deleting the order.
//
// Edits, deletions and approval act only while the order is still waiting
// ("H"): for any other state a caution says so and nothing changes.
class TSiparisDetay {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisDetay(Baglanti baglanti, const TProgramUser& user, const TProperties& props);
    ~TSiparisDetay();

    int SiparisNo = 0;
    const TProperties& props() const { return m_props; }

    // Loads the header and the lines, then (when there are lines) the
    // account figures and the grade. A failure shows "Sipariş Açılamadı : "
    // + its text and leaves the rest unloaded.
    bool yukle();
    bool yuklendi() const { return m_yuklendi; }

    const QVariantMap& baslik() const { return m_baslik; }
    QVariant baslikDegeri(const QString& alan) const;
    KayitModeli& satirlar() const { return *m_satirlar; }
    int subeKodu() const { return m_subeKodu; }
    QString cariKodu() const;

    // "Finans": Borç, Alacak, Bakiye (|Borç − Alacak|).
    struct Hesap {
        double borc = 0;
        double alacak = 0;
        double bakiye = 0;
    };
    const Hesap& hesap() const { return m_hesap; }
    // "PUAN": the margin grade ("-" for a net total of 0).
    const QString& puan() const { return m_puan; }
    // The grade of a net and a cost total: the margin in per cent, taken to
    // two decimals, graded by the steps of 5 (≤ 0 "H" ... > 30 "A").
    static QString puanHarfi(double netToplam, double alisToplam);
    // f = (1 − g1/100)(1 − g2/100)(1 − g3/100) of the general rates.
    static double genelCarpan(double g1, double g2, double g3);
    // A line is painted red when its fourth discount is above 0.
    bool kirmiziSatir(int satir) const;

    // "Satir Sil": the question, the delete, the lines and totals again.
    enum class Islem { Yapilmadi, Yapildi, Kapat };
    Result<Islem> satirSil(int satir);
    // The stock update dialog's write of a line (quantity and the six line
    // discounts), then the lines, totals and grade again.
    // Quantity a whole number 1 to 1,000,000, discounts whole numbers 0 to
    // 100. The write is its own transaction (refused when one is open on
    // the connection) and changes the line only while it belongs to this
    // order and the order waits ("H"); otherwise, or on any failure, the
    // caution tamamlanamadiMesaji() and nothing changes.
    struct SatirDegeri {
        static constexpr double kEnCokMiktar = 1000000;
        double miktar = 0;
        double isk[6] = {0, 0, 0, 0, 0, 0};
        bool gecerli() const;
    };
    static const QString& tamamlanamadiMesaji();
    Result<Islem> satirGuncelle(int satir, const SatirDegeri& deger);
    // "Muhasebe Onay": only an "H" approval; with Yaslandirma the ageing
    // report first (yaslandirmaGoster), the question, the update.
    Result<Islem> muhasebeOnay(const std::function<void(const QString& cariKod)>& yaslandirmaGoster);
    // "Siparişi Sil": the order stays, in state "S".
    Result<Islem> siparisiSil();

    // Recomputes the header's totals from the lines and writes them.
    Result<void> toplamlariHesapla();
    Result<void> puaniHesapla();

    static QString acilamadiMesaji(const QString& hata);
    // The order with its customer card (one row; :siparis_no).
    static const QString& baslikSorgusu();
    static QString beklemedeDegilMesaji();

private:
    Result<Islem> yazimSonrasi(bool yazildi, const sql::Error& hata);
    Result<void> baslikAc();
    Result<void> satirlariAc();
    Result<void> hesapAc();
    // True when the order is still waiting; otherwise the caution.
    Result<bool> beklemede();

    Baglanti m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    QVariantMap m_baslik;
    std::unique_ptr<KayitModeli> m_satirlar;
    Hesap m_hesap;
    QString m_puan;
    int m_subeKodu = 0;
    bool m_yuklendi = false;
};
