#pragma once

#include "Eklenti.h"
#include "SolPanelCari.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

// The quick customer panel and the "Online Müşteri" page of sales
// representatives as a subsystem of the main window. At the start-up point
// HizliCariPaneli (a sales representative with SepetRehber_HizliCari) both
// are docked at the left of the work area, one tab each, and the panel
// lists the representative's customers ("Tümü").
// Objects: hizliCariDock (title "Hızlı Cari"), onlineMusteriDock (title
// "Online Müşteri").
class HizliCariEklentisi final : public Eklenti {
public:
    explicit HizliCariEklentisi(QMainWindow* pencere);
    ~HizliCariEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TSolPanelCariWidget* panel() const { return m_panel; }
    TOnlineMusteriSayfasi* onlineSayfa() const { return m_online; }

private:
    void goster(ProgramNesneleri& program);

    QPointer<QMainWindow> m_pencere;
    QPointer<QDockWidget> m_panelDock;
    QPointer<QDockWidget> m_onlineDock;
    QPointer<TSolPanelCariWidget> m_panel;
    QPointer<TOnlineMusteriSayfasi> m_online;
};
