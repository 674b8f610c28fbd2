#pragma once

#include "Result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class Timer;
class TProgramUser;

// One server notice as the notification window shows it.
struct TBildirim {
    QString fTip;      // "M" text notice, "R" picture notice
    QString fMesaj;    // ACIKLAMA
    QString fYeri;     // "A" at login, "P" periodically
    QString fIslem;    // "INSERT" or "UPDATE": how its display is recorded
    int finckeyno = 0; // INCKEYNO
    QByteArray resim;  // RESIM (PNG) of a picture notice
};

// Server messages: the login-time notice (MesajlariGetir) and the two
// periodic timers tmrReklam (405,000 ms, ap_GetMessage "P", display inserted
// into tb_reklamdetay) and tmrReklam2 (360,000 ms, ap_GetMessage2, display
// time updated). Each timer is stopped while its handler runs and started
// again in every case, so one timer never opens a second notice. The window
// is a hook (the running program shows TfrmBildirim modally); the timers
// come from the clock, so tests drive them with a ManualClock.
class TSunucuMesajlari {
public:
    using Gosterici = std::function<void(const TBildirim&)>;
    using Baglanti = std::function<QSqlDatabase()>;

    static constexpr int ReklamAraligi = 405000;
    static constexpr int Reklam2Araligi = 360000;

    TSunucuMesajlari(Clock& clock, Baglanti db, const TProgramUser& user, Gosterici goster);
    ~TSunucuMesajlari();

    // Login-time notice (YERI "A"); never recorded. A failure is shown with
    // MesajGoster("Hata : " + message, 1) and the start-up goes on.
    void MesajlariGetir();

    // Enables both timers (end of the start-up sequence) / disables them
    // (shutdown).
    void baslat();
    void durdur();

    // The timer handlers (also called by tests directly). Errors are silent.
    void tmrReklamTimer();
    void tmrReklam2Timer();

    Timer& tmrReklam() { return *m_tmrReklam; }
    Timer& tmrReklam2() { return *m_tmrReklam2; }

    // The procedure parameters of the current user: PLAKODU and CARIKOD, one
    // of them empty; the code a display is recorded under (musteri_id).
    QString plaKodu() const;
    QString cariKod() const;
    QString musteriId() const;

private:
    // Runs the statement and fills the notice from the first row; false when
    // no row came back.
    Result<bool> getir(TBildirim& bildirim, bool ikinci, const QString& yeri);
    Result<void> kaydet(const TBildirim& bildirim);

    Clock& m_clock;
    Baglanti m_db;
    const TProgramUser& m_user;
    Gosterici m_goster;
    std::unique_ptr<Timer> m_tmrReklam;
    std::unique_ptr<Timer> m_tmrReklam2;
    // Between baslat() and durdur(): a handler starts its timer again.
    bool m_calisiyor = false;
};
