#pragma once

#include "ErpLink.h"

class TProperties;
class TProgramUser;

// The ERP operations every caller uses, written once against ErpLink with
// the program's messages. A use of the ERP:
//
//     erp::Oturum erp(fabrika);
//     if (!erp.KernelCreate() || !erp.SirketCreate(erp::sirketBilgisi(props, user, sube)))
//         return; // the message was shown
//     const Result<QString> no = erp::GetFaturaNo(*erp.sirket(), props.SeriNo);
//     ...
//     // leaving the scope closes the company and releases the kernel
namespace erp {

class Oturum {
public:
    explicit Oturum(KernelFabrikasi fabrika);
    ~Oturum();
    Oturum(const Oturum&) = delete;
    Oturum& operator=(const Oturum&) = delete;

    // Makes the kernel. On failure: caution "NetopenX ayarları
    // bulunamıyor..." + the error text, false; the caller ends silently.
    bool KernelCreate();
    // Opens the company for a branch. On failure: caution "Netsis Hata : "
    // + the error text, the company released, false.
    bool SirketCreate(const SirketBilgisi& bilgi);
    Sirket* sirket() const { return m_sirket.get(); }
    // Releases the company, then the kernel (the destructor does both).
    void SirketClose();
    void KernelClose();

private:
    KernelFabrikasi m_fabrika;
    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<Sirket> m_sirket;
};

// The company opening of the current user for a branch: AktarimSirketi,
// the user's TicarisetUser and TicarisetPassword.
SirketBilgisi sirketBilgisi(const TProperties& props, const TProgramUser& user, int sube);

// The next free number of a series: a fresh document of the type asked for
// is numbered. Failure: "Numara Alınamadı. Hata mesaji: " + the ERP's text.
Result<QString> GetFaturaNo(Sirket& sirket, const QString& seri, BelgeTipi tip = BelgeTipi::Siparis);
// True when the branch uses condition pricing (C_YEDEK16 of its document
// parameters is "E").
Result<bool> KosulKontrol(Sirket& sirket, int sube);
// The product code as the ERP knows it: the part before the first "_K".
QString ReelCode(const QString& sKodu);
// Prints a saved customer order. A failure shows the caution "Hata: " +
// the text and the caller goes on.
void SiparisBas(Sirket& sirket, const QString& sSiparisNo, const QString& sCariKodu);

// An ERP failure reported by the callers: "Netsis Uyari Mesajı: " + text.
QString netsisUyarisi(const sql::Error& hata);

} // namespace erp
