/*
 * Builds the quick customer dock and the "Online Müşteri" dock on first use and only shows them on
 * later uses. kaydet ties goster to the HizliCariPaneli start-up step; goster tabs both docks
 * together at the left and refills the panel with the "Tümü" filter each time.
 */
#include "HizliCariEklentisi.h"

#include "DataListeModul.h"

HizliCariEklentisi::HizliCariEklentisi(QMainWindow* pencere)
    : m_pencere(pencere) {}

// QPointer becomes null when the main window has already destroyed a dock, so these deletes are
// then no-ops.
HizliCariEklentisi::~HizliCariEklentisi() {
    delete m_panelDock;
    delete m_onlineDock;
}

void HizliCariEklentisi::kaydet(EklentiKaydi& kayit) {
    ProgramNesneleri& program = kayit.program();
    // program is captured by reference, so it must still be alive when the step runs.
    kayit.adim(BaslangicNoktasi::HizliCariPaneli, [this, &program] { goster(program); });
}

void HizliCariEklentisi::goster(ProgramNesneleri& program) {
    if (!m_pencere)
        return;
    // Called again for every query, so the widgets always get the company connection of that
    // moment.
    const auto baglanti = [&program] { return program.dm().dbSirket(); };
    if (!m_panelDock) {
        m_panelDock = new QDockWidget(QStringLiteral("Hızlı Cari"), m_pencere);
        m_panelDock->setObjectName(QStringLiteral("hizliCariDock"));
        m_panelDock->setAccessibleName(QStringLiteral("Hızlı Cari"));
        m_panelDock->setFeatures(QDockWidget::DockWidgetMovable);
        m_panel = new TSolPanelCariWidget(baglanti, program.props(), program.user(), program.musteriSecim(),
                                          m_panelDock);
        m_panelDock->setWidget(m_panel);
        m_pencere->addDockWidget(Qt::LeftDockWidgetArea, m_panelDock);

        m_onlineDock = new QDockWidget(QStringLiteral("Online Müşteri"), m_pencere);
        m_onlineDock->setObjectName(QStringLiteral("onlineMusteriDock"));
        m_onlineDock->setAccessibleName(QStringLiteral("Online Müşteri"));
        m_onlineDock->setFeatures(QDockWidget::DockWidgetMovable);
        m_online = new TOnlineMusteriSayfasi(baglanti, program.props(), program.user(), m_onlineDock);
        m_onlineDock->setWidget(m_online);
        m_pencere->addDockWidget(Qt::LeftDockWidgetArea, m_onlineDock);
        // The online dock becomes a tab behind the panel; the raise() below brings the panel's tab
        // to the front.
        m_pencere->tabifyDockWidget(m_panelDock, m_onlineDock);
    }
    m_panelDock->show();
    m_onlineDock->show();
    m_panelDock->raise();
    m_panel->filtrele(TSolPanelCari::Tumu);
}
