#pragma once

#include "Eklenti.h"
#include "GridAktarici.h"

// Registers "Excel'e Aktar" among the actions every grid offers.
class DisaAktarmaEklentisi final : public Eklenti {
public:
    explicit DisaAktarmaEklentisi(DisaAktarma::DosyaSorucu sorucu = {})
        : m_aktarici(std::move(sorucu)) {}
    void kaydet(EklentiKaydi& kayit) override { kayit.gridEylemleri().ekle(m_aktarici.eylem()); }
    GridAktarici& aktarici() { return m_aktarici; }

private:
    GridAktarici m_aktarici;
};
