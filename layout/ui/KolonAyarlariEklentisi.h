#pragma once

#include "Eklenti.h"
#include "KolonAyarlari.h"

#include <QString>

#include <functional>

class QWidget;

// The column settings in the program: applies them at the start-up point
// GridDuzenleri and after every "Kaydet" of the settings window, which the
// product grid's "Alan Ayarları" opens. The grids that follow the settings
// register in uygulayicilar() (app/Eklentiler.cpp hands them over, since
// layout/ links no grid).
class KolonAyarlariEklentisi final : public Eklenti {
public:
    // Opens the settings window "Ayarlar" over a window; true when it saved.
    // Tests replace it.
    using PencereAcici = std::function<bool(QWidget* ebeveyn)>;

    KolonAyarlariEklentisi() = default;
    void kaydet(EklentiKaydi& kayit) override;

    KolonAyarUygulayicilari& uygulayicilar() { return m_uygulayicilar; }
    // Reads the user's settings row and applies it to every registered grid;
    // a failure goes to the program-wide handler.
    void uygula();
    void setPencereAcici(PencereAcici acici) { m_acici = std::move(acici); }
    // "Alan Ayarları": the window over the grid's window; after "Kaydet" the
    // settings are applied again.
    void ayarlariAc(QWidget* ebeveyn);

private:
    bool pencereAc(QWidget* ebeveyn);

    ProgramNesneleri* m_program = nullptr;
    KolonAyarUygulayicilari m_uygulayicilar;
    PencereAcici m_acici;
};
