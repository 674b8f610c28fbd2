/*
 * Wraps the ERP link's kernel and company objects in an owning session and adds the shared ERP
 * helpers that report through the program's caution messages. Oturum first holds the factory, then
 * the kernel the factory makes, then the company that kernel opens. SirketCreate depends on a
 * successful KernelCreate, and the destructor releases the company before the kernel. The free
 * functions take an open company and turn its results into the program's texts or values.
 */
#include "ErpIslemleri.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"

namespace erp {

// Every ERP-side failure is tagged as a statement error so that it travels in the same Result type
// as database errors.
sql::Error hata(const QString& metin) {
    return sql::Error::make(QSqlError::StatementError, metin);
}

Oturum::Oturum(KernelFabrikasi fabrika)
    : m_fabrika(std::move(fabrika)) {}

Oturum::~Oturum() {
    // The company goes first because the kernel opened it, so it is released while the kernel
    // still exists.
    SirketClose();
    KernelClose();
}

bool Oturum::KernelCreate() {
    // An empty factory becomes an ordinary failure, so the caution below is shown for it as well.
    Result<std::unique_ptr<Kernel>> k =
        m_fabrika ? m_fabrika() : Result<std::unique_ptr<Kernel>>(hata(QStringLiteral("ERP bağlantısı yok")));
    if (!k) {
        MesajGoster(QStringLiteral("NetopenX ayarları bulunamıyor...") + k.error().text, MesajDikkat);
        return false;
    }
    m_kernel = std::move(k).value();
    return true;
}

bool Oturum::SirketCreate(const SirketBilgisi& bilgi) {
    // The company is dropped before the check, so a failed or repeated opening never leaves the
    // previous company in place.
    m_sirket.reset();
    // Without a kernel this returns false with no message, because KernelCreate has already shown
    // one.
    if (!m_kernel)
        return false;
    Result<std::unique_ptr<Sirket>> s = m_kernel->sirketAc(bilgi);
    if (!s) {
        MesajGoster(QStringLiteral("Netsis Hata : ") + s.error().text, MesajDikkat);
        return false;
    }
    m_sirket = std::move(s).value();
    return true;
}

void Oturum::SirketClose() {
    m_sirket.reset();
}

void Oturum::KernelClose() {
    m_kernel.reset();
}

SirketBilgisi sirketBilgisi(const TProperties& props, const TProgramUser& user, int sube) {
    SirketBilgisi b;
    b.sirket = props.AktarimSirketi;
    b.kullanici = user.TicarisetUser;
    b.sifre = user.TicarisetPassword;
    b.sube = sube;
    return b;
}

Result<QString> GetFaturaNo(Sirket& sirket, const QString& seri, BelgeTipi tip) {
    const std::unique_ptr<Belge> belge = sirket.yeniBelge(tip);
    // The document is only used to ask for a number and is destroyed unsaved when the function
    // returns.
    Result<QString> no =
        belge ? belge->sonrakiNumara(seri) : Result<QString>(hata(QStringLiteral("Belge yok")));
    if (!no)
        return hata(QStringLiteral("Numara Alınamadı. Hata mesaji: %1").arg(no.error().text));
    return no;
}

Result<bool> KosulKontrol(Sirket& sirket, int sube) {
    const Result<QString> deger = sirket.sorguAlani(
        QStringLiteral("SELECT ISNULL(C_YEDEK16,'H') as C_YEDEK16 FROM TBLSFATUPRM WHERE SUBE_KODU =") +
            QString::number(sube),
        QStringLiteral("C_YEDEK16"));
    if (!deger)
        return deger.error();
    // The comparison is exact and case-sensitive, so "e", or the 'H' that ISNULL substitutes for a
    // missing value, gives false.
    return *deger == QLatin1String("E");
}

QString ReelCode(const QString& sKodu) {
    const qsizetype i = sKodu.indexOf(QLatin1String("_K"));
    // For example, "AB123_K2" gives "AB123"; a code without "_K" is returned whole.
    return i < 0 ? sKodu : sKodu.left(i);
}

void SiparisBas(Sirket& sirket, const QString& sSiparisNo, const QString& sCariKodu) {
    if (const Result<void> r = sirket.yazdir(BelgeTipi::Siparis, sSiparisNo, sCariKodu); !r)
        MesajGoster(QStringLiteral("Hata: ") + r.error().text, MesajDikkat);
}

QString netsisUyarisi(const sql::Error& e) {
    return QStringLiteral("Netsis Uyari Mesajı: %1").arg(e.text);
}

} // namespace erp
