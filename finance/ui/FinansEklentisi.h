#pragma once

#include "Eklenti.h"
#include "FinansSayfasi.h"

#include <QPointer>

class TfrmUser;

// The finance subsystem: the "Finans" page and the sales-support page's
// "BA - BS" tab.
class FinansEklentisi final : public Eklenti {
public:
    // aramayaDon: back to the search page; bekleme: the wait window.
    FinansEklentisi(std::function<void()> aramayaDon, std::function<void(bool)> bekleme);
    ~FinansEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;
    TFinansSayfasi* sayfa() const { return m_sayfa; }
    TSatisDestekBabsSayfasi* destekSayfasi() const { return m_destek; }

private:
    std::function<void()> m_aramayaDon;
    std::function<void(bool)> m_bekleme;
    std::unique_ptr<TfrmUser> m_sablonlar;
    QPointer<TFinansSayfasi> m_sayfa;
    QPointer<TSatisDestekBabsSayfasi> m_destek;
};
