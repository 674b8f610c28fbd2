// Program entry: one copy per installation folder, then the main window,
// the data module, the wait window and the dimming backdrop, in this order
// (the report templates are held by the subsystems that print, layout's
// TfrmUser).
//
//   siparis                      the program (no arguments)
//   siparis --ayar-yaz ...       writes Ayarlar.ini for an installation and
//                                ends (used by run.sh; see --help)
#include "BuiltInKeys.h"
#include "DialogPresenter.h"
#include "GirisMantigi.h"
#include "HataYakalayanUygulama.h"
#include "ListeMain.h"
#include "Messages.h"
#include "Platform.h"
#include "PlatformUi.h"
#include "Properties.h"
#include "SqlHelper.h"
#include "SurecPencereleri.h"
#include "Utilities.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace {

// Installation keys of Ayarlar.ini: the program key and the public-IP
// service may be overridden in its "Anahtarlar" group.
void anahtarlariYukle() {
    QSettings ayarlar(QDir(iniFolder()).filePath(TProperties::iniDosyasi()), QSettings::IniFormat);
    setAppKeys(AppKeys::fromSettings(ayarlar));
}

int ayarYaz(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Writes Ayarlar.ini for one installation (host and port enciphered)."));
    p.addHelpOption();
    const QCommandLineOption ayarYaz(QStringLiteral("ayar-yaz"),
                                     QStringLiteral("Write Ayarlar.ini and end."));
    const QCommandLineOption klasor(QStringLiteral("klasor"),
                                    QStringLiteral("Folder of Ayarlar.ini (default: beside the program)."),
                                    QStringLiteral("dir"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Database server address."),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Database server port."),
                                  QStringLiteral("port"));
    const QCommandLineOption mod(
        QStringLiteral("giris-modu"),
        QStringLiteral("0 sales representative installation, 1 customer installation."), QStringLiteral("n"));
    const QCommandLineOption terminal(QStringLiteral("terminal"), QStringLiteral("Terminal number."),
                                      QStringLiteral("n"));
    const QCommandLineOption kullanici(QStringLiteral("kullanici"),
                                       QStringLiteral("User code the installation is registered for."),
                                       QStringLiteral("code"));
    const QCommandLineOption ipAdresi(QStringLiteral("public-ip-url"),
                                      QStringLiteral("Public-IP service address (empty: none is asked)."),
                                      QStringLiteral("url"));
    const QCommandLineOption web(QStringLiteral("web-adresi"),
                                 QStringLiteral("Company web address (login picture, update download)."),
                                 QStringLiteral("url"));
    p.addOptions({ayarYaz, klasor, host, port, mod, terminal, kullanici, ipAdresi, web});
    p.process(app);

    if (p.isSet(klasor))
        setIniFolder(QFileInfo(p.value(klasor)).absoluteFilePath());
    QDir().mkpath(iniFolder());
    anahtarlariYukle();
    const QString dosya = TProperties::iniDosyasi();
    const QString anahtar = appKeys().programKey;
    bool ok = true;
    if (p.isSet(host))
        ok = iniWrite(dosya, QStringLiteral("Connect"), QStringLiteral("Host"),
                      encipher(p.value(host), anahtar)) &&
             ok;
    if (p.isSet(port)) {
        bool sayi = false;
        const int n = p.value(port).toInt(&sayi);
        if (!sayi || n < 1 || n > 65535) {
            std::fprintf(stderr, "siparis: --port must be a number from 1 to 65535\n");
            return 2;
        }
        ok = iniWrite(dosya, QStringLiteral("Connect"), QStringLiteral("Port"),
                      encipher(QString::number(n), anahtar)) &&
             ok;
    }
    if (p.isSet(ipAdresi))
        ok =
            iniWrite(dosya, QStringLiteral("Anahtarlar"), QStringLiteral("PublicIpUrl"), p.value(ipAdresi)) &&
            ok;
    if (p.isSet(web))
        ok = iniWrite(dosya, QStringLiteral("Connect"), QStringLiteral("Web"), p.value(web)) && ok;
    KurulumAyarlari k = KurulumAyarlari::oku();
    if (p.isSet(mod))
        k.girisModu = p.value(mod).toInt();
    if (p.isSet(terminal))
        k.terminalNo = p.value(terminal).toInt();
    if (p.isSet(kullanici))
        k.kullaniciKodu = p.value(kullanici);
    ok = k.yaz() && ok;
    if (!ok) {
        std::fprintf(stderr, "siparis: could not write %s\n", qPrintable(QDir(iniFolder()).filePath(dosya)));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir(iniFolder()).filePath(dosya)));
    return 0;
}

bool ekranVar() {
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char** argv) {
    sql::setupLocalTimeZone();
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--ayar-yaz") == 0)
            return ayarYaz(argc, argv);
    }
    if (!ekranVar()) {
        std::fprintf(stderr, "siparis: no display to show the windows on (DISPLAY is not set).\n"
                             "Start it from a desktop session, or without one under a virtual display:\n"
                             "  xvfb-run -a ./run.sh\n");
        return 2;
    }

    // The toolkit first: the single-instance message is a dialog too.
    // Errors that escape an event handler reach HataYakala (installed by the
    // main window).
    HataYakalayanUygulama app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Siparis"));
    installDialogPresenter();
    installQtTurkish(); // standard dialogs and context menus in Turkish
    anahtarlariYukle();

    // 1. One copy per installation folder.
    platform::SingleInstance tekKopya(QCoreApplication::applicationDirPath());
    if (!tekKopya.lockError().isEmpty()) {
        // Not "already running": the lock itself cannot be made.
        MesajGoster(QStringLiteral("Program başlatılamadı, tek kopya kilidi oluşturulamadı:\n") +
                        tekKopya.lockError(),
                    MesajUyari);
        return 1;
    }
    if (!tekKopya.isFirst()) {
        tekKopya.activateFirst();
        MesajGoster(QStringLiteral("Program zaten çalışıyor"), MesajDikkat);
        return 0;
    }

    // 3. The main window (FormCreate), the data module, the wait window,
    // the dimming backdrop (the report templates are held by the pages that print).
    TfrmListeMain anaPencere(systemClock());
    dialogPresenter().setMainWindow(&anaPencere);
    anaPencere.veriModuluOlustur();
    TfrmPreloader bekleme(&anaPencere);
    anaPencere.setBekleme(&bekleme);
    TFormArkaplan arkaplan;
    anaPencere.setArkaplan(&arkaplan);
    QObject::connect(&tekKopya, &platform::SingleInstance::activationRequested, &anaPencere,
                     &TfrmListeMain::oneGetir);

    // The main window is on the task bar; showing it starts the login.
    app.setQuitOnLastWindowClosed(false);
    anaPencere.show();
    // 4.
    return app.exec();
}
