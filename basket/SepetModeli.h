#pragma once

#include "Sepet.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

// The basket grid's model: the listing rows of TSepet, one column per
// basket grid column. The approval cell ("Onay") is a check box and the
// only editable cell; ticking it keeps the change pending until the page
// posts it (the focused column changed, or the page was hidden).
class SepetModeli : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Kolon {
        QString alan;   // listing column
        QString baslik; // caption
        enum Bicim { Metin, Miktar, Fiyat, Maliyet, Oran, TarihSaat, Onay } bicim = Metin;
    };
    // The basket grid's columns in their standard order.
    static const QList<Kolon>& kolonlar();
    static int kolonIndeksi(const QString& alan);

    explicit SepetModeli(const TSepet& sepet, QObject* parent = nullptr);

    // The listing of TSepet changed (after SepetAc): rows anew, pending
    // approval dropped.
    void yenile();

    // The approval ticked or cleared in the grid and not yet written.
    struct BekleyenOnay {
        int inckeyno = 0;
        bool onay = false;
    };
    const std::optional<BekleyenOnay>& bekleyenOnay() const { return m_bekleyen; }
    void bekleyeniBirak() { m_bekleyen.reset(); }
    // Off: the approval cell cannot be ticked (the customer may not order).
    void setOnayDegistirilebilir(bool evet) { m_onayDegistirilebilir = evet; }

    // Footer: sum of the quantities ("T.Miktar", "#,##0.") and line count.
    double toplamMiktar() const;
    static QString toplamMiktarMetni(double miktar);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value shown as text in the column's format.
    static QString gosterim(const QVariant& deger, Kolon::Bicim bicim);

private:
    bool onayli(int satir) const;

    const TSepet& m_sepet;
    std::optional<BekleyenOnay> m_bekleyen;
    bool m_onayDegistirilebilir = true;
};
