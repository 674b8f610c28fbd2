#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class QLabel;
class Timer;

// The small desktop alert for new orders and POS payments: it slides in at
// the bottom right of the screen while fading in (10 steps 25 ms apart),
// stays 3,000 ms, fades out (10 steps 50 ms apart) and frees itself. The
// header is "Uyari (count)", then the text and the main window's alert
// picture. A click hands over to whoever opens the order approval page and
// closes the alert. Its steps run on the given clock.
class TPopupMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr int AdimSayisi = 10;
    static constexpr int GirisAraligi = 25;
    static constexpr int GosterimSuresi = 3000;
    static constexpr int CikisAraligi = 50;

    enum class Evre { Giris, Gosterim, Cikis, Bitti };

    TPopupMessage(Clock& clock, const QString& sMessage, int iCount, const QPixmap& resim,
                  std::function<void()> tiklandi, QWidget* parent = nullptr);
    ~TPopupMessage() override;

    QString baslik() const;
    QString mesaj() const;
    Evre evre() const { return m_evre; }
    // The opacity of the current step (0 .. 1).
    double opaklik() const { return m_opaklik; }

    // "%s (%s)" of "Uyari" and the count.
    static QString baslikMetni(int iCount);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void adim();
    void uygula();
    void bitir();

    std::unique_ptr<Timer> m_timer;
    std::function<void()> m_tiklandi;
    QLabel* m_baslik;
    QLabel* m_mesaj;
    Evre m_evre = Evre::Giris;
    int m_adim = 0;
    double m_opaklik = 0.0;
    QPoint m_hedef;
};

// Where PopupMessage takes its clock, picture and click handler from; the
// main window sets it once (clock null: the system clock).
struct PopupMessageAyarlari {
    Clock* clock = nullptr;
    QPixmap resim;
    std::function<void()> tiklandi; // opens the sales support page, tab "Sipariş Onay"
};
void setPopupMessageAyarlari(PopupMessageAyarlari ayarlar);

// Shows the alert and returns it (it frees itself at the end).
TPopupMessage* PopupMessage(const QString& sMessage, int iCount);
