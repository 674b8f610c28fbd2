/*
 * Builds the basket page's "İşlem" group and feeds the send. girdi() gathers the basket state from
 * TSepetSayfasi together with the note and the chosen branch. siparisGonder() runs TSiparisGonder
 * with the button disabled. The branch radio buttons are rebuilt from TProperties at construction
 * and on every show, but only when the list differs, so a choice survives a reshow.
 */
#include "SiparisPaneli.h"

#include "SepetSayfasi.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QVBoxLayout>

TSiparisPaneli::TSiparisPaneli(TSiparisGonder& gonder, TSepetSayfasi& sayfa, const TProperties& props,
                               QWidget* parent)
    : QGroupBox(QStringLiteral("İşlem"), parent)
    , m_gonder(gonder)
    , m_sayfa(sayfa)
    , m_props(props) {
    setObjectName(QStringLiteral("islemGroupBox"));
    setAccessibleName(QStringLiteral("İşlem"));

    auto* notlarEtiket = new QLabel(QStringLiteral("Notlar"), this);
    m_notlar = new QPlainTextEdit(this);
    m_notlar->setObjectName(QStringLiteral("notlarPlainTextEdit"));
    m_notlar->setAccessibleName(QStringLiteral("Notlar"));
    m_notlar->setMaximumHeight(70);
    notlarEtiket->setBuddy(m_notlar);

    m_sevkiyatKutu = new QGroupBox(QStringLiteral("Sevkiyat Yeri"), this);
    m_sevkiyatKutu->setObjectName(QStringLiteral("sevkiyatYeriGroupBox"));
    m_sevkiyatKutu->setAccessibleName(QStringLiteral("Sevkiyat Yeri"));
    m_sevkiyatIzgara = new QGridLayout(m_sevkiyatKutu);
    m_yerGrubu = new QButtonGroup(this);
    // Hidden until sevkiyatYerleriniYukle decides, which happens at the end of the constructor.
    m_sevkiyatKutu->setVisible(false);

    m_gonderButton = new QPushButton(QStringLiteral("Sipariş Gönder"), this);
    m_gonderButton->setObjectName(QStringLiteral("siparisGonderButton"));
    m_gonderButton->setAccessibleName(QStringLiteral("Sipariş Gönder"));

    auto* kok = new QVBoxLayout(this);
    kok->addWidget(notlarEtiket);
    kok->addWidget(m_notlar);
    kok->addWidget(m_sevkiyatKutu);
    kok->addWidget(m_gonderButton);

    connect(m_notlar, &QPlainTextEdit::textChanged, this, &TSiparisPaneli::notuSinirla);
    connect(m_gonderButton, &QPushButton::clicked, this, [this] { siparisGonder(); });
    sevkiyatYerleriniYukle();
}

void TSiparisPaneli::notuSinirla() {
    const QString metin = m_notlar->toPlainText();
    if (metin.size() <= kNotUzunlugu)
        return;
    // The blocker keeps setPlainText from calling this slot again. Pasting 300 characters leaves
    // the first 280, with the cursor at the end.
    const QSignalBlocker engel(m_notlar);
    m_notlar->setPlainText(metin.left(kNotUzunlugu));
    m_notlar->moveCursor(QTextCursor::End);
}

void TSiparisPaneli::sevkiyatYerleriniYukle() {
    // Without Ekran the list is empty and the box stays hidden.
    const QList<SubeSecimi> subeler = m_props.Ekran ? m_props.Ekran->subeListesi : QList<SubeSecimi>{};
    m_sevkiyatKutu->setVisible(m_props.Ekran && m_props.Ekran->subeSecimiGorunur && !subeler.isEmpty());
    // The same list as last time keeps the existing buttons and the current choice.
    if (subeler == m_subeler)
        return;
    m_subeler = subeler;
    // Deleting a button also takes it out of the button group.
    qDeleteAll(m_yerler);
    m_yerler.clear();
    // Two columns; the first item is selected.
    for (int i = 0; i < m_subeler.size(); ++i) {
        auto* r = new QRadioButton(m_subeler.at(i).caption, m_sevkiyatKutu);
        r->setObjectName(QStringLiteral("sevkiyatYeri%1RadioButton").arg(i));
        r->setAccessibleName(m_subeler.at(i).caption);
        // The button id is the item's index, which girdi() uses to pick the branch back out of
        // m_subeler. Item 3 lands in row 1, column 1.
        m_yerGrubu->addButton(r, i);
        m_sevkiyatIzgara->addWidget(r, i / 2, i % 2);
        m_yerler << r;
    }
    if (!m_yerler.isEmpty())
        m_yerler.first()->setChecked(true);
}

void TSiparisPaneli::showEvent(QShowEvent* event) {
    sevkiyatYerleriniYukle();
    QGroupBox::showEvent(event);
}

SiparisGirdisi TSiparisPaneli::girdi() const {
    const TSepet& sepet = m_sayfa.sepet();
    SiparisGirdisi g;
    g.sepetAcik = sepet.acik();
    g.satirSayisi = int(sepet.liste().satirlar.size());
    g.tumSepet = sepet.tumSepet();
    g.genelToplam = sepet.toplamlar().genelToplam;
    g.siparisNot = m_notlar->toPlainText().left(kNotUzunlugu);
    // checkedId() is -1 when nothing is checked. In that case, and for an id outside the list,
    // sevkiyatYeri keeps its default.
    const int secili = m_yerGrubu->checkedId();
    if (secili >= 0 && secili < m_subeler.size())
        g.sevkiyatYeri = m_subeler.at(secili);
    return g;
}

TSiparisGonder::Sonuc TSiparisPaneli::siparisGonder() {
    // A press while a send runs leaves that send (and its disabled button)
    // alone.
    if (m_gonder.calisiyor())
        return TSiparisGonder::Sonuc::Mesgul;
    m_gonderButton->setEnabled(false);
    // The guard re-enables the button on every way out of this method once the send has returned.
    const auto acik = qScopeGuard([this] { m_gonderButton->setEnabled(true); });
    const TSiparisGonder::Sonuc sonuc = m_gonder.actHemenSiparisExecute();
    // Only a sent order clears the note and reopens the basket through the page; every other
    // result leaves both as they are.
    if (sonuc == TSiparisGonder::Sonuc::Gonderildi) {
        m_notlar->clear();
        m_sayfa.SepetAc();
    }
    return sonuc;
}
