/*
 * Shows one invoice read-only in a dialog that takes ownership of a TFaturaDetay. The constructor
 * lays out two tabs of read-only line edits, and kutuEkle registers each one in m_kutular under
 * its field name. It also adds a line grid bound to the detail's line model. doldur must run
 * before the dialog is shown: it opens the detail's queries and writes each box's text from the
 * header fields, formatting values through kutuMetni. BasimYap previews a report built from the
 * template, and EBelgeGetir opens the address looked up for the shown invoice number. Query
 * failures go to sorguHatasiBildir.
 */
#include "FaturaDetayPenceresi.h"

#include "EylemMenusu.h"
#include "Messages.h"
#include "Platform.h"
#include "Properties.h"
#include "RaporCizici.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Maps the invoice's TIPI code to its label. Only codes 1 to 5 have a label; any other value gives
// an empty string, and so does 0, which toInt returns for a missing or non-numeric field.
QString tipMetni(int tipi) {
    switch (tipi) {
    case 1:
        return QStringLiteral("Kapalı");
    case 2:
        return QStringLiteral("Açık");
    case 3:
        return QStringLiteral("Muhtelif");
    case 4:
        return QStringLiteral("İade");
    case 5:
        return QStringLiteral("Zayi İade");
    default:
        return {};
    }
}

// An invalid or null value leaves the box empty. Money fields go through paraMetni whatever the
// stored type. A date-time shows only its date as day.month.year. A double is rounded to no
// decimals with Turkish grouping, so 1234.6 shows as "1.235". Anything else uses QVariant's own
// string form.
QString kutuMetni(const QVariant& v, bool para) {
    if (!v.isValid() || v.isNull())
        return {};
    if (para)
        return paraMetni(v.toDouble());
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.metaType().id() == QMetaType::Double)
        return QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 0);
    return v.toString();
}

} // namespace

// Takes ownership of detay. Only a reference to sablon is kept, so the template must outlive the
// dialog. The boxes start empty, and nothing is queried until doldur.
TFrmFaturaDetay::TFrmFaturaDetay(std::unique_ptr<TFaturaDetay> detay, const QString& cariIsim,
                                 const RaporSablonu& sablon,
                                 const EylemListesi<QAbstractItemView*>* gridEylemleri, QWidget* parent)
    : QDialog(parent)
    , m_detay(std::move(detay))
    , m_cariIsim(cariIsim)
    , m_sablon(sablon)
    , m_kdvDahil(new QCheckBox(QStringLiteral("KDV Dahil"), this))
    , m_grid(new QTableView(this))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this))
    , m_basim(new QPushButton(QStringLiteral("Basım Yap"), this))
    , m_eBelge(new QPushButton(QStringLiteral("E-Belge Getir"), this))
    , m_kargo(new QPushButton(QStringLiteral("Kargom Nerede"), this)) {
    setObjectName(QStringLiteral("FrmFaturaDetay"));
    setWindowTitle(QStringLiteral("Fatura Detay"));
    resize(1000, 640);
    auto* sekmeler = new QTabWidget(this);
    sekmeler->setObjectName(QStringLiteral("faturaTabWidget"));
    sekmeler->setAccessibleName(QStringLiteral("Fatura Detay"));

    // "Üst Bilgiler / Kalem Bilgileri"
    auto* ust = new QWidget;
    auto* sabit = new QGroupBox(QStringLiteral("Sabit Bilgiler"));
    auto* sabitForm = new QGridLayout(sabit);
    // Each pair is a header field and its label, and the field name becomes the box's key in
    // m_kutular. In doldur, a trailing underscore marks a money field and is chopped off before
    // the header is read. CARI_ISIM_ matches that rule, but doldur overwrites its box with the
    // name passed to the constructor.
    const QList<QPair<QString, QString>> alanlar = {
        {QStringLiteral("FATIRS_NO"), QStringLiteral("Numara")},
        {QStringLiteral("TARIH"), QStringLiteral("Tarih")},
        {QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kod")},
        {QStringLiteral("CARI_ISIM_"), QStringLiteral("Cari İsim")},
        {QStringLiteral("TIPI"), QStringLiteral("Tip")},
        {QStringLiteral("KOD1"), QStringLiteral("Özel Kod1")},
        {QStringLiteral("KOD2"), QStringLiteral("Özel Kod2")},
        {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama")},
        {QStringLiteral("EXPREF"), QStringLiteral("Exp.Ref.No")},
        {QStringLiteral("KAYITTARIHI"), QStringLiteral("K Tarihi")},
        {QStringLiteral("KOSULKODU"), QStringLiteral("Koşul Kodu")}};
    // Places two fields per grid row: field n goes to row n/2, with its label in column (n%2)*2
    // and its box beside it. For example, TIPI is field 4, so it lands in row 2, columns 0 and 1.
    int satir = 0;
    for (const auto& [alan, baslik] : alanlar) {
        sabitForm->addWidget(new QLabel(baslik), satir / 2, (satir % 2) * 2);
        sabitForm->addWidget(kutuEkle(alan, baslik), satir / 2, (satir % 2) * 2 + 1);
        ++satir;
    }
    m_kdvDahil->setObjectName(QStringLiteral("kdvDahilCheckBox"));
    m_kdvDahil->setAccessibleName(QStringLiteral("KDV Dahil"));
    m_kdvDahil->setEnabled(false);
    // After the loop satir is 11, so the checkbox goes to row 11/2+1 = 6, the first row below the
    // fields, and spans two columns. It is disabled because it only displays the KDV_DAHILMI flag
    // that doldur sets.
    sabitForm->addWidget(m_kdvDahil, satir / 2 + 1, 0, 1, 2);
    auto* ek = new QGroupBox(QStringLiteral("Ek Bilgiler"));
    auto* ekForm = new QFormLayout(ek);
    const QStringList ekBasliklar = {QStringLiteral("Koli Adedi"), QStringLiteral("Kargo"),
                                     QStringLiteral("Bakiye Takip"), QStringLiteral("İstenen Sevk")};
    // These boxes are keyed ACIK1 to ACIK4. doldur skips them in its generic pass and fills them
    // from d.ek(i) instead.
    for (int i = 0; i < 4; ++i)
        ekForm->addRow(ekBasliklar.at(i), kutuEkle(QStringLiteral("ACIK%1").arg(i + 1), ekBasliklar.at(i)));
    auto* ustSatir = new QHBoxLayout;
    ustSatir->addWidget(sabit, 3);
    ustSatir->addWidget(ek, 1);

    m_grid->setObjectName(QStringLiteral("faturaSatirTableView"));
    m_grid->setAccessibleName(QStringLiteral("Fatura kalemleri"));
    m_grid->setModel(&m_detay->satirlar());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSortingEnabled(false);
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(m_detay->satirlar().kolonIndeksi(QStringLiteral("BRUT_TUTAR")), true);
    // Column widths come from the model's column descriptions, taken in the same order as the
    // model's columns.
    for (int c = 0; c < m_detay->satirlar().columnCount(); ++c)
        m_grid->setColumnWidth(c, m_detay->satirlar().kolonlar().at(c).genislik);
    auto* kopyalaEylemi = new QAction(QStringLiteral("Kopyala"), m_grid);
    kopyalaEylemi->setObjectName(QStringLiteral("kopyalaAction"));
    connect(kopyalaEylemi, &QAction::triggered, this, &TFrmFaturaDetay::kopyala);
    m_grid->addAction(kopyalaEylemi);
    // When grid actions are given, EylemMenusu drives the context menu, and its actions always
    // target this grid. Without them, the grid's own context menu lists the actions added to it,
    // which here is only "Kopyala".
    if (gridEylemleri)
        m_menu = std::make_unique<EylemMenusu<QAbstractItemView*>>(
            m_grid, *gridEylemleri, [this]() -> std::optional<QAbstractItemView*> { return m_grid; });
    else
        m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    // BRUTTUTAR_ and GENELTOPLAM_ show the same header values as the BRUTTUTAR and GENELTOPLAM
    // boxes on the totals tab. The underscore gives each box its own key, because m_kutular is a
    // hash and a repeated key would replace the first box. FATKALEM_ADEDI matches no money rule,
    // so kutuMetni formats it as a plain number or as text.
    auto* toplam = new QHBoxLayout;
    for (const auto& [alan, baslik] :
         QList<QPair<QString, QString>>{{QStringLiteral("FATKALEM_ADEDI"), QStringLiteral("Top.Mik.")},
                                        {QStringLiteral("BRUTTUTAR_"), QStringLiteral("Toplam Tutar")},
                                        {QStringLiteral("GENELTOPLAM_"), QStringLiteral("Genel Toplam")}}) {
        toplam->addWidget(new QLabel(baslik));
        toplam->addWidget(kutuEkle(alan, baslik));
    }
    auto* ustYerlesim = new QVBoxLayout(ust);
    ustYerlesim->addLayout(ustSatir);
    ustYerlesim->addWidget(m_grid, 1);
    ustYerlesim->addLayout(toplam);
    sekmeler->addTab(ust, QStringLiteral("Üst Bilgiler / Kalem Bilgileri"));

    // "Toplam Bilgileri"
    auto* toplamlar = new QWidget;
    auto* isk = new QGroupBox(QStringLiteral("İskonto ve Maliyet Toplamları"));
    auto* iskForm = new QFormLayout(isk);
    // Under doldur's suffix rule, the fields ending in T (SAT_ISKT, GEN_ISKnT) are shown as money.
    // The percentage fields ending in O are not, so a double there shows as a whole number.
    for (const auto& [alan, baslik] :
         QList<QPair<QString, QString>>{{QStringLiteral("BRUTTUTAR"), QStringLiteral("Brüt Toplam")},
                                        {QStringLiteral("SAT_ISKT"), QStringLiteral("Satır İskonto")},
                                        {QStringLiteral("GEN_ISK1T"), QStringLiteral("Genel İsk 1")},
                                        {QStringLiteral("GEN_ISK1O"), QStringLiteral("İsk % 1")},
                                        {QStringLiteral("GEN_ISK2T"), QStringLiteral("Genel İsk 2")},
                                        {QStringLiteral("GEN_ISK2O"), QStringLiteral("İsk % 2")},
                                        {QStringLiteral("GEN_ISK3T"), QStringLiteral("Genel İsk 3")},
                                        {QStringLiteral("GEN_ISK3O"), QStringLiteral("İsk % 3")},
                                        {QStringLiteral("FAT_ALTM1"), QStringLiteral("Alt Maliyet 1")},
                                        {QStringLiteral("FAT_ALTM2"), QStringLiteral("Alt Maliyet 2")},
                                        {QStringLiteral("ODEMEGUNU"), QStringLiteral("Vade Gün")},
                                        {QStringLiteral("ODEMETARIHI"), QStringLiteral("Vade Tarih")}})
        iskForm->addRow(baslik, kutuEkle(alan, baslik));
    auto* kdv = new QGroupBox(QStringLiteral("KDV'ler Toplamı ve Genel Toplam"));
    auto* kdvForm = new QFormLayout(kdv);
    kdvForm->addRow(QStringLiteral("Ara Toplam"),
                    kutuEkle(QStringLiteral("ARATOPLAM"), QStringLiteral("Ara Toplam")));
    kdvForm->addRow(QStringLiteral("Toplam KDV"),
                    kutuEkle(QStringLiteral("KDV"), QStringLiteral("Toplam KDV")));
    kdvForm->addRow(QStringLiteral("Genel Toplam"),
                    kutuEkle(QStringLiteral("GENELTOPLAM"), QStringLiteral("Genel Toplam")));
    auto* toplamYerlesim = new QHBoxLayout(toplamlar);
    toplamYerlesim->addWidget(isk);
    toplamYerlesim->addWidget(kdv);
    sekmeler->addTab(toplamlar, QStringLiteral("Toplam Bilgileri"));

    const QList<QPair<QPushButton*, QString>> dugmeler = {{m_tamam, QStringLiteral("tamamButton")},
                                                          {m_basim, QStringLiteral("basimButton")},
                                                          {m_eBelge, QStringLiteral("eBelgeButton")},
                                                          {m_kargo, QStringLiteral("kargoButton")}};
    auto* alt = new QHBoxLayout;
    alt->addStretch();
    for (const auto& [d, ad] : dugmeler) {
        d->setObjectName(ad);
        d->setAccessibleName(d->text());
        alt->addWidget(d);
    }
    m_eBelge->hide();
    m_kargo->hide(); // until cargo tracking exists
    connect(m_tamam, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_basim, &QPushButton::clicked, this, &TFrmFaturaDetay::BasimYap);
    connect(m_eBelge, &QPushButton::clicked, this, &TFrmFaturaDetay::EBelgeGetir);
    auto* yerlesim = new QVBoxLayout(this);
    yerlesim->addWidget(sekmeler, 1);
    yerlesim->addLayout(alt);
}

TFrmFaturaDetay::~TFrmFaturaDetay() = default;

// Creates a read-only box owned by the dialog, names it after its field and registers it in
// m_kutular. Registering the same field name twice would leave only the later box reachable for
// doldur.
QLineEdit* TFrmFaturaDetay::kutuEkle(const QString& alan, const QString& baslik) {
    auto* k = new QLineEdit(this);
    k->setReadOnly(true);
    k->setObjectName(alan + QStringLiteral("LineEdit"));
    k->setAccessibleName(baslik);
    m_kutular.insert(alan, k);
    return k;
}

// Boxes are filled only when the open succeeds and the invoice is found. An invoice that is not
// found returns success with every box still empty. The grid receives focus in every case, and the
// caller reports the returned error.
Result<void> TFrmFaturaDetay::doldur() {
    const Result<void> r = m_detay->ac();
    if (r && m_detay->bulundu()) {
        const TFaturaDetay& d = *m_detay;
        for (auto it = m_kutular.cbegin(); it != m_kutular.cend(); ++it) {
            const QString& alan = it.key();
            // The ACIK boxes are filled from d.ek below, and EXPREF is skipped as well.
            if (alan.startsWith(QStringLiteral("ACIK")) || alan == QLatin1String("EXPREF"))
                continue;
            const bool para = alan.endsWith(QLatin1Char('_')) || alan.endsWith(QLatin1Char('T')) ||
                              alan == QLatin1String("BRUTTUTAR") ||
                              alan.startsWith(QStringLiteral("FAT_ALTM")) || alan == QLatin1String("KDV") ||
                              alan == QLatin1String("GENELTOPLAM") || alan == QLatin1String("ARATOPLAM");
            // Dropping the trailing underscore means, for example, that GENELTOPLAM_ and
            // GENELTOPLAM both read the GENELTOPLAM header value.
            QString ad = alan;
            if (ad.endsWith(QLatin1Char('_')))
                ad.chop(1);
            it.value()->setText(kutuMetni(d.baslik(ad), para && alan != QLatin1String("ODEMEGUNU")));
        }
        // These lines overwrite what the generic pass wrote: the customer name passed to the
        // constructor, the TIPI label, and the subtotal computed by araToplam. value() returns
        // null for a key that is absent, so these keys must keep matching the names created in the
        // constructor.
        m_kutular.value(QStringLiteral("CARI_ISIM_"))->setText(m_cariIsim);
        m_kutular.value(QStringLiteral("TIPI"))->setText(tipMetni(d.baslik(QStringLiteral("TIPI")).toInt()));
        m_kutular.value(QStringLiteral("ARATOPLAM"))->setText(paraMetni(d.araToplam()));
        for (int i = 1; i <= 4; ++i)
            m_kutular.value(QStringLiteral("ACIK%1").arg(i))->setText(d.ek(i));
        // Only the value "E" ticks the box; any other value, including an empty one, clears it.
        m_kdvDahil->setChecked(d.baslik(QStringLiteral("KDV_DAHILMI")).toString() == QLatin1String("E"));
        m_eBelge->setVisible(d.eBelgeVar());
    }
    m_grid->setFocus();
    return r;
}

// Builds the report from the template and the customer name, then previews it. A failure in either
// step is reported, and nothing else happens.
void TFrmFaturaDetay::BasimYap() {
    const Result<Rapor> rapor = m_detay->basim(m_sablon, m_cariIsim);
    if (!rapor) {
        sorguHatasiBildir(rapor.error());
        return;
    }
    const Result<void> r = raporuOnizle(*rapor, this);
    if (!r)
        sorguHatasiBildir(r.error());
}

void TFrmFaturaDetay::EBelgeGetir() {
    // The invoice number is read from the FATIRS_NO box, so it is only set once doldur has filled
    // it. The result carries an optional address: a query error is reported, and an empty optional
    // opens nothing, without any message.
    const auto adres = m_detay->eBelgeAdresiGetir(m_kutular.value(QStringLiteral("FATIRS_NO"))->text());
    if (!adres) {
        sorguHatasiBildir(adres.error());
        return;
    }
    if (*adres)
        platform::openUrl(**adres);
}

void TFrmFaturaDetay::kopyala() {
    // Copies only the text of the current cell, not the whole row. Nothing is copied when no cell
    // is current.
    const QModelIndex i = m_grid->currentIndex();
    if (i.isValid())
        QApplication::clipboard()->setText(i.data().toString());
}
