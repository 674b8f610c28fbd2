#pragma once

#include "FinansModelleri.h"

#include <QAbstractTableModel>

// The grids of due dates and ageing: the pending cheques and bills, the
// on-screen ageing, the regional ageing; and the one-row footer that sums
// (or takes the largest of) some columns of a grid.

// A footer value in the footers' notation: "###,##0.00" and
// "###,###,##0.00" grouped with two decimals, "#,###.##" grouped with up to
// two decimals.
QString altBilgiMetni(double deger, const QString& bicim);

// ap_CekSenet / ap_CekSenet_BuGun ("Beklemedeki Evrak Listesi").
class CekSenetModeli final : public FinansModeli {
    Q_OBJECT
public:
    enum Kolon { EvrakTipi, EvrakNo, VadeTarihi, AsilBorclu, Tutar, EvrakBilgi, CiroTarih, CiroIsim, SeriNo };
    explicit CekSenetModeli(QObject* parent = nullptr);
};

// ap_GetYaslandirmaRNK's rows ("Yaşlandırma Hesaplama"): the shown columns,
// then telafi and Kirmizimi (hidden). Whether a row is red is read once per
// load (kirmizilariOku); a value that is no flag counts as not red.
class EkranYaslandirmaModeli final : public FinansModeli {
    Q_OBJECT
public:
    enum Kolon { Tarih, FisNo, Aciklama, Vade, Tutar, Gun, Toplam, Ortalama, Telafi, Kirmizimi };
    // Answers true for a row to be drawn red.
    static constexpr int KirmiziRolu = Qt::UserRole + 0x500;
    explicit EkranYaslandirmaModeli(QObject* parent = nullptr);

    // Reads the red flags of the loaded rows; the text of the first value
    // that could not be read, or empty.
    QString kirmizilariOku();
    bool kirmizi(int satir) const { return m_kirmizi.value(satir, false); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<bool> m_kirmizi;
};

// ap_BolgeYaslandirmaListesi ("Bölge Yaşlandırma Listesi").
class BolgeYaslandirmaModeli final : public FinansModeli {
    Q_OBJECT
public:
    enum Kolon {
        Bolge,
        PlasiyerKodu,
        Il,
        Ilce,
        CariKod,
        CariIsim,
        KosulKodu,
        Vade,
        Bakiye,
        Kilit,
        S1,
        S2,
        S3,
        S4,
        S5,
        S6
    };
    explicit BolgeYaslandirmaModeli(QObject* parent = nullptr);
};

// One row under a grid: for each listed column, the sum or the largest
// value of a source column in the footer's format; other columns empty.
// Follows the source's resets.
class AltBilgiModeli final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Tur { Toplam, EnBuyuk };
    struct Alan {
        int kolon; // the column it is shown under
        Tur tur;
        QString bicim;
        int kaynak = -1; // the source column it is taken from; -1: kolon
    };
    AltBilgiModeli(const QAbstractItemModel& kaynak, QList<Alan> alanlar, QObject* parent = nullptr);

    // The footer's value of a column (0 when none is listed for it).
    double deger(int kolon) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void hesapla();
    const QAbstractItemModel& m_kaynak;
    QList<Alan> m_alanlar;
    QList<double> m_degerler;
};

// The record navigator's moves.
enum class Gezinme { Ilk, OncekiSayfa, Onceki, Sonraki, SonrakiSayfa, Son };
// The row a move goes to from `satir` among `satirSayisi` rows, a page being
// `sayfaBoyu` rows; -1 without rows. Never beyond the first or last row.
int gezinmeHedefi(Gezinme gezinme, int satir, int satirSayisi, int sayfaBoyu);
