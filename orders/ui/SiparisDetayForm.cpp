/*
 * Shows one order in a dialog whose data and actions all belong to a TSiparisDetay it owns. A
 * Baglam passed in at construction supplies optional hooks: the debt-ageing list, the salesperson
 * list, extra grid actions, a replacement line editor, the ERP transfer and the conversion to a
 * dispatch note. Call doldur after construction to load the order and paint it. After that, each
 * action calls the detail object and hands its result to sonuc. That shows errors, closes the
 * dialog when the object asks for it, or repaints the header and grade. Header fields are kept in
 * a map keyed by lower-case name, so yaz fills them all without knowing each one.
 */
#include "SiparisDetayForm.h"

#include "ErpIslemleri.h"
#include "SiparisAktarim.h"

#include "EylemMenusu.h"
#include "Messages.h"
#include "Properties.h"
#include "SiparisTakipSayfalari.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QSpinBox>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString tutar(const QVariant& v) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v.toDouble(), 'f', 2);
}

// The lines with the red style for a fourth discount.
class KirmiziSatirlar final : public QIdentityProxyModel {
public:
    // An identity proxy keeps the source's row numbers, so index.row() here is the same row the
    // detail object checks.
    KirmiziSatirlar(TSiparisDetay& detay, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_detay(detay) {
        setSourceModel(&detay.satirlar());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the text colour changes; every other role and every other row comes from the source
        // model unchanged.
        if (role == Qt::ForegroundRole && m_detay.kirmiziSatir(index.row()))
            return QColor(Qt::red);
        return QIdentityProxyModel::data(index, role);
    }

private:
    TSiparisDetay& m_detay;
};

// The window's own stock update dialog of a line ("Stok Güncelleme"): the
// product's facts read-only, the quantity (whole, 1 to 1,000,000) and the
// six line discounts (whole, 0 to 100); the fields take nothing else.
bool satirDuzenleDialog(TSiparisDetay::SatirDegeri& deger, bool iskontoKapali,
                        const QList<QPair<QString, QString>>& bilgi, QWidget* parent) {
    // Stack-allocated and run with exec, so it blocks until closed, and the widgets parented to it
    // are deleted when the function returns.
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Stok Güncelleme"));
    d.setObjectName(QStringLiteral("frmStokGuncelleme"));
    auto* form = new QFormLayout(&d);
    // Each pair is label then text, shown read-only in the given order.
    for (const auto& [etiket, metin] : bilgi) {
        auto* e = new QLineEdit(metin, &d);
        e->setReadOnly(true);
        e->setAccessibleName(etiket);
        form->addRow(etiket, e);
    }
    auto* miktar = new QSpinBox(&d);
    miktar->setObjectName(QStringLiteral("miktarSpinBox"));
    miktar->setAccessibleName(QStringLiteral("Miktar"));
    // setValue clamps to this range, so a stored quantity of 0 opens as 1 and one above the limit
    // opens at the limit.
    miktar->setRange(1, int(TSiparisDetay::SatirDegeri::kEnCokMiktar));
    // Stored values are rounded to whole numbers for the spin box, so 2.6 shows as 3.
    miktar->setValue(int(std::lround(deger.miktar)));
    form->addRow(QStringLiteral("Miktar"), miktar);
    QSpinBox* isk[6];
    for (int i = 0; i < 6; ++i) {
        isk[i] = new QSpinBox(&d);
        isk[i]->setObjectName(QStringLiteral("isk%1SpinBox").arg(i + 1));
        isk[i]->setAccessibleName(QStringLiteral("İsk %1").arg(i + 1));
        isk[i]->setRange(0, 100);
        isk[i]->setValue(int(std::lround(deger.isk[i])));
        // When discounts are locked the boxes are disabled but still read back below, so the
        // stored values return rounded.
        isk[i]->setEnabled(!iskontoKapali);
        form->addRow(QStringLiteral("İsk %1").arg(i + 1), isk[i]);
    }
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    dugmeler->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Güncelle"));
    dugmeler->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    QObject::connect(dugmeler, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(dugmeler, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(dugmeler);
    if (d.exec() != QDialog::Accepted)
        return false;
    // The result is whole numbers only, taken straight from the spin boxes.
    deger.miktar = miktar->value();
    for (int i = 0; i < 6; ++i)
        deger.isk[i] = isk[i]->value();
    return true;
}

} // namespace

// Firm codes for which the delete button is hidden; the constructor compares them with the
// context's firm code ignoring case.
QStringList TFrmSiparisDetay::siparisSilGizliFirmalar() {
    // Clients whose back office never deletes orders in the program.
    return {QStringLiteral("ERTOTO")};
}

TFrmSiparisDetay::TFrmSiparisDetay(std::unique_ptr<TSiparisDetay> detay, Baglam baglam, QWidget* parent)
    : QDialog(parent)
    , m_detay(std::move(detay))
    , m_baglam(std::move(baglam)) {
    setObjectName(QStringLiteral("FrmSiparisDetay"));
    setWindowTitle(QStringLiteral("Sipariş Detay"));
    resize(1100, 720);
    // Each header field is a read-only line edit registered in m_alanlar under its lower-cased
    // name, which is the key yaz later asks the detail object for.
    const auto alanKur = [this](const QString& ad, const QString& etiket, QFormLayout* form) {
        auto* e = new QLineEdit(this);
        e->setObjectName(ad + QStringLiteral("LineEdit"));
        e->setAccessibleName(etiket);
        e->setReadOnly(true);
        form->addRow(etiket, e);
        m_alanlar.insert(ad.toLower(), e);
    };
    // Returns a right-aligned label for a number that is filled directly rather than through
    // m_alanlar.
    const auto etiketKur = [this](const QString& ad, const QString& etiket, QFormLayout* form) {
        auto* l = new QLabel(this);
        l->setObjectName(ad);
        l->setAccessibleName(etiket);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(etiket, l);
        return l;
    };

    auto* bilgi = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), this);
    auto* sol = new QFormLayout;
    auto* sag = new QFormLayout;
    alanKur(QStringLiteral("siparis_no"), QStringLiteral("Sipariş No"), sol);
    alanKur(QStringLiteral("cari_kodu"), QStringLiteral("Cari Kodu"), sol);
    alanKur(QStringLiteral("cari_isim"), QStringLiteral("Cari İsim"), sol);
    alanKur(QStringLiteral("tarih"), QStringLiteral("Tarih"), sol);
    alanKur(QStringLiteral("plasiyermi"), QStringLiteral("Plasiyer mi"), sol);
    alanKur(QStringLiteral("plasiyer_kodu"), QStringLiteral("Plasiyer Kodu"), sol);
    m_sevkTipi = new QComboBox(this);
    m_sevkTipi->setObjectName(QStringLiteral("sevkTipiComboBox"));
    m_sevkTipi->setAccessibleName(QStringLiteral("Sevk Tipi"));
    // Each item carries the code stored with the order, "N" or "A", which yaz looks up with
    // findData.
    m_sevkTipi->addItem(QStringLiteral("NORMAL SEVKİYAT"), QStringLiteral("N"));
    m_sevkTipi->addItem(QStringLiteral("ACİL SEVKİYAT"), QStringLiteral("A"));
    // Disabled, so the shipping type is shown but cannot be changed here.
    m_sevkTipi->setEnabled(false);
    sag->addRow(QStringLiteral("Sevk Tipi"), m_sevkTipi);
    alanKur(QStringLiteral("SEVKFIRMA"), QStringLiteral("Sevk Firma"), sag);
    alanKur(QStringLiteral("SUBE_KODU"), QStringLiteral("Şube"), sag);
    alanKur(QStringLiteral("DEPO_KODU"), QStringLiteral("Depo"), sag);
    alanKur(QStringLiteral("ADRES1"), QStringLiteral("Adres"), sag);
    alanKur(QStringLiteral("IL"), QStringLiteral("İl"), sag);
    alanKur(QStringLiteral("ILCE"), QStringLiteral("İlçe"), sag);
    m_not = new QPlainTextEdit(this);
    m_not->setObjectName(QStringLiteral("siparisNotPlainTextEdit"));
    m_not->setAccessibleName(QStringLiteral("Sipariş Notu"));
    m_not->setReadOnly(true);
    m_not->setMaximumHeight(60);
    auto* bilgiL = new QGridLayout(bilgi);
    bilgiL->addLayout(sol, 0, 0);
    bilgiL->addLayout(sag, 0, 1);
    auto* notEtiket = new QLabel(QStringLiteral("Sipariş Notu"), bilgi);
    notEtiket->setBuddy(m_not);
    bilgiL->addWidget(notEtiket, 1, 0, 1, 2);
    bilgiL->addWidget(m_not, 2, 0, 1, 2);

    auto* toplam = new QGroupBox(QStringLiteral("Alt Toplamlar"), this);
    auto* toplamF = new QFormLayout(toplam);
    alanKur(QStringLiteral("brut_toplam"), QStringLiteral("Brüt Toplam"), toplamF);
    alanKur(QStringLiteral("iskonto"), QStringLiteral("İskonto"), toplamF);
    alanKur(QStringLiteral("aratoplam"), QStringLiteral("Ara Toplam"), toplamF);
    alanKur(QStringLiteral("kdv"), QStringLiteral("KDV"), toplamF);
    alanKur(QStringLiteral("genel_toplam"), QStringLiteral("Genel Toplam"), toplamF);

    auto* finans = new QGroupBox(QStringLiteral("Finans"), this);
    auto* finansF = new QFormLayout(finans);
    m_borc = etiketKur(QStringLiteral("borcLabel"), QStringLiteral("Borç"), finansF);
    m_alacak = etiketKur(QStringLiteral("alacakLabel"), QStringLiteral("Alacak"), finansF);
    m_bakiye = etiketKur(QStringLiteral("bakiyeLabel"), QStringLiteral("Bakiye"), finansF);
    m_puan = etiketKur(QStringLiteral("puanLabel"), QStringLiteral("PUAN"), finansF);
    QFont f = m_puan->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    m_puan->setFont(f);
    auto* yaslandirma = new QPushButton(QStringLiteral("Borç Yaşlandırma Listesi"), finans);
    yaslandirma->setObjectName(QStringLiteral("borcYaslandirmaButton"));
    yaslandirma->setAccessibleName(yaslandirma->text());
    finansF->addRow(yaslandirma);
    connect(yaslandirma, &QPushButton::clicked, this, [this] {
        // Does nothing without an ageing hook or before a customer is known.
        if (m_baglam.yaslandirmaGoster && !m_detay->cariKodu().isEmpty())
            m_baglam.yaslandirmaGoster(m_detay->cariKodu(), this);
    });

    auto* netsis = new QGroupBox(QStringLiteral("Netsis Bilgi Ekranı"), this);
    auto* netsisF = new QFormLayout(netsis);
    m_erpBelge = new QLineEdit(netsis);
    m_erpBelge->setObjectName(QStringLiteral("erpBelgeNoLineEdit"));
    m_erpBelge->setAccessibleName(QStringLiteral("Belge No"));
    netsisF->addRow(QStringLiteral("Belge No"), m_erpBelge);
    m_erpTarih = new QDateEdit(netsis);
    m_erpTarih->setObjectName(QStringLiteral("erpTarihDateEdit"));
    m_erpTarih->setAccessibleName(QStringLiteral("Tarih"));
    m_erpTarih->setCalendarPopup(true);
    m_erpTarih->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    netsisF->addRow(QStringLiteral("Tarih"), m_erpTarih);
    m_seri = new QLineEdit(netsis);
    m_seri->setObjectName(QStringLiteral("seriNoLineEdit"));
    m_seri->setAccessibleName(QStringLiteral("Seri"));
    netsisF->addRow(QStringLiteral("Seri"), m_seri);
    m_basim = new QCheckBox(QStringLiteral("Basım"), netsis);
    m_basim->setObjectName(QStringLiteral("basimCheckBox"));
    m_basim->setAccessibleName(QStringLiteral("Basım"));
    netsisF->addRow(m_basim);
    m_plasiyer = new QComboBox(netsis);
    m_plasiyer->setObjectName(QStringLiteral("plasiyerKoduComboBox"));
    m_plasiyer->setAccessibleName(QStringLiteral("Plasiyer Kodu"));
    auto* plsEtiket = new QLabel(QStringLiteral("Plasiyer Kodu"), netsis);
    plsEtiket->setBuddy(m_plasiyer);
    netsisF->addRow(plsEtiket, m_plasiyer);
    // The salesperson choice and its label show only when the properties allow changing the
    // salesperson.
    m_plasiyer->setVisible(m_detay->props().IsPlasiyerChange);
    plsEtiket->setVisible(m_detay->props().IsPlasiyerChange);
    m_cevap = new QPlainTextEdit(netsis);
    m_cevap->setObjectName(QStringLiteral("cevapPlainTextEdit"));
    m_cevap->setAccessibleName(QStringLiteral("Cevap"));
    m_cevap->setMaximumHeight(50);
    netsisF->addRow(QStringLiteral("Cevap"), m_cevap);

    m_satirlar = siparisGridi(new KirmiziSatirlar(*m_detay, this), QStringLiteral("siparisDetayTableView"),
                              QStringLiteral("Sipariş satırları"), this);
    // A width of 0 in the model's column list hides the column; any other value is its width.
    for (int c = 0; c < m_detay->satirlar().kolonlar().size(); ++c) {
        const int g = m_detay->satirlar().kolonlar().at(c).genislik;
        if (g == 0)
            m_satirlar->setColumnHidden(c, true);
        else
            m_satirlar->setColumnWidth(c, g);
    }
    m_satirlar->setSelectionMode(QAbstractItemView::SingleSelection);
    // A built-in "Satir Sil" action, enabled only while the grid has a current row, is listed
    // before any actions from the context.
    m_eylemler.ekle({QStringLiteral("Satir Sil"),
                     QStringLiteral("satirSilAction"),
                     {},
                     [this](QAbstractItemView* const&) { return m_satirlar->currentIndex().isValid(); },
                     [this](QAbstractItemView* const&) { SatirSil(); }});
    if (m_baglam.gridEylemleri)
        for (const GridEylemi& e : m_baglam.gridEylemleri->eylemler())
            m_eylemler.ekle(e);
    // The menu gets the grid and the action list, and its target provider always returns this
    // grid.
    m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
        m_satirlar, m_eylemler, [this]() -> std::optional<QAbstractItemView*> { return m_satirlar; });
    connect(m_satirlar, &QAbstractItemView::doubleClicked, this, [this] {
        // Double-click edits only when the properties allow changing the order; otherwise it does
        // nothing.
        if (m_detay->props().SiparisDegisim)
            SatirDuzenle();
    });

    m_muhasebe = new QPushButton(QStringLiteral("Muhasebe Onay"), this);
    m_muhasebe->setObjectName(QStringLiteral("muhasebeOnayButton"));
    m_muhasebe->setAccessibleName(m_muhasebe->text());
    m_muhasebe->setVisible(m_detay->props().MuhasebeOnay);
    m_sil = new QPushButton(QStringLiteral("Siparişi Sil"), this);
    m_sil->setObjectName(QStringLiteral("siparisiSilButton"));
    m_sil->setAccessibleName(m_sil->text());
    // Whether the delete button shows is decided once, here.
    m_sil->setVisible(!siparisSilGizliFirmalar().contains(m_baglam.firmaKodu, Qt::CaseInsensitive));
    m_aktar = new QPushButton(QStringLiteral("Netsis'e Aktar"), this);
    m_aktar->setObjectName(QStringLiteral("netsiseAktarButton"));
    m_aktar->setAccessibleName(m_aktar->text());
    auto* kapat = new QPushButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("kapatButton"));
    kapat->setAccessibleName(kapat->text());
    connect(m_muhasebe, &QPushButton::clicked, this, &TFrmSiparisDetay::MuhasebeOnay);
    connect(m_sil, &QPushButton::clicked, this, &TFrmSiparisDetay::SiparisiSil);
    connect(m_aktar, &QPushButton::clicked, this, &TFrmSiparisDetay::NetsiseAktar);
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);

    auto* ust = new QHBoxLayout;
    ust->addWidget(bilgi, 3);
    auto* ortaSag = new QVBoxLayout;
    ortaSag->addWidget(toplam);
    ortaSag->addWidget(finans);
    ust->addLayout(ortaSag, 1);
    ust->addWidget(netsis, 1);
    auto* alt = new QHBoxLayout;
    alt->addWidget(m_muhasebe);
    alt->addWidget(m_sil);
    alt->addStretch();
    alt->addWidget(m_aktar);
    alt->addWidget(kapat);
    auto* y = new QVBoxLayout(this);
    y->addLayout(ust);
    y->addWidget(m_satirlar, 1);
    y->addLayout(alt);
}

TFrmSiparisDetay::~TFrmSiparisDetay() = default;

QLineEdit* TFrmSiparisDetay::alan(const QString& ad) const {
    // Lower-cases the name, so "SUBE_KODU" and "sube_kodu" find the same field; an unknown name
    // gives null.
    return m_alanlar.value(ad.toLower());
}

void TFrmSiparisDetay::doldur() {
    // The transfer date, print flag and series are reset to today and to the property defaults on
    // each load, and the previous reply is cleared.
    m_erpTarih->setDate(QDate::currentDate());
    m_basim->setChecked(m_detay->props().IsPrintCheck);
    m_seri->setText(m_detay->props().SeriNo);
    m_cevap->clear();
    // The salesperson list is refilled only when changing it is allowed and a provider exists;
    // otherwise it keeps what it had.
    if (m_detay->props().IsPlasiyerChange && m_baglam.plasiyerler) {
        m_plasiyer->clear();
        m_plasiyer->addItems(m_baglam.plasiyerler());
    }
    // The order must be loaded before yaz reads the header and account values.
    m_detay->yukle();
    yaz();
}

void TFrmSiparisDetay::yaz() {
    const QVariantMap& b = m_detay->baslik();
    for (auto it = m_alanlar.cbegin(); it != m_alanlar.cend(); ++it) {
        // Keys are the lower-cased names from alanKur, so the detail object is asked with
        // lower-case keys.
        const QVariant v = m_detay->baslikDegeri(it.key());
        const int tur = v.metaType().id();
        // Doubles get money formatting, date-times "dd.MM.yyyy HH:mm", and everything else its
        // plain string form.
        if (tur == QMetaType::Double)
            it.value()->setText(tutar(v));
        else if (tur == QMetaType::QDateTime)
            it.value()->setText(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        else
            it.value()->setText(v.toString());
    }
    m_not->setPlainText(m_detay->baslikDegeri(QStringLiteral("siparis_not")).toString());
    const int sevk = m_sevkTipi->findData(m_detay->baslikDegeri(QStringLiteral("SEVKTIPI")).toString());
    // An unknown shipping code gives -1, which leaves the combo showing nothing.
    m_sevkTipi->setCurrentIndex(sevk);
    // The account figures and grade are shown only after a successful load; otherwise they are
    // cleared so no earlier customer's values remain.
    if (m_detay->yuklendi()) {
        m_borc->setText(tutar(m_detay->hesap().borc));
        m_alacak->setText(tutar(m_detay->hesap().alacak));
        m_bakiye->setText(tutar(m_detay->hesap().bakiye));
        m_puan->setText(m_detay->puan());
    } else {
        m_borc->clear();
        m_alacak->clear();
        m_bakiye->clear();
        m_puan->clear();
    }
    Q_UNUSED(b);
}

void TFrmSiparisDetay::sonuc(const Result<TSiparisDetay::Islem>& r) {
    if (!r) {
        // After an error the header is repainted, since the detail object may have changed part of
        // its state.
        sorguHatasiBildir(r.error());
        yaz();
        return;
    }
    // The detail object decides when an action ends the dialog, for example after the order is
    // deleted.
    if (*r == TSiparisDetay::Islem::Kapat) {
        accept();
        return;
    }
    yaz();
    // The grade follows the lines.
    m_puan->setText(m_detay->puan());
}

void TFrmSiparisDetay::SatirSil() {
    const QModelIndex i = m_satirlar->currentIndex();
    // Does nothing without a current row.
    if (i.isValid())
        sonuc(m_detay->satirSil(i.row()));
}

void TFrmSiparisDetay::SatirDuzenle() {
    const QModelIndex i = m_satirlar->currentIndex();
    if (!i.isValid())
        return;
    KayitModeli& s = m_detay->satirlar();
    TSiparisDetay::SatirDegeri deger;
    // The editor starts from the line's current quantity and its six discounts, isk1 to isk6.
    deger.miktar = s.deger(i.row(), QStringLiteral("miktar")).toDouble();
    for (int k = 0; k < 6; ++k)
        deger.isk[k] = s.deger(i.row(), QStringLiteral("isk%1").arg(k + 1)).toDouble();
    const bool kapali = m_detay->props().SiparisIskontoDegistiremesin;
    QList<QPair<QString, QString>> bilgi;
    // The read-only facts come from the model's display form of these columns, in this order.
    for (const auto& [alan, etiket] :
         {std::pair{"stok_kodu", "Stok Kodu"}, std::pair{"stok_adi", "Ürün Adı"},
          std::pair{"brutfiyat", "Brüt Fiyatı"}, std::pair{"stok_bakiye", "Stok Bakiye"},
          std::pair{"br1_payda", "Koli Adedi"}})
        bilgi.append(
            {QString::fromUtf8(etiket), KayitModeli::gosterim(s.deger(i.row(), QString::fromLatin1(alan)))});
    // A context hook, when given, replaces the built-in dialog but gets the same values and lock
    // flag.
    const bool tamam = m_baglam.satirDuzenle ? m_baglam.satirDuzenle(deger, kapali, this)
                                             : satirDuzenleDialog(deger, kapali, bilgi, this);
    if (tamam)
        sonuc(m_detay->satirGuncelle(i.row(), deger));
}

void TFrmSiparisDetay::MuhasebeOnay() {
    // The detail object is given a way to open the ageing list for a customer code, which it may
    // call during approval.
    sonuc(m_detay->muhasebeOnay([this](const QString& kod) {
        if (m_baglam.yaslandirmaGoster)
            m_baglam.yaslandirmaGoster(kod, this);
    }));
}

void TFrmSiparisDetay::SiparisiSil() {
    sonuc(m_detay->siparisiSil());
}

void TFrmSiparisDetay::NetsiseAktar() {
    // Without a transfer service nothing happens and the dialog stays open.
    if (!m_baglam.aktarim)
        return;
    const TProperties& props = m_detay->props();
    // With approval required, an order still marked "H" is refused; the early returns up to the
    // confirmation leave the dialog open.
    if (props.MuhasebeOnay &&
        m_detay->baslikDegeri(QStringLiteral("muhasebe_onay")).toString() == QLatin1String("H")) {
        MesajGoster(QStringLiteral("Muhasebe Onayından sonra netsise çevirebilirsiniz...."), MesajDikkat);
        return;
    }
    if (m_detay->satirlar().rowCount() == 0) {
        MesajGoster(QStringLiteral("Siparişte Kalem Bilgileri Bulunamadı"), MesajDikkat);
        return;
    }
    const QString no = m_erpBelge->text();
    // An empty number passes this check; a non-empty one must have exactly the ERP's
    // document-number length, or focus goes back to the field without a message.
    if (!no.isEmpty() && no.size() != erp::BelgeNoUzunlugu) {
        m_erpBelge->setFocus();
        return;
    }
    const QString cari = m_detay->cariKodu();
    if (cari.isEmpty()) {
        MesajGoster(QStringLiteral("Sipariş Üst Bilgileri Bulunamadı"), MesajDikkat);
        return;
    }
    // Declining the confirmation skips the transfer but still reaches the accept at the end.
    const bool evet = OnayAl(QStringLiteral("Sipariş Netsis'e Aktarılacak. Eminmisiniz"));
    bool aktarildi = false;
    if (evet) {
        TSiparisAktarim::Girdi g;
        g.siparisNo = m_detay->SiparisNo;
        g.belgeNo = no;
        g.seri = m_seri->text();
        g.seridenAl = props.SeriOtomatik;
        // The chosen day is combined with the current time of day.
        g.tarih = QDateTime(m_erpTarih->date(), QTime::currentTime());
        if (props.IsPlasiyerChange)
            g.plasiyer = m_plasiyer->currentText();
        g.cevap = m_cevap->toPlainText();
        g.yazdir = m_basim->isChecked();
        // Lets the transfer show a document number as soon as it is assigned, before the final
        // result arrives.
        g.numaraAlindi = [this](const QString& n) { m_erpBelge->setText(n); };
        const TSiparisAktarim::Sonuc s = m_baglam.aktarim->aktar(g);
        switch (s.durum) {
        case TSiparisAktarim::Durum::Aktarildi:
            m_erpBelge->setText(s.belgeNo);
            MesajGoster(QStringLiteral("Sipariş hatasız bir şekilde Netsis'e aktarıldı..."), MesajOlumlu);
            aktarildi = true;
            break;
        case TSiparisAktarim::Durum::Atlandi:
            MesajGoster(QStringLiteral("Sipariş sisteme aktarılmış tekrar aktaramazsınız.."), MesajDikkat);
            break;
        case TSiparisAktarim::Durum::Hata:
            // A number assigned before the failure is kept in the field.
            if (!s.belgeNo.isEmpty())
                m_erpBelge->setText(s.belgeNo);
            MesajGoster(erp::netsisUyarisi(s.hata), MesajDikkat);
            break;
        case TSiparisAktarim::Durum::ErpAcilamadi:
            // Nothing is shown here when the ERP could not be opened.
            break;
        }
    }
    // The offer to turn the order into a dispatch note comes only after a successful transfer,
    // when the properties and context allow it and the user agrees.
    if (aktarildi && props.IsIrsaliye && m_baglam.irsaliyeyeCevir &&
        OnayAl(QStringLiteral("Siparişi ve bakiyeleri irsaliyeye çevirmek istiyormusunuz?")))
        m_baglam.irsaliyeyeCevir(cari, this);
    // Every path past the checks above ends the dialog as accepted, whatever the transfer's
    // outcome.
    accept();
}
