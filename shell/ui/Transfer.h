#pragma once

#include "GirisMantigi.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "Port Kontrol": on showing, one plain TCP connection attempt to the
// presence service (10255) and one to the database port of the server
// address; each result is an "on" or "off" picture beside "QYN Port" and
// "SQL Port". "Tamam" closes it.
//
// Object names: qynPortLabel, sqlPortLabel (the pictures; their
// accessibleName is "açık" or "kapalı"), tamamButton.
class TfrmTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransfer(const TProperties& props, QWidget* parent = nullptr);

    // The probe's port of the presence service (tests use their own).
    void setServisPortu(quint16 port) { m_servisPortu = port; }
    // Runs both probes and shows the result (done once on the first show).
    void kontrolEt();
    const PortDurumu& durum() const { return m_durum; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resimGoster(QLabel* label, bool acik);

    const TProperties& m_props;
    quint16 m_servisPortu = kServisPortu;
    bool m_kontrolEdildi = false;
    PortDurumu m_durum;
    QLabel* m_qyn;
    QLabel* m_sql;
    QPushButton* m_tamam;
};
