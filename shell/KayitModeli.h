#pragma once

#include "Result.h"
#include "SqlHelper.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

// A read-only grid model over the rows of one query: a fixed list of columns
// (result column name, caption, width in pixels), the rows read into memory
// from a forward-only query. The grids of the lookup window, the quick
// customer panel and the online customers page derive from it.
class KayitModeli : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Kolon {
        QString alan;   // result column
        QString baslik; // caption
        int genislik = 80;
    };

    explicit KayitModeli(QList<Kolon> kolonlar, QObject* parent = nullptr);

    const QList<Kolon>& kolonlar() const { return m_kolonlar; }

    // Replaces the rows with those of an executed query. Columns the query
    // does not return stay empty. Returns the error of reading the rows.
    Result<void> yukle(sql::Query& query);
    // Replaces the rows (one QVariant per column, in column order).
    void satirlariAyarla(QList<QList<QVariant>> satirlar);
    void temizle();
    // True once rows were loaded (also an empty result); false after temizle.
    bool acikMi() const { return m_acik; }

    // Value of a row's column by column name; invalid when out of range.
    QVariant deger(int satir, const QString& alan) const;
    int kolonIndeksi(const QString& alan) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a value is shown as: amounts ",0.00" in Turkish form, dates
    // dd.MM.yyyy (with the time when it is not midnight), texts as they are.
    static QString gosterim(const QVariant& value);

private:
    QList<Kolon> m_kolonlar;
    QList<QList<QVariant>> m_satirlar;
    bool m_acik = false;
};
