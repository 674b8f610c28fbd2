#pragma once

#include "MusteriSecim.h"

#include <QDialog>

class QLineEdit;

// "Müşteri Bilgileri": the current customer's title, address, province and
// district, and telephone in read-only fields; "Tamam" closes it.
// Fields: unvanLineEdit, adresLineEdit, ilIlceLineEdit, telefonLineEdit.
class TfrmMusteriBilgileri : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMusteriBilgileri(const MusteriBilgileri& bilgi, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
