#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>

// The average-due-date calculator's logic ("Vade Tarihi Hesaplama"): an
// in-memory table of entries, each with its running amount, its running
// weighted average days and the average date. No widget in it.
//
// For the rows up to and including row i:
//   days(r)    = due date - base date in whole days (negative before the base)
//   VD_TOPLAM  = sum of the amounts
//   VD_GUN     = sum(days × amount) / VD_TOPLAM, rounded half to even
//   VD_ORTVADE = base date + VD_GUN days

struct VadeSatiri {
    int keyNo = 0;      // INC_KEYNO: running entry number
    QDate vade;         // VD_VADE
    double tutar = 0;   // VD_TUTAR
    double toplam = 0;  // VD_TOPLAM
    qint64 gun = 0;     // VD_GUN
    QDate ortalamaVade; // VD_ORTVADE
};

// A weighted average of days rounded to the nearest integer, ties to the
// even one (12.5 → 12, 13.5 → 14, -2.5 → -2).
qint64 yuvarlaCifte(double deger);

class TVadeHesap {
public:
    explicit TVadeHesap(const QDate& bugun);

    // A new showing of the window (also "Temizle"): base date today, no
    // rows, sums zero, entry counter 0.
    void ac(const QDate& bugun);

    const QDate& bazTarihi() const { return m_baz; }
    // A new base date; every row is computed again.
    void bazTarihiDegistir(const QDate& baz);

    // Appends a row when the amount is greater than 0; false otherwise.
    bool ekle(const QDate& vade, double tutar);
    // "Satır Sil": removes a row and computes the others again.
    void satirSil(int satir);

    const QList<VadeSatiri>& satirlar() const { return m_satirlar; }
    // The result boxes: with no rows 0, 0 and today.
    double toplam() const { return m_tutarToplami; }
    qint64 ortalamaGun() const;
    QDate ortalamaVade() const;
    // The running sum of days × amount.
    double agirlikliToplam() const { return m_agirlikliToplam; }

private:
    void hesapla();
    void biriktir(VadeSatiri& satir);

    QDate m_bugun;
    QDate m_baz;
    QList<VadeSatiri> m_satirlar;
    int m_sayac = 0;
    double m_tutarToplami = 0;
    double m_agirlikliToplam = 0;
};

// The calculator's grid: "Vade Tarihi", "Tutar", "Toplam", "Gün",
// "Adat Tarihi"; reset whenever the calculator changes (yenile()).
class VadeModeli final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kolon { Vade, Tutar, Toplam, Gun, OrtalamaVade, KolonSayisi };
    explicit VadeModeli(const TVadeHesap& hesap, QObject* parent = nullptr);
    void yenile();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TVadeHesap& m_hesap;
};
