/*
 * Holds the logic of the password change window. Tamam first checks the three typed texts in a
 * fixed order; each failure shows a message and names the field to focus. It then picks the store
 * from the user kind, reads the stored digest and compares it with the digest of the old password.
 * On a match it writes the digest of the new password. Query failures go through hata to an
 * installed handler or the default message. A success clears the mandatory flag so that
 * kapatilabilir lets the window close.
 */
#include "SifreDegistir.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Utilities.h"

namespace {

const QString kBos = QStringLiteral("Şifre Boş Bırakılamaz");
const QString kEskiYanlis = QStringLiteral("Eski şifreniz doğru değil. Tekrar deneyiniz...");

// A missing row or a NULL column gives a null QVariant, which never matches, so both cases are
// reported as a wrong old password. The comparison ignores case, so upper-case and lower-case
// hexadecimal digests compare equal.
bool ayni(const QVariant& saklanan, const QString& ozet) {
    // Stored digests are 32 hexadecimal digits; a CHAR column may pad them.
    return !saklanan.isNull() && saklanan.toString().trimmed().compare(ozet, Qt::CaseInsensitive) == 0;
}

} // namespace

TSifreDegistir::TSifreDegistir(std::function<QSqlDatabase()> baglanti, const TProgramUser& user, bool zorunlu)
    : Zorunlu(zorunlu)
    , m_baglanti(std::move(baglanti))
    , m_user(user) {}

// The checks stop at the first failure in this order: empty old, empty new, empty repeat, repeat
// differs from new, new equals old. The database is queried only after all of them pass.
TSifreDegistir::Sonuc TSifreDegistir::Tamam(const QString& eski, const QString& yeni, const QString& tekrar) {
    if (eski.isEmpty()) {
        MesajGoster(kBos, MesajDikkat);
        return {false, EskiSifre};
    }
    if (yeni.isEmpty()) {
        MesajGoster(kBos, MesajDikkat);
        return {false, YeniSifre};
    }
    if (tekrar.isEmpty()) {
        MesajGoster(kBos, MesajDikkat);
        return {false, SifreTekrari};
    }
    if (tekrar != yeni) {
        MesajGoster(QStringLiteral("Şifreler Uyuşmuyor...."), MesajDikkat);
        return {false, SifreTekrari};
    }
    if (eski == yeni) {
        MesajGoster(QStringLiteral("Aynı Şifreyi koyamazsınız. Farklı şifre yazınız..."), MesajDikkat);
        return {false, YeniSifre};
    }
    // User kinds 0, 3 and 4 keep their password in tb_carisabit; every other kind uses
    // tb_plasiyer.
    return plasiyerDeposu(m_user.KullaniciTipi) ? plasiyerSifresi(eski, yeni) : cariSifresi(eski, yeni);
}

TSifreDegistir::Sonuc TSifreDegistir::plasiyerSifresi(const QString& eski, const QString& yeni) {
    const QSqlDatabase db = m_baglanti();
    sql::Query q(db);
    q.prepare(QStringLiteral("select sifre from tb_plasiyer where plasiyer_giris_kodu=:kodu"));
    q.bind(QStringLiteral("kodu"), m_user.KullaniciKodu);
    if (!q.exec())
        return hata(q.error());
    // With no matching row, saklanan stays null, so the check below shows the wrong-password
    // message rather than an error.
    const bool satir = q.next();
    const QVariant saklanan = satir ? q.value(QStringLiteral("sifre")) : QVariant();
    if (q.error().isError())
        return hata(q.error());
    // The select is finished before the update runs on the same connection.
    q.finish();
    if (!ayni(saklanan, passwordDigest(eski))) {
        MesajGoster(kEskiYanlis, MesajDikkat);
        return {false, EskiSifre};
    }

    sql::Query u(db);
    u.prepare(QStringLiteral("update tb_plasiyer set sifre=:sifre where plasiyer_giris_kodu=:kodu"));
    u.bind(QStringLiteral("sifre"), passwordDigest(yeni));
    u.bind(QStringLiteral("kodu"), m_user.KullaniciKodu);
    if (!u.exec())
        return hata(u.error());
    return basarili();
}

TSifreDegistir::Sonuc TSifreDegistir::cariSifresi(const QString& eski, const QString& yeni) {
    const QSqlDatabase db = m_baglanti();
    sql::Query q(db);
    q.prepare(QStringLiteral("select sifre1,sifre2,sifre3,sifre4,sifre5,sifre6,sifre7,sifre8,sifre9,sifre10,"
                             "sifre11,sifre12 from tb_carisabit where cari_kod=:cari_kod"));
    q.bind(QStringLiteral("cari_kod"), m_user.CariKodu);
    if (!q.exec())
        return hata(q.error());
    // The column is chosen by terminal number; for example, TerninalNo 5 reads and later writes
    // sifre5. All twelve columns are selected, so the row holds whichever one is needed.
    const QString kolon = QStringLiteral("sifre") + QString::number(m_user.TerninalNo);
    QVariant saklanan;
    if (q.next()) {
        // A terminal above 12 has no column: "Field 'sifre13' not found".
        saklanan = q.value(kolon);
        if (q.error().isError())
            return hata(q.error());
    } else if (q.error().isError()) {
        return hata(q.error());
    }
    q.finish();
    if (!ayni(saklanan, passwordDigest(eski))) {
        MesajGoster(kEskiYanlis, MesajDikkat);
        return {false, EskiSifre};
    }

    // The column name is one of sifre1..sifre12: it was read above.
    sql::Query u(db);
    u.prepare(QStringLiteral("update tb_carisabit set ") + kolon +
              QStringLiteral("=:sifre where cari_kod=:cari_kod"));
    u.bind(QStringLiteral("sifre"), passwordDigest(yeni));
    u.bind(QStringLiteral("cari_kod"), m_user.CariKodu);
    if (!u.exec())
        return hata(u.error());
    return basarili();
}

// A failed query gives no field the focus (odak is Yok), and an installed handler replaces the
// default message instead of adding to it.
TSifreDegistir::Sonuc TSifreDegistir::hata(const sql::Error& e) {
    if (m_hataBildir)
        m_hataBildir(e);
    else
        hataGoster(e);
    return {false, Yok};
}

TSifreDegistir::Sonuc TSifreDegistir::basarili() {
    MesajGoster(QStringLiteral("Şifreniz başarıyla değiştirildi...."), MesajOlumlu);
    // Clearing Zorunlu makes kapatilabilir return true from now on, so a mandatory window can
    // close after the change.
    Zorunlu = false;
    return {true, Yok};
}

bool TSifreDegistir::kapatilabilir() {
    if (!Zorunlu)
        return true;
    MesajGoster(QStringLiteral("İlk şifreyi kesinlikle değiştirmeniz gerekiyor..."), MesajDikkat);
    return false;
}
