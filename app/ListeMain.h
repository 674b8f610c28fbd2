#pragma once

#include "HataYakala.h"
#include "ListeMainMantigi.h"
#include "Messages.h"
#include "Sayfa.h"
#include "SurecPencereleri.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolBar;
class RehberPenceresiAcici;

// The main window: toolbar, customer name bar, work area of pages, status
// bar with the six panels and the activity clock. It holds widgets and
// wiring; every step lives in TListeMainMantigi. The subsystems bring their
// pages, steps, timers and shutdown steps through their registration
// (Eklenti.h, docs/plugging-in.md); the window installs the pages and owns
// the page switch.
//
// Object names: anaToolBar, the page actions (sayfaEylemAdi), cariSecimAction
// (Ctrl+F1), musteriBilgileriAction (Ctrl+X), sifreDegistirAction,
// uzakYardimAction, cikisAction, musteriIsimLabel, calismaAlaniStackedWidget,
// durumPanel1Label .. durumPanel6Label, aktiflikSaatiLabel, temsilciLabel.
class TfrmListeMain : public QMainWindow, public ListeMainPenceresi {
    Q_OBJECT
public:
    // Runs FormCreate. clock: systemClock() in the program, a ManualClock in
    // tests.
    explicit TfrmListeMain(Clock& clock, QWidget* parent = nullptr);
    ~TfrmListeMain() override;

    TListeMainMantigi& mantik() { return m_mantik; }

    // Program entry: the data module, then the program's subsystems
    // (Eklentiler.h).
    void veriModuluOlustur();
    void setBekleme(TfrmPreloader* bekleme) { m_bekleme = bekleme; }
    TfrmPreloader* bekleme() const { return m_bekleme; }
    void setArkaplan(TFormArkaplan* arkaplan) { m_arkaplan = arkaplan; }

    TSayfa* sayfaWidget(Sayfa sayfa) const { return m_sayfalar.value(int(sayfa)); }
    QAction* sayfaEylemi(Sayfa sayfa) const { return m_sayfaEylemleri.value(int(sayfa)); }
    void sayfaAc(Sayfa sayfa);
    Sayfa acikSayfa() const;

    // The start-up sequence ran to its end.
    bool calisiyor() const { return m_calisiyor; }
    // Brings the window forward (a second copy was started).
    void oneGetir();

    // ---- ListeMainPenceresi
    void girisPenceresiGoster() override;
    void sifreDegistirGoster(bool zorunlu) override;
    void pencereyiKapat() override;
    void uygulamayiSonlandir() override;
    void ayarlariUygula(const TProperties& props, const KullaniciEkleri& ekler,
                        const std::optional<TemsilciKarti>& temsilci) override;
    void cariSecimGoster(bool plasiyer) override;
    void kullaniciEkraniAyarla(const KullaniciEkranAyari& ayar) override;
    void baslikAyarla(const QString& baslik) override;
    void sepetSayfasiniAc() override;
    void musteriBilgisiGoster(const MusteriEkranBilgisi& bilgi) override;
    bool sepetSayfasiAcik() override { return acikSayfa() == Sayfa::Sepet; }
    // Error capture (docs/errors-and-messages.md).
    void hataBildir(const sql::Error& hata) override;
    THataYakalayici& hataYakalayici() { return m_hataYakalayici; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GorunumAyarla();
    void aracCubuguKur();
    void durumCubuguKur();
    void ModalBegin(QWidget* dialog);
    void ModalEnd();
    void saatiGuncelle();
    // A registered page replaces the empty one.
    void sayfaKur(const SayfaKaydi& kayit);

    TListeMainMantigi m_mantik;
    Clock& m_clock;
    THataYakalayici m_hataYakalayici;
    SorguHatasiIsleyici m_oncekiSorguIsleyici;
    bool m_sorguIsleyiciKurulu = false;
    std::unique_ptr<RehberPenceresiAcici> m_rehberAcici;
    QPointer<TfrmPreloader> m_bekleme;
    QPointer<TFormArkaplan> m_arkaplan;
    QToolBar* m_aracCubugu = nullptr;
    QActionGroup* m_sayfaGrubu = nullptr;
    QHash<int, QAction*> m_sayfaEylemleri;
    QHash<int, TSayfa*> m_sayfalar;
    QAction* m_cariSecim = nullptr;
    QAction* m_musteriBilgileri = nullptr;
    QAction* m_sifreDegistir = nullptr;
    QAction* m_uzakYardim = nullptr;
    QAction* m_cikis = nullptr;
    QLabel* m_musteriIsim = nullptr;
    QLabel* m_temsilci = nullptr;
    QStackedWidget* m_calismaAlani = nullptr;
    QList<QLabel*> m_durumPanelleri;
    KullaniciEkleri m_kullaniciEkleri;
    QLabel* m_saat = nullptr;
    QTimer* m_saatZamanlayici = nullptr;
    QList<QPointer<QWidget>> m_kararanModallar;
    bool m_ilkGosterim = true;
    bool m_calisiyor = false;
    bool m_kapaniyor = false;
};

// A colour of the settings (0x00BBGGRR, or a system colour with the top
// byte 0xFF) as a QColor.
QColor tColor(TColor c);
