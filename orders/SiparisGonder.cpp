#include "SiparisGonder.h"

#include "Messages.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "VadeKontrol.h"

#include <QHash>
#include <QScopeGuard>
#include <QUuid>

#include <cmath>

namespace {

// Amounts are compared in whole cents: a total of 499.99 is below a limit
// of 500, and 500.00 is not, whatever the binary fractions say.
qint64 kurus(double tutar) {
    return qint64(std::llround(tutar * 100.0));
}

QString procedureName() {
    return QStringLiteral("ap_SiparisKaydetDepo");
}

} // namespace

TSiparisGonder::TSiparisGonder(Baglanti baglanti, const TProgramUser& user, const TProperties& props,
                               const TVadeKontrol& vadeKontrol)
    : m_baglanti(std::move(baglanti))
    , m_user(user)
    , m_props(props)
    , m_vade(vadeKontrol) {}

QString TSiparisGonder::yetkiYokMesaji() {
    return QStringLiteral("Terminal Yetkileri Kısıtlanmış Sipariş Gönderme Hakkınız bulunmamaktadır..");
}
QString TSiparisGonder::bosSiparisMesaji() {
    return QStringLiteral("Sipariş geçmek için en az bir tane stok işaretlemelisiniz...");
}
QString TSiparisGonder::sevkiyatYeriSorusu(const QString& yer) {
    return QStringLiteral("Sipariş ") + yer + QStringLiteral(" geçilecek eminmisiniz?");
}
QString TSiparisGonder::basariMesaji(const QString& mesaj) {
    return QStringLiteral("Sipariş Başarıyla Kaydedildi .") + mesaj;
}
QString TSiparisGonder::hataMesaji(const QString& hata) {
    return QStringLiteral("Sipariş Kaydedilemedi ") + hata;
}
QString TSiparisGonder::odemeMesaji() {
    return QStringLiteral("Ödeme için Sanal pos'a yönlendiriliyorsunuz.");
}

void TSiparisGonder::hataBildir(const sql::Error& e) const {
    if (m_b.hataBildir)
        m_b.hataBildir(e);
    else
        sorguHatasiBildir(e);
}

TSiparisGonder::Sonuc TSiparisGonder::actHemenSiparisExecute() {
    // A second press while a send runs (its questions and dialogs keep the
    // event loop turning) does nothing.
    if (m_calisiyor)
        return Sonuc::Mesgul;
    m_calisiyor = true;
    const auto bitti = qScopeGuard([this] { m_calisiyor = false; });
    return gonder();
}

bool TSiparisGonder::musteriYukle() {
    if (!m_b.musteriYukle)
        return true;
    Result<void> r = m_b.musteriYukle();
    // A connection lost since the last action: reopened quietly, once.
    if (!r && r.error().isConnectionError() && m_b.baglantiYenile && m_b.baglantiYenile())
        r = m_b.musteriYukle();
    if (!r) {
        hataBildir(r.error());
        return false;
    }
    return true;
}

TSiparisGonder::Sonuc TSiparisGonder::gonder() {
    // 1. The basket's pending edit.
    if (m_b.bekleyeniGonder)
        m_b.bekleyeniGonder();
    // 2. Rights, limits and locks fresh from the server.
    if (!musteriYukle())
        return Sonuc::Durdu;
    m_nakliye = false;
    const SiparisGirdisi g = m_b.girdi ? m_b.girdi() : SiparisGirdisi{};
    const qint64 toplam = kurus(g.genelToplam);

    // 3. Ordering right of the terminal.
    if (!m_user.SiparisGecebilme) {
        MesajGoster(yetkiYokMesaji(), MesajDikkat);
        return Sonuc::Durdu;
    }
    // 4. Order limit: customers only; a total equal to the limit passes.
    if (m_user.Plasiyermi == QLatin1String("H") && m_props.SiparisLimitAktif &&
        toplam < kurus(m_props.SiparisLimitTutar)) {
        MesajGoster(m_props.SiparisLimitMesaj, MesajDikkat);
        return Sonuc::Durdu;
    }
    // 5. Cargo limit: the customer card's flag, the settings' amount.
    if (m_user.KargoLimitAktif && toplam < kurus(m_props.KargoLimitTutar)) {
        m_nakliye = true;
        if (!OnayAl(m_props.KargoLimitMesaj))
            return Sonuc::Durdu;
    }
    // 6. Shipping place.
    if (m_props.IsCokluSube &&
        !OnayAl(sevkiyatYeriSorusu(g.sevkiyatYeri ? g.sevkiyatYeri->caption : QString())))
        return Sonuc::Durdu;
    // 7. The pending edit again (nothing can have changed it in between).
    if (m_b.bekleyeniGonder)
        m_b.bekleyeniGonder();
    // 8. Overdue debt: a warning, never a stop.
    if (const Result<void> vade = m_vade.VadeKontrol(); !vade)
        hataBildir(vade.error());
    // 9. Invoice lock, 10. full lock.
    if (m_props.FaturaKilit && m_user.Durumu == QLatin1String("B")) {
        MesajGoster(m_props.FaturaMesaj, MesajDikkat);
        return Sonuc::Durdu;
    }
    if (m_props.TumKilit && m_user.Durumu == QLatin1String("C")) {
        MesajGoster(m_props.TumMesaj, MesajDikkat);
        return Sonuc::Durdu;
    }
    // 11. Nothing marked.
    if (toplam == 0) {
        MesajGoster(bosSiparisMesaji(), MesajDikkat);
        return Sonuc::BosSiparis;
    }
    // 12. Paid first.
    const Result<OdemeYonlendirme> odeme = OdemeYonlendirmeKontrol(m_user.CariKodu, m_nakliye, g.genelToplam);
    if (!odeme) {
        hataBildir(odeme.error());
        return Sonuc::Durdu;
    }
    if (odeme->odemeOnce)
        return odemeyeYonlendir(g, odeme->tutar);
    // 13. The order.
    if (!g.sepetAcik || g.satirSayisi <= 0)
        return Sonuc::BosSepet;
    const std::optional<SiparisBilgisi> bilgi =
        m_b.siparisBilgiAl ? m_b.siparisBilgiAl() : std::optional<SiparisBilgisi>(SiparisBilgisi{});
    if (!bilgi)
        return Sonuc::Durdu;
    return kaydet(g, *bilgi);
}

TSiparisGonder::Sonuc TSiparisGonder::kaydet(const SiparisGirdisi& g, const SiparisBilgisi& bilgi) {
    // The key of this send: the one kept from a send of this customer whose
    // answer was lost, else a new one.
    if (m_anahtar.isEmpty() || m_anahtarCari != m_user.CariKodu) {
        m_anahtar = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_anahtarCari = m_user.CariKodu;
    }
    Result<QString> mesaj = SiparisKaydet(g, bilgi, m_nakliye, m_anahtar);
    // The connection was lost: reopened quietly and sent once more with the
    // same key, so an order the server already made is answered, not doubled.
    if (!mesaj && mesaj.error().isConnectionError() && m_b.baglantiYenile && m_b.baglantiYenile())
        mesaj = SiparisKaydet(g, bilgi, m_nakliye, m_anahtar);
    if (!mesaj) {
        // Kept only while the server may have made the order unseen.
        if (!mesaj.error().isConnectionError())
            m_anahtar.clear();
        MesajGoster(hataMesaji(mesaj.error().text), MesajDikkat);
        return Sonuc::Kaydedilemedi;
    }
    m_anahtar.clear();
    MesajGoster(basariMesaji(*mesaj), MesajOlumlu);
    return Sonuc::Gonderildi;
}

TSiparisGonder::Sonuc TSiparisGonder::odemeyeYonlendir(const SiparisGirdisi& g, double tutar) {
    // 1. The payment page.
    if (m_b.odemeSayfasiAc)
        m_b.odemeSayfasiAc();
    // 2. The request.
    const Result<int> no = OdemeIstekKaydet(g, m_nakliye, tutar);
    if (!no) {
        hataBildir(no.error());
        return Sonuc::Durdu;
    }
    // 3. - 5. The message and the address. The embedded payment page comes
    // with the virtual POS; until then the address opens with the system's
    // default handler whatever PosExternal says.
    MesajGoster(odemeMesaji(), MesajOlumlu);
    const QUrl adres = odemeAdresi(m_props.SanalPosUrl, *no);
    if (m_b.adresAc)
        m_b.adresAc(adres);
    else
        platform::openUrl(adres);
    return Sonuc::OdemeyeYonlendirildi;
}

QUrl TSiparisGonder::odemeAdresi(const QString& sanalPosUrl, int odemeNo) {
    return QUrl(sanalPosUrl + QStringLiteral("Home/IndexNewLite?SiparisOnNo=") + QString::number(odemeNo));
}

Result<TSiparisGonder::OdemeYonlendirme>
TSiparisGonder::OdemeYonlendirmeKontrol(const QString& cariKod, bool nakliye, double tutar) const {
    sql::Query q(m_baglanti());
    if (!q.prepare(QStringLiteral("EXEC ap_OdemeyeYonlendir :CARIKOD,:TUTAR,:NAKLIYE,:PLASIYERMI")))
        return q.error();
    q.bind(QStringLiteral("CARIKOD"), cariKod);
    q.bind(QStringLiteral("TUTAR"), tutar);
    q.bind(QStringLiteral("NAKLIYE"), nakliye);
    q.bind(QStringLiteral("PLASIYERMI"), m_user.plasiyerMi());
    if (!q.exec())
        return q.error();
    OdemeYonlendirme o;
    if (q.next()) {
        o.odemeOnce = sql::toBool(q.value(0));
        o.tutar = q.value(1).toDouble();
    }
    if (q.error().isError())
        return q.error();
    return o;
}

QString TSiparisGonder::subeKodu(const SiparisGirdisi& g) const {
    // The branch is the first character of the chosen item's value.
    const QString deger = g.sevkiyatYeri ? g.sevkiyatYeri->value : QString::number(m_props.SubeKodu);
    return deger.left(1);
}

int TSiparisGonder::depoKodu(const SiparisGirdisi& g) const {
    return g.sevkiyatYeri ? g.sevkiyatYeri->tag : m_props.DepoKodu;
}

QString TSiparisGonder::gonderenId() const {
    return m_user.plasiyerMi() ? m_user.PlasiyerKodu : m_user.CariKodu;
}

Result<int> TSiparisGonder::OdemeIstekKaydet(const SiparisGirdisi& g, bool nakliye, double tutar) const {
    sql::Call c(m_baglanti(), QStringLiteral("ap_OdemeIstekKaydet"));
    c.in(QStringLiteral("CARIKOD"), m_user.CariKodu);
    c.in(QStringLiteral("PLASIYERMI"), m_user.Plasiyermi);
    c.in(QStringLiteral("PLASIYERKODU"), m_user.PlasiyerKodu);
    c.in(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    c.in(QStringLiteral("TUMU"), g.tumSepet);
    c.in(QStringLiteral("SIPARISNOT"), g.siparisNot);
    c.in(QStringLiteral("SEVKTIPI"), QString());
    c.in(QStringLiteral("SEVKFIRMA"), QString());
    c.in(QStringLiteral("GONDERENID"), gonderenId());
    c.in(QStringLiteral("NAKLIYE"), nakliye ? 1.0 : 0.0);
    c.in(QStringLiteral("SUBEKODU"), subeKodu(g));
    c.in(QStringLiteral("DEPOKODU"), QString::number(depoKodu(g)));
    c.in(QStringLiteral("TUTAR"), tutar);
    c.out(QStringLiteral("ODEMENO"), QMetaType::Int);
    if (!c.exec())
        return c.error();
    const QVariant no = c.output(QStringLiteral("ODEMENO"));
    if (c.error().isError())
        return c.error();
    return sql::toInt(no);
}

Result<QString> TSiparisGonder::SiparisKaydet(const SiparisGirdisi& g, const SiparisBilgisi& bilgi,
                                              bool nakliye, const QString& anahtar) const {
    const QSqlDatabase db = m_baglanti();
    // The parameter list as the server declares it, in its order.
    QStringList adlar;
    {
        sql::Query q(db);
        if (!q.prepare(QStringLiteral("EXEC sp_sproc_columns @procedure_name = :AD")))
            return q.error();
        q.bind(QStringLiteral("AD"), procedureName());
        if (!q.exec())
            return q.error();
        while (q.next()) {
            const int tur = sql::toInt(q.value(QStringLiteral("COLUMN_TYPE")));
            if (tur == 1 || tur == 2) // input, input-output
                adlar << q.value(QStringLiteral("COLUMN_NAME")).toString().remove(QLatin1Char('@')).toUpper();
        }
        if (q.error().isError())
            return q.error();
    }
    if (adlar.isEmpty())
        return sql::Error::make(QSqlError::StatementError,
                                QStringLiteral("%1 sunucuda bulunamadı.").arg(procedureName()));

    const QHash<QString, QVariant> degerler{
        {QStringLiteral("CARIKOD"), m_user.CariKodu},
        {QStringLiteral("PLASIYERMI"), m_user.Plasiyermi},
        {QStringLiteral("PLASIYERKODU"), m_user.PlasiyerKodu},
        {QStringLiteral("TERMINALNO"), m_user.TerninalNo},
        {QStringLiteral("TUMU"), g.tumSepet},
        {QStringLiteral("SIPARISNOT"), g.siparisNot},
        {QStringLiteral("SEVKTIPI"), bilgi.sevkTipi},
        {QStringLiteral("SEVKFIRMA"), bilgi.sevkFirma},
        {QStringLiteral("NAKLIYE"), nakliye},
        {QStringLiteral("SUBEKODU"), subeKodu(g)},
        {QStringLiteral("DEPOKODU"), depoKodu(g)},
        {QStringLiteral("GONDERENID"), gonderenId()},
        {QStringLiteral("GONDERIMNO"), anahtar},
    };
    sql::Call c(db, procedureName());
    for (const QString& ad : std::as_const(adlar)) {
        if (ad == QLatin1String("MESAJ"))
            c.inOut(ad, QString(QLatin1String("")), 250);
        else if (degerler.contains(ad))
            c.in(ad, degerler.value(ad));
        else
            c.in(ad, QVariant(QMetaType::fromType<QString>())); // a parameter the client does not know
    }
    if (!c.exec())
        return c.error();
    const QVariant mesaj = c.output(QStringLiteral("MESAJ"));
    if (c.error().isError())
        return c.error();
    return mesaj.toString();
}
