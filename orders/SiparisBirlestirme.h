#pragma once

#include "ErpLink.h"
#include "KayitModeli.h"
#include "Rapor.h"
#include "Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TProgramUser;
class TProperties;

// The order merge ("Sipariş Birleştirme", TfrmSiparisBirlestirme) without its
// widgets: the open lines of one ERP order, of all open ERP orders of a
// customer, or of those with a pending "SEVK" balance operation; the
// selection's sum; the selected lines written as one ERP dispatch note
// ("İrsaliye Oluştur") in one transaction of the company connection; the
// print through the ERP or the order control form.
//
// Every statement runs on the company connection; the ERP's tables and
// views are reached there by their synonyms, and the ERP link writes the
// note on the same connection, so the note, the closed balance operations
// and the staging clean-up commit together or not at all.
class TSiparisBirlestirme {
public:
    using Baglanti = std::function<QSqlDatabase()>;

    struct Baglantilar {
        Baglanti sirket;          // the company connection
        erp::KernelFabrikasi erp; // the ERP binding
        // Prints the order control form (the print dialog or a preview).
        std::function<Result<void>(const Rapor&)> raporYazdir;
        // The program's clock: "Tarih" and the note's record time.
        std::function<QDateTime()> simdi;
    };

    TSiparisBirlestirme(Baglantilar b, const TProgramUser& user, const TProperties& props);
    ~TSiparisBirlestirme();

    // Called when "İrsaliye Oluştur" changes a field while it runs (the
    // series number taken, the saved number), so the window shows it
    // before the messages.
    void setAlanlarDegisti(std::function<void()> f) { m_alanlarDegisti = std::move(f); }

    // ---- the window's fields
    QString SiparisNo;            // "Sipariş No": an ERP order number
    QString CariKodu;             // "Cari Kodu"
    QString SubeKodu;             // "Şube Kodu": the chosen branch code
    bool bakiyeIslemleri = false; // "Sipariş Bakiye İşlemlerindekini getir"
    QString IrsaliyeNo;           // "İrsaliye No": 15 characters or empty
    QDate Tarih;                  // "Tarih": the dispatch date
    bool Basim = false;           // "Basım": print after creation
    QString Seri;                 // the series of the dispatch note numbers

    // Opening: "Tarih" today, "Basım" = IsPrintCheck, the series = SeriNo,
    // the branch list (the first entry chosen).
    Result<void> ac();
    const QStringList& subeler() const { return m_subeler; }

    // Where the cursor goes after a step.
    enum class Odak { Yok, SiparisNo, CariKodu, IrsaliyeNo };

    // Editing "Sipariş No" or "Cari Kodu" closes the line list.
    void listeyiKapat();
    // Leaving "Sipariş No": its customer into "Cari Kodu" and the cursor
    // there (Odak::CariKodu); an unknown order keeps the cursor in it
    // (Odak::SiparisNo); an empty field does nothing (Odak::Yok). The typed
    // text is taken literally (% and _ match only themselves).
    Result<Odak> siparisNoBirakildi();
    // Leaving "Cari Kodu": the customer check (condition pricing and the
    // representative, kept for the note); an unknown customer keeps the
    // cursor in it.
    Result<Odak> cariKoduBirakildi();
    // The customer check's row for the current customer, when it was found.
    bool cariBulundu() const { return m_cariBulundu; }
    bool isKosul() const { return m_isKosul; }
    const QString& cariPlasiyerKodu() const { return m_plasiyerKodu; }

    // "Stokları Getir": the lines of the order, else of the customer (with
    // a pending "SEVK" operation when bakiyeIslemleri), then the order's
    // supplementary texts. An empty customer: Odak::CariKodu, nothing read.
    Result<Odak> stoklariGetir();
    KayitModeli& satirlar() const { return *m_satirlar; }
    // The supplementary texts ACIK1..14 of the first line's order, when found.
    const std::optional<std::array<QString, 14>>& ekAciklamalar() const { return m_ekAciklamalar; }

    // The grid's columns, in their fixed order; hidden ones flagged.
    static QList<KayitModeli::Kolon> kolonlar();
    static bool gizliKolon(int kolon);

    // "Seçilenlerin Tutarı : " + the sum of NETTUTAR of the rows, "0.00".
    double secilenTutar(const QList<int>& secilenler) const;
    QString secimMetni(const QList<int>& secilenler) const;

    // "İrsaliye Oluştur" for the selected rows, in selection order.
    enum class Sonuc {
        Odak,        // a field check moved the cursor (odak), no message
        Uyarildi,    // a caution about the selection or the quantities
        Vazgecildi,  // the question answered "Hayır"
        Durduruldu,  // the ERP could not be opened (its own message)
        Hata,        // rolled back, the error shown
        Olusturuldu, // the note is stored (printed when asked)
    };
    struct Olusturma {
        Sonuc sonuc = Sonuc::Odak;
        Odak odak = Odak::Yok;
        QString irsaliyeNo; // the saved note's number
    };
    Olusturma irsaliyeOlustur(const QList<int>& secilenler);

    // The order control form of a dispatch note: header, lines in shelf
    // order, the delivered orders' numbers, the notes. No note: the caution
    // "Sipariş bulunamadı tekrar kontrol ediniz..." and no report.
    Result<std::optional<Rapor>> kontrolFormu(const QString& irsaliyeNo, const QString& cariKod);

    // The texts shown.
    static QString satirSecinMesaji();
    static QString stokYokMesaji();
    static QString soru();
    static QString basariMesaji();

private:
    Result<void> satirlariOku(QSqlDatabase& db, const QString& sorgu, bool islemli);
    Result<void> ekAciklamalariOku(QSqlDatabase& db);
    Result<QString> olustur(QSqlDatabase& db, erp::Sirket& sirket, const QList<int>& secilenler,
                            bool* numaraHatasi);
    Result<void> yazdir(erp::Sirket& sirket, const QString& no, const QString& cari);
    void sifirla();
    QDateTime simdi() const;

    Baglantilar m_b;
    const TProgramUser& m_user;
    const TProperties& m_props;
    QStringList m_subeler;
    std::unique_ptr<KayitModeli> m_satirlar;
    bool m_islemli = false; // the lines came with their balance operations
    std::optional<std::array<QString, 14>> m_ekAciklamalar;
    bool m_cariBulundu = false;
    bool m_isKosul = false;
    QString m_plasiyerKodu;
    std::function<void()> m_alanlarDegisti;
};

// The literal form of a typed text for a LIKE pattern: %, _ and [ match
// only themselves.
QString likeDegismez(const QString& metin);
