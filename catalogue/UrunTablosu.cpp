/*
 * Stores query rows column by column. satirEkle appends one row across every column, sending each
 * value by the column's kind into a double vector, a shared UTF-16 character buffer with a per-row
 * start and length, or a QByteArray vector, and it sets a per-row NULL bit. Text columns reuse an
 * earlier identical text's characters through a hash, until the first 256 rows show too many
 * distinct values. The readers call bosMu first, so out-of-range or NULL cells give empty values,
 * and deger, metin and sayi convert between kinds. ekle goes through satirEkle, temizle keeps each
 * column's kind, and bellek and hamBoyut report sizes.
 */
#include "UrunTablosu.h"

#include <QDateTime>

namespace {

// After this many rows a text column that repeats too few of its values
// stops looking them up (codes and names are nearly all different).
constexpr int kOrtakDeneme = 256;

} // namespace

// A kind missing from a shorter turler list defaults to Metin through value(i, ...), so every name
// still gets a column at the same index.
UrunTablosu::UrunTablosu(QStringList adlar, QList<Tur> turler)
    : m_adlar(std::move(adlar)) {
    m_kolonlar.resize(std::size_t(m_adlar.size()));
    for (qsizetype i = 0; i < m_adlar.size(); ++i)
        m_kolonlar[std::size_t(i)].tur = turler.value(i, Tur::Metin);
}

// Boolean, integer and floating SQL types become Sayi, byte arrays become Ikili, and QDate and
// QDateTime become Tarih. Every other type, text included, falls to Metin.
UrunTablosu::Tur UrunTablosu::turu(QMetaType tip) {
    switch (tip.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Tur::Sayi;
    case QMetaType::QByteArray:
        return Tur::Ikili;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Tur::Tarih;
    default:
        return Tur::Metin;
    }
}

// A linear scan that returns the first name equal to ad when case is ignored, so with duplicate
// names the earlier column wins.
int UrunTablosu::kolonIndeksi(QStringView ad) const {
    for (qsizetype i = 0; i < m_adlar.size(); ++i)
        if (m_adlar.at(i).compare(ad, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Called once per column for each row, before m_satir is incremented, so at most one new 64-bit
// word is ever needed. For row 64, 1*64 <= 64 adds the second word. New words start at zero, so
// only NULL rows need a bit written.
void UrunTablosu::bosIsaretle(Kolon& k, bool bos) {
    const std::size_t satir = std::size_t(m_satir);
    if (k.bos.size() * 64 <= satir)
        k.bos.push_back(0);
    if (bos)
        k.bos[satir / 64] |= std::uint64_t(1) << (satir % 64);
}

// While ortakKullan holds, a text equal to an earlier one makes the row point at that text's
// characters, and nothing is appended to karakterler.
void UrunTablosu::metinEkle(Kolon& k, QStringView metin) {
    const auto uzunluk = std::uint32_t(metin.size());
    if (k.ortakKullan) {
        const QString anahtar = metin.toString();
        const auto it = k.ortak.constFind(anahtar);
        if (it != k.ortak.cend()) {
            k.baslar.push_back(*it);
            k.uzunluklar.push_back(uzunluk);
            return;
        }
        k.ortak.insert(anahtar, std::uint32_t(k.karakterler.size()));
        // Checked only when exactly 256 rows are already stored. More than 64 distinct texts by
        // then turn sharing off for good and free the hash. For example, 256 rows with 100
        // distinct codes stop it, while 256 rows of 12 brands keep it. Rows that already share
        // characters keep them.
        if (k.baslar.size() == kOrtakDeneme && k.ortak.size() > kOrtakDeneme / 4) {
            k.ortakKullan = false;
            k.ortak = {};
        }
    }
    k.baslar.push_back(std::uint32_t(k.karakterler.size()));
    k.uzunluklar.push_back(uzunluk);
    k.karakterler.insert(k.karakterler.end(), metin.utf16(), metin.utf16() + metin.size());
}

// A list shorter than the columns gives invalid QVariants for the rest, and these count as NULL.
// m_ham grows by 8 for each non-NULL number or date, by 2 per text character, and by the byte
// count of each binary value.
void UrunTablosu::satirEkle(const QVariantList& degerler) {
    for (std::size_t i = 0; i < m_kolonlar.size(); ++i) {
        Kolon& k = m_kolonlar[i];
        const QVariant v = degerler.value(qsizetype(i));
        const bool bos = v.isNull();
        bosIsaretle(k, bos);
        switch (k.tur) {
        case Tur::Sayi:
            k.sayilar.push_back(bos ? 0.0 : v.toDouble());
            if (!bos)
                m_ham += 8;
            break;
        case Tur::Tarih: {
            const QDateTime t = bos ? QDateTime() : v.toDateTime();
            // A non-NULL value that is not a valid date is stored as 0, and its NULL bit stays
            // clear.
            k.sayilar.push_back(t.isValid() ? double(t.toMSecsSinceEpoch()) : 0.0);
            if (!bos)
                m_ham += 8;
            break;
        }
        case Tur::Metin: {
            const QString s = bos ? QString() : v.toString();
            metinEkle(k, s);
            m_ham += 2 * s.size();
            break;
        }
        case Tur::Ikili:
            k.ikililer.push_back(bos ? QByteArray() : v.toByteArray());
            m_ham += k.ikililer.back().size();
            break;
        }
    }
    // Incremented last, because bosIsaretle uses m_satir as the index of the row being added.
    ++m_satir;
}

// With no columns of its own, the table becomes a copy of parca. Otherwise each of parca's rows is
// read back through the accessors and added again by column position, so parca's columns must
// match in order and kind.
void UrunTablosu::ekle(const UrunTablosu& parca) {
    if (m_kolonlar.empty()) {
        *this = parca;
        return;
    }
    QVariantList satir;
    for (int r = 0; r < parca.satirSayisi(); ++r) {
        satir.clear();
        for (int c = 0; c < parca.kolonSayisi(); ++c) {
            if (parca.bosMu(r, c))
                satir << QVariant();
            else if (parca.tur(c) == Tur::Sayi || parca.tur(c) == Tur::Tarih)
                satir << parca.deger(r, c);
            else if (parca.tur(c) == Tur::Ikili)
                satir << parca.ikili(r, c);
            else
                satir << parca.metin(r, c);
        }
        satirEkle(satir);
    }
}

// Kolon{} also resets ortakKullan to true, so a cleared column tries sharing again. Names and
// kinds survive.
void UrunTablosu::temizle() {
    for (Kolon& k : m_kolonlar) {
        const Tur tur = k.tur;
        k = Kolon{};
        k.tur = tur;
    }
    m_satir = 0;
    m_ham = 0;
}

bool UrunTablosu::bosMu(int satir, int kolon) const {
    // An out-of-range row or column reads as NULL. This is what lets sayi, metin, ikili and deger
    // return empty values instead of indexing past the vectors.
    if (satir < 0 || satir >= m_satir || kolon < 0 || kolon >= kolonSayisi())
        return true;
    const Kolon& k = m_kolonlar[std::size_t(kolon)];
    return (k.bos[std::size_t(satir) / 64] >> (std::size_t(satir) % 64)) & 1;
}

double UrunTablosu::sayi(int satir, int kolon) const {
    if (bosMu(satir, kolon))
        return 0.0;
    const Kolon& k = m_kolonlar[std::size_t(kolon)];
    if (k.tur == Tur::Sayi)
        return k.sayilar[std::size_t(satir)];
    if (k.tur == Tur::Metin)
        return metin(satir, kolon).toDouble();
    return 0.0;
}

QString UrunTablosu::metin(int satir, int kolon) const {
    if (bosMu(satir, kolon))
        return {};
    const Kolon& k = m_kolonlar[std::size_t(kolon)];
    switch (k.tur) {
    case Tur::Metin: {
        const std::size_t r = std::size_t(satir);
        // The buffer holds char16_t, the same 16-bit layout as QChar, so the text is built
        // straight from the row's start and length.
        return QString(reinterpret_cast<const QChar*>(k.karakterler.data() + k.baslar[r]),
                       qsizetype(k.uzunluklar[r]));
    }
    case Tur::Sayi:
        // Up to 15 significant digits, so 0.1 prints as 0.1 rather than as its full binary
        // expansion.
        return QString::number(k.sayilar[std::size_t(satir)], 'g', 15);
    case Tur::Tarih:
        return deger(satir, kolon).toDateTime().toString(Qt::ISODate);
    case Tur::Ikili:
        return {};
    }
    return {};
}

QByteArray UrunTablosu::ikili(int satir, int kolon) const {
    if (bosMu(satir, kolon) || m_kolonlar[std::size_t(kolon)].tur != Tur::Ikili)
        return {};
    return m_kolonlar[std::size_t(kolon)].ikililer[std::size_t(satir)];
}

QVariant UrunTablosu::deger(int satir, int kolon) const {
    if (bosMu(satir, kolon))
        return {};
    switch (tur(kolon)) {
    case Tur::Sayi:
        return sayi(satir, kolon);
    case Tur::Tarih:
        // Tarih cells hold milliseconds as a double, and converting back to qint64 restores the
        // stored instant.
        return QDateTime::fromMSecsSinceEpoch(
            qint64(m_kolonlar[std::size_t(kolon)].sayilar[std::size_t(satir)]));
    case Tur::Ikili:
        return ikili(satir, kolon);
    case Tur::Metin:
        return metin(satir, kolon);
    }
    return {};
}

// An estimate. It counts vector capacities rather than sizes, a fixed 48 bytes plus two per key
// character for each hash entry, and each QByteArray's object and data.
qint64 UrunTablosu::bellek() const {
    qint64 n = qint64(sizeof(*this)) + qint64(m_kolonlar.capacity() * sizeof(Kolon));
    for (const Kolon& k : m_kolonlar) {
        n += qint64(k.sayilar.capacity() * sizeof(double));
        n += qint64(k.baslar.capacity() * sizeof(std::uint32_t));
        n += qint64(k.uzunluklar.capacity() * sizeof(std::uint32_t));
        n += qint64(k.karakterler.capacity() * sizeof(char16_t));
        n += qint64(k.bos.capacity() * sizeof(std::uint64_t));
        // A hash node: the key (a text's header and characters) and the value.
        for (auto it = k.ortak.cbegin(); it != k.ortak.cend(); ++it)
            n += 48 + 2 * it.key().size();
        for (const QByteArray& b : k.ikililer)
            n += qint64(sizeof(QByteArray)) + b.size();
    }
    return n;
}
