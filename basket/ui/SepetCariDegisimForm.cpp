/*
 * Moves the basket's selected lines to another customer. The constructor shows the current
 * customer read-only, an editable target code and its read-only name. hedefKontrol fills in that
 * name; it runs when the code field loses focus (through the event filter) or when the "..."
 * lookup returns a code. degistir checks the code with denetle, cautions and puts the focus back
 * on the code when it is missing or unknown, asks for confirmation, then calls aktar with the
 * whole-basket flag. Only an Aktarildi result sets m_aktarildi and accepts. All database work goes
 * through the TSepetCariDegisim in the Baglam; without one, both the name check and "Değiştir" do
 * nothing.
 */
#include "SepetCariDegisimForm.h"

#include "Messages.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TfrmSepetCariDegisim::kSoru =
    QStringLiteral("Seçili ürünleri seçilen Cariye aktarılacak eminmisiniz !!...");

namespace {

// Builds a named line edit with an accessible name. Every field made here is read-only except the
// target code.
QLineEdit* alan(const QString& metin, const QString& ad, const QString& erisim, bool saltOkunur) {
    auto* e = new QLineEdit(metin);
    e->setObjectName(ad);
    e->setAccessibleName(erisim);
    e->setReadOnly(saltOkunur);
    return e;
}

} // namespace

TfrmSepetCariDegisim::TfrmSepetCariDegisim(Baglam baglam, QWidget* parent)
    : QDialog(parent)
    , m_b(std::move(baglam)) {
    setWindowTitle(QStringLiteral("Sepette seçili ürünleri Farklı Cariye Aktarma"));
    setObjectName(QStringLiteral("frmSepetCariDegisim"));
    auto* sepet = new QGroupBox(QStringLiteral("Sepet Cari Bilgileri"));
    auto* sf = new QFormLayout(sepet);
    sf->addRow(QStringLiteral("Cari Kod"),
               alan(m_b.cariKod, QStringLiteral("cariKodEdit"), QStringLiteral("Cari Kod"), true));
    sf->addRow(QStringLiteral("Cari İsim"),
               alan(m_b.cariIsim, QStringLiteral("cariIsimEdit"), QStringLiteral("Cari İsim"), true));

    auto* hedef = new QGroupBox(QStringLiteral("Değiştirilecek Cari Bilgiler"));
    auto* hf = new QFormLayout(hedef);
    m_hedefKod =
        alan(QString(), QStringLiteral("hedefCariKodEdit"), QStringLiteral("Değiştirilecek Cari Kod"), false);
    // The filter lets leaving the target field run the name lookup, so the name follows a typed
    // code without a separate button.
    m_hedefKod->installEventFilter(this);
    auto* rehber = new QPushButton(QStringLiteral("..."));
    rehber->setObjectName(QStringLiteral("cariRehberButton"));
    rehber->setAccessibleName(QStringLiteral("Cari Rehber"));
    // With autoDefault off, the lookup button does not become the dialog's default button when it
    // has focus, so Enter does not open the lookup.
    rehber->setAutoDefault(false);
    auto* kodSatiri = new QHBoxLayout;
    kodSatiri->addWidget(m_hedefKod, 1);
    kodSatiri->addWidget(rehber);
    auto* kodEtiketi = new QLabel(QStringLiteral("Cari Kod"));
    kodEtiketi->setBuddy(m_hedefKod);
    hf->addRow(kodEtiketi, kodSatiri);
    m_hedefIsim = alan(QString(), QStringLiteral("hedefCariIsimEdit"),
                       QStringLiteral("Değiştirilecek Cari İsim"), true);
    hf->addRow(QStringLiteral("Cari İsim"), m_hedefIsim);

    m_degistir = new QPushButton(QStringLiteral("Değiştir"));
    m_degistir->setObjectName(QStringLiteral("degistirButton"));
    m_degistir->setAccessibleName(m_degistir->text());
    auto* iptal = new QPushButton(QStringLiteral("İptal"));
    iptal->setObjectName(QStringLiteral("iptalButton"));
    iptal->setAccessibleName(iptal->text());
    auto* kutu = new QDialogButtonBox;
    kutu->addButton(m_degistir, QDialogButtonBox::AcceptRole);
    kutu->addButton(iptal, QDialogButtonBox::RejectRole);
    connect(m_degistir, &QPushButton::clicked, this, &TfrmSepetCariDegisim::degistir);
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);
    // A missing lookup or an empty choice leaves the field as it was. A chosen code is written in
    // and checked at once, because setText moves no focus and the focus-out check would not run.
    connect(rehber, &QPushButton::clicked, this, [this] {
        if (!m_b.rehber)
            return;
        const QString kod = m_b.rehber();
        if (kod.isEmpty())
            return;
        m_hedefKod->setText(kod);
        hedefKontrol();
    });

    auto* y = new QVBoxLayout(this);
    y->addWidget(sepet);
    y->addWidget(hedef);
    y->addWidget(kutu);
    m_hedefKod->setFocus();
}

bool TfrmSepetCariDegisim::eventFilter(QObject* o, QEvent* e) {
    // Only focus-out on the target code triggers the check. The base class's answer is returned,
    // so the event is not consumed here.
    if (o == m_hedefKod && e->type() == QEvent::FocusOut)
        hedefKontrol();
    return QDialog::eventFilter(o, e);
}

void TfrmSepetCariDegisim::hedefKontrol() {
    const QString kod = m_hedefKod->text().trimmed();
    // The name is cleared first, so an empty, unknown or failed code never keeps the previous
    // target's name.
    m_hedefIsim->clear();
    if (kod.isEmpty() || !m_b.degisim)
        return;
    // An error goes to the hata handler. An empty optional means no customer has this code, so the
    // name stays blank.
    const Result<std::optional<QString>> isim = m_b.degisim->cariIsim(kod);
    if (!isim) {
        if (m_b.hata)
            m_b.hata(isim.error());
        return;
    }
    if (isim->has_value())
        m_hedefIsim->setText(**isim);
}

void TfrmSepetCariDegisim::degistir() {
    if (!m_b.degisim)
        return;
    // Trimmed the same way as in hedefKontrol, so " 120 " and "120" name the same customer.
    const QString kod = m_hedefKod->text().trimmed();
    const Result<TSepetCariDegisim::Sonuc> d = m_b.degisim->denetle(kod);
    if (!d) {
        if (m_b.hata)
            m_b.hata(d.error());
        return;
    }
    // YeniKodYok and Bulunamadi both send the focus back to the code for correction. Nothing has
    // been written yet; the write comes only after OnayAl.
    if (*d == TSepetCariDegisim::Sonuc::YeniKodYok) {
        MesajGoster(TSepetCariDegisim::kYeniKodUyarisi, MesajDikkat);
        m_hedefKod->setFocus();
        return;
    }
    if (*d == TSepetCariDegisim::Sonuc::Bulunamadi) {
        MesajGoster(TSepetCariDegisim::bulunamadiUyarisi(kod), MesajDikkat);
        m_hedefKod->setFocus();
        return;
    }
    if (!OnayAl(kSoru))
        return;
    // A failed write is shown as a caution with its text rather than passed to hata, and the
    // dialog stays open.
    const Result<TSepetCariDegisim::Sonuc> r = m_b.degisim->aktar(kod, m_b.tumSepet);
    if (!r) {
        MesajGoster(QStringLiteral("Hata : ") + r.error().text, MesajDikkat);
        return;
    }
    // Any result other than Aktarildi gets the same not-found caution as a failed check.
    if (*r != TSepetCariDegisim::Sonuc::Aktarildi) {
        MesajGoster(TSepetCariDegisim::bulunamadiUyarisi(kod), MesajDikkat);
        return;
    }
    // After exec, aktarildi() lets the caller tell a completed move from a cancel.
    m_aktarildi = true;
    accept();
}
