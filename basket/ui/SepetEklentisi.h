#pragma once

#include "Eklenti.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class TSepet;
class TSepetDeposu;
class TSepetSayfasi;
class UrunEylemleri;

// The basket as a subsystem of the main window: the basket page, the
// basket-not-empty test of the exit question, the keys Ctrl+S (the basket
// page) and the basket choosers Ctrl+M, Ctrl+N, Ctrl+B, and the add-to-
// basket action on the catalogue's product grids.
class SepetEklentisi final : public Eklenti {
public:
    SepetEklentisi(QMainWindow* pencere, UrunEylemleri* urunEylemleri = nullptr);
    ~SepetEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TSepet& sepet() const { return *m_sepet; }
    TSepetSayfasi* sayfa() const;

    // The basket chooser of a key ("Ctrl+M" ...) for the current user; the
    // chosen customer becomes the current one. False when the user may not
    // use the key or chose nothing.
    bool seciciCalistir(const QString& tus);

private:
    void tuslariKur();

    QPointer<QMainWindow> m_pencere;
    UrunEylemleri* m_urunEylemleri;
    ProgramNesneleri* m_program = nullptr;
    std::unique_ptr<TSepetDeposu> m_depo;
    std::unique_ptr<TSepet> m_sepet;
    QPointer<TSepetSayfasi> m_sayfa;
    bool m_tuslarKuruldu = false;
};
