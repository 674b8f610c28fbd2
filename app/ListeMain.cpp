/*
 * Builds and runs the main window. The constructor lays out the name bar, a stacked work area with
 * one placeholder page per toolbar action, the status panels and the activity clock, then runs the
 * logic's FormCreate. veriModuluOlustur must follow construction: it creates the data module,
 * installs the error handlers, registers the subsystems, and only then lets registered pages
 * replace placeholders through sayfaKur. Page actions and pages sit in two hashes keyed by the
 * Sayfa value, so every toolbar action has a widget to show. An application-wide event filter
 * steers wheel scrolling over grids and dims the window behind modal dialogs.
 */
#include "ListeMain.h"

#include "BaseRehberForm.h"
#include "Eklentiler.h"
#include "GirisEkrani.h"
#include "HataYakalayanUygulama.h"
#include "MusteriBilgileriForm.h"
#include "SurecPencereleri.h"
#include "UserPasswordChange.h"
#include "Utilities.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

QColor tColor(TColor c) {
    return colorFromTColor(c);
}

// Members initialise in declaration order, so m_mantik is built first, from a window whose widgets
// do not exist yet.
TfrmListeMain::TfrmListeMain(Clock& clock, QWidget* parent)
    : QMainWindow(parent)
    , m_mantik(*this, clock)
    , m_clock(clock)
    , m_hataYakalayici(clock) {
    setObjectName(QStringLiteral("frmListeMain"));
    setWindowTitle(QStringLiteral("Sipariş"));
    resize(1200, 760);

    auto* merkez = new QWidget(this);
    auto* dikey = new QVBoxLayout(merkez);
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(0);

    // FormCreate 1: the customer card's representative label is empty.
    m_temsilci = new QLabel(merkez);
    m_temsilci->setObjectName(QStringLiteral("temsilciLabel"));
    // Hidden until ayarlariUygula receives a representative card.
    m_temsilci->clear();
    m_temsilci->hide();

    m_musteriIsim = new QLabel(merkez);
    m_musteriIsim->setObjectName(QStringLiteral("musteriIsimLabel"));
    m_musteriIsim->setMinimumHeight(30);
    m_musteriIsim->setContentsMargins(10, 0, 10, 0);
    QFont f = m_musteriIsim->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_musteriIsim->setFont(f);

    // A long name or representative card is cut at the window's edge (the
    // full text is in the tooltip); it never widens the window past the screen.
    m_musteriIsim->setMinimumWidth(1);
    m_temsilci->setMinimumWidth(1);

    auto* isimSatiri = new QHBoxLayout;
    isimSatiri->setContentsMargins(0, 0, 0, 0);
    isimSatiri->addWidget(m_musteriIsim, 1);
    isimSatiri->addWidget(m_temsilci);
    dikey->addLayout(isimSatiri);

    m_calismaAlani = new QStackedWidget(merkez);
    m_calismaAlani->setObjectName(QStringLiteral("calismaAlaniStackedWidget"));
    dikey->addWidget(m_calismaAlani, 1);
    setCentralWidget(merkez);

    // The toolbar must exist before GorunumAyarla styles it. aracCubuguKur also fills the work
    // area with the placeholder pages that the permission step below walks.
    aracCubuguKur();
    durumCubuguKur();
    // The customer's permissions reach every page.
    m_mantik.eklentiler().adim(BaslangicNoktasi::CariYetkileri, [this] {
        const CariYetkileri& y = m_mantik.musteriSecim().yetkiler();
        // The window's own: POS_KULLANIM switches the "Sanal Pos" button.
        if (!y.sanalPos)
            m_sayfaEylemleri.value(int(Sayfa::SanalPos))->setVisible(false);
        for (TSayfa* s : std::as_const(m_sayfalar))
            s->yetkileriUygula(y);
    });

    // FormCreate 2 and 5: settings, installation, current user.
    m_mantik.FormCreate();
    // 3. Appearance.
    GorunumAyarla();
    // 4. Application handlers: activity (ActivePrg / DeactivePrg).
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Any state other than Qt::ApplicationActive counts as leaving the program.
        if (s == Qt::ApplicationActive)
            m_mantik.ActivePrg();
        else
            m_mantik.DeactivePrg();
        // Refreshes at once, so the label does not wait up to a second for the timer.
        saatiGuncelle();
    });
    // Ticks each second only to repaint the label. The count itself is read from the clock, so a
    // late tick shows no drift.
    m_saatZamanlayici = new QTimer(this);
    m_saatZamanlayici->setInterval(1000);
    connect(m_saatZamanlayici, &QTimer::timeout, this, &TfrmListeMain::saatiGuncelle);
    m_saatZamanlayici->start();
    // A filter on the application sees the events of every widget, which the wheel and
    // modal-dimming handling need. The destructor removes it first.
    qApp->installEventFilter(this);
}

TfrmListeMain::~TfrmListeMain() {
    qApp->removeEventFilter(this);
    // Restores the query-error handler that was in place before veriModuluOlustur, and only if
    // this window installed its own.
    if (m_sorguIsleyiciKurulu)
        setSorguHatasiIsleyici(std::move(m_oncekiSorguIsleyici));
    m_mantik.ProgramClose();
    // The pages go before the subsystems that built them.
    for (TSayfa* s : std::as_const(m_sayfalar))
        delete s;
    m_sayfalar.clear();
}

void TfrmListeMain::veriModuluOlustur() {
    // The data module comes first, because the handlers and subsystems below reach it through
    // m_mantik.dm().
    m_mantik.veriModuluOlustur();
    // The window owns this opener. It becomes the lookup opener only when none is installed, and
    // this member keeps it alive as long as the window.
    m_rehberAcici = std::make_unique<RehberPenceresiAcici>(this);
    // The lookup windows, unless a process-wide opener was installed.
    if (!m_mantik.rehber().acici())
        m_mantik.rehber().setAcici(m_rehberAcici.get());
    // The application-wide error handler and the server messages.
    installErrorCapture(m_hataYakalayici, {this, &m_mantik.props(), &m_mantik.user(),
                                           [this] { return m_mantik.dm().BaglantiKontrol(); },
                                           [this] {
                                               // The waiting window is hidden only if it still
                                               // exists; the QPointer reads null once it has been
                                               // destroyed.
                                               if (m_bekleme)
                                                   m_bekleme->gizle();
                                           },
                                           [this] {
                                               // Clears the login flag, then closes through the
                                               // normal closeEvent path, where FormCloseQuery can
                                               // still refuse.
                                               m_mantik.oturum().girisYapildi = false;
                                               pencereyiKapat();
                                           }});
    // Query errors of lookups, panels and pages reach the same handler.
    m_oncekiSorguIsleyici =
        setSorguHatasiIsleyici([this](const sql::Error& hata) { m_mantik.hataYakala(hata); });
    // Recorded so that the destructor restores the previous handler only after this call has
    // happened.
    m_sorguIsleyiciKurulu = true;
    // Subsystems register after the handlers are installed, so query errors raised during their
    // setup already reach hataYakala.
    programEklentileriniEkle(*this);
    // Set after the subsystems, so the opener sees the grid actions they added.
    m_rehberAcici->setGridEylemleri(&m_mantik.eklentiler().gridEylemleri());
    // The registered pages replace the empty ones, once every subsystem has
    // registered (and added its actions to the others' grids).
    m_mantik.eklentiler().setSayfaAlici([this](const SayfaKaydi& k) { sayfaKur(k); });
}

void TfrmListeMain::hataBildir(const sql::Error& hata) {
    // The source is reported as the window's class name from its meta-object.
    m_hataYakalayici.HataYakala(QString::fromLatin1(metaObject()->className()), hataBilgisi(hata));
}

void TfrmListeMain::aracCubuguKur() {
    m_aracCubugu = addToolBar(QStringLiteral("Araçlar"));
    m_aracCubugu->setObjectName(QStringLiteral("anaToolBar"));
    m_aracCubugu->setMovable(false);
    m_aracCubugu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_sayfaGrubu = new QActionGroup(this);
    // Exclusive: checking one page action unchecks the previous one, so only the open page's
    // button stays checked.
    m_sayfaGrubu->setExclusive(true);

    // int(Sayfa) serves as the key of both hashes. Each action gets its placeholder TBosSayfa in
    // the same pass, which keeps m_sayfaEylemleri, m_sayfalar and the stack in step.
    for (int i = 0; i < kSayfaSayisi; ++i) {
        const Sayfa s = Sayfa(i);
        auto* eylem = new QAction(sayfaBasligi(s), this);
        eylem->setObjectName(sayfaEylemAdi(s));
        eylem->setCheckable(true);
        m_sayfaGrubu->addAction(eylem);
        m_aracCubugu->addAction(eylem);
        m_sayfaEylemleri.insert(i, eylem);
        auto* bos = new TBosSayfa(s, m_calismaAlani);
        m_sayfalar.insert(i, bos);
        m_calismaAlani->addWidget(bos);
        // Toolbar clicks go through sayfaAc, so they get the same program-active check as
        // programmatic switches.
        connect(eylem, &QAction::triggered, this, [this, s] { sayfaAc(s); });
    }
    // Buttons shown only when the settings or the user's kind ask for them.
    for (Sayfa s : {Sayfa::DisKatalog, Sayfa::SanalPos, Sayfa::Plasiyer, Sayfa::SatisDestek, Sayfa::Iade,
                    Sayfa::KampanyaDuyuru})
        m_sayfaEylemleri.value(int(s))->setVisible(false);
    // This sets only the check mark. The stack shows its first added placeholder until sayfaAc
    // runs.
    m_sayfaEylemleri.value(int(Sayfa::Arama))->setChecked(true);

    m_aracCubugu->addSeparator();
    m_cariSecim = m_aracCubugu->addAction(QStringLiteral("Cari Seçim"));
    m_cariSecim->setObjectName(QStringLiteral("cariSecimAction"));
    m_cariSecim->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    // Disabled and hidden until cariSecimGoster enables and shows it.
    m_cariSecim->setEnabled(false);
    m_cariSecim->setVisible(false);
    connect(m_cariSecim, &QAction::triggered, this, [this] { m_mantik.musteriSecim().ackCariSecim(); });

    m_musteriBilgileri = m_aracCubugu->addAction(QStringLiteral("Müşteri Bilgileri"));
    m_musteriBilgileri->setObjectName(QStringLiteral("musteriBilgileriAction"));
    m_musteriBilgileri->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_musteriBilgileri->setVisible(false);
    connect(m_musteriBilgileri, &QAction::triggered, this, [this] {
        // A modal dialog on the stack: exec blocks until it closes, and the dialog is destroyed on
        // return.
        TfrmMusteriBilgileri pencere(musteriBilgileri(m_mantik.user()), this);
        pencere.exec();
    });

    m_sifreDegistir = m_aracCubugu->addAction(QStringLiteral("Şifre değiştir"));
    m_sifreDegistir->setObjectName(QStringLiteral("sifreDegistirAction"));
    connect(m_sifreDegistir, &QAction::triggered, this, [this] { sifreDegistirGoster(false); });

    m_uzakYardim = m_aracCubugu->addAction(QStringLiteral("Uzaktan Yardım"));
    m_uzakYardim->setObjectName(QStringLiteral("uzakYardimAction"));
    connect(m_uzakYardim, &QAction::triggered, this, [this] {
        uzakYardimBaslat(QCoreApplication::applicationDirPath(), m_mantik.kurulum().uzakYardimProgrami);
    });

    m_cikis = m_aracCubugu->addAction(QStringLiteral("Çıkış"));
    m_cikis->setObjectName(QStringLiteral("cikisAction"));
    // Goes through closeEvent, so FormCloseQuery can still keep the window open.
    connect(m_cikis, &QAction::triggered, this, &QWidget::close);
}

void TfrmListeMain::durumCubuguKur() {
    // Six panels. The first five take the customer texts (musteriBilgisiGoster), and the sixth
    // stretches and takes the program info from the settings. The second panel is wider, at 260.
    for (int i = 1; i <= 6; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("durumPanel%1Label").arg(i));
        panel->setMinimumWidth(i == 2 ? 260 : 110);
        statusBar()->addWidget(panel, i == 6 ? 1 : 0);
        m_durumPanelleri << panel;
    }
    m_saat = new QLabel(this);
    m_saat->setObjectName(QStringLiteral("aktiflikSaatiLabel"));
    // Bold light text on black.
    m_saat->setStyleSheet(QStringLiteral("QLabel { background: black; color: #e0e0e0; font-weight: bold; "
                                         "padding: 1px 6px; }"));
    m_saat->setText(QStringLiteral("00:00:00"));
    // Permanent, so it stays at the right edge and temporary status messages do not cover it.
    statusBar()->addPermanentWidget(m_saat);
}

void TfrmListeMain::GorunumAyarla() {
    const TProperties& p = m_mantik.props();
    QPalette pal = palette();
    // Window and text colours come from the settings; autofill makes the background actually
    // paint.
    pal.setColor(QPalette::Window, tColor(p.FP_FormColor));
    pal.setColor(QPalette::WindowText, tColor(p.FP_FormTextColor));
    setPalette(pal);
    setAutoFillBackground(true);

    // Builds a top-to-bottom gradient between two settings colours, as a style-sheet value.
    const auto gradyan = [](TColor a, TColor b) {
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
            .arg(tColor(a).name(), tColor(b).name());
    };
    m_aracCubugu->setStyleSheet(
        // A gradient as the toolbar's own background paints black with
        // Qt 6.4's style sheets: its colours become the face and the edge.
        QStringLiteral("QToolBar#anaToolBar { background: %1; border-bottom: 3px solid %2; spacing: 2px; } "
                       "QToolBar#anaToolBar QToolButton { color: %3; padding: 4px 8px; } "
                       "QToolBar#anaToolBar QToolButton:checked, QToolBar#anaToolBar QToolButton:hover "
                       "{ background: %4; border-radius: 3px; }")
            .arg(tColor(p.FP_TopBarColorStop).name(), tColor(p.FP_TopBarColorStart).name(),
                 tColor(p.FP_TopBarTextColor).name(),
                 gradyan(p.FP_TopBarButtonColorStart, p.FP_TopBarButtonColorStop)));
    // The representative label later copies this style sheet, so the two bars match.
    m_musteriIsim->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }")
                                     .arg(gradyan(p.FP_NameBarColorStar, p.FP_NameBarColorStop),
                                          tColor(p.FP_NameBarTextColor).name()));
    // The edit control that has the focus, in every window of the program.
    qApp->setStyleSheet(QStringLiteral("QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:editable:focus, "
                                       "QPlainTextEdit:focus, QTextEdit:focus { background: %1; }")
                            .arg(tColor(p.FP_ComponentsFocusColor).name()));
}

// ------------------------------------------------------------- pages

void TfrmListeMain::sayfaKur(const SayfaKaydi& kayit) {
    // eski is the placeholder, a real page, or an existing tab holder for that place.
    TSayfa* eski = m_sayfalar.value(int(kayit.sayfa));
    TSayfa* yeni = kayit.olustur(m_calismaAlani);
    // A second page for the same place: the pages share it as tabs.
    if (eski && !qobject_cast<TBosSayfa*>(eski)) {
        auto* sekmeli = qobject_cast<TSekmeliSayfa*>(eski);
        if (!sekmeli) {
            sekmeli = new TSekmeliSayfa(kayit.sayfa, m_calismaAlani);
            // Read before removal, because removing the current widget changes the stack's current
            // widget.
            const bool acikti = m_calismaAlani->currentWidget() == eski;
            // Inserting at eski's index pushes eski down one slot, so removing it leaves the new
            // widget in the original slot and the stack keeps its Sayfa order.
            m_calismaAlani->insertWidget(m_calismaAlani->indexOf(eski), sekmeli);
            m_calismaAlani->removeWidget(eski);
            sekmeli->ekle(eski);
            m_sayfalar.insert(int(kayit.sayfa), sekmeli);
            if (acikti)
                m_calismaAlani->setCurrentWidget(sekmeli);
        }
        sekmeli->ekle(yeni);
        return;
    }
    // Otherwise the placeholder is swapped out the same way and then deleted.
    const bool acik = m_calismaAlani->currentWidget() == eski;
    const int yer = m_calismaAlani->indexOf(eski);
    m_calismaAlani->insertWidget(yer, yeni);
    m_calismaAlani->removeWidget(eski);
    // removeWidget does not delete, so the placeholder is freed here.
    delete eski;
    m_sayfalar.insert(int(kayit.sayfa), yeni);
    if (acik)
        m_calismaAlani->setCurrentWidget(yeni);
}

void TfrmListeMain::sayfaAc(Sayfa sayfa) {
    // Syncs the toolbar check first, so programmatic opens such as sepetSayfasiniAc mark the right
    // button.
    m_sayfaEylemleri.value(int(sayfa))->setChecked(true);
    m_calismaAlani->setCurrentWidget(m_sayfalar.value(int(sayfa)));
    // The search and basket pages check again whether the program is on.
    if ((sayfa == Sayfa::Arama || sayfa == Sayfa::Sepet) && m_mantik.oturum().girisYapildi && m_calisiyor) {
        if (!m_mantik.ProgramAktifMi(m_mantik.user().KullaniciTipi))
            return;
    }
    // Lets the page refresh each time it is opened, including a repeat open of the current page.
    m_sayfalar.value(int(sayfa))->sayfaGosterildi();
}

Sayfa TfrmListeMain::acikSayfa() const {
    // A current widget that is not a TSayfa, or no widget at all, reads as Arama.
    auto* s = qobject_cast<TSayfa*>(m_calismaAlani->currentWidget());
    return s ? s->sayfa() : Sayfa::Arama;
}

void TfrmListeMain::oneGetir() {
    // A minimised window is restored first, because raising alone does not un-minimise it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // A modal window (the login window, a question) stays on top of it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

// ---------------------------------------------------------- life cycle

void TfrmListeMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the sequence; later shows, such as restoring from minimised, pass
    // through.
    if (!m_ilkGosterim)
        return;
    m_ilkGosterim = false;
    // FormShow runs from the event loop, not inside the show event, so its
    // modal windows have a running loop under them.
    QTimer::singleShot(0, this, [this] { m_calisiyor = m_mantik.FormShow(); });
}

void TfrmListeMain::closeEvent(QCloseEvent* event) {
    // Once shutdown has run, any later close is accepted without asking again or repeating
    // ProgramClose.
    if (m_kapaniyor) {
        event->accept();
        return;
    }
    // FormCloseQuery may refuse. The window then stays open and nothing is torn down.
    if (!m_mantik.FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before ProgramClose, so a nested close while it runs is accepted at once.
    m_kapaniyor = true;
    m_calisiyor = false;
    m_mantik.ProgramClose();
    // The dimming overlay is hidden so it does not stay on screen after the window.
    if (m_arkaplan)
        m_arkaplan->hide();
    event->accept();
    // Ends the event loop even if other top-level windows are still open.
    QCoreApplication::quit();
}

void TfrmListeMain::pencereyiKapat() {
    close();
}

void TfrmListeMain::uygulamayiSonlandir() {
    // Clears the login flag before closing. quit runs even if the close is refused.
    m_mantik.oturum().girisYapildi = false;
    close();
    QCoreApplication::quit();
}

void TfrmListeMain::girisPenceresiGoster() {
    // The login logic is built fresh for each showing and lives only as long as the dialog's exec.
    std::unique_ptr<TGirisMantigi> mantik = m_mantik.girisMantigiOlustur();
    // Passed only while the waiting window still exists; the QPointer reads null once it has been
    // destroyed.
    if (m_bekleme)
        mantik->setBekleme(m_bekleme.data());
    TfrmGirisEkrani pencere(*mantik, m_mantik.props(), this);
    pencere.exec();
}

void TfrmListeMain::sifreDegistirGoster(bool zorunlu) {
    // The password-change logic likewise lives only for this dialog's exec.
    std::unique_ptr<TSifreDegistir> mantik = m_mantik.sifreDegistirOlustur(zorunlu);
    TfrmUserPasswordChange pencere(*mantik, tColor(m_mantik.props().FP_FormColor), this);
    pencere.exec();
}

// ---------------------------------------------------- screen effects

void TfrmListeMain::ayarlariUygula(const TProperties& props, const KullaniciEkleri& ekler,
                                   const std::optional<TemsilciKarti>& temsilci) {
    // Screen effects apply only when the settings carry a screen block. Without one, these buttons
    // keep their current visibility.
    if (props.Ekran) {
        const AyarEkranEtkileri& e = *props.Ekran;
        QAction* katalog = m_sayfaEylemleri.value(int(Sayfa::DisKatalog));
        katalog->setVisible(e.katalogButonuGorunur);
        // An empty caption keeps the default page title.
        if (!e.katalogCaption.isEmpty())
            katalog->setText(e.katalogCaption);
        // at(5) is the sixth, stretching status panel.
        m_durumPanelleri.at(5)->setText(e.prgBilgi);
        m_sayfaEylemleri.value(int(Sayfa::KampanyaDuyuru))->setVisible(e.kampanyaButonu);
        m_sayfaEylemleri.value(int(Sayfa::Iade))->setVisible(e.iadeButonu);
        m_musteriIsim->setVisible(e.musteriIsimBar);
        // This only hides the button. It is shown again only through kullaniciEkraniAyarla.
        if (e.posGizli)
            m_sayfaEylemleri.value(int(Sayfa::SanalPos))->setVisible(false);
    }
    // Per-user additions.
    m_kullaniciEkleri = ekler;
    // These two flags only show buttons. A false flag leaves a button that an earlier call showed
    // still visible.
    if (ekler.satisDestekButonu)
        m_sayfaEylemleri.value(int(Sayfa::SatisDestek))->setVisible(true);
    if (ekler.plasiyerButonu)
        m_sayfaEylemleri.value(int(Sayfa::Plasiyer))->setVisible(true);
    // Unlike the two above, this follows its flag both ways.
    m_musteriBilgileri->setVisible(ekler.musteriBilgileri);
    // The representative card.
    if (temsilci) {
        // Produces, for example, "Temsilciniz: name  phone  email" with two spaces between fields.
        // The tooltip repeats it because the label can be clipped.
        m_temsilci->setText(
            QStringLiteral("Temsilciniz: %1  %2  %3").arg(temsilci->ad, temsilci->cepTel, temsilci->email));
        m_temsilci->setToolTip(m_temsilci->text());
        // Copies the name bar's style so the card matches it.
        m_temsilci->setStyleSheet(m_musteriIsim->styleSheet());
        m_temsilci->show();
    } else {
        m_temsilci->hide();
    }
}

void TfrmListeMain::cariSecimGoster(bool plasiyer) {
    // The plasiyer flag is ignored; the action is enabled and shown the same way either way.
    Q_UNUSED(plasiyer);
    m_cariSecim->setEnabled(true);
    m_cariSecim->setVisible(true);
}

void TfrmListeMain::kullaniciEkraniAyarla(const KullaniciEkranAyari& ayar) {
    // The "Sanal Pos" button follows the settings, unless the POS opens
    // outside the program.
    const bool posGizli = m_mantik.props().Ekran && m_mantik.props().Ekran->posGizli;
    // Shown only when the user screen asks for it and the settings do not hide it. For example,
    // sanalPosButonu true with posGizli true stays hidden.
    m_sayfaEylemleri.value(int(Sayfa::SanalPos))->setVisible(ayar.sanalPosButonu && !posGizli);
    // Every page, placeholders included, gets the stored per-user additions together with the new
    // screen settings.
    for (TSayfa* s : std::as_const(m_sayfalar))
        s->ekranAyarlariniUygula(m_mantik.props(), m_kullaniciEkleri, ayar);
}

void TfrmListeMain::baslikAyarla(const QString& baslik) {
    // An empty title keeps the current one.
    if (!baslik.isEmpty())
        setWindowTitle(baslik);
}

void TfrmListeMain::sepetSayfasiniAc() {
    sayfaAc(Sayfa::Sepet);
}

void TfrmListeMain::musteriBilgisiGoster(const MusteriEkranBilgisi& bilgi) {
    m_musteriIsim->setText(bilgi.isimBar);
    m_musteriIsim->setToolTip(bilgi.isimBar);
    // At most five texts go to the first five panels. Extra entries are ignored, and missing ones
    // leave a panel's old text.
    for (int i = 0; i < 5 && i < bilgi.panolar.size(); ++i)
        m_durumPanelleri.at(i)->setText(bilgi.panolar.at(i));
}

// ------------------------------------------------- clock and dimming

void TfrmListeMain::saatiGuncelle() {
    // Reads the total afresh each time, so the label stays right even after missed ticks.
    m_saat->setText(m_mantik.aktiflikSaati().metin());
}

bool TfrmListeMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Over a data grid (table views only) the wheel scrolls the grid one
        // step, whatever control has the focus.
        auto* alan = qobject_cast<QWidget*>(watched);
        // Wheel events arrive at the viewport, whose parent is the QTableView. Matching that pair
        // limits this to table views.
        auto* grid = alan ? qobject_cast<QTableView*>(alan->parentWidget()) : nullptr;
        // Scrolls exactly one step whatever the delta's size. A positive y, wheel turned away from
        // the user, moves up.
        if (grid && grid->viewport() == alan) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            grid->verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                               : QAbstractSlider::SliderSingleStepAdd);
            // Consumed, so neither the focused control nor the table's own scrolling also acts on
            // it.
            return true;
        }
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only modal top-level windows count. The main window and the overlay are left out, so the
        // overlay's own show and hide do not trigger dimming.
        if (w && w->isWindow() && w != this && w != m_arkaplan && w->windowModality() != Qt::NonModal) {
            if (event->type() == QEvent::Show)
                ModalBegin(w);
            else
                ModalEnd();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmListeMain::ModalBegin(QWidget* dialog) {
    // With no overlay, or with dimming off in the logic, nothing is tracked. ModalEnd then finds
    // an empty list.
    if (!m_arkaplan || !m_mantik.modalKarartma())
        return;
    // Held as a QPointer, so a deleted dialog reads null and drops out of the list.
    m_kararanModallar << dialog;
    m_arkaplan->ortu(this);
    // Raised after the overlay covers the window, so the dialog stays above it.
    dialog->raise();
}

void TfrmListeMain::ModalEnd() {
    if (!m_arkaplan)
        return;
    // Keeps only dialogs still alive and visible, so with nested modals the overlay stays until
    // the last one is gone.
    m_kararanModallar.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    if (m_kararanModallar.isEmpty())
        m_arkaplan->hide();
}
