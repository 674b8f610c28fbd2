#pragma once

#include "Rapor.h"
#include "Result.h"
#include "SqlHelper.h"
#include "YaslandirmaModelleri.h"

#include <QDate>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class TProgramUser;
class TProperties;

// The overdue-debt warning of the current customer, as order submission
// provides it (it shows its caution itself and never blocks); a failure to
// read the debt is returned. The program fills it in (app/Eklentiler.cpp).
using VadeKontrolu = std::function<Result<void>()>;

// Due dates and ageing of the finance page and the sales-rep page: the
// printed ageing of a customer, the on-screen ageing with its header, the
// pending cheques and bills, and the regional ageing list. No widget in it.
// The figures come from the company's procedures (docs/ageing.md).

// The on-screen ageing's header panel.
struct YaslandirmaBasligi {
    QString kod;                  // the code passed in
    QString isim;                 // @CARIISIM
    QString adres;                // @CARIADRES
    QString il;                   // @CARIL
    QString ilce;                 // @CARIILCE
    QString telefon;              // @CARITEL
    QString mko;                  // @KULL6S
    QString ops;                  // @KULL2S
    QString scl;                  // @KULL3S
    QString notMetni;             // @KULL4S
    int gecikmeGunu = 0;          // @GECIKMEGUN
    QDate odemeVadesi;            // @ODEMEVADE: the acceptable payment date
    QString vadeKontrol;          // @KULL8S
    double vadeKontrolTutari = 0; // @KULL8N
    bool operator==(const YaslandirmaBasligi&) const = default;
};

// What "Kabuledilebilir Gecikme Günü :" shows: the acceptable payment date
// and how many days from today it lies ("16.03.2026 (16 gün geçti)").
QString odemeVadesiMetni(const QDate& odemeVadesi, const QDate& bugun);

class TYaslandirma {
public:
    TYaslandirma(std::function<QSqlDatabase()> baglanti, const TProgramUser& user, const TProperties& props);

    CekSenetModeli& cekSenet() { return m_cekSenet; }
    EkranYaslandirmaModeli& ekran() { return m_ekran; }
    BolgeYaslandirmaModeli& bolge() { return m_bolge; }
    const YaslandirmaBasligi& baslik() const { return m_baslik; }

    // The printed ageing of a customer code. rapor is empty when the
    // customer owes nothing; ciktiHatasi holds a failure reading the day
    // and date outputs (they are then 0 and no date).
    struct RaporSonucu {
        std::optional<Rapor> rapor;
        sql::Error ciktiHatasi;
    };
    Result<RaporSonucu> YaslandirmaRaporu(const QString& cariKodu, const RaporSablonu& sablon);

    // The on-screen ageing of a customer code: the grid and the header.
    // kirmizi is whether the first row is red; without rows the grid and
    // the header are emptied. ciktiHatasi: a failure reading the outputs;
    // bayrakHatasi: a red flag that could not be read (that row is not red).
    struct EkranSonucu {
        bool kirmizi = false;
        sql::Error ciktiHatasi;
        QString bayrakHatasi;
    };
    Result<EkranSonucu> EkranYaslandirma(const QString& cariKodu);

    // "Getir" of "Beklemedeki Evrak Listesi": the current customer's pending
    // cheques and bills.
    Result<void> CekSenetGetir();
    // The cheques and bills of the current customer due today, in the same
    // grid; the first row's kind, or empty when there are none.
    Result<QString> CekSenetBugun();

    // The cheque and bill warning: nothing unless CekSenetBugunUyari is set;
    // otherwise the documents due today are read into the pending grid and,
    // when there are some, the caution names the first one's kind.
    Result<void> CekSenetUyari();

    // "Yenile" of "Bölge Yaşlandırma Listesi": the representative's code of
    // the login, or every region when it has none.
    Result<void> BolgeYenile();

    // A customer change: the ageing grid and header and the pending
    // documents are emptied.
    void temizle();

    static constexpr int kRaporZamanAsimi = 90;

private:
    std::function<QSqlDatabase()> m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    CekSenetModeli m_cekSenet;
    EkranYaslandirmaModeli m_ekran;
    BolgeYaslandirmaModeli m_bolge;
    YaslandirmaBasligi m_baslik;
};

// The cheque and bill warning's text for the first document's kind.
QString cekSenetUyariMetni(const QString& evrakTipi);

// The printed ageing's report names of the data set, in the order of
// yaslandirmaAlanlari().
QStringList yaslandirmaAlanlari();
QStringList yaslandirmaRaporAdlari();

// The printed ageing's template ("Yaşlandırma Hesapla"): A4, the customer
// in the title, one line per open item, the debt, the days late and the
// acceptable payment date at the end.
RaporSablonu yaslandirmaSablonu();
