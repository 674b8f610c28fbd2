/*
 * Builds and drives the basket page: a selector between the user's basket and the whole basket, a
 * select-all box, a delete-all button, the basket grid with its footer, the totals boxes and the
 * grid's context menu, all reading from and writing through the shared TSepet. Most actions follow
 * one order: post any pending approval tick with bekleyeniGonder, call the TSepet operation, then
 * SepetAc to reload the listing, restore the focused line and refresh the totals. SepetModeli
 * holds the one pending tick between its click and its posting. The tick is posted when the
 * focused cell moves, when the page hides or before another action, and dropped by select-all and
 * delete-all. Column visibility is combined in m_gorunurluk from permissions and column settings
 * before it is written back to the model.
 */
#include "SepetSayfasi.h"

#include "KolonAyarlari.h"
#include "Messages.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SqlHelper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Every totals field is read-only and right-aligned; its text is set only by toplamlariGoster,
// never typed by the user.
QLineEdit* toplamAlani(const QString& ad, const QString& erisim, QWidget* ebeveyn) {
    auto* e = new QLineEdit(ebeveyn);
    e->setObjectName(ad);
    e->setAccessibleName(erisim);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}

// The object name matters beyond lookup: m_excel's name is matched against the shared grid actions
// and passed to calistir to pick the action to run.
QAction* eylem(const QString& baslik, const QString& ad, QWidget* ebeveyn) {
    auto* a = new QAction(baslik, ebeveyn);
    a->setObjectName(ad);
    return a;
}

} // namespace

TSepetSayfasi::TSepetSayfasi(TSepet& sepet, Baglantilar baglantilar, QWidget* parent)
    : TSayfa(Sayfa::Sepet, parent)
    , m_sepet(sepet)
    , m_baglantilar(std::move(baglantilar)) {
    // The model is created first because the grid and kolonGoster below both work on it.
    m_model = new SepetModeli(m_sepet, this);

    // The selector, "Tümünü Seç", "Tüm Sepeti Sil".
    m_kullaniciSepeti = new QRadioButton(QStringLiteral("Kullanıcı Sepeti"), this);
    m_kullaniciSepeti->setObjectName(QStringLiteral("kullaniciSepetiRadioButton"));
    m_kullaniciSepeti->setAccessibleName(QStringLiteral("Kullanıcı Sepeti"));
    m_tumSepet = new QRadioButton(QStringLiteral("Tüm Sepet"), this);
    m_tumSepet->setObjectName(QStringLiteral("tumSepetRadioButton"));
    m_tumSepet->setAccessibleName(QStringLiteral("Tüm Sepet"));
    // Both radio buttons are set from TSepet before the toggled connection is made further down,
    // so building the page does not call seciciDegisti.
    m_tumSepet->setChecked(m_sepet.tumSepet());
    m_kullaniciSepeti->setChecked(!m_sepet.tumSepet());
    m_tumunuSec = new QCheckBox(TSepet::tumunuSecBasligi(true), this);
    m_tumunuSec->setObjectName(QStringLiteral("tumunuSecCheckBox"));
    m_tumunuSec->setAccessibleName(QStringLiteral("Tümünü Seç"));
    // The checkbox text follows its checked state through tumunuSecBasligi, here with true and
    // later with the clicked value.
    m_tumunuSec->setChecked(true);
    m_tumSepetiSil = new QPushButton(QStringLiteral("Tüm Sepeti Sil"), this);
    m_tumSepetiSil->setObjectName(QStringLiteral("tumSepetiSilButton"));
    m_tumSepetiSil->setAccessibleName(QStringLiteral("Tüm Sepeti Sil"));

    auto* ust = new QHBoxLayout;
    ust->addWidget(m_kullaniciSepeti);
    ust->addWidget(m_tumSepet);
    ust->addSpacing(20);
    ust->addWidget(m_tumunuSec);
    ust->addStretch(1);
    ust->addWidget(m_tumSepetiSil);

    // The grid: the product grid's view and rules over the basket's lines.
    m_grid = new TUrunGridi(m_model, this);
    m_grid->setObjectName(QStringLiteral("sepetTableView"));
    m_grid->setAccessibleName(QStringLiteral("Sepet"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pocket-discount column is shown or hidden once, from TSepet's setting at construction
    // time.
    kolonGoster(QStringLiteral("cep_isk"), m_sepet.cepIskontoKolonuGorunur());

    // Footer: quantity sum and line count.
    m_toplamMiktar = new QLabel(this);
    m_toplamMiktar->setObjectName(QStringLiteral("toplamMiktarLabel"));
    m_toplamMiktar->setAccessibleName(QStringLiteral("T.Miktar"));
    m_satirSayisi = new QLabel(this);
    m_satirSayisi->setObjectName(QStringLiteral("satirSayisiLabel"));
    m_satirSayisi->setAccessibleName(QStringLiteral("Satır sayısı"));
    auto* alt = new QHBoxLayout;
    alt->addWidget(m_satirSayisi);
    alt->addStretch(1);
    alt->addWidget(m_toplamMiktar);

    // Totals boxes.
    m_toplamKutu = new QGroupBox(QStringLiteral("Alt Toplamlar"), this);
    m_toplamKutu->setObjectName(QStringLiteral("altToplamlarGroupBox"));
    m_toplamKutu->setAccessibleName(QStringLiteral("Alt Toplamlar"));
    m_brut = toplamAlani(QStringLiteral("brutTutarLineEdit"), QStringLiteral("Brüt Tutar"), m_toplamKutu);
    m_iskonto = toplamAlani(QStringLiteral("iskontoLineEdit"), QStringLiteral("İskonto"), m_toplamKutu);
    m_araToplam =
        toplamAlani(QStringLiteral("araToplamLineEdit"), QStringLiteral("Ara Toplam"), m_toplamKutu);
    m_kdv = toplamAlani(QStringLiteral("kdvLineEdit"), QStringLiteral("KDV"), m_toplamKutu);
    m_genelToplam =
        toplamAlani(QStringLiteral("genelToplamLineEdit"), QStringLiteral("Genel Toplam"), m_toplamKutu);
    m_satirIskonto =
        toplamAlani(QStringLiteral("satirIskontoLineEdit"), QStringLiteral("Satır İskontosu"), this);
    // Parented to the page but placed in no layout and hidden; toplamlariGoster still keeps its
    // text current.
    m_satirIskonto->hide();
    auto* tf = new QFormLayout(m_toplamKutu);
    tf->addRow(QStringLiteral("Brüt Tutar"), m_brut);
    tf->addRow(QStringLiteral("İskonto"), m_iskonto);
    tf->addRow(QStringLiteral("Ara Toplam"), m_araToplam);
    tf->addRow(QStringLiteral("KDV"), m_kdv);
    tf->addRow(QStringLiteral("Genel Toplam"), m_genelToplam);

    m_karsilanabilirKutu = new QGroupBox(QStringLiteral("Karşılanabilir Toplamlar"), this);
    m_karsilanabilirKutu->setObjectName(QStringLiteral("karsilanabilirGroupBox"));
    m_karsilanabilirKutu->setAccessibleName(QStringLiteral("Karşılanabilir Toplamlar"));
    m_kToplam = toplamAlani(QStringLiteral("karsilanabilirToplamLineEdit"),
                            QStringLiteral("Karşılanabilir Toplam"), m_karsilanabilirKutu);
    m_kKdv = toplamAlani(QStringLiteral("karsilanabilirKdvLineEdit"), QStringLiteral("Karşılanabilir KDV"),
                         m_karsilanabilirKutu);
    m_kGenelToplam = toplamAlani(QStringLiteral("karsilanabilirGenelToplamLineEdit"),
                                 QStringLiteral("Karşılanabilir Genel Toplam"), m_karsilanabilirKutu);
    auto* kf = new QFormLayout(m_karsilanabilirKutu);
    kf->addRow(QStringLiteral("Toplam"), m_kToplam);
    kf->addRow(QStringLiteral("KDV"), m_kKdv);
    kf->addRow(QStringLiteral("Genel Toplam"), m_kGenelToplam);
    // Stays hidden until SepetAc asks karsilanabilirGoster and finds it set and true.
    m_karsilanabilirKutu->setVisible(false);

    // Kept as a member so that islemAlaniEkle can insert widgets above the trailing stretch added
    // below.
    m_sag = new QVBoxLayout;
    m_sag->addWidget(m_toplamKutu);
    m_sag->addWidget(m_karsilanabilirKutu);
    m_sag->addStretch(1);
    auto* orta = new QHBoxLayout;
    auto* solSutun = new QVBoxLayout;
    solSutun->addWidget(m_grid, 1);
    solSutun->addLayout(alt);
    orta->addLayout(solSutun, 1);
    orta->addLayout(m_sag);
    auto* kok = new QVBoxLayout(this);
    kok->addLayout(ust);
    kok->addLayout(orta, 1);

    // The context menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("sepetMenu"));
    m_satirSil = eylem(QStringLiteral("Satır Sil"), QStringLiteral("satirSilAction"), this);
    m_miktarDegistir = eylem(QStringLiteral("Miktar Değiştir"), QStringLiteral("miktarDegistirAction"), this);
    m_excel = eylem(QStringLiteral("Excel'e Aktar"), QStringLiteral("excelAktarAction"), this);
    m_stokKoduKopyala =
        eylem(QStringLiteral("Stok Kodu Kopyala"), QStringLiteral("stokKoduKopyalaAction"), this);
    m_stokKoduKopyala->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Ctrl+C is added to the grid as well as to the menu, and WidgetWithChildrenShortcut makes it
    // fire while focus is in the grid, without the menu being open.
    m_stokKoduKopyala->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(m_stokKoduKopyala);
    // Moving the approved lines to another customer: the window the
    // subsystem gives, then the basket again.
    m_farkliCariye = eylem(QStringLiteral("Seçili Ürünleri Farklı Cariye aktar"),
                           QStringLiteral("farkliCariyeAktarAction"), this);
    // Enabled only when the move callback is set; the handler checks it again and also needs an
    // open, non-empty basket.
    m_farkliCariye->setEnabled(bool(m_baglantilar.farkliCariyeAktar));
    connect(m_farkliCariye, &QAction::triggered, this, [this] {
        if (!m_baglantilar.farkliCariyeAktar || !m_sepet.acik() || m_sepet.bos())
            return;
        // The pending tick is posted before the move so the move sees the current approvals. The
        // basket is then reopened because the move changes its lines. If a tick was pending,
        // bekleyeniGonder has already reopened it once.
        bekleyeniGonder();
        m_baglantilar.farkliCariyeAktar();
        SepetAc();
    });
    // Enables the Excel entry only when the shared grid actions list an action whose nesneAdi
    // equals this action's object name. The check runs once, here.
    const auto excelVar = [this] {
        if (!m_baglantilar.gridEylemleri)
            return false;
        for (const GridEylemi& e : m_baglantilar.gridEylemleri->eylemler())
            if (e.nesneAdi == m_excel->objectName())
                return true;
        return false;
    };
    m_excel->setEnabled(excelVar());
    m_menu->addAction(m_satirSil);
    m_menu->addAction(m_miktarDegistir);
    m_menu->addAction(m_excel);
    m_menu->addAction(m_stokKoduKopyala);
    m_menu->addAction(m_farkliCariye);

    // toggled fires on this radio both when it is checked and when it is unchecked, so each switch
    // of the pair calls seciciDegisti exactly once.
    connect(m_kullaniciSepeti, &QRadioButton::toggled, this, [this](bool) { seciciDegisti(); });
    // clicked, unlike toggled, fires only on user clicks, so setChecked from code never sends
    // select-all to the basket.
    connect(m_tumunuSec, &QCheckBox::clicked, this, &TSepetSayfasi::tumunuSecTiklandi);
    connect(m_tumSepetiSil, &QPushButton::clicked, this, &TSepetSayfasi::tumSepetiSil);
    connect(m_satirSil, &QAction::triggered, this, &TSepetSayfasi::satirSil);
    connect(m_miktarDegistir, &QAction::triggered, this, &TSepetSayfasi::miktarDegistir);
    connect(m_stokKoduKopyala, &QAction::triggered, this, &TSepetSayfasi::stokKoduKopyala);
    connect(m_excel, &QAction::triggered, this, [this] {
        if (m_baglantilar.gridEylemleri)
            m_baglantilar.gridEylemleri->calistir(m_excel->objectName(), m_grid);
    });
    connect(m_grid, &TUrunGridi::ciftTiklandi, this, &TSepetSayfasi::cifteTiklandi);
    // The request position is in viewport coordinates, so it is mapped through the viewport.
    // baglamMenusu refreshes which entries show before each popup.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& yer) { baglamMenusu()->popup(m_grid->viewport()->mapToGlobal(yer)); });
    // A tick is posted once the focused cell moves on.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& yeni, const QModelIndex& eski) {
                // Posts only when the focus really moved to another cell and a tick is waiting.
                // Re-focusing the same cell keeps the tick pending.
                if (yeni != eski && m_model->bekleyenOnay())
                    bekleyeniGonder();
            });
    // Fills the totals from whatever TSepet holds before the first SepetAc.
    toplamlariGoster();
}

// Formats with the Turkish locale and two decimals, so 1234.5 becomes "1.234,50".
QString TSepetSayfasi::tutar(double deger) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(deger, 'f', 2);
}

void TSepetSayfasi::SepetAc() {
    // The focused line's INCKEYNO and column are read before the reload, because the reload
    // rebuilds the rows. When nothing is focused the column defaults to 1.
    const int odakli = odakliAnahtar();
    const int kolon = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 1;
    // False when the callback is unset, so the satisfiable totals are neither shown nor requested.
    const bool karsilanabilir = m_baglantilar.karsilanabilirGoster && m_baglantilar.karsilanabilirGoster();
    m_karsilanabilirKutu->setVisible(karsilanabilir);
    const TSepet::Acilis a = m_sepet.SepetAc(karsilanabilir);
    // Presentation settings are refreshed before the model reset, so the reset draws with them.
    sunumuGuncelle();
    {
        // The reset must not post anything: the pending tick went with it.
        const QSignalBlocker engel(m_grid->selectionModel());
        m_model->yenile();
        // The focus is restored by key, not by row number, because rows can shift. When satirBul
        // gives a negative row, row 0 is focused. An empty grid is left with no current cell.
        // Blocking the selection model also keeps currentChanged from calling bekleyeniGonder,
        // which would call SepetAc again from inside SepetAc.
        const int satir = m_sepet.satirBul(odakli);
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(satir >= 0 ? satir : 0, kolon));
    }
    // Errors from opening are shown one by one after the grid is refreshed, so the user sees the
    // reloaded state behind them.
    for (const sql::Error& e : a.hatalar)
        hataGoster(e);
    toplamlariGoster();
}

void TSepetSayfasi::sunumuGuncelle() {
    // Copies the current settings and overwrites only these three fields, so all other
    // presentation settings are kept.
    SunumAyarlari a = m_model->sunum().ayarlar();
    a.plasiyer = m_sepet.user().plasiyerMi();
    a.cariKodu = m_sepet.user().CariKodu;
    a.yoldaSiparisMiktari = m_baglantilar.yoldaSiparisMiktari && m_baglantilar.yoldaSiparisMiktari();
    m_model->sunum().setAyarlar(a);
    m_model->sunum().setSorgular(m_baglantilar.stokSorgulari);
}

// Does nothing when the column is unknown (negative index) or already in the requested state,
// which avoids a needless model update.
void TSepetSayfasi::kolonGoster(const QString& alan, bool gorunur) {
    QList<UrunKolonu> k = m_model->kolonlar();
    const int i = SepetModeli::kolonIndeksi(alan);
    if (i < 0 || k.at(i).gorunur == gorunur)
        return;
    k[i].gorunur = gorunur;
    m_model->setKolonlar(k);
}

void TSepetSayfasi::toplamlariGoster() {
    const TSepet::AltToplamlar& t = m_sepet.toplamlar();
    m_brut->setText(tutar(t.brutTutar));
    m_iskonto->setText(tutar(t.iskonto));
    m_araToplam->setText(tutar(t.araToplam));
    m_kdv->setText(tutar(t.kdv));
    m_genelToplam->setText(tutar(t.genelToplam));
    m_satirIskonto->setText(tutar(t.satirIskonto));
    // Without satisfiable totals the three fields are cleared rather than left with old amounts.
    const auto& k = m_sepet.karsilanabilir();
    m_kToplam->setText(k ? tutar(k->toplam) : QString());
    m_kKdv->setText(k ? tutar(k->kdv) : QString());
    m_kGenelToplam->setText(k ? tutar(k->genelToplam) : QString());
    m_toplamMiktar->setText(QStringLiteral("T.Miktar ") +
                            SepetModeli::toplamMiktarMetni(m_model->toplamMiktar()));
    // The line count comes from the model's rows, which matches what the grid shows.
    m_satirSayisi->setText(QString::number(m_model->rowCount()));
}

// Posts the single pending approval, if any. It is released from the model before SatirOnayla, so
// a failed post is shown once and not retried. The following reload shows the lines as TSepet
// reports them.
void TSepetSayfasi::bekleyeniGonder() {
    const auto bekleyen = m_model->bekleyenOnay();
    if (!bekleyen)
        return;
    m_model->bekleyeniBirak();
    if (const Result<void> r = m_sepet.SatirOnayla(bekleyen->inckeyno, bekleyen->onay); !r)
        hataGoster(r.error());
    SepetAc();
}

// Inserting at count() - 1 puts the widget before the trailing stretch. Several calls stack under
// the totals boxes in call order.
void TSepetSayfasi::islemAlaniEkle(QWidget* alan) {
    alan->setParent(this);
    m_sag->insertWidget(m_sag->count() - 1, alan);
}

// Each time the page is shown, the basket is reloaded from TSepet.
void TSepetSayfasi::sayfaGosterildi() {
    SepetAc();
}

// Posts any pending tick before the page hides, so leaving the page does not lose it.
void TSepetSayfasi::hideEvent(QHideEvent* event) {
    bekleyeniGonder();
    TSayfa::hideEvent(event);
}

// Permission-driven visibility is stored under the "yetki" key. The three stock-amount columns all
// follow the single miktarKolonlari permission. The model is written back only when uygula reports
// that the column list changed.
void TSepetSayfasi::yetkileriUygula(const CariYetkileri& yetkiler) {
    // A customer who may not order may not change the basket either.
    m_siparisVerebilir = yetkiler.siparisGecebilme;
    m_model->setOnayDegistirilebilir(m_siparisVerebilir);
    m_tumSepetiSil->setVisible(m_siparisVerebilir);
    m_tumunuSec->setEnabled(m_siparisVerebilir);
    m_satirSil->setEnabled(m_siparisVerebilir);
    m_satirSil->setVisible(m_siparisVerebilir);
    m_miktarDegistir->setEnabled(m_siparisVerebilir);
    m_miktarDegistir->setVisible(m_siparisVerebilir);
    QHash<QString, bool> yetki{{QStringLiteral("resim"), yetkiler.resimKolonu},
                               {QStringLiteral("muadil"), yetkiler.muadilKolonu}};
    for (const char* kolon : {"bakiye", "bakiye1", "bakiye2"})
        yetki.insert(QString::fromLatin1(kolon), yetkiler.miktarKolonlari);
    m_gorunurluk.ayarla(QStringLiteral("yetki"), yetki);
    QList<UrunKolonu> k = m_model->kolonlar();
    if (m_gorunurluk.uygula(k))
        m_model->setKolonlar(k);
}

// User column settings are stored under their own "ayar" key, apart from the permission key, and
// are applied the same way.
void TSepetSayfasi::kolonAyarlariniUygula(const KolonKarari& karar) {
    m_gorunurluk.ayarla(QStringLiteral("ayar"), karar.sepetGridi);
    QList<UrunKolonu> k = m_model->kolonlar();
    if (m_gorunurluk.uygula(k))
        m_model->setKolonlar(k);
}

void TSepetSayfasi::ekranAyarlariniUygula(const TProperties& p, const KullaniciEkleri&,
                                          const KullaniciEkranAyari&) {
    m_grid->renkleriUygula(p);
}

// Visibility is recomputed from TSepet on every call. The enabled state of these two entries was
// fixed at construction.
QMenu* TSepetSayfasi::baglamMenusu() {
    m_excel->setVisible(m_sepet.excelAktarabilir());
    m_farkliCariye->setVisible(m_sepet.farkliCariyeAktarabilir());
    return m_menu;
}

// 0 stands for "no focused line"; satirSil treats it as nothing to delete.
int TSepetSayfasi::odakliAnahtar() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? sql::toInt(m_sepet.deger(i.row(), QStringLiteral("INCKEYNO"))) : 0;
}

QString TSepetSayfasi::odakliStokKodu() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_sepet.deger(i.row(), QStringLiteral("stok_kodu")).toString() : QString();
}

// The pending tick is posted under the old selection before the basket is switched.
void TSepetSayfasi::seciciDegisti() {
    bekleyeniGonder();
    m_sepet.setTumSepet(m_tumSepet->isChecked());
    SepetAc();
}

// The pending tick is dropped, not posted, because select-all rewrites every line's approval. The
// label changes even when the basket is closed or empty.
void TSepetSayfasi::tumunuSecTiklandi(bool isaretli) {
    m_model->bekleyeniBirak();
    m_tumunuSec->setText(TSepet::tumunuSecBasligi(isaretli));
    if (!m_sepet.acik() || m_sepet.bos())
        return;
    if (const Result<void> r = m_sepet.TumunuSec(isaretli); !r)
        hataGoster(r.error());
    SepetAc();
}

// After bekleyeniGonder reloads, SepetAc has restored the focus by key, so the second
// odakliAnahtar call still names the same line. Failures here go to sorguHatasiBildir rather than
// hataGoster.
void TSepetSayfasi::satirSil() {
    if (!m_sepet.acik() || m_sepet.bos() || odakliAnahtar() == 0)
        return;
    if (!OnayAl(TSepet::satirSilSorusu()))
        return;
    bekleyeniGonder();
    if (const Result<void> r = m_sepet.SatirSil(odakliAnahtar()); !r)
        sorguHatasiBildir(r.error());
    SepetAc();
}

// The pending tick is dropped because every line is about to be deleted.
void TSepetSayfasi::tumSepetiSil() {
    if (!m_sepet.acik() || m_sepet.bos())
        return;
    if (!OnayAl(TSepet::sepetSilSorusu()))
        return;
    m_model->bekleyeniBirak();
    if (const Result<void> r = m_sepet.TumSepetiSil(); !r)
        sorguHatasiBildir(r.error());
    SepetAc();
}

// Opens the add-to-basket flow for the focused stock code; it is blocked for customers who may not
// order. The callback's result is ignored and the basket is reloaded either way.
void TSepetSayfasi::miktarDegistir() {
    const QString kod = odakliStokKodu();
    if (kod.isEmpty() || !m_baglantilar.siparisEkle || !m_siparisVerebilir)
        return;
    bekleyeniGonder();
    m_baglantilar.siparisEkle(kod);
    SepetAc();
}

// Nothing is copied when no line is focused or the stock code is empty.
void TSepetSayfasi::stokKoduKopyala() {
    const QString kod = odakliStokKodu();
    if (!kod.isEmpty())
        QApplication::clipboard()->setText(kod);
}

// Only the add-to-basket kind of double-click on a real row (not negative) opens the quantity
// change.
void TSepetSayfasi::cifteTiklandi(CiftTiklama ne, int satir) {
    // The approval cell is ticked by its click; the picture and the
    // equivalents cells open windows that arrive with their own pages.
    if (ne != CiftTiklama::SepeteEkle || satir < 0)
        return;
    miktarDegistir();
}
