#pragma once

#include "KayitModeli.h"
#include "Result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class TProgramUser;
class Timer;

// The back office's incoming-order list ("Satış Destek", tab "Sipariş
// Onay") without its widgets: the refresh by "Yenile", by the approval timer
// and after other operations, the alert for new orders (sound and desktop
// pop-up), the footer, the lock hint and opening an order.
//
// The approval timer runs on the given clock every 60,000 ms. baslat()
// switches it on only for a sales-support user (kind 2) whose SiparisMessage
// is set; durdur() switches it off (shutdown, a bulk transfer).
class TSiparisOnay {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    static constexpr int kZamanlayiciAraligi = 60000;

    TSiparisOnay(Baglanti baglanti, Clock& clock);
    ~TSiparisOnay();

    struct Baglantilar {
        // True while the "Satış Destek" page shows its "Sipariş Onay" tab
        // and the program's window is the active one.
        std::function<bool()> onaySekmesiGorunuyor;
        // The desktop pop-up (Part of the server messages): text and count.
        std::function<void(const QString& metin, int sayi)> bildirimGoster;
        // Plays a wave from memory, asynchronously (platform::playSound).
        std::function<bool(const QByteArray& wave)> sesCal;
    };
    void setBaglantilar(Baglantilar b) { m_b = std::move(b); }

    KayitModeli& liste() const { return *m_liste; }

    // The check boxes "Ses", "Mesaj" and "Kilitliler Gelmesin" (the alert
    // is on until the user switches it off; the page keeps the choice).
    bool ses = true;
    bool mesaj = true;
    bool kilitlilerGelmesin = false;
    // The sound "ses_wav", loaded at its start-up step.
    void setSes(QByteArray wave) { m_ses = std::move(wave); }
    const QByteArray& sesVerisi() const { return m_ses; }

    // Who asks for the refresh: the timer keeps the rows and marks the list
    // stale when it fails; "Yenile" reports the failure (the caller shows
    // it); other operations (after a transfer, after the detail window)
    // report it too.
    enum class Kaynak { Zamanlayici, Dugme, Diger };
    // "EXEC ap_BekleyenSiparis :KILIT" (KILIT "H" with "Kilitliler
    // Gelmesin", else NULL), then the alert rule.
    Result<void> yenile(Kaynak kaynak);
    // True after a failed timer refresh, until a refresh succeeds.
    bool bayat() const { return m_bayat; }
    // How many alerts were given (sound or pop-up), for the status line.
    int uyariSayisi() const { return m_uyariSayisi; }

    // The rows of the listed orders among the given numbers (a refresh keeps
    // the selection by order number).
    QList<int> satirlar(const QList<qlonglong>& siparisNolari) const;
    qlonglong siparisNo(int satir) const;

    // Footer: the count of orders and the sum of "Tutar" ("###,##0.00").
    int siparisSayisi() const { return m_liste->rowCount(); }
    double toplamTutar() const;
    static QString tutarMetni(double tutar);
    // The hint over the "Kilit" column: the row's lock reason when it is
    // locked; empty otherwise.
    QString kilitIpucu(int satir) const;
    // The transfer error of a failed ("X") row; empty for other rows.
    QString hataAciklamasi(int satir) const;
    QString cariKodu(int satir) const;

    // "Sipariş Aç": only a listed, unlocked order opens; a locked one shows
    // the caution and opens nothing.
    enum class Acma { ListeBos, Kilitli, Acilabilir };
    Acma acilabilirMi(int satir) const;
    static QString kilitliMesaji();

    // The approval timer.
    void baslat(const TProgramUser& user);
    void durdur();
    Timer& zamanlayici() const { return *m_timer; }

    // "Sevke Hazır" and "Sevk Edilemeyen".
    KayitModeli& sevkeHazir() const { return *m_sevkeHazir; }
    KayitModeli& sevkEdilemeyen() const { return *m_sevkEdilemeyen; }
    Result<void> sevkeHazirYenile();
    Result<void> sevkEdilemeyenYenile();

private:
    void uyar();

    Baglanti m_baglanti;
    Baglantilar m_b;
    std::unique_ptr<KayitModeli> m_liste;
    std::unique_ptr<KayitModeli> m_sevkeHazir;
    std::unique_ptr<KayitModeli> m_sevkEdilemeyen;
    std::unique_ptr<Timer> m_timer;
    QByteArray m_ses;
    bool m_bayat = false;
    int m_uyariSayisi = 0;
};
