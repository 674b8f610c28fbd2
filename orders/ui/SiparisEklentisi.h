#pragma once

#include "Eklenti.h"
#include "SiparisGonder.h"

#include <QPointer>

#include <memory>
#include <optional>

class QWidget;
class SepetEklentisi;
class TSiparisBilgiMantigi;
class TSiparisPaneli;
class TVadeKontrol;

// Orders as a subsystem of the main window: the overdue-debt check (which
// later subsystems reuse) and the send: the "İşlem" group with "Sipariş
// Gönder" on the basket page, the order-info dialog, the payment redirect.
class SiparisEklentisi final : public Eklenti {
public:
    // pencere: the parent of the order-info dialog; sepet: the basket
    // subsystem whose page gets the "İşlem" group.
    SiparisEklentisi(QWidget* pencere, SepetEklentisi& sepet);
    ~SiparisEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TVadeKontrol& vadeKontrol() const { return *m_vade; }
    TSiparisGonder& siparisGonder() const { return *m_gonder; }
    TSiparisPaneli* panel() const;

private:
    std::optional<SiparisBilgisi> siparisBilgiAl(ProgramNesneleri& program);

    QPointer<QWidget> m_pencere;
    SepetEklentisi& m_sepet;
    std::unique_ptr<TVadeKontrol> m_vade;
    std::unique_ptr<TSiparisGonder> m_gonder;
    QPointer<TSiparisPaneli> m_panel;
};
