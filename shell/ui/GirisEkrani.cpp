/*
 * Builds the login dialog and leaves its decisions to the TGirisMantigi object. The constructor
 * lays out the widgets and applies only the version label and the visibility of "Local". The first
 * showEvent loads the logo (downloaded, else embedded), the saved user values and the focus. Every
 * close path ends in done, which asks the logic whether to close. Only when the logic agrees does
 * done report the final checkbox and password state, before the real close. The two links open the
 * port check window and the remote support program.
 */
#include "GirisEkrani.h"

#include "Transfer.h"
#include "Uyari.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

static void girisKaynaklari() {
    // The resource lives in this static library: register it explicitly.
    Q_INIT_RESOURCE(giris);
}

QPixmap gomuluGirisResmi() {
    // A resource compiled into a static library is not registered by itself; the macro has to run
    // before the ":/giris" path resolves, and it is kept outside any namespace, where it cannot be
    // used.
    girisKaynaklari();
    return QPixmap(QStringLiteral(":/giris/giris.jpg"));
}

TfrmGirisEkrani::TfrmGirisEkrani(TGirisMantigi& mantik, const TProperties& props, QWidget* parent)
    // Its own task bar button: a top-level window, not a tool window.
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_mantik(mantik)
    , m_props(props)
    , m_klasor(QCoreApplication::applicationDirPath())
    , m_logo(new QLabel(this))
    , m_versiyon(new QLabel(this))
    , m_terminal(new QLabel(this))
    , m_kod(new QLineEdit(this))
    , m_sifre(new QLineEdit(this))
    , m_local(new QCheckBox(QStringLiteral("Local"), this))
    , m_hatirla(new QCheckBox(QStringLiteral("Şifremi Hatırla"), this))
    , m_giris(new QPushButton(QStringLiteral("Giriş"), this))
    , m_vazgec(new QPushButton(QStringLiteral("Vazgeç"), this))
    , m_portKontrol(new QLabel(this))
    , m_yardim(new QLabel(this)) {
    setObjectName(QStringLiteral("frmGirisEkrani"));
    setWindowTitle(QStringLiteral("Giriş"));
    setModal(true);

    // Picture area: logo, "QYN YAZILIM" and the version.
    m_logo->setObjectName(QStringLiteral("logoLabel"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFixedSize(320, 140);
    // The embedded picture is set at once, so the window has a logo even before the first show
    // tries the downloaded one.
    m_logo->setPixmap(
        gomuluGirisResmi().scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* firma = new QLabel(QStringLiteral("QYN YAZILIM"), this);
    firma->setObjectName(QStringLiteral("firmaLabel"));
    QFont kalin = firma->font();
    kalin.setBold(true);
    firma->setFont(kalin);
    m_versiyon->setObjectName(QStringLiteral("versiyonLabel"));

    m_kod->setObjectName(QStringLiteral("kullaniciKoduLineEdit"));
    m_sifre->setObjectName(QStringLiteral("sifreLineEdit"));
    m_sifre->setEchoMode(QLineEdit::Password);
    m_terminal->setObjectName(QStringLiteral("terminalLabel"));
    m_local->setObjectName(QStringLiteral("localCheckBox"));
    m_hatirla->setObjectName(QStringLiteral("sifremiHatirlaCheckBox"));

    m_giris->setObjectName(QStringLiteral("girisButton"));
    // As default button, "Giriş" is pressed by Enter in either field. "Vazgeç" has auto-default
    // switched off, so tabbing onto it does not make Enter cancel.
    m_giris->setDefault(true);
    m_giris->setAutoDefault(true);
    m_vazgec->setObjectName(QStringLiteral("vazgecButton"));
    m_vazgec->setAutoDefault(false);
    connect(m_giris, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);

    m_portKontrol->setObjectName(QStringLiteral("portKontrolLabel"));
    // The link target text is not inspected; any activation of the link opens the window.
    m_portKontrol->setText(QStringLiteral("<a href=\"port\">Port Kontrol</a>"));
    m_portKontrol->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_portKontrol, &QLabel::linkActivated, this, &TfrmGirisEkrani::portKontrolAc);
    m_yardim->setObjectName(QStringLiteral("yardimLabel"));
    m_yardim->setText(QStringLiteral("<a href=\"yardim\">Yardım</a>"));
    m_yardim->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_yardim, &QLabel::linkActivated, this, &TfrmGirisEkrani::yardimAc);

    auto* resimAlani = new QVBoxLayout;
    resimAlani->addWidget(m_logo, 0, Qt::AlignHCenter);
    auto* altSatir = new QHBoxLayout;
    altSatir->addWidget(firma);
    altSatir->addStretch();
    altSatir->addWidget(m_versiyon);
    resimAlani->addLayout(altSatir);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Kodu"), m_kod);
    form->addRow(QStringLiteral("Kullanıcı Şifresi"), m_sifre);

    auto* kutular = new QHBoxLayout;
    kutular->addWidget(m_terminal);
    kutular->addStretch();
    kutular->addWidget(m_local);
    kutular->addWidget(m_hatirla);

    auto* baglantilar = new QHBoxLayout;
    baglantilar->addWidget(m_portKontrol);
    baglantilar->addWidget(m_yardim);
    baglantilar->addStretch();
    baglantilar->addWidget(m_giris);
    baglantilar->addWidget(m_vazgec);

    auto* ana = new QVBoxLayout(this);
    ana->addLayout(resimAlani);
    ana->addLayout(form);
    ana->addLayout(kutular);
    ana->addLayout(baglantilar);

    // Creation: version label, installation settings, "Local" only for a
    // sales representative installation.
    const GirisEkraniDegerleri d = m_mantik.ekranDegerleri();
    m_versiyon->setText(d.versiyonEtiketi);
    m_local->setVisible(d.localGorunur);
}

void TfrmGirisEkrani::gosterimDegerleriniYukle() {
    const GirisEkraniDegerleri d = m_mantik.ekranDegerleri();
    m_kod->setText(d.kullaniciKodu);
    m_local->setChecked(d.local);
    m_hatirla->setChecked(d.sifremiHatirla);
    m_terminal->setText(d.terminalEtiketi);
    // The stored password is filled in only when "Şifremi Hatırla" was saved as checked; otherwise
    // the field is cleared.
    m_sifre->setText(d.sifremiHatirla ? d.sifre : QString());
}

void TfrmGirisEkrani::logoYukle() {
    QPixmap resim;
    // A failed download, or bytes that are not an image, leave resim null and the embedded picture
    // is used. If that is null too, the logo from the constructor stays.
    const QByteArray web = girisResmiIndir(m_props, m_klasor);
    if (!web.isEmpty())
        resim.loadFromData(web);
    if (resim.isNull())
        resim = gomuluGirisResmi();
    if (!resim.isNull())
        m_logo->setPixmap(resim.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmGirisEkrani::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show, for example after minimise and restore. The flag limits the
    // download and the field reset to the first show, so typed values are not overwritten later.
    if (!m_ilkGosterim)
        return;
    m_ilkGosterim = false;
    logoYukle();
    gosterimDegerleriniYukle();
    m_sifre->setFocus();
    centreOnParent(this);
}

void TfrmGirisEkrani::done(int r) {
    // Once the logic has approved closing, any further call goes straight to QDialog, so kapandi
    // is not reported twice.
    if (m_kapaniyor) {
        QDialog::done(r);
        return;
    }
    const TGirisMantigi::Kapanis k =
        m_mantik.kapanmaIstegi(r == QDialog::Accepted, m_kod->text(), m_sifre->text(), m_local->isChecked());
    // Only Kapanir closes. AcikKalir also puts the focus back in the password field, and any other
    // answer keeps the window open without moving the focus.
    if (k != TGirisMantigi::Kapanis::Kapanir) {
        if (k == TGirisMantigi::Kapanis::AcikKalir)
            m_sifre->setFocus();
        return;
    }
    // The logic receives the final checkbox and password state while the widgets still exist.
    m_mantik.kapandi(m_local->isChecked(), m_hatirla->isChecked(), m_sifre->text());
    m_kapaniyor = true;
    QDialog::done(r);
}

void TfrmGirisEkrani::portKontrolAc() {
    // Opens modal on top of the login window, which stays open behind it.
    TfrmTransfer pencere(m_props, this);
    pencere.exec();
}

void TfrmGirisEkrani::yardimAc() {
    uzakYardimBaslat(m_klasor, m_mantik.kurulum().uzakYardimProgrami);
}
