#pragma once

#include "RaporSablonlari.h"

#include <QObject>

// Holder of the program's printable report templates, made at program
// entry beside the main window: the account statement and the invoice
// print. A report is made from a template each time it is printed
// (Rapor(tutucu.cariHareketDokumu())), so one print never sees another's
// rows or variables.
class TfrmUser : public QObject {
    Q_OBJECT
public:
    explicit TfrmUser(QObject* parent = nullptr)
        : QObject(parent)
        , m_cariHareket(cariHareketDokumuSablonu())
        , m_fatura(faturaSablonu()) {
        setObjectName(QStringLiteral("frmUser"));
    }
    const RaporSablonu& cariHareketDokumu() const { return m_cariHareket; }
    const RaporSablonu& fatura() const { return m_fatura; }

private:
    RaporSablonu m_cariHareket;
    RaporSablonu m_fatura;
};
