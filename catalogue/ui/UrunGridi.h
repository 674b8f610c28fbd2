#pragma once

#include "UrunModeli.h"

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class KontrolDurumDeposu;
class TProperties;
#include <optional>

// Draws a product grid's cells from UrunModeli's roles: the icon of a coded
// value, the colours of a balance cell, the row style (campaign: bold on
// white; colour styles 1..3: the server's colours), bold columns, and the
// picture itself in the catalogue view.
class UrunHucreCizici : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The backgrounds of the colour styles (none: the default colour).
    std::optional<QColor> renk1, renk2, renk3;
    // The picture column shows the picture itself (200 wide), not its icon.
    bool katalogGorunum = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A product grid: read-only rows, headers 35 high with their caption as the
// hint, alternating row colours, the hint of a cell when the pointer rests
// on it (10 seconds; a failing hint query goes to the error handler), Enter
// and double-click reported with the row and what the cell asks for. The
// search page and the basket page use it over their own model.
class TUrunGridi : public QTableView {
    Q_OBJECT
public:
    explicit TUrunGridi(UrunModeli* model, QWidget* parent = nullptr);

    UrunModeli* urunModeli() const { return m_model; }
    UrunHucreCizici* cizici() const { return m_cizici; }
    // The settings' grid colours: odd rows FP_GridFirstColor, even rows
    // FP_GridNextColor, the selected row FP_GridActiveColor with
    // FP_GridActiveTextColor, and the row styles' backgrounds RENK1..3.
    void renkleriUygula(const TProperties& p);
    // Hides the columns marked hidden, shows the others, sets the widths:
    // a column the user widened (or whose width a saved layout restored)
    // keeps that width through new results and hiding and showing, the
    // others take their design width.
    void kolonlariUygula();
    // The width of every column by object name: the user's or restored
    // width, a hidden column's last visible one, else the design width.
    QHash<QString, int> kolonGenislikleri() const;
    // Restores widths by object name (names the grid does not have and
    // widths below 1 are ignored) and applies them.
    void setKolonGenislikleri(const QHash<QString, int>& genislikler);
    // Keeps the column widths in the store of control states under the
    // grid's name (layout/GridDuzeni.h): restored now, saved at the close.
    void duzeniBagla(KontrolDurumDeposu& depo, const QString& gridAdi);
    // Where a failing hint query goes (default: sorguHatasiBildir).
    void setHataIsleyici(std::function<void(const sql::Error&)> isleyici) { m_hata = std::move(isleyici); }
    // The row the user is on; -1 none.
    int seciliSatir() const;
    // The hint of a cell as shown ("\r" as a line break); for tests.
    QString ipucuMetni(const QModelIndex& index);

signals:
    void enterBasildi(int satir);
    void ciftTiklandi(CiftTiklama ne, int satir);

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UrunModeli* m_model;
    UrunHucreCizici* m_cizici;
    std::function<void(const sql::Error&)> m_hata;
    QHash<QString, int> m_genislikler; // widths the user set, by column name
    bool m_kolonlarUygulaniyor = false;
};
