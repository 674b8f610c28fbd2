/*
 * Shows the fields of a caught error read-only and offers to mail or save the HTML report. Each
 * button ends the dialog with its own Sonuc value. A failed send, and a failed or cancelled save,
 * keep the window open instead. The save dialog is one process-wide function; when it is empty,
 * the system file dialog is used.
 */
#include "Hata.h"

#include "MailSender.h"
#include "Messages.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TfrmHata::KaydetDiyalogu& kaydetDiyalogu() {
    // A single slot shared by every error window: setKaydetDiyalogu changes the dialog for all
    // later saves.
    static TfrmHata::KaydetDiyalogu d;
    return d;
}

QString sistemKaydetDiyalogu(QWidget* parent, const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    // Cancelling, or accepting with no file, returns an empty string, which the caller treats as
    // "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TfrmHata::setKaydetDiyalogu(KaydetDiyalogu diyalog) {
    // Assigning an empty function brings back the system dialog, because btnKaydetClick tests the
    // function before calling it.
    kaydetDiyalogu() = std::move(diyalog);
}

TfrmHata::TfrmHata(const HataPencereAlanlari& alanlar, const HataRaporBaglami& rapor,
                   const HataMailAyarlari& mail, QWidget* parent)
    : QDialog(parent)
    , m_alanlar(alanlar)
    , m_rapor(rapor)
    , m_mail(mail)
    , m_aciklama(new QPlainTextEdit(this))
    , m_gonder(new QPushButton(QStringLiteral("Hata Gönder"), this))
    , m_kaydet(new QPushButton(QStringLiteral("Kaydet"), this))
    , m_devam(new QPushButton(QStringLiteral("Devam"), this))
    , m_cikis(new QPushButton(QStringLiteral("Çıkış"), this)) {
    setObjectName(QStringLiteral("frmHata"));
    setWindowTitle(QStringLiteral("Hata"));
    setModal(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Oluşum Zamanı"), alan(QStringLiteral("zamanLineEdit"), alanlar.zaman));
    form->addRow(QStringLiteral("Başlık"), alan(QStringLiteral("baslikLineEdit"), alanlar.baslik));
    form->addRow(QStringLiteral("Sınıf Adı"), alan(QStringLiteral("sinifLineEdit"), alanlar.sinif));
    form->addRow(QStringLiteral("Hatayı Gönderen"),
                 alan(QStringLiteral("gonderenLineEdit"), alanlar.gonderen));
    form->addRow(QStringLiteral("Program Versiyonu"),
                 alan(QStringLiteral("versiyonLineEdit"), alanlar.versiyon));
    m_aciklama->setObjectName(QStringLiteral("aciklamaTextEdit"));
    m_aciklama->setReadOnly(true);
    m_aciklama->setPlainText(alanlar.aciklama);
    form->addRow(QStringLiteral("Hata açıklaması"), m_aciklama);

    m_gonder->setObjectName(QStringLiteral("gonderButton"));
    m_kaydet->setObjectName(QStringLiteral("kaydetButton"));
    m_devam->setObjectName(QStringLiteral("devamButton"));
    m_cikis->setObjectName(QStringLiteral("cikisButton"));
    // Devam is the default button, so Enter keeps the program running rather than sending the
    // report or quitting.
    m_devam->setDefault(true);
    connect(m_gonder, &QPushButton::clicked, this, &TfrmHata::btnGonderClick);
    connect(m_kaydet, &QPushButton::clicked, this, &TfrmHata::btnKaydetClick);
    connect(m_devam, &QPushButton::clicked, this, &TfrmHata::btnDevamClick);
    connect(m_cikis, &QPushButton::clicked, this, &TfrmHata::btnCikisClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_gonder);
    buttons->addWidget(m_kaydet);
    buttons->addStretch(1);
    buttons->addWidget(m_devam);
    buttons->addWidget(m_cikis);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(520, 380);
}

QLineEdit* TfrmHata::alan(const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // The cursor is placed at position 0 so that a value longer than the field shows its
    // beginning.
    edit->setCursorPosition(0);
    return edit;
}

void TfrmHata::btnGonderClick() {
    TMailSend mail(m_mail.sunucu, m_mail.gonderenAdi, m_mail.sifre, m_mail.hesap);
    mail.setPort(m_mail.port);
    // The mail body is the report built by rapor() from the report context and the window fields,
    // with hataMailKonusu() as the subject.
    if (mail.SendMesaj(m_mail.alici, hataMailKonusu(), rapor())) {
        MesajGoster(QStringLiteral("Hata başarıyla gönderildi"), MesajOlumlu);
        // Gonderildi equals Accepted, so exec returns 1 and the opener treats it like any other
        // non-Cikis result.
        done(Gonderildi);
    } else {
        MesajGoster(QStringLiteral("Hata gönderilemedi"), MesajDikkat);
    }
}

void TfrmHata::btnKaydetClick() {
    const QString filter = QStringLiteral("*.html");
    const QString suffix = QStringLiteral("html");
    const KaydetDiyalogu& hook = kaydetDiyalogu();
    // Example: with no replacement set, the system dialog offers *.html, and typing "rapor" yields
    // "rapor.html" through the default suffix.
    const QString dosya = hook ? hook(this, filter, suffix) : sistemKaydetDiyalogu(this, filter, suffix);
    if (dosya.isEmpty())
        return;
    // A write failure shows a warning naming the file, and the window stays open so the user can
    // try another path.
    if (!hataRaporuKaydet(dosya, hataRaporuMetni(m_rapor, m_alanlar))) {
        MesajGoster(QStringLiteral("Hata : ") + dosya + QStringLiteral(" yazılamadı"), MesajDikkat);
        return;
    }
    // Kaydedildi is 2, outside Accepted and Rejected, so the opener can tell a save from a plain
    // close.
    done(Kaydedildi);
}

void TfrmHata::btnDevamClick() {
    done(Devam);
}

void TfrmHata::btnCikisClick() {
    // Cikis is 3; the opener compares the result with it before ending the program.
    done(Cikis);
}
