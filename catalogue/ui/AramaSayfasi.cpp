/*
 * Builds and drives the product search page. It holds a filter panel that kriterler reads into
 * AramaKriterleri, the product grid over m_b.model, a hidden price and discount panel, and a
 * row-count line. bul hands the criteria to m_b.mantik; rows reach the model later, so the count
 * follows the model's rowsInserted and modelReset signals, and aramaBitti moves the focus. The
 * grid's context menu is built from kMenu plus the actions other subsystems register, each sent by
 * object name to a grid action, a product action or the clipboard. Permission, column and screen
 * settings edit a copy of the model's columns and write it back with setKolonlar.
 */
#include "AramaSayfasi.h"

#include "KolonAyarlari.h"
#include "Messages.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Sayfalar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Entries of the grid's context menu in their order; those whose window
// comes with another subsystem are run from the product actions by object
// name and stay disabled until one is registered.
struct MenuGirdisi {
    // UTF-8 caption, converted with fromUtf8 because it holds Turkish letters.
    const char* baslik;
    // Matched against the object names of registered grid actions and product actions.
    const char* nesneAdi;
    // Shortcut in portable text form; an empty string means no shortcut.
    const char* tus;
    // The rule that decides, each time the menu opens, whether the entry is shown.
    enum Goster { Her, Yetki, KayitliIse, SatisDestek, Plasiyer } goster;
};

// The menu shows the entries in this order, followed by any extra registered actions.
const MenuGirdisi kMenu[] = {
    {"Takip Listesine Ekle", "takipListesineEkleAction", "", MenuGirdisi::Her},
    {"Alan Ayarları", "alanAyarlariAction", "", MenuGirdisi::Her},
    {"Resim Göster", "resimGosterAction", "Ctrl+R", MenuGirdisi::Her},
    {"Muadillerini Göster", "muadilleriGosterAction", "Ctrl+D", MenuGirdisi::Yetki},
    {"Tamamlayıcı Ürünleri Göster", "tamamlayiciGosterAction", "", MenuGirdisi::KayitliIse},
    {"Excel'e Aktar", "excelAktarAction", "", MenuGirdisi::SatisDestek},
    {"Cari Bazda Stok Hareket", "cariStokHareketAction", "Ctrl+W", MenuGirdisi::Her},
    {"Stok Hareket", "stokHareketAction", "Ctrl+Q", MenuGirdisi::KayitliIse},
    {"Stok Kodu Kopyala", "stokKoduKopyalaAction", "Ctrl+C", MenuGirdisi::Her},
    {"Stok Bazında Sipariş Bakiyelerini Göster", "stokSiparisBakiyeAction", "", MenuGirdisi::KayitliIse},
    {"Cari Bazında Sipariş Bakiyelerini Göster", "cariSiparisBakiyeAction", "", MenuGirdisi::KayitliIse},
    {"Ürün Sepet Müşteri Listesi", "urunSepetMusteriAction", "", MenuGirdisi::Plasiyer},
};

// Tooltip for entries left disabled because no product action of their name is registered.
const QString kHenuzYok = QStringLiteral("Bu işlem bu kurulumda kullanılamıyor");

// Turkish locale with two decimals, so 1234.5 becomes "1.234,50".
QString ikiOndalik(double v) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

// Sets the object name used by findChild lookups and the accessible name, and returns the same
// pointer so it can wrap a new expression.
template <typename W>
W* adli(W* w, const char* nesne, const QString& erisim) {
    w->setObjectName(QString::fromLatin1(nesne));
    w->setAccessibleName(erisim);
    return w;
}

// The quick search field turns every typed letter into upper case (Turkish
// rules: i to İ, ı to I).
class BuyukHarfDogrulayici : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and always accepts, so typing "ipek" shows "İPEK".
    State validate(QString& metin, int&) const override {
        metin = QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(metin);
        return Acceptable;
    }
};

} // namespace

// kur must run first, because baglamEylemleriniKur adds its actions to m_grid, which kur creates.
TAramaSayfasi::TAramaSayfasi(Baglam baglam, QWidget* parent)
    : TSayfa(Sayfa::Arama, parent)
    , m_b(std::move(baglam)) {
    kur();
    baglamEylemleriniKur();
}

void TAramaSayfasi::kur() {
    auto* ana = new QVBoxLayout(this);
    ana->setContentsMargins(4, 4, 4, 4);

    auto* panel = new QGroupBox(QStringLiteral("Arama"), this);
    panel->setObjectName(QStringLiteral("filtrePaneliGroupBox"));
    auto* g = new QGridLayout(panel);
    const auto etiket = [panel](const QString& metin, QWidget* kontrol) {
        auto* l = new QLabel(metin, panel);
        l->setBuddy(kontrol);
        return l;
    };

    m_anaKategori = adli(new QComboBox(panel), "anaKategoriComboBox", QStringLiteral("Ana ürün grubu"));
    m_altKategori = adli(new QComboBox(panel), "altKategoriComboBox", QStringLiteral("Alt ürün grubu 1"));
    m_altKategori2 = adli(new QComboBox(panel), "altKategori2ComboBox", QStringLiteral("Alt ürün grubu 2"));
    m_hizli = adli(new QLineEdit(panel), "hizliAramaLineEdit", QStringLiteral("Hızlı arama"));
    m_hizli->setValidator(new BuyukHarfDogrulayici(m_hizli));
    m_hizli->setPlaceholderText(QStringLiteral("Ürün kodu, adı, orijinal kodu, OEM no"));
    // Lets eventFilter turn a double-click in the field into select-all.
    m_hizli->installEventFilter(this);
    // A rich-text link, so a click emits linkActivated and opens the supplier picker.
    m_tedarikciLabel = adli(new QLabel(QStringLiteral("<a href=\"#\">Tedarikçi</a>"), panel),
                            "tedarikciLabel", QStringLiteral("Tedarikçi listesi"));
    m_tedarikciLabel->setToolTip(QStringLiteral("Tüm Liste için Tıklayınız"));
    m_tedarikci = adli(new QComboBox(panel), "tedarikciComboBox", QStringLiteral("Tedarikçi"));
    // Editable, so a supplier can be typed; NoInsert keeps typed text out of the list.
    m_tedarikci->setEditable(true);
    m_tedarikci->setInsertPolicy(QComboBox::NoInsert);
    m_tedarikciLabel->setBuddy(m_tedarikci);
    m_kampanya = adli(new QCheckBox(QStringLiteral("Kampanyalı"), panel), "kampanyaCheckBox",
                      QStringLiteral("Kampanyalı ürünler"));
    m_yeni =
        adli(new QCheckBox(QStringLiteral("Yeni"), panel), "yeniCheckBox", QStringLiteral("Yeni ürünler"));
    m_aracMarka = adli(new QComboBox(panel), "aracMarkaComboBox", QStringLiteral("Araç marka"));
    m_aracModel = adli(new QComboBox(panel), "aracModelComboBox", QStringLiteral("Araç model"));
    m_stokDurum = adli(new QComboBox(panel), "stokDurumComboBox", QStringLiteral("Stok durumu"));
    for (const StokDurumSecenegi& s : stokDurumSecenekleri())
        m_stokDurum->addItem(s.metin, s.deger);
    // Starts with no stock state chosen.
    m_stokDurum->setCurrentIndex(-1);
    m_orjinalKodu = adli(new QLineEdit(panel), "orjinalKoduLineEdit", QStringLiteral("Orijinal kodu"));
    m_grupKodu = adli(new QLineEdit(panel), "grupKoduLineEdit", QStringLiteral("Grup kodu"));
    m_yedek =
        adli(new QCheckBox(QStringLiteral("Seçenek"), panel), "yedekCheckBox", QStringLiteral("Seçenek"));
    m_muadil = adli(new QLineEdit(panel), "muadilLineEdit", QStringLiteral("Muadil kodu"));
    m_tamamlayici = adli(new QLineEdit(panel), "tamamlayiciLineEdit", QStringLiteral("Tamamlayıcı kodu"));
    // Hidden, but kriterler still reads them; muadilAra fills m_muadil for a single search.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_orjinalKodu, m_grupKodu, m_yedek, m_muadil, m_tamamlayici})
        w->hide();
    m_bul = adli(new QPushButton(QStringLiteral("Bul"), panel), "bulButton", QStringLiteral("Bul"));
    // Makes Enter in the panel press Bul. eventFilter hands this role over while the grid has
    // focus.
    m_bul->setDefault(true);
    m_temizle =
        adli(new QPushButton(QStringLiteral("Temizle"), panel), "temizleButton", QStringLiteral("Temizle"));
    m_temizle->setToolTip(QStringLiteral("Temizle (F3)"));
    m_onceki =
        adli(new QPushButton(QStringLiteral("<"), panel), "oncekiButton", QStringLiteral("Önceki Aramalar"));
    m_onceki->setToolTip(QStringLiteral("Önceki Aramalar"));
    m_onceki->setFixedWidth(32);
    // The view toggle: checked is the catalogue view; the caption names the
    // view a press goes to.
    m_katalog = adli(new QPushButton(QStringLiteral("Katalog Görünüm"), panel), "katalogButton",
                     QStringLiteral("Görünüm"));
    m_katalog->setToolTip(QStringLiteral("Görünüm"));
    // Checkable; the checked state is the catalogue view and drives gorunumUygula.
    m_katalog->setCheckable(true);

    g->addWidget(etiket(QStringLiteral("Ana Grup"), m_anaKategori), 0, 0);
    g->addWidget(m_anaKategori, 0, 1);
    g->addWidget(etiket(QStringLiteral("Alt Grup 1"), m_altKategori), 0, 2);
    g->addWidget(m_altKategori, 0, 3);
    g->addWidget(etiket(QStringLiteral("Alt Grup 2"), m_altKategori2), 0, 4);
    g->addWidget(m_altKategori2, 0, 5);
    g->addWidget(etiket(QStringLiteral("Hızlı Arama"), m_hizli), 1, 0);
    // Quick search spans grid columns 1 to 3.
    g->addWidget(m_hizli, 1, 1, 1, 3);
    g->addWidget(m_tedarikciLabel, 1, 4);
    g->addWidget(m_tedarikci, 1, 5);
    g->addWidget(m_kampanya, 1, 6);
    g->addWidget(m_yeni, 1, 7);
    g->addWidget(etiket(QStringLiteral("Araç Marka"), m_aracMarka), 2, 0);
    g->addWidget(m_aracMarka, 2, 1);
    g->addWidget(etiket(QStringLiteral("Araç Model"), m_aracModel), 2, 2);
    g->addWidget(m_aracModel, 2, 3);
    g->addWidget(etiket(QStringLiteral("Stok Durumu"), m_stokDurum), 2, 4);
    g->addWidget(m_stokDurum, 2, 5);
    g->addWidget(m_orjinalKodu, 3, 1);
    g->addWidget(m_grupKodu, 3, 3);
    g->addWidget(m_yedek, 3, 5);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_onceki);
    dugmeler->addWidget(m_bul);
    dugmeler->addWidget(m_temizle);
    dugmeler->addWidget(m_katalog);
    // The button row sits at row 2, spanning columns 6 and 7.
    g->addLayout(dugmeler, 2, 6, 1, 2);
    // Only the control columns stretch, so the labels keep their natural width.
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 2);
    ana->addWidget(panel);

    m_grid = new TUrunGridi(m_b.model, this);
    m_grid->setObjectName(QStringLiteral("urunGridi"));
    // Watches the grid's focus changes so Enter can go to the grid instead of Bul.
    m_grid->installEventFilter(this);
    m_bilgiPanel = new QGroupBox(QStringLiteral("Ürün Bilgileri (F12)"), this);
    m_bilgiPanel->setObjectName(QStringLiteral("urunBilgileriGroupBox"));
    auto* bg = new QGridLayout(m_bilgiPanel);
    // Value labels are right-aligned for numbers and selectable with the mouse so prices can be
    // copied.
    const auto deger = [this](const char* ad) {
        auto* l = new QLabel(m_bilgiPanel);
        l->setObjectName(QString::fromLatin1(ad));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_listeFiyat = deger("listeFiyatiLabel");
    bg->addWidget(new QLabel(QStringLiteral("Liste Fiyatı"), m_bilgiPanel), 0, 0);
    bg->addWidget(m_listeFiyat, 1, 0);
    // Seven discount columns. Labels and values are kept in lists indexed 0 to 6, which
    // bilgiPaneliniYenile and ekranAyarlariniUygula use by the same index.
    for (int i = 0; i < 7; ++i) {
        auto* e = new QLabel(QStringLiteral("İSK%1 %").arg(i + 1), m_bilgiPanel);
        e->setObjectName(QStringLiteral("isk%1BaslikLabel").arg(i + 1));
        auto* d = deger(qPrintable(QStringLiteral("isk%1Label").arg(i + 1)));
        m_oranEtiketleri << e;
        m_oranDegerleri << d;
        bg->addWidget(e, 0, i + 1);
        bg->addWidget(d, 1, i + 1);
    }
    m_netMaliyet = deger("netMaliyetLabel");
    m_kdvliMaliyet = deger("kdvliNetMaliyetLabel");
    bg->addWidget(new QLabel(QStringLiteral("Net Maliyet"), m_bilgiPanel), 0, 8);
    bg->addWidget(m_netMaliyet, 1, 8);
    bg->addWidget(new QLabel(QStringLiteral("KDV'li Net Maliyet"), m_bilgiPanel), 0, 9);
    bg->addWidget(m_kdvliMaliyet, 1, 9);
    m_bilgi = adli(new QPlainTextEdit(m_bilgiPanel), "urunBilgisiTextEdit", QStringLiteral("Ürün bilgisi"));
    m_bilgi->setReadOnly(true);
    m_bilgi->setMaximumHeight(80);
    bg->addWidget(m_bilgi, 2, 0, 1, 10);
    // Hidden until F12 or the screen settings show it.
    m_bilgiPanel->hide();

    ana->addWidget(m_grid, 1);
    ana->addWidget(m_bilgiPanel);
    m_satirSayisi = adli(new QLabel(this), "satirSayisiLabel", QStringLiteral("Bulunan ürün sayısı"));
    ana->addWidget(m_satirSayisi);

    // Wiring.
    connect(m_bul, &QPushButton::clicked, this, &TAramaSayfasi::bul);
    connect(m_temizle, &QPushButton::clicked, this, &TAramaSayfasi::temizle);
    connect(m_onceki, &QPushButton::clicked, this, &TAramaSayfasi::oncekiArama);
    connect(m_hizli, &QLineEdit::returnPressed, this, &TAramaSayfasi::bul);
    connect(m_tedarikci->lineEdit(), &QLineEdit::returnPressed, this, &TAramaSayfasi::bul);
    connect(m_anaKategori, &QComboBox::currentIndexChanged, this, &TAramaSayfasi::anaKategoriDegisti);
    connect(m_aracMarka, &QComboBox::currentIndexChanged, this, &TAramaSayfasi::aracMarkaDegisti);
    // The picker's result replaces the field only when it is non-empty, and a search runs whenever
    // the field holds any text.
    connect(m_tedarikciLabel, &QLabel::linkActivated, this, [this] {
        if (!m_b.tedarikciSec)
            return;
        const QString secilen = m_b.tedarikciSec(this);
        if (!secilen.isEmpty())
            m_tedarikci->setCurrentText(secilen);
        if (!m_tedarikci->currentText().isEmpty())
            bul();
    });
    // toggled also fires on setChecked from code, such as the screen settings, so the view follows
    // without a search.
    connect(m_katalog, &QPushButton::toggled, this, &TAramaSayfasi::gorunumUygula);
    connect(m_katalog, &QPushButton::clicked, this, [this](bool katalog) {
        // A press without a criterion changes nothing and searches nothing.
        if (!kriterVarMi()) {
            // Putting the old state back emits toggled again, which restores the previous view.
            m_katalog->setChecked(!katalog);
            MesajGoster(QStringLiteral("En az bir kriter seçmelisiniz..."), MesajDikkat);
            return;
        }
        bul();
    });
    // Enter on a grid row adds that product to the basket through the product actions.
    connect(m_grid, &TUrunGridi::enterBasildi, this,
            [this](int satir) { urunEylemiCalistir(QStringLiteral("sepeteEkleAction"), satir); });
    connect(m_grid, &TUrunGridi::ciftTiklandi, this, &TAramaSayfasi::gridCiftTiklandi);
    m_grid->setHataIsleyici([this](const sql::Error& e) { hataBildir(e); });
    // A new current row refreshes the price panel.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TAramaSayfasi::bilgiPaneliniYenile);
    // Rows arrive in parts while a load runs, so the count updates on every insert as well as on
    // reset.
    connect(m_b.model, &QAbstractItemModel::rowsInserted, this, &TAramaSayfasi::satirSayisiniGoster);
    connect(m_b.model, &QAbstractItemModel::modelReset, this, &TAramaSayfasi::satirSayisiniGoster);
    connect(m_b.mantik, &TAramaMantigi::bitti, this, &TAramaSayfasi::aramaBitti);
    connect(m_b.mantik, &TAramaMantigi::hata, this, &TAramaSayfasi::hataBildir);

    // WidgetWithChildrenShortcut limits F3, F12 and Esc to when the focus is inside this page.
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, this, &TAramaSayfasi::temizle);
    f3->setContext(Qt::WidgetWithChildrenShortcut);
    auto* f12 =
        new QShortcut(QKeySequence(Qt::Key_F12), this, this, &TAramaSayfasi::urunBilgileriGosterGizle);
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    // Esc acts only while a load is running; it abandons the load and drops the loading note from
    // the count.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] {
        if (m_b.mantik->yukleniyor()) {
            m_b.mantik->birak();
            satirSayisiniGoster();
        }
    });
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    // Ctrl+F works from anywhere in the main window.
    if (parentWidget()) {
        auto* ctrlF = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), parentWidget()->window(), this,
                                    &TAramaSayfasi::hizliAramayaGit);
        ctrlF->setContext(Qt::WindowShortcut);
    }
    satirSayisiniGoster();
}

// Each kMenu entry becomes a grid action. A registered grid action takes priority, the copy entry
// is handled here, and the rest run product actions and stay disabled unless registered. goster
// holds the entry's visibility rule for baglamMenusu.
void TAramaSayfasi::baglamEylemleriniKur() {
    const UrunEylemleri* liste = m_b.eylemler;
    const auto kayitli = [liste](const QString& ad) {
        if (!liste)
            return false;
        for (const UrunEylemi& e : liste->eylemler())
            if (e.nesneAdi == ad)
                return true;
        return false;
    };
    QStringList bilinen;
    for (const MenuGirdisi& g : kMenu) {
        const QString ad = QString::fromLatin1(g.nesneAdi);
        bilinen << ad;
        auto* a = new QAction(QString::fromUtf8(g.baslik), m_grid);
        a->setObjectName(ad);
        if (*g.tus)
            a->setShortcut(QKeySequence(QString::fromLatin1(g.tus), QKeySequence::PortableText));
        // The actions live on m_grid, so their shortcuts fire while the focus is in the grid or
        // its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(a);
        const bool gridEylemi =
            m_b.gridEylemleri &&
            std::any_of(m_b.gridEylemleri->eylemler().cbegin(), m_b.gridEylemleri->eylemler().cend(),
                        [&ad](const GridEylemi& e) { return e.nesneAdi == ad; });
        if (gridEylemi) {
            connect(a, &QAction::triggered, this, [this, ad] { m_b.gridEylemleri->calistir(ad, m_grid); });
        } else if (ad == QLatin1String("stokKoduKopyalaAction")) {
            connect(a, &QAction::triggered, this, [this] {
                // Copies the DegerRolu value of the grid's current cell, and does nothing when
                // there is no current cell.
                const QModelIndex i = m_grid->currentIndex();
                if (i.isValid())
                    QApplication::clipboard()->setText(i.data(UrunModeli::DegerRolu).toString());
            });
        } else {
            const bool var = kayitli(ad);
            a->setEnabled(var);
            if (!var)
                a->setToolTip(kHenuzYok);
            connect(a, &QAction::triggered, this,
                    [this, ad] { urunEylemiCalistir(ad, m_grid->seciliSatir()); });
        }
        // An empty function means the entry is always shown.
        std::function<bool()> goster;
        switch (g.goster) {
        case MenuGirdisi::Her:
            break;
        case MenuGirdisi::Yetki:
            goster = [this] { return m_muadilGorunur; };
            break;
        case MenuGirdisi::KayitliIse: {
            // Evaluated once here, since the registry is not consulted again later.
            const bool var = kayitli(ad);
            goster = [var] { return var; };
            break;
        }
        case MenuGirdisi::SatisDestek:
            goster = [this] { return m_b.user && m_b.user->satisDestekMi(); };
            break;
        case MenuGirdisi::Plasiyer:
            goster = [this] { return m_b.user && m_b.user->plasiyerMi(); };
            break;
        }
        m_baglamEylemleri << BaglamEylemi{a, goster};
    }
    // Actions other subsystems add beyond these entries come after them.
    if (liste) {
        for (const UrunEylemi& e : liste->eylemler()) {
            // Known entries already have actions. sepeteEkleAction is reached through Enter and
            // double-click instead of the menu.
            if (bilinen.contains(e.nesneAdi) || e.nesneAdi == QLatin1String("sepeteEkleAction"))
                continue;
            auto* a = new QAction(e.baslik, m_grid);
            a->setObjectName(e.nesneAdi);
            if (!e.tus.isEmpty())
                a->setShortcut(QKeySequence(e.tus, QKeySequence::PortableText));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_grid->addAction(a);
            const QString ad = e.nesneAdi;
            connect(a, &QAction::triggered, this,
                    [this, ad] { urunEylemiCalistir(ad, m_grid->seciliSatir()); });
            m_baglamEylemleri << BaglamEylemi{a, {}};
        }
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& yer) {
        // The menu is built afresh on each request and deleted after exec returns.
        QMenu* menu = baglamMenusu();
        menu->exec(m_grid->viewport()->mapToGlobal(yer));
        menu->deleteLater();
    });
}

QMenu* TAramaSayfasi::baglamMenusu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("urunBaglamMenu"));
    menu->setToolTipsVisible(true);
    for (const BaglamEylemi& b : m_baglamEylemleri) {
        // Visibility is worked out again on each opening, so the menu follows the current user and
        // permissions.
        const bool gorunur = !b.goster || b.goster();
        b.eylem->setVisible(gorunur);
        if (gorunur)
            menu->addAction(b.eylem);
    }
    return menu;
}

bool TAramaSayfasi::urunEylemiCalistir(const QString& nesneAdi, int satir) {
    // Returns false without a product-action registry or for a row outside the model, for example
    // the -1 of no selection.
    if (!m_b.eylemler || satir < 0 || satir >= m_b.model->rowCount())
        return false;
    return m_b.eylemler->calistir(nesneAdi, m_b.model->urun(satir));
}

void TAramaSayfasi::gridCiftTiklandi(CiftTiklama ne, int satir) {
    switch (ne) {
    case CiftTiklama::SepeteEkle:
        urunEylemiCalistir(QStringLiteral("sepeteEkleAction"), satir);
        break;
    case CiftTiklama::Resim:
        urunEylemiCalistir(QStringLiteral("resimGosterAction"), satir);
        break;
    case CiftTiklama::Tamamlayici:
        urunEylemiCalistir(QStringLiteral("tamamlayiciGosterAction"), satir);
        break;
    case CiftTiklama::Muadil:
        // When the MuadilUygulama property is set, an action runs; otherwise a new search runs on
        // the row's MUADIL_KOD value.
        if (m_b.props && m_b.props->MuadilUygulama)
            urunEylemiCalistir(QStringLiteral("muadilSiparisAction"), satir);
        else
            muadilAra(m_b.model->deger(satir, QStringLiteral("MUADIL_KOD")).toString());
        break;
    case CiftTiklama::Hicbiri:
        break;
    }
}

void TAramaSayfasi::muadilAra(const QString& muadilKod) {
    // temizle clears every criterion and the logic's state. The code is put into the hidden field
    // for one bul and cleared again, so later searches don't carry it.
    temizle();
    m_muadil->setText(muadilKod);
    bul();
    m_muadil->clear();
}

void TAramaSayfasi::hataBildir(const sql::Error& hata) {
    sorguHatasiBildir(hata);
}

void TAramaSayfasi::filtreListeleriniYukle() {
    const QSqlDatabase db = m_b.baglanti();
    // Set while the lists refill, so anaKategoriDegisti and aracMarkaDegisti skip their queries
    // during clear and addItem.
    m_listeYukleniyor = true;
    // Each list loads independently; a failed query reports its error and leaves that combo's
    // earlier items.
    if (const Result<QStringList> t = tedarikciler(db)) {
        m_tedarikci->clear();
        // A leading empty item lets the user pick "no supplier"; index -1 and empty text leave the
        // editable field blank.
        m_tedarikci->addItem(QString());
        m_tedarikci->addItems(*t);
        m_tedarikci->setCurrentIndex(-1);
        m_tedarikci->setCurrentText(QString());
    } else {
        hataBildir(t.error());
    }
    if (const Result<QStringList> a = aracMarkalari(db)) {
        m_aracMarka->clear();
        m_aracMarka->addItem(QString());
        m_aracMarka->addItems(*a);
        m_aracMarka->setCurrentIndex(-1);
    } else {
        hataBildir(a.error());
    }
    if (const Result<QList<ListeOgesi>> k = anaKategoriler(db)) {
        m_anaKategori->clear();
        for (const ListeOgesi& o : *k)
            m_anaKategori->addItem(o.metin, o.deger);
        m_anaKategori->setCurrentIndex(-1);
    } else {
        hataBildir(k.error());
    }
    m_listeYukleniyor = false;
}

void TAramaSayfasi::anaKategoriDegisti() {
    if (m_listeYukleniyor || m_anaKategori->currentText().isEmpty())
        return;
    // Sub-groups are cleared before the query, so a failed query leaves the combo empty rather
    // than showing the old group's items.
    m_altKategori->clear();
    m_altKategori->setCurrentIndex(-1);
    const Result<QList<ListeOgesi>> alt =
        altKategoriler(m_b.baglanti(), m_anaKategori->currentData().toString());
    if (!alt) {
        hataBildir(alt.error());
        return;
    }
    for (const ListeOgesi& o : *alt)
        m_altKategori->addItem(o.metin, o.deger);
    m_altKategori->setCurrentIndex(-1);
}

void TAramaSayfasi::aracMarkaDegisti() {
    if (m_listeYukleniyor)
        return;
    // The models are cleared even when the brand becomes blank, so no model from a previous brand
    // remains.
    m_aracModel->clear();
    m_aracModel->setCurrentIndex(-1);
    if (m_aracMarka->currentText().isEmpty())
        return;
    const Result<QStringList> modeller = aracModelleri(m_b.baglanti(), m_aracMarka->currentText());
    if (!modeller) {
        hataBildir(modeller.error());
        return;
    }
    m_aracModel->addItems(*modeller);
    m_aracModel->setCurrentIndex(-1);
}

AramaKriterleri TAramaSayfasi::kriterler() const {
    AramaKriterleri k;
    // Categories pass their index, item data and text; stokDurumu passes only the index.
    k.anaKategori = m_anaKategori->currentIndex();
    k.anaKategoriDeger = m_anaKategori->currentData().toString();
    k.anaKategoriMetin = m_anaKategori->currentText();
    k.altKategori = m_altKategori->currentIndex();
    k.altKategoriDeger = m_altKategori->currentData().toString();
    k.altKategoriMetin = m_altKategori->currentText();
    k.altKategori2 = m_altKategori2->currentIndex();
    k.altKategori2Deger = m_altKategori2->currentData().toString();
    k.altKategori2Metin = m_altKategori2->currentText();
    k.hizli = m_hizli->text();
    k.tedarikci = m_tedarikci->currentText();
    k.kampanya = m_kampanya->isChecked();
    k.yeni = m_yeni->isChecked();
    k.aracMarka = m_aracMarka->currentText();
    k.aracModel = m_aracModel->currentText();
    k.stokDurumu = m_stokDurum->currentIndex();
    k.orjinalKodu = m_orjinalKodu->text();
    k.grupKodu = m_grupKodu->text();
    k.yedek = m_yedek->isChecked();
    k.muadil = m_muadil->text();
    k.tamamlayici = m_tamamlayici->text();
    return k;
}

void TAramaSayfasi::sunumAyarlariniGuncelle() {
    // Starts from the current settings and overrides only the fields whose source (user or
    // properties) is present.
    SunumAyarlari a = m_b.model->sunum().ayarlar();
    if (m_b.user) {
        a.plasiyer = m_b.user->plasiyerMi();
        a.cariKodu = m_b.user->CariKodu;
    }
    if (m_b.props) {
        a.yoldaSiparisMiktari = m_b.props->YoldaSiparisMiktari;
        a.muadilVarYok = m_b.props->MuadilVarYok;
    }
    m_b.model->sunum().setAyarlar(a);
}

void TAramaSayfasi::varyasyonUygula(const QList<ArayuzDegisikligi>& degisiklikler) {
    // All changes go to a copy, and the model gets one setKolonlar at the end.
    QList<UrunKolonu> k = m_b.model->kolonlar();
    for (const ArayuzDegisikligi& d : degisiklikler) {
        // kolonBul gives -1 for an unknown target and the column changes skip it; controls are
        // found by the object names set through adli.
        const int kolon = kolonBul(k, d.hedef);
        QWidget* kontrol = findChild<QWidget*>(d.hedef);
        switch (d.tur) {
        case ArayuzDegisikligi::Tur::KolonBasligi:
            if (kolon >= 0)
                k[kolon].baslik = d.deger;
            break;
        case ArayuzDegisikligi::Tur::KolonGizle:
        case ArayuzDegisikligi::Tur::KolonGoster:
            if (kolon >= 0)
                k[kolon].gorunur = d.tur == ArayuzDegisikligi::Tur::KolonGoster;
            break;
        case ArayuzDegisikligi::Tur::KolonBagla:
            if (kolon >= 0)
                k[kolon].alan = d.deger;
            break;
        case ArayuzDegisikligi::Tur::KontrolGoster:
        case ArayuzDegisikligi::Tur::KontrolGizle:
            if (kontrol)
                kontrol->setVisible(d.tur == ArayuzDegisikligi::Tur::KontrolGoster);
            break;
        case ArayuzDegisikligi::Tur::Etiket:
            if (auto* etiket = qobject_cast<QLabel*>(kontrol))
                etiket->setText(d.deger);
            break;
        case ArayuzDegisikligi::Tur::AraYaziniz: {
            SunumAyarlari a = m_b.model->sunum().ayarlar();
            a.araYaziniz = d.deger;
            m_b.model->sunum().setAyarlar(a);
            // Also renames the stock-state item at index 6 to the same text.
            m_stokDurum->setItemText(6, d.deger);
            break;
        }
        case ArayuzDegisikligi::Tur::AltKategori2: {
            const Result<QList<ListeOgesi>> liste = altKategoriler2(m_b.baglanti());
            if (!liste) {
                hataBildir(liste.error());
                break;
            }
            m_altKategori2->clear();
            for (const ListeOgesi& o : *liste)
                m_altKategori2->addItem(o.metin, o.deger);
            m_altKategori2->setCurrentIndex(-1);
            break;
        }
        }
    }
    m_b.model->setKolonlar(k);
}

void TAramaSayfasi::bul() {
    // Presentation settings are refreshed first, so the search's rows use the current user and
    // property values.
    sunumAyarlariniGuncelle();
    // Bul stays disabled for the duration of the Bul call.
    m_bul->setEnabled(false);
    if (!isVisible())
        hizliAramayaGit();
    const TAramaMantigi::Sonuc sonuc = m_b.mantik->Bul(kriterler());
    m_bul->setEnabled(true);
    // A started load shows the count with its loading note at once; the final count follows
    // aramaBitti.
    if (sonuc == TAramaMantigi::Sonuc::Basladi)
        satirSayisiniGoster();
}

void TAramaSayfasi::aramaBitti(int satirSayisi) {
    satirSayisiniGoster();
    // While the page is hidden, only the count updates and the focus stays put.
    if (!isVisible())
        return;
    if (satirSayisi == 0) {
        m_hizli->setFocus();
        return;
    }
    m_grid->setFocus();
    // Without a current cell, the first row's stokKodu column becomes current so keyboard
    // navigation starts there.
    if (!m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(
            m_b.model->index(0, kolonBul(m_b.model->kolonlar(), QStringLiteral("stokKodu"))));
    bilgiPaneliniYenile();
}

void TAramaSayfasi::temizle() {
    kriterleriTemizle();
    hizliAramayaGit();
}

void TAramaSayfasi::gorunumUygula(bool katalog) {
    m_b.mantik->katalogGorunum = katalog; // ap_ListeNew in the catalogue view, ap_Liste in the list
    m_grid->cizici()->katalogGorunum = katalog;
    m_katalog->setText(katalog ? QStringLiteral("Liste Görünüm") : QStringLiteral("Katalog Görünüm"));
    QList<UrunKolonu> k = m_b.model->kolonlar();
    const int resim = kolonBul(k, QStringLiteral("resim"));
    // The picture column reads STOK_IMG in the catalogue view and IMG in the list view.
    if (resim >= 0)
        k[resim].alan = katalog ? QStringLiteral("STOK_IMG") : QStringLiteral("IMG");
    m_b.model->setKolonlar(k);
    // The list view's picture icon column (the catalogue view's picture
    // width is the grid's).
    if (!katalog)
        m_grid->setKolonGenislikleri({{QStringLiteral("resim"), kListeResimGenisligi}});
}

bool TAramaSayfasi::kriterVarMi() const {
    return kriterVar(kriterler());
}

void TAramaSayfasi::kriterleriTemizle() {
    for (QLineEdit* e : {m_hizli, m_muadil, m_tamamlayici, m_grupKodu, m_orjinalKodu})
        e->clear();
    m_tedarikci->setCurrentIndex(-1);
    m_tedarikci->setCurrentText(QString());
    m_aracMarka->setCurrentIndex(-1);
    // Unchecks the hidden yedek box along with the visible ones.
    for (QCheckBox* c : {m_kampanya, m_yeni, m_yedek})
        c->setChecked(false);
    // Clearing the brand already clears the models through aracMarkaDegisti; the explicit clear
    // also covers the time while lists are loading.
    m_aracModel->clear();
    m_aracModel->setCurrentIndex(-1);
    m_anaKategori->setCurrentIndex(-1);
    m_stokDurum->setCurrentIndex(-1);
    m_altKategori2->setCurrentIndex(-1);
    // Needed because anaKategoriDegisti returns early on an empty main group and would leave the
    // old sub-groups.
    m_altKategori->clear();
    m_altKategori->setCurrentIndex(-1);
    m_b.mantik->temizle();
}

void TAramaSayfasi::oncekiArama() {
    // geri steps back in the logic's search history.
    const TArama& a = m_b.mantik->gecmis().geri();
    m_hizli->setText(a.Hizli);
    m_kampanya->setChecked(a.Kmp);
    m_yeni->setChecked(a.Yeni);
    m_tedarikci->setCurrentText(a.Tedarikci);
    // Setting the brand refills the model list through aracMarkaDegisti before the model is looked
    // up; a missing text gives index -1 and clears the combo.
    m_aracMarka->setCurrentIndex(m_aracMarka->findText(a.AracMarka));
    m_aracModel->setCurrentIndex(m_aracModel->findText(a.AracModel));
    m_stokDurum->setCurrentIndex(a.StokDurumu);
    m_grupKodu->setText(a.GrupKodu);
    m_orjinalKodu->setText(a.OrjinalKodu);
}

void TAramaSayfasi::hizliAramayaGit() {
    // The page switch belongs to the main window: its toolbar action.
    if (QWidget* pencere = window()) {
        // The toolbar action is triggered only while the page is hidden, so a visible page just
        // gets the focus.
        if (auto* eylem = pencere->findChild<QAction*>(sayfaEylemAdi(Sayfa::Arama)))
            if (!isVisible())
                eylem->trigger();
    }
    m_hizli->setFocus();
}

void TAramaSayfasi::sayfaGosterildi() {
    m_hizli->setFocus();
}

void TAramaSayfasi::urunBilgileriGosterGizle() {
    // Toggles first; the refresh returns at once when the panel has just been hidden.
    m_bilgiPanel->setVisible(!m_bilgiPanel->isVisible());
    bilgiPaneliniYenile();
}

void TAramaSayfasi::bilgiPaneliniYenile() {
    // Nothing to show without a visible panel, an open model and at least one row.
    if (!m_bilgiPanel->isVisible() || !m_b.model->acikMi() || m_b.model->rowCount() == 0)
        return;
    // With no selected row (-1), the panel shows row 0.
    const int satir = std::max(0, m_grid->seciliSatir());
    const auto sayi = [this, satir](const char* alan) {
        return ikiOndalik(m_b.model->deger(satir, QString::fromLatin1(alan)).toDouble());
    };
    m_listeFiyat->setText(sayi("LISTE_FIAT"));
    const QList<UrunKolonu>& k = m_b.model->kolonlar();
    for (int i = 0; i < 7; ++i) {
        m_oranDegerleri[i]->setText(sayi(qPrintable(QStringLiteral("ORAN%1").arg(i + 1))));
        const int kolon = kolonBul(k, QStringLiteral("isk%1").arg(i + 1));
        // A discount label and its value show only when the matching isk column exists and is not
        // hidden in the grid.
        const bool gorunur = kolon >= 0 && !m_grid->isColumnHidden(kolon);
        m_oranDegerleri[i]->setVisible(gorunur);
        m_oranEtiketleri[i]->setVisible(gorunur);
    }
    m_netMaliyet->setText(sayi("NETMALIYET"));
    m_kdvliMaliyet->setText(sayi("KDVNETMALIYET"));
    // The product text comes from a query on each refresh, on the page's connection.
    const Result<QString> bilgi = ::urunBilgisi(m_b.baglanti(), m_b.model->urun(satir).stokKodu);
    if (!bilgi) {
        hataBildir(bilgi.error());
        return;
    }
    m_bilgi->setPlainText(*bilgi);
}

void TAramaSayfasi::satirSayisiniGoster() {
    const int n = m_b.model->rowCount();
    // While the model is not open, the line shows only the loading note, if any; for example, 125
    // rows mid-load read "125 ürün (yükleniyor... Esc: durdur)".
    QString metin = m_b.model->acikMi() ? QStringLiteral("%1 ürün").arg(n) : QString();
    if (m_b.mantik->yukleniyor())
        metin += QStringLiteral(" (yükleniyor... Esc: durdur)");
    m_satirSayisi->setText(metin);
}

void TAramaSayfasi::yetkileriUygula(const CariYetkileri& y) {
    QHash<QString, bool> yetki{{QStringLiteral("resim"), y.resimKolonu},
                               {QStringLiteral("muadil"), y.muadilKolonu},
                               {QStringLiteral("bakiye"), y.miktarKolonlari}};
    // No quantities: the other warehouses' balances go with the main one.
    if (!y.miktarKolonlari)
        for (const char* ad : {"bakiye1", "bakiye2", "bakiye3"})
            yetki.insert(QString::fromLatin1(ad), false);
    // The "yetki" layer of m_gorunurluk sits beside the "ayar" layer that kolonAyarlariniUygula
    // sets; uygula applies them to the column copy.
    m_gorunurluk.ayarla(QStringLiteral("yetki"), yetki);
    QList<UrunKolonu> k = m_b.model->kolonlar();
    m_gorunurluk.uygula(k);
    // Read by the muadilleriGosterAction visibility rule each time the menu opens.
    m_muadilGorunur = y.muadilKolonu;
    for (const BaglamEylemi& b : m_baglamEylemleri)
        if (b.eylem->objectName() == QLatin1String("muadilleriGosterAction") && !y.muadilKolonu)
            b.eylem->setEnabled(false);
    // Without search permission, the Bul button stays disabled.
    m_bul->setEnabled(y.aramaYapsin);
    m_b.model->setKolonlar(k);
}

void TAramaSayfasi::kolonAyarlariniUygula(const KolonKarari& karar) {
    m_gorunurluk.ayarla(QStringLiteral("ayar"), karar.urunGridi);
    QList<UrunKolonu> k = m_b.model->kolonlar();
    m_gorunurluk.uygula(k);
    // The sale price header follows the setting after visibility is applied.
    const int satis = kolonBul(k, QStringLiteral("satisFiyatiniz"));
    if (satis >= 0)
        k[satis].baslik = karar.satisFiyatiBasligi;
    m_b.model->setKolonlar(k);
    bilgiPaneliniYenile();
}

void TAramaSayfasi::ekranAyarlariniUygula(const TProperties& p, const KullaniciEkleri&,
                                          const KullaniciEkranAyari& a) {
    m_grid->renkleriUygula(p);
    if (p.Ekran) {
        // setChecked emits toggled, so gorunumUygula switches the view without a search.
        m_katalog->setChecked(p.Ekran->katalogGorunum);
        // FIYATSEKMESI: the price and discount panel starts shown; F12 still toggles it.
        m_bilgiPanel->setVisible(p.Ekran->fiyatSekmesi);
        bilgiPaneliniYenile();
    }
    QList<UrunKolonu> k = m_b.model->kolonlar();
    // Bounded by both the seven discount columns and the list length; an empty header leaves the
    // column and panel label unchanged.
    for (int i = 0; i < 7 && i < a.listeIskontoBasliklari.size(); ++i) {
        const int kolon = kolonBul(k, QStringLiteral("isk%1").arg(i + 1));
        if (kolon >= 0 && !a.listeIskontoBasliklari.at(i).isEmpty()) {
            k[kolon].baslik = a.listeIskontoBasliklari.at(i);
            m_oranEtiketleri[i]->setText(a.listeIskontoBasliklari.at(i));
        }
    }
    // Header i goes to the i-th balance column in this order.
    const char* bakiyeler[] = {"bakiye", "bakiye1", "bakiye2", "bakiye3"};
    for (int i = 0; i < 4 && i < a.stokDurumBasliklari.size(); ++i) {
        const int kolon = kolonBul(k, QString::fromLatin1(bakiyeler[i]));
        if (kolon >= 0 && !a.stokDurumBasliklari.at(i).isEmpty())
            k[kolon].baslik = a.stokDurumBasliklari.at(i);
    }
    m_b.model->setKolonlar(k);
}

bool TAramaSayfasi::eventFilter(QObject* nesne, QEvent* olay) {
    // A double-click in the quick search field selects its whole text.
    if (nesne == m_hizli && olay->type() == QEvent::MouseButtonDblClick) {
        // Consumed, so the line edit's own word selection does not run.
        m_hizli->selectAll();
        return true;
    }
    // While the grid has the focus, Enter belongs to the grid, not to "Bul".
    if (nesne == m_grid && (olay->type() == QEvent::FocusIn || olay->type() == QEvent::FocusOut))
        m_bul->setDefault(olay->type() == QEvent::FocusOut);
    // Other events, including the focus events, still go on to the base filter.
    return TSayfa::eventFilter(nesne, olay);
}
