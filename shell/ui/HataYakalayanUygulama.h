#pragma once

#include <QApplication>

#include <exception>
#include <functional>

class QWidget;
class THataYakalayici;
class TProgramUser;
class TProperties;

// The application object of the client. Every event goes through notify();
// an exception that an event handler, a timer callback or a dialog let
// escape is caught there and handed to the installed handler (HataYakala)
// with the class name of the receiving object, and the program goes on.
// Without a handler the error is written to the log and dropped.
class HataYakalayanUygulama : public QApplication {
    Q_OBJECT
public:
    using Isleyici = std::function<void(const QString& sender, std::exception_ptr error)>;

    HataYakalayanUygulama(int& argc, char** argv);

    void setIsleyici(Isleyici isleyici) { m_isleyici = std::move(isleyici); }
    bool notify(QObject* receiver, QEvent* event) override;

    // The running application object, when it is one of these.
    static HataYakalayanUygulama* instance();

private:
    Isleyici m_isleyici;
};

// What installErrorCapture needs from the main window.
struct HataYakalamaBaglami {
    QWidget* anaPencere = nullptr;         // its caption is the window's "Başlık"
    const TProperties* props = nullptr;    // Company, mail settings
    const TProgramUser* user = nullptr;    // customer named in the report
    std::function<bool()> baglantiKontrol; // TDataListeModul::BaglantiKontrol
    std::function<void()> bekleKapat;      // closes the wait window
    // "Çıkış": clear the logged-in flag and close the main window (no exit
    // questions, no logout).
    std::function<void()> cikis;
};

// Connects the handler to the windows: active window name, main window
// caption, beep, TfrmHata shown modally (its "Çıkış" calls baglam.cikis),
// and routes the errors caught by the application object to it (until the
// main window is destroyed).
void installErrorCapture(THataYakalayici& yakalayici, HataYakalamaBaglami baglam);
