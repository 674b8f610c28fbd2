#pragma once

#include "Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The link to the distributor's ERP: a kernel opens a company for a branch;
// the company gives documents (customer orders, dispatch notes), a query
// object and printing. Every use opens the kernel and the company, works,
// and closes both (ErpIslemleri.h), also after an error. Every call that
// can fail returns the ERP's text as a Result's error.
//
// SqlErpLink (SqlErpLink.h) is our binding: it writes the ERP's tables on the
// company connection, inside the caller's transaction. A setting picks the
// binding (erpBaglantisi), so another ERP binding can replace it without
// touching the callers.
namespace erp {

// Document types as the ERP counts them.
enum class BelgeTipi : int {
    Irsaliye = 2, // outgoing dispatch note
    Siparis = 7,  // customer order
};

// An ERP document number: 15 characters (series text plus a zero-padded
// counter, or typed).
inline constexpr int BelgeNoUzunlugu = 15;

// What opening a company passes.
struct SirketBilgisi {
    int vtTipi = 0;
    QString sirket;                                   // company database (settings AktarimSirketi)
    QString vtKullanici = QStringLiteral("TEMELSET"); // database user
    QString vtSifre;                                  // database password (empty)
    QString kullanici;                                // ERP user (TicarisetUser)
    QString sifre;                                    // ERP password (TicarisetPassword)
    int sube = 0;                                     // branch code
};

// The header of a document, by role.
struct BelgeBasligi {
    QString belgeNo;                   // empty: numbered from `seri` at save
    QString seri;                      // the series a number came from (GetFaturaNo)
    QString cariKod;                   // customer code
    std::array<QDateTime, 5> tarihler; // the five date fields
    QDateTime kayitTarihi;             // the further date field (record time)
    bool kdvDahil = false;             // prices include VAT
    // Pricing: condition-based calculation (the two document-level calls),
    // else the plain option.
    bool kosulluHesap = false;
    QString plasiyerKodu;
    QString aciklama;                      // header description
    std::array<QString, 14> ekAciklamalar; // supplementary texts 1..14
    std::optional<double> nakliyeTutari;   // freight amount
    QString ozelBayrak;                    // the per-client header flag ("E"), empty: not written
    QString projeKodu;
};

// A line, by role.
struct BelgeSatiri {
    QString stokKodu;
    double miktar = 0;
    int depoKodu = 0;
    double fiyat = 0;     // the two price fields
    double cariFiyat = 0; // customer price
    double kdvOrani = 0;
    std::array<double, 6> iskontolar{}; // line discounts 1..6, per cent
    double brutFiyat = 0;
    double netFiyat = 0;
    std::array<double, 2> kosulDegerleri{}; // condition-priced lines
    QString aciklama;                       // line note
    QString projeKodu;
    // Dispatch note lines: the order line they deliver.
    QString siparisNo;
    int siparisKontrolNo = 0;
    QDate vadeTarihi;
    int odemeGunu = 0;
};

// The ERP's view of a line: what it computed for it.
struct SatirGorunumu {
    double fiyat = 0;
    double cariFiyat = 0;
    std::array<double, 2> kosulDegerleri{}; // the condition-priced view only
};

class Belge {
public:
    virtual ~Belge() = default;
    virtual BelgeTipi tip() const = 0;
    virtual BelgeBasligi& baslik() = 0;
    // The next free number of a series for this document type (15
    // characters). It becomes final only when the document is saved.
    virtual Result<QString> sonrakiNumara(const QString& seri) = 0;
    // A new line for a product; the caller fills it.
    virtual BelgeSatiri& satirEkle(const QString& stokKodu) = 0;
    virtual int satirSayisi() const = 0;
    virtual BelgeSatiri& satir(int sira) = 0;
    // The ERP's view of the line at position sira (from 0): the plain or
    // the condition-priced variant.
    virtual Result<SatirGorunumu> satirGorunumu(int sira, bool kosullu) = 0;
    // Stores the document; returns the final number (also in the header).
    // A number from a series that another save took is replaced by the next
    // free one; a typed number in use is refused.
    virtual Result<QString> kaydet() = 0;
};

class Sirket {
public:
    virtual ~Sirket() = default;
    virtual int sube() const = 0;
    virtual std::unique_ptr<Belge> yeniBelge(BelgeTipi tip) = 0;
    // The query object: the field of the first row a query returns, as text
    // (empty without a row). Values are bound to :NAME placeholders.
    virtual Result<QString> sorguAlani(const QString& sorgu, const QString& alan,
                                       const QVariantMap& degerler = {}) = 0;
    // The query object: a statement applied to the ERP data; the rows it
    // changed. The ERP's short table names (SIPATRA, STHAR, ...) are
    // accepted.
    virtual Result<int> calistir(const QString& komut, const QVariantMap& degerler = {}) = 0;
    // The print object: prints a saved document.
    virtual Result<void> yazdir(BelgeTipi tip, const QString& belgeNo, const QString& cariKod) = 0;
};

class Kernel {
public:
    virtual ~Kernel() = default;
    virtual Result<std::unique_ptr<Sirket>> sirketAc(const SirketBilgisi& bilgi) = 0;
};

// Makes a kernel; the binding the setting picks (erpBaglantisi).
using KernelFabrikasi = std::function<Result<std::unique_ptr<Kernel>>()>;

// An ERP error with its text, as the link's calls return it.
sql::Error hata(const QString& metin);

} // namespace erp
