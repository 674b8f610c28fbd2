#pragma once

#include "Sepet.h"
#include "UrunModeli.h"

#include <QList>
#include <QString>

#include <optional>

// The basket grid's columns in their standard order. The product grid's
// columns that the basket shows are taken from urunGridiKolonlari() (kind,
// icon table, hint, colours) with the basket's captions; the basket's own
// columns (approval, line note, recorder, time, quantity, pocket discount,
// special price, line totals) follow its listing.
QList<UrunKolonu> sepetGridiKolonlari();

// The basket grid's model: the product grid's model (UrunModeli: icons,
// balance colours, row styles, hints with the basket's differences) over
// the listing rows of TSepet. The approval cell ("Onay") is a check box and
// the only editable cell; ticking it keeps the change pending until the
// page posts it (the focused column changed, or the page was hidden).
class SepetModeli : public UrunModeli {
    Q_OBJECT
public:
    // The index of a column by its listing column (case-insensitive) in
    // the standard order; -1 when the grid does not show it.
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

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool onayKolonu(const QModelIndex& index) const;
    bool onayli(int satir) const;

    const TSepet& m_sepet;
    std::optional<BekleyenOnay> m_bekleyen;
    bool m_onayDegistirilebilir = true;
};
