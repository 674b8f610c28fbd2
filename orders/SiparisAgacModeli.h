#pragma once

#include "KayitModeli.h"
#include "Result.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QList>
#include <QVariant>

// Orders and their lines as one two-level model: the top-level rows are the
// orders (columns `siparisKolonlari`), the children of an order its lines
// ("Stok Bilgileri", columns `satirKolonlari`), linked by siparis_no. Lines
// of an order that is not listed are left out.
class SiparisAgacModeli : public QAbstractItemModel {
    Q_OBJECT
public:
    SiparisAgacModeli(QList<KayitModeli::Kolon> siparisKolonlari, QList<KayitModeli::Kolon> satirKolonlari,
                      QObject* parent = nullptr);

    const QList<KayitModeli::Kolon>& siparisKolonlari() const { return m_siparisKolonlari; }
    const QList<KayitModeli::Kolon>& satirKolonlari() const { return m_satirKolonlari; }

    using Satirlar = QList<QList<QVariant>>;
    // The rows of an executed query, one value per column in column order.
    static Result<Satirlar> oku(sql::Query& query, const QList<KayitModeli::Kolon>& kolonlar);
    // Replaces the orders and their lines (lines read with satirKolonlari;
    // each goes under the order of its siparis_no).
    void ayarla(Satirlar siparisler, const Satirlar& satirlar);
    void temizle();
    bool acikMi() const { return m_acik; }

    int siparisSayisi() const { return int(m_siparisler.size()); }
    QVariant siparisDegeri(int siparis, const QString& alan) const;
    int satirSayisi(int siparis) const;
    QVariant satirDegeri(int siparis, int satir, const QString& alan) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The orders' captions (the lines' through SiparisSatirBasliklari).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QList<QVariant>> m_siparisler;
    QList<QList<QList<QVariant>>> m_satirlar; // per order
    QList<KayitModeli::Kolon> m_siparisKolonlari;
    QList<KayitModeli::Kolon> m_satirKolonlari;
    bool m_acik = false;
};

// The same model with the lines' captions: the "Stok Bilgileri" grid shows
// it with an order as its root.
class SiparisSatirBasliklari : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit SiparisSatirBasliklari(SiparisAgacModeli& kaynak, QObject* parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SiparisAgacModeli& m_kaynak;
};
