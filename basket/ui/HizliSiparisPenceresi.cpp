/*
 * Builds the quick-order dialog around a THizliSiparis logic object it only holds by reference. A
 * table read from the clipboard or a file is handed to the logic together with a guessed column
 * mapping. The preview grid shows the lines through THizliSiparisModeli. Per-column combo boxes,
 * the candidate chooser and the bulk buttons send changes back to the logic. After each change,
 * guncelle() refreshes the model, keeps the focused row and decides which controls are enabled
 * from the lines' states and m_ekleniyor. Adding runs in the logic with a progress callback that
 * processes events, so "İptal" is read between batches. Errors and messages go out through the
 * Baglantilar hooks.
 */
#include "HizliSiparisPenceresi.h"

#include "HizliSiparisDosyasi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using hizli_siparis::Kolon;

namespace {

// The combo index of a role is its position in this list, both when filling each column chooser
// and when mapping the chosen index back. Yok comes first, so index 0 means no role.
const QList<Kolon>& roller() {
    static const QList<Kolon> r = {Kolon::Yok, Kolon::StokKodu, Kolon::Miktar, Kolon::Marka, Kolon::Not};
    return r;
}

// The lines not written to the basket, for the export.
class EklenemeyenSatirlar : public QSortFilterProxyModel {
public:
    EklenemeyenSatirlar(THizliSiparis& mantik, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_mantik(mantik) {}

protected:
    // Source row numbers are taken as indexes into the logic's line list. Lines in every state
    // except Eklendi pass the filter.
    bool filterAcceptsRow(int satir, const QModelIndex&) const override {
        const THizliSiparis::Durum d = m_mantik.satirlar().at(satir).durum;
        return d != THizliSiparis::Durum::Eklendi;
    }

private:
    THizliSiparis& m_mantik;
};

// Buttons are not auto-default, so focusing one does not make it the Enter target; only "Sepete
// Ekle" is made default.
QPushButton* dugme(const QString& metin, const char* ad, QWidget* ebeveyn) {
    auto* b = new QPushButton(metin, ebeveyn);
    b->setObjectName(QString::fromLatin1(ad));
    b->setAccessibleName(metin);
    b->setAutoDefault(false);
    return b;
}

} // namespace

THizliSiparisPenceresi::THizliSiparisPenceresi(THizliSiparis& mantik, Baglantilar baglantilar,
                                               QWidget* parent)
    : QDialog(parent)
    , m_mantik(mantik)
    , m_b(std::move(baglantilar)) {
    setObjectName(QStringLiteral("frmHizliSiparis"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    setAccessibleName(QStringLiteral("Hızlı Sipariş"));
    resize(1100, 650);
    auto* ana = new QVBoxLayout(this);

    // Input.
    auto* girdi = new QHBoxLayout;
    m_yapistir = dugme(QStringLiteral("Panodan Yapıştır"), "yapistirButton", this);
    m_dosya = dugme(QStringLiteral("Dosya Aç..."), "dosyaAcButton", this);
    m_baslik = new QCheckBox(QStringLiteral("İlk satır başlık"), this);
    m_baslik->setObjectName(QStringLiteral("baslikCheckBox"));
    m_baslik->setAccessibleName(m_baslik->text());
    // guncelle() enables this box only once a table is loaded and no adding is running.
    m_baslik->setEnabled(false);
    girdi->addWidget(m_yapistir);
    girdi->addWidget(m_dosya);
    girdi->addWidget(m_baslik);
    girdi->addStretch();
    ana->addLayout(girdi);
    auto* aciklama = new QLabel(
        QStringLiteral(
            "Parça numaralarını ve miktarları bir tablodan kopyalayıp \"Panodan Yapıştır\" ile "
            "ya da bir CSV, XLSX veya XLS dosyasından alınız. Stok kodu, orijinal kod ve OEM numarası "
            "aranır; boşluk, nokta ve tire önemsizdir."),
        this);
    aciklama->setWordWrap(true);
    ana->addWidget(aciklama);

    // Columns: one chooser per column of the input.
    m_kolonSatiri = new QHBoxLayout;
    auto* kolonEtiketi = new QLabel(QStringLiteral("Kolonlar:"), this);
    m_kolonSatiri->addWidget(kolonEtiketi);
    // The stretch stays last, because kolonlariGoster() inserts the combos just before it.
    m_kolonSatiri->addStretch();
    ana->addLayout(m_kolonSatiri);
    m_eslemeUyari = new QLabel(this);
    m_eslemeUyari->setObjectName(QStringLiteral("eslemeUyariLabel"));
    m_eslemeUyari->setStyleSheet(QStringLiteral("color: #b00000;"));
    // guncelle() shows this warning only when a table is loaded and the mapping is not certain.
    m_eslemeUyari->setVisible(false);
    ana->addWidget(m_eslemeUyari);

    // The preview.
    m_model = new THizliSiparisModeli(m_mantik, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("onizlemeGrid"));
    m_grid->setAccessibleName(QStringLiteral("Önizleme"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing a cell directly.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide(); // the "Satır" column numbers the lines
    m_grid->horizontalHeader()->setStretchLastSection(true);
    ana->addWidget(m_grid, 1);
    m_ozet = new QLabel(this);
    m_ozet->setObjectName(QStringLiteral("ozetLabel"));
    m_ozet->setAccessibleName(QStringLiteral("Özet"));
    ana->addWidget(m_ozet);

    // Choices.
    auto* secim = new QHBoxLayout;
    auto* adayEtiketi = new QLabel(QStringLiteral("Ürün Seçimi:"), this);
    m_aday = new QComboBox(this);
    m_aday->setObjectName(QStringLiteral("adayCombo"));
    m_aday->setAccessibleName(QStringLiteral("Ürün Seçimi"));
    m_aday->setMinimumWidth(380);
    m_aday->setEnabled(false);
    adayEtiketi->setBuddy(m_aday);
    m_koliEvet = dugme(QStringLiteral("Tümünü Koliye Tamamla"), "tumunuKoliyeTamamlaButton", this);
    m_koliHayir = dugme(QStringLiteral("Hiçbirini Koliye Tamamlama"), "koliyeTamamlamaButton", this);
    m_uyariKabul = dugme(QStringLiteral("Uyarıları Kabul Et"), "uyarilariKabulButton", this);
    secim->addWidget(adayEtiketi);
    secim->addWidget(m_aday);
    secim->addStretch();
    secim->addWidget(m_koliEvet);
    secim->addWidget(m_koliHayir);
    secim->addWidget(m_uyariKabul);
    ana->addLayout(secim);

    // Adding.
    auto* alt = new QHBoxLayout;
    m_ilerleme = new QProgressBar(this);
    m_ilerleme->setObjectName(QStringLiteral("ilerlemeBar"));
    m_ilerleme->setAccessibleName(QStringLiteral("İlerleme"));
    // A range of 0..1 with value 0 shows an empty bar before any adding.
    m_ilerleme->setRange(0, 1);
    m_ilerleme->setValue(0);
    m_ekle = dugme(QStringLiteral("Sepete Ekle"), "sepeteEkleButton", this);
    m_ekle->setDefault(true);
    m_iptal = dugme(QStringLiteral("İptal"), "iptalButton", this);
    m_iptal->setEnabled(false);
    m_aktar = dugme(QStringLiteral("Eklenemeyenleri Excel'e Aktar"), "eklenemeyenleriAktarButton", this);
    m_kapat = dugme(QStringLiteral("Kapat"), "kapatButton", this);
    alt->addWidget(m_ilerleme, 1);
    alt->addWidget(m_ekle);
    alt->addWidget(m_iptal);
    alt->addWidget(m_aktar);
    alt->addWidget(m_kapat);
    ana->addLayout(alt);

    connect(m_yapistir, &QPushButton::clicked, this, [this] {
        if (m_b.panoMetni)
            metinYukle(m_b.panoMetni());
    });
    connect(m_dosya, &QPushButton::clicked, this, [this] {
        const QString yol = m_b.dosyaSor ? m_b.dosyaSor() : QString();
        if (!yol.isEmpty())
            dosyaYukle(yol);
    });
    // Compared with the logic's flag because guncelle() sets the box under a signal blocker; only
    // a real change by the user re-reads the table.
    connect(m_baslik, &QCheckBox::toggled, this, [this](bool b) {
        if (b != m_mantik.esleme().baslikVar) {
            sonucu(m_mantik.baslikDegistir(b));
            guncelle();
        }
    });
    connect(m_aday, &QComboBox::activated, this, &THizliSiparisPenceresi::adaySecildi);
    connect(m_koliEvet, &QPushButton::clicked, this, [this] {
        m_mantik.tumunuKoliyeTamamla(true);
        guncelle();
    });
    connect(m_koliHayir, &QPushButton::clicked, this, [this] {
        m_mantik.tumunuKoliyeTamamla(false);
        guncelle();
    });
    connect(m_uyariKabul, &QPushButton::clicked, this, [this] {
        m_mantik.tumUyarilariKabul(true);
        guncelle();
    });
    connect(m_ekle, &QPushButton::clicked, this, &THizliSiparisPenceresi::sepeteEkle);
    // Only sets a flag; the adding callback reads it after processing events.
    connect(m_iptal, &QPushButton::clicked, this, [this] { m_iptalIstendi = true; });
    connect(m_aktar, &QPushButton::clicked, this, &THizliSiparisPenceresi::eklenemeyenleriAktar);
    // guncelle() disables "Kapat" while adding, so the dialog cannot be closed in the middle of a
    // run.
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &THizliSiparisModeli::hataOldu, this, [this](const sql::Error& e) {
        if (m_b.hata)
            m_b.hata(e);
    });
    // Grid edits reach the logic through the model, so only the summary and the candidate chooser
    // are refreshed here.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        m_ozet->setText(m_mantik.ozet());
        odakDegisti();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &THizliSiparisPenceresi::odakDegisti);
    guncelle();
}

void THizliSiparisPenceresi::metinYukle(const QString& metin) {
    // Blank or whitespace-only clipboard text shows a message and keeps the current table.
    if (metin.trimmed().isEmpty()) {
        if (m_b.mesaj)
            m_b.mesaj(QStringLiteral("Panoda yapıştırılacak bir liste yok."));
        return;
    }
    tabloYukle(hizli_siparis::metniOku(metin));
}

void THizliSiparisPenceresi::dosyaYukle(const QString& yol) {
    const hizli_siparis::DosyaSonucu s = hizli_siparis::dosyaOku(yol);
    // A read error, or a file with no rows, shows a message and keeps the table already loaded.
    if (!s.hata.isEmpty()) {
        if (m_b.mesaj)
            m_b.mesaj(s.hata);
        return;
    }
    if (s.tablo.satirlar.isEmpty()) {
        if (m_b.mesaj)
            m_b.mesaj(QStringLiteral("Dosyada okunacak satır yok."));
        return;
    }
    tabloYukle(s.tablo);
}

void THizliSiparisPenceresi::tabloYukle(const hizli_siparis::Tablo& t) {
    // The wait cursor is restored before sonucu() can show an error, so the message does not
    // appear under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // eslemeBul() guesses the column roles, and the logic receives the table and the mapping
    // together.
    const Result<void> r = m_mantik.tabloAyarla(t, hizli_siparis::eslemeBul(t));
    QApplication::restoreOverrideCursor();
    sonucu(r);
    // The column choosers are rebuilt before guncelle(), so they match the new table's column
    // count.
    kolonlariGoster();
    guncelle();
}

void THizliSiparisPenceresi::kolonlariGoster() {
    // The old combos are deleted outright; deleting a widget also takes it out of its layout.
    for (QComboBox* c : std::as_const(m_kolonlar))
        delete c;
    m_kolonlar.clear();
    const hizli_siparis::KolonEslemesi& e = m_mantik.esleme();
    const hizli_siparis::Tablo& t = m_mantik.tablo();
    for (int k = 0; k < e.kolonlar.size(); ++k) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("kolon%1Combo").arg(k + 1));
        // The column's header, or its first cell, names it.
        QString ornek = t.satirlar.isEmpty() ? QString() : t.satirlar.first().hucreler.value(k);
        if (ornek.size() > 20)
            ornek = ornek.left(20) + QStringLiteral("…");
        c->setAccessibleName(QStringLiteral("Kolon %1").arg(k + 1));
        c->setToolTip(QStringLiteral("Kolon %1 (%2)").arg(k + 1).arg(ornek));
        for (Kolon rol : roller())
            c->addItem(QStringLiteral("%1: %2").arg(k + 1).arg(hizli_siparis::kolonAdi(rol)));
        // A role not in roller() gives -1, which leaves the combo with no selection.
        c->setCurrentIndex(int(roller().indexOf(e.kolonlar[k])));
        connect(c, &QComboBox::activated, this, [this, k](int i) { kolonDegisti(k, i); });
        m_kolonSatiri->insertWidget(m_kolonSatiri->count() - 1, c);
        m_kolonlar << c;
    }
}

void THizliSiparisPenceresi::kolonDegisti(int kolon, int rolIndeksi) {
    // Indexes outside roller() are ignored.
    if (rolIndeksi < 0 || rolIndeksi >= roller().size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<void> r = m_mantik.kolonRoluDegistir(kolon, roller()[rolIndeksi]);
    QApplication::restoreOverrideCursor();
    sonucu(r);
    // Every chooser is set again from the mapping, so any other column the logic changed, or a
    // refused change, shows the mapping actually in force.
    const hizli_siparis::KolonEslemesi& e = m_mantik.esleme();
    for (int k = 0; k < m_kolonlar.size() && k < e.kolonlar.size(); ++k)
        m_kolonlar[k]->setCurrentIndex(int(roller().indexOf(e.kolonlar[k])));
    guncelle();
}

void THizliSiparisPenceresi::guncelle() {
    // The focused row is remembered before yenile() and restored on the GirilenKod column if that
    // row still exists.
    const int odak = m_grid->currentIndex().row();
    m_model->yenile();
    if (odak >= 0 && odak < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(odak, THizliSiparisModeli::GirilenKod));
    m_grid->resizeColumnsToContents();
    for (int k : {int(THizliSiparisModeli::Aciklama), int(THizliSiparisModeli::StokAdi)})
        m_grid->setColumnWidth(k, std::min(m_grid->columnWidth(k), 320));
    m_ozet->setText(m_mantik.ozet());
    const hizli_siparis::KolonEslemesi& e = m_mantik.esleme();
    const bool tabloVar = !m_mantik.tablo().satirlar.isEmpty();
    m_baslik->setEnabled(tabloVar && !m_ekleniyor);
    {
        // The blocker stops setChecked from firing toggled and reading the table again.
        const QSignalBlocker b(m_baslik);
        m_baslik->setChecked(e.baslikVar);
    }
    m_eslemeUyari->setVisible(tabloVar && !e.kesin);
    m_eslemeUyari->setText(QStringLiteral("Kolonlar kesin anlaşılamadı: hangi kolonun stok kodu, hangisinin "
                                          "miktar olduğunu yukarıdan seçiniz."));
    bool koli = false;
    bool uyari = false;
    for (const THizliSiparis::Satir& s : m_mantik.satirlar()) {
        // The carton buttons stay enabled while any line not yet added has a carton question. The
        // accept button stays enabled while any line is in the Onay state.
        koli = koli || (s.koliSorusu && s.durum != THizliSiparis::Durum::Eklendi);
        uyari = uyari || s.durum == THizliSiparis::Durum::Onay;
    }
    m_koliEvet->setEnabled(koli && !m_ekleniyor);
    m_koliHayir->setEnabled(koli && !m_ekleniyor);
    m_uyariKabul->setEnabled(uyari && !m_ekleniyor);
    m_ekle->setEnabled(m_mantik.eklenecekSayisi() > 0 && !m_ekleniyor);
    // Export is enabled while some line is not Eklendi: for example, 10 lines with 7 added.
    m_aktar->setEnabled(!m_ekleniyor &&
                        m_mantik.satirlar().size() > m_mantik.sayi(THizliSiparis::Durum::Eklendi));
    m_yapistir->setEnabled(!m_ekleniyor);
    m_dosya->setEnabled(!m_ekleniyor);
    m_kapat->setEnabled(!m_ekleniyor);
    odakDegisti();
}

void THizliSiparisPenceresi::odakDegisti() {
    const int satir = m_grid->currentIndex().row();
    m_aday->clear();
    // With no focused row, or a row out of range, the chooser is left empty and disabled.
    if (satir < 0 || satir >= m_mantik.satirlar().size()) {
        m_aday->setEnabled(false);
        return;
    }
    const THizliSiparis::Satir& s = m_mantik.satirlar().at(satir);
    // The chooser is offered only when there are two or more candidates and the line is neither
    // added nor merged.
    if (s.adaylar.size() < 2 || s.durum == THizliSiparis::Durum::Eklendi ||
        s.durum == THizliSiparis::Durum::Birlesti) {
        m_aday->setEnabled(false);
        return;
    }
    // Entry 0 is the placeholder, so candidate i sits at combo index i + 1, and a secilen of -1
    // shows the placeholder.
    m_aday->addItem(QStringLiteral("(seçiniz)"));
    for (const THizliSiparisDeposu::Urun& u : s.adaylar)
        m_aday->addItem(u.stokKodu + QStringLiteral(" - ") + u.stokAdi + QStringLiteral(" (") + u.marka +
                        u')');
    m_aday->setCurrentIndex(s.secilen + 1);
    m_aday->setEnabled(!m_ekleniyor);
}

void THizliSiparisPenceresi::adaySecildi(int indeks) {
    const int satir = m_grid->currentIndex().row();
    if (satir < 0)
        return;
    // The combo index minus one is passed, so picking the placeholder passes -1.
    m_mantik.sec(satir, indeks - 1);
    guncelle();
}

void THizliSiparisPenceresi::sonucu(const Result<void>& r) {
    if (!r && m_b.hata)
        m_b.hata(r.error());
}

void THizliSiparisPenceresi::sepeteEkle() {
    // Guards against re-entry, since processEvents() in the callback can deliver another click on
    // the button.
    if (m_ekleniyor || m_mantik.eklenecekSayisi() == 0)
        return;
    m_ekleniyor = true;
    m_iptalIstendi = false;
    m_iptal->setEnabled(true);
    // With m_ekleniyor set, guncelle() disables the other controls for the whole run.
    guncelle();
    m_ilerleme->setRange(0, m_mantik.eklenecekSayisi());
    m_ilerleme->setValue(0);
    // Called after each batch: it sets the bar from done and total, runs the partiSonrasi hook if
    // one is set, processes pending events, and returns false to stop once "İptal" has been
    // pressed.
    const THizliSiparis::EklemeSonucu s = m_mantik.sepeteEkle([this](int yapilan, int toplam) {
        m_ilerleme->setRange(0, toplam);
        m_ilerleme->setValue(yapilan);
        if (partiSonrasi)
            partiSonrasi();
        // "İptal" is read between the batches.
        QCoreApplication::processEvents();
        return !m_iptalIstendi;
    });
    // m_yazilan adds up new and updated lines over every run of the dialog.
    m_yazilan += s.eklenen + s.guncellenen;
    m_ekleniyor = false;
    m_iptal->setEnabled(false);
    guncelle();
    // An error is reported in place of the summary. Otherwise the message counts new and updated
    // lines and notes a cancellation, e.g. "3 yeni satır eklendi, 1 satır güncellendi."
    if (s.hata.isError() && m_b.hata)
        m_b.hata(s.hata);
    else if (m_b.mesaj)
        m_b.mesaj(QStringLiteral("%1 yeni satır eklendi, %2 satır güncellendi.%3")
                      .arg(s.eklenen)
                      .arg(s.guncellenen)
                      .arg(s.iptal ? QStringLiteral(" Ekleme iptal edildi; kalan satırlar eklenmedi.")
                                   : QString()));
}

void THizliSiparisPenceresi::eklenemeyenleriAktar() {
    if (!m_b.aktar)
        return;
    // The proxy lives on the stack, so the aktar hook can use it only during the call.
    EklenemeyenSatirlar satirlar(m_mantik, nullptr);
    satirlar.setSourceModel(m_model);
    m_b.aktar(satirlar);
}
