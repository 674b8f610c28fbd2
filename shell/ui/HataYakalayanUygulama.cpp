/*
 * An application subclass that catches any exception escaping from event delivery, plus the wiring
 * that routes those exceptions to a THataYakalayici. notify wraps Qt's delivery in a try block. It
 * passes the receiver's class name and the exception to the installed handler, or logs them when
 * there is no handler. installErrorCapture fills the catcher's hooks with window queries, a beep
 * and an error-window factory. It then installs the handler, but only if the running application
 * is a HataYakalayanUygulama.
 */
#include "HataYakalayanUygulama.h"

#include "Hata.h"
#include "HataYakala.h"
#include "ProgramUser.h"
#include "Properties.h"

#include <QPointer>
#include <QWidget>

HataYakalayanUygulama::HataYakalayanUygulama(int& argc, char** argv)
    : QApplication(argc, argv) {}

HataYakalayanUygulama* HataYakalayanUygulama::instance() {
    // Null when the running application is a plain QApplication or there is none;
    // installErrorCapture then sets the hooks but installs no handler.
    return qobject_cast<HataYakalayanUygulama*>(QCoreApplication::instance());
}

bool HataYakalayanUygulama::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The receiver's class name, for example "QPushButton" for a clicked button, names the
        // sender in the report.
        const QString sender =
            receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
        if (m_isleyici) {
            try {
                m_isleyici(sender, std::current_exception());
            } catch (...) {
                // An error while reporting an error is not reported again.
                qWarning("HataYakala: the error handler failed");
            }
        } else {
            const HataBilgisi h = hataBilgisi(std::current_exception());
            qWarning("Unhandled error in %s: %s: %s", qPrintable(sender), qPrintable(h.sinifAdi),
                     qPrintable(h.mesaj));
        }
        // The exception is swallowed here, so the event loop keeps running; false reports the
        // event as not handled.
        return false;
    }
}

void installErrorCapture(THataYakalayici& yakalayici, HataYakalamaBaglami baglam) {
    // The hooks hold a QPointer, so they see null rather than a dangling pointer if the main
    // window is destroyed first.
    QPointer<QWidget> anaPencere = baglam.anaPencere;
    THataYakalayici::Kancalar& k = yakalayici.kancalar();
    k.bekleKapat = baglam.bekleKapat;
    k.baglantiKontrol = baglam.baglantiKontrol;
    k.aktifPencereAdi = [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        if (!w)
            return QString();
        // Example: a dialog with object name "frmHata" is reported as "frmHata", and one without
        // an object name as its class name, such as "TfrmHata".
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    k.anaPencereBasligi = [anaPencere] { return anaPencere ? anaPencere->windowTitle() : QString(); };
    k.bip = [] { QApplication::beep(); };
    const TProperties* props = baglam.props;
    const TProgramUser* user = baglam.user;
    auto cikis = baglam.cikis;
    k.hataPenceresi = [anaPencere, props, user, cikis](const HataPencereAlanlari& alanlar) {
        HataRaporBaglami rapor;
        // The built-in mail settings apply when no settings object is given. With one, both the
        // mail settings and the report's company come from it.
        HataMailAyarlari mail = HataMailAyarlari::yerlesik();
        if (props) {
            rapor.company = props->Company;
            mail = HataMailAyarlari::oku(*props);
        }
        if (user) {
            rapor.cariKodu = user->CariKodu;
            rapor.cariIsim = user->Cariisim;
        }
        auto* pencere = new TfrmHata(alanlar, rapor, mail, anaPencere);
        const int sonuc = pencere->exec();
        delete pencere;
        // Only Cikis calls the exit callback; Devam, Gonderildi and Kaydedildi return control to
        // the program.
        if (sonuc == TfrmHata::Cikis && cikis)
            cikis();
    };
    if (HataYakalayanUygulama* app = HataYakalayanUygulama::instance()) {
        // The handler holds the catcher by reference, so the catcher has to outlive the installed
        // handler.
        app->setIsleyici([&yakalayici](const QString& sender, std::exception_ptr error) {
            yakalayici.HataYakala(sender, error);
        });
        // The handler lives as long as the main window that owns it.
        if (baglam.anaPencere)
            QObject::connect(baglam.anaPencere, &QObject::destroyed, app, [app] { app->setIsleyici({}); });
    }
}
