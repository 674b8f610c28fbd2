#pragma once

#include "GridRolleri.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// A grid model for export and report tests: captions, field names and
// formats per column, values from a function of (row, column) so a large
// model costs no memory. yuklemeParcasi > 0 makes it a still-loading
// model that hands its rows out in parts (canFetchMore/fetchMore).
class OrnekModel : public QAbstractTableModel {
public:
    struct Kolon {
        QString baslik;
        QString alan;
        QString bicim;
    };
    OrnekModel(QList<Kolon> kolonlar, int satirSayisi, std::function<QVariant(int, int)> deger,
               int yuklemeParcasi = 0)
        : m_kolonlar(std::move(kolonlar))
        , m_toplam(satirSayisi)
        , m_yuklenen(yuklemeParcasi > 0 ? std::min(yuklemeParcasi, satirSayisi) : satirSayisi)
        , m_parca(yuklemeParcasi)
        , m_deger(std::move(deger)) {}

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_yuklenen; }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(m_kolonlar.size());
    }
    QVariant data(const QModelIndex& i, int rol) const override {
        const QVariant v = m_deger(i.row(), i.column());
        if (rol == grid::HamDegerRolu)
            return v;
        if (rol == Qt::DisplayRole)
            return v.toString();
        return {};
    }
    QVariant headerData(int k, Qt::Orientation o, int rol) const override {
        if (o != Qt::Horizontal || k < 0 || k >= m_kolonlar.size())
            return {};
        if (rol == Qt::DisplayRole)
            return m_kolonlar.at(k).baslik;
        if (rol == grid::AlanAdiRolu)
            return m_kolonlar.at(k).alan;
        if (rol == grid::BicimRolu)
            return m_kolonlar.at(k).bicim;
        return {};
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && m_yuklenen < m_toplam; }
    void fetchMore(const QModelIndex& p) override {
        if (!canFetchMore(p))
            return;
        const int yeni = std::min(m_toplam, m_yuklenen + m_parca);
        beginInsertRows({}, m_yuklenen, yeni - 1);
        m_yuklenen = yeni;
        endInsertRows();
    }

private:
    QList<Kolon> m_kolonlar;
    int m_toplam;
    int m_yuklenen;
    int m_parca;
    std::function<QVariant(int, int)> m_deger;
};
