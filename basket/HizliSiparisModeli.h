#pragma once

#include "HizliSiparis.h"

#include <QAbstractTableModel>

// The quick order's preview grid: one row per input line, its state, the
// product found, prices and stock, the quantity to write, the carton and
// warning choices, and why a line is not added. The entered code and
// quantity are editable (a changed code is looked up again), as are the
// carton and warning check boxes; everything else is read-only.
class THizliSiparisModeli : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kolon {
        SatirNo,
        GirilenKod,
        GirilenMiktar,
        Durum,
        Aciklama,
        StokKodu,
        StokAdi,
        Marka,
        ListeFiyati,
        NetFiyat,
        StokDurumu,
        Miktar,
        Koli,
        UyariOnayi,
        KolonSayisi
    };

    explicit THizliSiparisModeli(THizliSiparis& mantik, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // After the logic changed outside the model (a lookup, "Sepete Ekle",
    // a choice for all lines).
    void yenile();
    THizliSiparis& mantik() { return m_mantik; }

signals:
    // A lookup of a changed code failed on the server.
    void hataOldu(const sql::Error& hata);

private:
    THizliSiparis& m_mantik;
};
