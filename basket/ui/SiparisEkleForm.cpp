/*
 * Shows the add-to-basket dialog for one stock item. Everything it displays comes from
 * TSiparisEkleMantigi: bilgi gives the stock data and goster gives the titles, visibility flags
 * and starting values, both read once in doldur at construction. Discount and price are linked:
 * leaving the discount asks the logic for a price, and leaving the price asks for a discount.
 * Confirming, by the button or Return in the quantity field, hands the typed quantity, discount,
 * note and special price to Onayla, whose result closes the dialog, keeps it open or reports an
 * error. The window has no frame, so an event filter on the top panel lets the user drag it.
 */
#include "SiparisEkleForm.h"

#include "Messages.h"
#include "StokBilgi.h"
#include "UrunSunumu.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A fixed list of stock-status codes, built once. Each status box gets one entry per code, in this
// order, with the code itself as the entry's data.
const QStringList& durumKodlari() {
    static const QStringList k = {QStringLiteral("1VAR"), QStringLiteral("2KRT"), QStringLiteral("3YOL"),
                                  QStringLiteral("4SU"),  QStringLiteral("3ARA"), QStringLiteral("3MAL"),
                                  QStringLiteral("3TOP"), QStringLiteral("5YOK")};
    return k;
}

// A read-only stock-status box: one entry per code, the matching one chosen.
QComboBox* durumKutusu(const QString& ad, const QString& erisim, QWidget* ebeveyn) {
    auto* c = new QComboBox(ebeveyn);
    c->setObjectName(ad);
    c->setAccessibleName(erisim);
    // For "3TOP" the entry uses a fixed label; every other code takes its label from
    // stokDurumEtiketi.
    for (const QString& kod : durumKodlari())
        c->addItem(kod == QLatin1String("3TOP") ? QStringLiteral("Toptancıda var")
                                                : UrunSunumu::stokDurumEtiketi(kod),
                   kod);
    // Disabled, so the box only shows the chosen status and cannot be changed.
    c->setEnabled(false);
    return c;
}

QLineEdit* saltOkunur(const QString& ad, const QString& erisim, QWidget* ebeveyn) {
    auto* e = new QLineEdit(ebeveyn);
    e->setObjectName(ad);
    e->setAccessibleName(erisim);
    e->setReadOnly(true);
    return e;
}

// A two-decimal spin box in the Turkish locale, kept within 0 to enFazla. QDoubleSpinBox clamps
// out-of-range values, so setting 150 on the discount box (enFazla 100) shows 100.
QDoubleSpinBox* tutarKutusu(const QString& ad, const QString& erisim, double enFazla, QWidget* ebeveyn) {
    auto* d = new QDoubleSpinBox(ebeveyn);
    d->setObjectName(ad);
    d->setAccessibleName(erisim);
    d->setDecimals(2);
    d->setRange(0.0, enFazla);
    d->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    return d;
}

void durumSec(QComboBox* c, const QString& kod) {
    // findData returns -1 for a code not in the list, and index -1 leaves the box with no entry
    // shown.
    c->setCurrentIndex(c->findData(kod));
}

} // namespace

// FramelessWindowHint removes the title bar, which is why the top panel provides dragging through
// eventFilter.
TfrmSiparisEkle::TfrmSiparisEkle(TSiparisEkleMantigi& mantik, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_mantik(mantik) {
    setObjectName(QStringLiteral("siparisEkleDialog"));
    setAccessibleName(QStringLiteral("Sipariş Ekle"));
    setWindowTitle(QStringLiteral("Sipariş Ekle"));

    // The top panel: the title; dragging it moves the dialog.
    m_ustPanel = new QWidget(this);
    m_ustPanel->setObjectName(QStringLiteral("ustPanelWidget"));
    m_ustPanel->setAutoFillBackground(true);
    // Only events of the panel itself reach the drag handling in eventFilter.
    m_ustPanel->installEventFilter(this);
    m_baslik = new QLabel(m_ustPanel);
    m_baslik->setObjectName(QStringLiteral("baslikLabel"));
    m_baslik->setAccessibleName(QStringLiteral("Başlık"));
    auto* ust = new QHBoxLayout(m_ustPanel);
    ust->addWidget(m_baslik);

    m_stokKoduEtiket = new QLabel(this);
    m_stokKoduEtiket->setObjectName(QStringLiteral("stokKoduLabel"));
    m_stokKodu = saltOkunur(QStringLiteral("stokKoduLineEdit"), QStringLiteral("Stok Kodu"), this);
    // The label text is set later from goster, in doldur.
    m_stokKoduEtiket->setBuddy(m_stokKodu);
    m_stokAdi = saltOkunur(QStringLiteral("stokAdiLineEdit"), QStringLiteral("Stok Adı"), this);
    m_listeFiyatiEtiket = new QLabel(QStringLiteral("Liste Fiyatı  :"), this);
    m_listeFiyati = saltOkunur(QStringLiteral("listeFiyatiLineEdit"), QStringLiteral("Liste Fiyatı"), this);
    m_netFiyatiEtiket = new QLabel(QStringLiteral("Net Fiyatı  :"), this);
    m_netFiyati = saltOkunur(QStringLiteral("netFiyatiLineEdit"), QStringLiteral("Net Fiyatı"), this);
    m_kdvliFiyatEtiket = new QLabel(QStringLiteral("KDV'li Net Fiyatı  :"), this);
    m_kdvliFiyat =
        saltOkunur(QStringLiteral("kdvliNetFiyatiLineEdit"), QStringLiteral("KDV'li Net Fiyatı"), this);

    // "Stok Durumu  :": three warehouses and the factory.
    auto kutu = [this](const QString& ad) {
        auto* g = new QGroupBox(this);
        g->setObjectName(ad);
        g->setAccessibleName(ad);
        return g;
    };
    m_depo1Kutu = kutu(QStringLiteral("depo1GroupBox"));
    m_depo1 =
        durumKutusu(QStringLiteral("depo1ComboBox"), QStringLiteral("Ana depo stok durumu"), m_depo1Kutu);
    m_depo2Kutu = kutu(QStringLiteral("depo2GroupBox"));
    m_depo2 = durumKutusu(QStringLiteral("depo2ComboBox"), QStringLiteral("Depo 2 stok durumu"), m_depo2Kutu);
    m_depo3Kutu = kutu(QStringLiteral("depo3GroupBox"));
    m_depo3 = durumKutusu(QStringLiteral("depo3ComboBox"), QStringLiteral("Depo 3 stok durumu"), m_depo3Kutu);
    m_fabrikaKutu = kutu(QStringLiteral("fabrikaGroupBox"));
    m_fabrika =
        saltOkunur(QStringLiteral("fabrikaLineEdit"), QStringLiteral("Fabrika stok durumu"), m_fabrikaKutu);
    for (auto [g, w] : {std::pair<QGroupBox*, QWidget*>{m_depo1Kutu, m_depo1},
                        {m_depo2Kutu, m_depo2},
                        {m_depo3Kutu, m_depo3},
                        {m_fabrikaKutu, m_fabrika}}) {
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(4, 2, 4, 2);
        l->addWidget(w);
    }
    auto* durumlar = new QHBoxLayout;
    durumlar->addWidget(m_depo1Kutu);
    durumlar->addWidget(m_depo2Kutu);
    durumlar->addWidget(m_depo3Kutu);
    durumlar->addWidget(m_fabrikaKutu);

    m_minSiparis = saltOkunur(QStringLiteral("minSiparisLineEdit"), QStringLiteral("Min.Sip. Adedi"), this);
    m_koliEtiket = new QLabel(QStringLiteral("Koli Adedi:"), this);
    m_koliAdedi = saltOkunur(QStringLiteral("koliAdediLineEdit"), QStringLiteral("Koli Adedi"), this);
    m_miktar = new QLineEdit(this);
    m_miktar->setObjectName(QStringLiteral("miktarLineEdit"));
    m_miktar->setAccessibleName(QStringLiteral("Miktar"));
    // The quantity is free text of up to 12 characters, passed unparsed to Onayla.
    m_miktar->setMaxLength(12);
    m_iskontoEtiket = new QLabel(QStringLiteral("Cep İskonto  :"), this);
    // Discount is limited to 0–100 and the two prices to 0–1e9.
    m_iskonto = tutarKutusu(QStringLiteral("cepIskontoSpinBox"), QStringLiteral("Cep İskonto"), 100.0, this);
    m_fiyatEtiket = new QLabel(QStringLiteral("Fiyat"), this);
    m_fiyat = tutarKutusu(QStringLiteral("fiyatSpinBox"), QStringLiteral("Fiyat"), 1e9, this);
    m_fiyat->setSuffix(QStringLiteral(" TL"));
    m_ozelFiyatEtiket = new QLabel(QStringLiteral("Özel Fiyat"), this);
    m_ozelFiyat = tutarKutusu(QStringLiteral("ozelFiyatSpinBox"), QStringLiteral("Özel Fiyat"), 1e9, this);
    m_notEtiket = new QLabel(QStringLiteral("Not  :"), this);
    m_not = new QLineEdit(this);
    m_not->setObjectName(QStringLiteral("notLineEdit"));
    m_not->setAccessibleName(QStringLiteral("Not"));
    m_not->setMaxLength(250);
    m_resim = new QPushButton(QStringLiteral("Resim"), this);
    m_resim->setObjectName(QStringLiteral("resimButton"));
    m_resim->setAccessibleName(QStringLiteral("Resim"));

    m_tamam = new QPushButton(this);
    m_tamam->setObjectName(QStringLiteral("sepeteEkleButton"));
    m_tamam->setAccessibleName(QStringLiteral("Sepete Ekle"));
    // Default and autoDefault make Return in the dialog press "Sepete Ekle"; its caption is set in
    // doldur.
    m_tamam->setDefault(true);
    m_tamam->setAutoDefault(true);
    m_iptal = new QPushButton(QStringLiteral("İptal"), this);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAccessibleName(QStringLiteral("İptal"));
    // Not autoDefault, so focusing Cancel does not make Return cancel.
    m_iptal->setAutoDefault(false);

    auto* form = new QGridLayout;
    // r advances after each row's value widget; the stock name spans both columns of its row.
    int r = 0;
    form->addWidget(m_stokKoduEtiket, r, 0);
    form->addWidget(m_stokKodu, r++, 1);
    form->addWidget(m_stokAdi, r++, 0, 1, 2);
    form->addWidget(m_listeFiyatiEtiket, r, 0);
    form->addWidget(m_listeFiyati, r++, 1);
    form->addWidget(m_netFiyatiEtiket, r, 0);
    form->addWidget(m_netFiyati, r++, 1);
    form->addWidget(m_kdvliFiyatEtiket, r, 0);
    form->addWidget(m_kdvliFiyat, r++, 1);
    form->addWidget(new QLabel(QStringLiteral("Stok Durumu  :"), this), r, 0);
    form->addLayout(durumlar, r++, 1);
    form->addWidget(new QLabel(QStringLiteral("Min.Sip. Adedi  :"), this), r, 0);
    form->addWidget(m_minSiparis, r++, 1);
    form->addWidget(m_koliEtiket, r, 0);
    form->addWidget(m_koliAdedi, r++, 1);
    form->addWidget(new QLabel(QStringLiteral("Miktar  :"), this), r, 0);
    form->addWidget(m_miktar, r++, 1);
    form->addWidget(m_iskontoEtiket, r, 0);
    form->addWidget(m_iskonto, r++, 1);
    form->addWidget(m_fiyatEtiket, r, 0);
    form->addWidget(m_fiyat, r++, 1);
    form->addWidget(m_ozelFiyatEtiket, r, 0);
    form->addWidget(m_ozelFiyat, r++, 1);
    form->addWidget(m_notEtiket, r, 0);
    form->addWidget(m_not, r++, 1);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_resim);
    dugmeler->addStretch(1);
    dugmeler->addWidget(m_tamam);
    dugmeler->addWidget(m_iptal);

    auto* govde = new QFrame(this);
    // The sunken panel frame draws the border that the frameless window lacks.
    govde->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    govde->setLineWidth(1);
    auto* gl = new QVBoxLayout(govde);
    gl->addWidget(m_ustPanel);
    gl->addLayout(form);
    gl->addLayout(dugmeler);
    auto* kok = new QVBoxLayout(this);
    // Zero margins let the frame sit at the window's very edge.
    kok->setContentsMargins(0, 0, 0, 0);
    kok->addWidget(govde);

    connect(m_tamam, &QPushButton::clicked, this, &TfrmSiparisEkle::onayla);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished fires on Return or when the box loses focus, so either way the partner value
    // is recalculated.
    connect(m_iskonto, &QDoubleSpinBox::editingFinished, this, &TfrmSiparisEkle::iskontoBirakildi);
    connect(m_fiyat, &QDoubleSpinBox::editingFinished, this, &TfrmSiparisEkle::fiyatBirakildi);
    connect(m_miktar, &QLineEdit::returnPressed, this, &TfrmSiparisEkle::onayla);

    // doldur runs after the connections are made. setValue does not emit editingFinished, so
    // filling the boxes triggers no recalculation.
    doldur();
}

void TfrmSiparisEkle::doldur() {
    const TStokBilgi& b = m_mantik.bilgi();
    // The display decision is taken once. The visibility and colour choices below are not
    // re-evaluated while the dialog is open.
    const TSiparisEkleMantigi::Gosterim g = m_mantik.goster();
    m_baslik->setText(g.baslik);
    setWindowTitle(g.baslik);
    m_tamam->setText(g.buton);
    m_tamam->setAccessibleName(g.buton);
    m_stokKoduEtiket->setText(g.stokKoduEtiketi);
    m_stokKodu->setText(b.StokKodu);
    m_stokAdi->setText(b.StokAdi);
    m_listeFiyati->setText(TSiparisEkleMantigi::tlMetni(b.ListeFiat));
    m_netFiyati->setText(TSiparisEkleMantigi::tlMetni(b.NetFiat));
    m_kdvliFiyat->setText(TSiparisEkleMantigi::tlMetni(b.KdvliNetFiyat));
    m_listeFiyatiEtiket->setVisible(g.listeFiyatiGorunur);
    m_listeFiyati->setVisible(g.listeFiyatiGorunur);
    m_netFiyatiEtiket->setVisible(g.netFiyatGorunur);
    m_netFiyati->setVisible(g.netFiyatGorunur);
    m_kdvliFiyatEtiket->setVisible(g.kdvliFiyatGorunur);
    m_kdvliFiyat->setVisible(g.kdvliFiyatGorunur);

    durumSec(m_depo1, b.StokDurum);
    durumSec(m_depo2, b.StokDurum1);
    durumSec(m_depo3, b.StokDurum2);
    m_depo1Kutu->setTitle(g.depo1Baslik);
    m_depo2Kutu->setTitle(g.depo2Baslik);
    m_depo3Kutu->setTitle(g.depo3Baslik);
    m_fabrikaKutu->setTitle(g.fabrikaBaslik);
    m_depo2Kutu->setVisible(g.depo2Gorunur);
    m_depo3Kutu->setVisible(g.depo3Gorunur);
    m_fabrikaKutu->setVisible(g.fabrikaGorunur);
    // The factory box always shows the stokDurumEtiketi label for "3TOP". The warehouse boxes list
    // that code under their fixed label instead.
    m_fabrika->setText(UrunSunumu::stokDurumEtiketi(QStringLiteral("3TOP")));
    // The red style is only applied, never cleared, because doldur runs once per dialog.
    if (g.stokYokKirmizi)
        m_depo1->setStyleSheet(QStringLiteral("QComboBox { background-color: red; color: white; }"));

    m_minSiparis->setText(QString::number(b.MinSiparis));
    m_koliAdedi->setText(QString::number(b.KoliAdedi));
    m_koliEtiket->setVisible(g.koliGorunur);
    m_koliAdedi->setVisible(g.koliGorunur);

    m_iskontoEtiket->setVisible(g.iskontoGorunur);
    m_iskonto->setVisible(g.iskontoGorunur);
    m_fiyatEtiket->setVisible(g.iskontoGorunur);
    m_fiyat->setVisible(g.iskontoGorunur);
    // Both starting values go through the spin boxes' ranges, so out-of-range values from Gosterim
    // are clamped.
    m_iskonto->setValue(g.iskonto);
    m_fiyat->setValue(g.fiyat);
    m_ozelFiyatEtiket->setVisible(g.ozelFiyatGorunur);
    m_ozelFiyat->setVisible(g.ozelFiyatGorunur);
    m_ozelFiyat->setValue(g.ozelFiyat);
    m_notEtiket->setVisible(g.notGorunur);
    m_not->setVisible(g.notGorunur);
    m_not->setText(g.satirNot);
    m_resim->setVisible(g.resimGorunur);

    // Focus and selection go to the quantity, so the first keystrokes replace the suggested
    // amount.
    m_miktar->setText(g.miktar);
    if (g.miktarKirmizi)
        m_miktar->setStyleSheet(
            QStringLiteral("QLineEdit, QLineEdit:focus { background-color: red; color: white; }"));
    m_miktar->setFocus();
    m_miktar->selectAll();
}

void TfrmSiparisEkle::iskontoBirakildi() {
    // The price is derived from the discount by the logic, and the price box is overwritten.
    m_fiyat->setValue(m_mantik.fiyatHesapla(m_iskonto->value()));
}

void TfrmSiparisEkle::fiyatBirakildi() {
    // The logic gets both the new price and the current discount to derive the discount shown.
    m_iskonto->setValue(m_mantik.iskontoHesapla(m_fiyat->value(), m_iskonto->value()));
}

void TfrmSiparisEkle::onayla() {
    // The disabled button blocks a second confirmation while the first one is still running. It is
    // enabled again before the result is handled, so a dialog that stays open can be confirmed
    // again.
    if (!m_tamam->isEnabled())
        return;
    m_tamam->setEnabled(false);
    // A discount typed and confirmed at once counts as left.
    if (m_iskonto->hasFocus())
        iskontoBirakildi();
    const TSiparisEkleMantigi::OnayDurumu d =
        m_mantik.Onayla(m_miktar->text(), m_iskonto->value(), m_not->text(), m_ozelFiyat->value());
    m_tamam->setEnabled(true);
    switch (d.sonuc) {
    case TSiparisEkleMantigi::Sonuc::Kapat:
        accept();
        return;
    case TSiparisEkleMantigi::Sonuc::AcikKal:
        // The quantity is refocused and selected only when the logic asks for it; otherwise focus
        // stays where the user left it.
        if (d.miktaraOdaklan) {
            m_miktar->setFocus();
            m_miktar->selectAll();
        }
        return;
    case TSiparisEkleMantigi::Sonuc::Hata:
        // The dialog keeps what was typed; a lost server is said plainly
        // (the program-wide handler would end the program), anything else
        // goes to the program-wide handler.
        if (d.hata.isConnectionError())
            MesajGoster(TSiparisEkleMantigi::baglantiKoptuMesaji(), MesajDikkat);
        else
            sorguHatasiBildir(d.hata);
        return;
    }
}

// Dragging stores the cursor's offset from the window's top-left at press time and keeps that
// offset while moving. For example, with the window at (100,100) and a press at (150,110), the
// offset is (50,10); moving the cursor to (300,200) puts the window at (250,190). Press and move
// are consumed. Release only ends the drag and still passes on to QDialog, as do other buttons and
// other objects' events.
bool TfrmSiparisEkle::eventFilter(QObject* nesne, QEvent* olay) {
    if (nesne == m_ustPanel) {
        if (olay->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(olay);
            if (e->button() == Qt::LeftButton) {
                m_surukleniyor = true;
                m_surukleBaslangici = e->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
        } else if (olay->type() == QEvent::MouseMove && m_surukleniyor) {
            auto* e = static_cast<QMouseEvent*>(olay);
            move(e->globalPosition().toPoint() - m_surukleBaslangici);
            return true;
        } else if (olay->type() == QEvent::MouseButtonRelease) {
            m_surukleniyor = false;
        }
    }
    return QDialog::eventFilter(nesne, olay);
}
