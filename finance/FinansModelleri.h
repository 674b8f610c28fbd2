#pragma once

#include "KayitModeli.h"

// The finance page's grids: read-only models over procedure results, with
// each column's display format under grid::BicimRolu so the export and the
// prints show what the grid shows.
class FinansModeli : public KayitModeli {
    Q_OBJECT
public:
    struct Kolon {
        QString alan;
        QString baslik;
        int genislik = 80;
        QString bicim; // ",0.00;-,0.00", "dd.MM.yyyy"; empty: by value
    };
    explicit FinansModeli(const QList<Kolon>& kolonlar, QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the rows by those of a result (query or call) read by column name.
    template <typename Sonuc>
    sql::Error oku(Sonuc& sonuc) {
        QList<QList<QVariant>> satirlar;
        while (sonuc.next()) {
            QList<QVariant> satir;
            satir.reserve(kolonlar().size());
            for (const KayitModeli::Kolon& k : kolonlar())
                satir << sonuc.value(k.alan);
            satirlar << satir;
        }
        if (sonuc.error().isError())
            return sonuc.error();
        satirlariAyarla(std::move(satirlar));
        return {};
    }

    // A row's values by column name, for a report.
    QList<QList<QVariant>> satirlar(const QStringList& alanlar) const;

private:
    QStringList m_bicimler;
};

inline const QString kParaBicimi = QStringLiteral(",0.00;-,0.00");
inline const QString kTarihBicimi = QStringLiteral("dd.MM.yyyy");
// Whole days, grouped.
inline const QString kGunBicimi = QStringLiteral(",0.;-,0.");

// The account movements (ap_CariHareket): the grid's columns 0 to 12 in the
// order the double-click rule counts them, then HAREKET_TURU (hidden).
// "E-Belge" shows "Yazdır" where the value is "Getir".
class CariHareketModeli final : public FinansModeli {
    Q_OBJECT
public:
    enum Kolon {
        Tarih,
        BelgeNo,
        Aciklama,
        PlasiyerKodu,
        VadeTarihi,
        Borc,
        Alacak,
        Bakiye,
        EBelge,
        Kargo,
        Uuid,
        Tip,
        KargoHtml,
        HareketTuru,
    };
    explicit CariHareketModeli(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// "Tarih Aralığı", "Borç" (ap_GetAylikBorc).
class AylikBorcModeli final : public FinansModeli {
    Q_OBJECT
public:
    explicit AylikBorcModeli(QObject* parent = nullptr);
};

// ap_BABS.
class BabsModeli final : public FinansModeli {
    Q_OBJECT
public:
    explicit BabsModeli(QObject* parent = nullptr);
};

// ap_BankaBilgileri.
class BankaModeli final : public FinansModeli {
    Q_OBJECT
public:
    explicit BankaModeli(QObject* parent = nullptr);
};

// The invoice lines of the invoice-detail window; "1.İsk." is the stored
// rate of the first discount, like the other discounts.
class FaturaSatirModeli final : public FinansModeli {
    Q_OBJECT
public:
    explicit FaturaSatirModeli(QObject* parent = nullptr);
};
