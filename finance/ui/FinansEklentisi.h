#pragma once

#include "BolgeYaslandirmaSayfasi.h"
#include "Eklenti.h"
#include "FinansSayfasi.h"
#include "Yaslandirma.h"

#include <QPointer>

class TfrmUser;

// The finance subsystem: the "Finans" page, the sales-support page's
// "BA - BS" tab and the sales-rep page's "Bölge Yaşlandırma Listesi"; after
// the login and after each customer change the overdue warning, the cheque
// and bill warning and (with OzelYaslandirma) the on-screen ageing.
class FinansEklentisi final : public Eklenti {
public:
    // aramayaDon: back to the search page; bekleme: the wait window;
    // finansaGec: the finance page opens with its toolbar button pressed;
    // vadeKontrolu: the overdue-debt warning (none: not given).
    FinansEklentisi(std::function<void()> aramayaDon, std::function<void(bool)> bekleme,
                    std::function<void()> finansaGec = {}, VadeKontrolu vadeKontrolu = {});
    ~FinansEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;
    TFinansSayfasi* sayfa() const { return m_sayfa; }
    TSatisDestekBabsSayfasi* destekSayfasi() const { return m_destek; }
    TBolgeYaslandirmaSayfasi* bolgeSayfasi() const { return m_bolge; }
    TYaslandirma* yaslandirma() const { return m_yaslandirma.get(); }

private:
    std::function<void()> m_aramayaDon;
    std::function<void(bool)> m_bekleme;
    std::function<void()> m_finansaGec;
    VadeKontrolu m_vadeKontrolu;
    std::unique_ptr<TfrmUser> m_sablonlar;
    std::unique_ptr<TYaslandirma> m_yaslandirma;
    QPointer<TFinansSayfasi> m_sayfa;
    QPointer<TSatisDestekBabsSayfasi> m_destek;
    QPointer<TBolgeYaslandirmaSayfasi> m_bolge;
};
