/*
 * Locks and unlocks one tb_siparis row. tamam takes its branch from the kilitli value given to the
 * constructor: a free order stores the password digest, the description and the user; a locked one
 * is unlocked only when the server finds the same digest still stored. m_siparis is never changed
 * here, so baslik and the branch stay as they were after a success.
 */
#include "SiparisKilit.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "SqlHelper.h"
#include "TextForms.h"

TSiparisKilit::TSiparisKilit(Baglanti baglanti, const TProgramUser& user, Siparis siparis)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_siparis(std::move(siparis)) {}

QString TSiparisKilit::baslik() const {
    return kilitliMi() ? QStringLiteral("Sipariş Kilit Aç") : QStringLiteral("Sipariş Kilitle");
}

QString TSiparisKilit::kilitMesaji() {
    return QStringLiteral("Sipariş İşleme Kilitlenmiştir..");
}

QString TSiparisKilit::acmaMesaji() {
    return QStringLiteral("Sipariş Kilidi Açılmıştır..");
}

QString TSiparisKilit::hataliSifreMesaji() {
    return QStringLiteral("Girdiğiniz şifre hatalı");
}

Result<TSiparisKilit::Sonuc> TSiparisKilit::tamam(const QString& sifre, const QString& aciklama) {
    // An empty password returns before any statement is run.
    if (sifre.isEmpty())
        return Sonuc::SifreBos;
    sql::Query q(m_baglanti());
    if (!kilitliMi()) {
        // This update matches the order number only, so it replaces whatever lock the row holds.
        q.prepare(QStringLiteral("update tb_siparis set "
                                 "kilitli='E',kilit_sifre=:sifre,kilit_aciklama=:aciklama,kilit_kullanici=:"
                                 "kullanici where siparis_no=:siparis_no"));
        q.bind(QStringLiteral("sifre"), passwordDigest(sifre));
        q.bind(QStringLiteral("aciklama"), aciklama.left(kAciklamaUzunlugu));
        q.bind(QStringLiteral("kullanici"), m_user.KullaniciKodu);
        q.bind(QStringLiteral("siparis_no"), m_siparis.siparisNo);
        if (!q.exec())
            return q.error();
        MesajGoster(kilitMesaji(), MesajOlumlu);
        return Sonuc::Kilitlendi;
    }
    // The server compares: only the order still locked with this password
    // is unlocked.
    q.prepare(QStringLiteral("update tb_siparis set kilitli='H',kilit_sifre='' where siparis_no=:siparis_no "
                             "and kilitli='E' and kilit_sifre=:sifre"));
    q.bind(QStringLiteral("siparis_no"), m_siparis.siparisNo);
    q.bind(QStringLiteral("sifre"), passwordDigest(sifre));
    if (!q.exec())
        return q.error();
    // No row changed means a wrong password, but also an order no longer locked or missing. Each
    // is reported as a wrong password.
    if (q.numRowsAffected() < 1) {
        MesajGoster(hataliSifreMesaji(), MesajDikkat);
        return Sonuc::SifreHatali;
    }
    MesajGoster(acmaMesaji(), MesajOlumlu);
    return Sonuc::KilitAcildi;
}
