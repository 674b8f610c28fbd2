#pragma once

#include "UrunEylemleri.h"
#include "UrunKolonlari.h"
#include "UrunSunumu.h"
#include "UrunTablosu.h"

#include <QAbstractTableModel>

#include <functional>

// The product grid's model: the grid's columns (UrunKolonlari.h) over the
// rows of a product result (UrunTablosu). Rows are added while a result
// loads (ekle), so a grid shows the first rows at once. The basket grid
// derives from it over its own columns and rows, so both grids follow one
// set of rules (UrunSunumu). It holds no widget
// types: colours, icons and the row style are given as keys in the roles
// below, and the grid view (catalogue/ui) draws them. Hints run queries, so
// they are not a role: the view asks ipucu() when the pointer rests on a cell.
class UrunModeli : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Rol {
        DegerRolu = Qt::UserRole + 1, // the value as the result gave it (double, text, bytes)
        IkonRolu,                     // QString: the icon key (UrunSunumu::ikonAnahtari), empty: none
        IkonTablosuRolu,              // int: IkonTablosu of the column
        ZeminRolu,                    // uint 0xRRGGBB: a balance cell's background; invalid: default
        YaziRengiRolu,                // uint 0xRRGGBB: a balance cell's text colour
        SatirStiliRolu,               // int: SatirStili of the row
        KalinRolu,                    // bool: the column is bold on white
        ResimRolu,                    // QByteArray: the picture (catalogue view)
    };

    explicit UrunModeli(QList<UrunKolonu> kolonlar, QObject* parent = nullptr);

    const QList<UrunKolonu>& kolonlar() const { return m_kolonlar; }
    // Changes captions, bindings and visibility (company-brand variations,
    // column settings); the rows stay.
    void setKolonlar(QList<UrunKolonu> kolonlar);
    UrunSunumu& sunum() { return m_sunum; }
    const UrunSunumu& sunum() const { return m_sunum; }

    // ---- the result
    // Opens an empty result with these columns (the rows follow with ekle).
    void ac(const QStringList& sonucKolonlari, const QList<UrunTablosu::Tur>& turler);
    void ekle(const UrunTablosu& parca);
    // Replaces the result with a whole table at once (a result read in one go).
    void doldur(UrunTablosu tablo);
    // What a spreadsheet export calls before it reads the rows
    // (shell/GridRolleri.h, grid::TumunuYukleYontemi): while a result still
    // loads, waits for the rest. The loading side sets how.
    Q_INVOKABLE void tumunuYukle();
    void setTumunuYukleyici(std::function<void()> bekle) { m_tumunuYukle = std::move(bekle); }
    // Closes the result: no rows, no columns (the grid's columns stay).
    void kapat();
    bool acikMi() const { return m_acik; }
    const UrunTablosu& tablo() const { return m_tablo; }

    // A row's value of a result column; invalid when missing or NULL.
    QVariant deger(int satir, const QString& alan) const;
    SatirDegeri satirDegeri(int satir) const;
    Urun urun(int satir) const;
    int satirBul(const QString& stokKodu) const;

    // The hint of a cell (it may run a query).
    Result<QString> ipucu(const QModelIndex& index) const;
    CiftTiklama ciftTiklama(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void eslestir();

protected:
    QVariant hamDeger(int satir, int kolon) const;

private:
    QList<UrunKolonu> m_kolonlar;
    QList<int> m_sonucKolonu; // per grid column: the result column, -1 none
    UrunTablosu m_tablo;
    UrunSunumu m_sunum;
    int m_stokKodu = -1, m_stokAdi = -1, m_fabrika = -1;
    bool m_acik = false;
    std::function<void()> m_tumunuYukle;
};
