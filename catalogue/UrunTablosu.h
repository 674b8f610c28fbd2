#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

// The rows of a product result in a compact column store. A grid of 20,000
// products with 60 columns holds over a million values; one QVariant each
// would cost several times their size. Here a number costs 8 bytes, a text
// 4 bytes of offset plus its characters once per column (repeated values,
// such as brands, units and status codes, are stored once), a NULL one bit.
//
// Rows are added at the end (a loader appends what arrives); columns are
// fixed when the table is made. Names are matched case-insensitively.
class UrunTablosu {
public:
    enum class Tur { Sayi, Metin, Ikili, Tarih };

    UrunTablosu() = default;
    // Columns by name and kind, in result order.
    UrunTablosu(QStringList adlar, QList<Tur> turler);

    int kolonSayisi() const { return int(m_kolonlar.size()); }
    int satirSayisi() const { return m_satir; }
    const QStringList& kolonAdlari() const { return m_adlar; }
    // -1 when the result has no such column.
    int kolonIndeksi(QStringView ad) const;
    Tur tur(int kolon) const { return m_kolonlar[std::size_t(kolon)].tur; }

    // One row's values in column order: numbers (bool, integers, floating,
    // decimal text), texts, binary; a null QVariant is NULL.
    void satirEkle(const QVariantList& degerler);
    // Appends another table's rows (same columns).
    void ekle(const UrunTablosu& parca);
    void temizle();

    bool bosMu(int satir, int kolon) const;
    // A number column's value (0 for NULL and for other kinds).
    double sayi(int satir, int kolon) const;
    // A text column's value (a number column's value as text, empty for NULL).
    QString metin(int satir, int kolon) const;
    QByteArray ikili(int satir, int kolon) const;
    // The value as the query gave its kind: double, QString, QByteArray or
    // QDateTime; invalid for NULL.
    QVariant deger(int satir, int kolon) const;

    // Bytes the table holds, and the bytes of the values themselves (texts
    // as UTF-16, numbers 8, binary as is, NULL nothing).
    qint64 bellek() const;
    qint64 hamBoyut() const { return m_ham; }

    // The kind of a column of a given SQL result type.
    static Tur turu(QMetaType tip);

private:
    struct Kolon {
        Tur tur = Tur::Metin;
        std::vector<double> sayilar;       // Sayi; Tarih as milliseconds since the epoch
        std::vector<std::uint32_t> baslar; // Metin: start of each row's text in karakterler
        std::vector<std::uint32_t> uzunluklar;
        std::vector<char16_t> karakterler;   // every distinct text once
        QHash<QString, std::uint32_t> ortak; // text -> start, while the column repeats values
        std::vector<QByteArray> ikililer;    // Ikili
        std::vector<std::uint64_t> bos;      // one bit per row: NULL
        bool ortakKullan = true;
    };
    void bosIsaretle(Kolon& k, bool bos);
    void metinEkle(Kolon& k, QStringView metin);

    QStringList m_adlar;
    std::vector<Kolon> m_kolonlar;
    int m_satir = 0;
    qint64 m_ham = 0;
};
