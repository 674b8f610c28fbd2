#pragma once

#include "ErpLink.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>

class TProgramUser;
class TProperties;

// Writing a waiting order into the ERP as a customer order: the bulk
// transfer of the incoming-order list ("Netsis'e Aktar ve Yazdır") and the
// order detail window's "Netsis'e Aktar". Both build the same document.
//
// Each order is one transaction on the company connection: the order is
// claimed first (the status update, only while it is still waiting "H"),
// then numbered, written into the ERP and its ERP number stored, then
// committed. A failure anywhere rolls everything back: no ERP row, the order
// still "H", its number free. Printing comes after the commit.
class TSiparisAktarim {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisAktarim(Baglanti baglanti, erp::KernelFabrikasi erp, const TProgramUser& user,
                    const TProperties& props);

    // How one order is written.
    struct Girdi {
        int siparisNo = 0;
        QString belgeNo;         // typed number, or empty
        QString seri;            // series of an empty number (bulk: always SeriNo)
        bool seridenAl = false;  // number from the series when belgeNo is empty
        QDateTime tarih;         // the transfer date
        QString plasiyer;        // empty: the customer card's representative
        QString cevap;           // siparis_yanit
        bool kilitsizMi = false; // only an unlocked order (bulk)
        bool yazdir = false;     // print after the commit
        // Shows the number taken from the series (the window's number field).
        std::function<void(const QString&)> numaraAlindi;
    };

    enum class Durum {
        Aktarildi,
        Atlandi,      // no longer waiting (or locked, in bulk), or not found
        ErpAcilamadi, // kernel or company not opened: its message was shown
        Hata,
    };
    struct Sonuc {
        Durum durum = Durum::Hata;
        QString belgeNo; // the saved number (also the header's number after a failure)
        sql::Error hata;
    };

    // One order, whole or not at all.
    Sonuc aktar(const Girdi& girdi);

    // The bulk transfer of the selected orders, in order. ilerleme(i, n,
    // siparisNo) is asked before each order; false stops the run there
    // (the current order is finished first).
    struct TopluSonuc {
        int aktarilan = 0;
        int atlanan = 0;
        int baslanmayan = 0;
        bool erpAcilamadi = false;
        sql::Error hata; // the error that ended the run
        int hataliSiparis = 0;
    };
    TopluSonuc topluAktar(const QList<qlonglong>& siparisler, const QDateTime& tarih,
                          const std::function<bool(int i, int n, int siparisNo)>& ilerleme);
    static QString ozet(const TopluSonuc& s);

    // The company-brand codes whose orders carry the header flag "E".
    static const QStringList& ozelBayrakFirmalari();
    // Characters 1-100, 101-200 and 201-300 of the order note.
    static std::array<QString, 3> notParcalari(const QString& siparisNot);

    // Test seam: asked at "durum" (the status update) and "commit"; an error
    // stops the transfer there.
    void setAdimKontrolu(std::function<Result<void>(const QString&)> f) { m_adimKontrolu = std::move(f); }

private:
    Result<void> adim(const QString& ad) const {
        return m_adimKontrolu ? m_adimKontrolu(ad) : Result<void>();
    }
    Result<void> belgeyiYaz(erp::Belge& belge, const Girdi& g, const QVariantMap& baslik,
                            const QList<QVariantMap>& satirlar, bool kosullu);

    Baglanti m_baglanti;
    erp::KernelFabrikasi m_erp;
    const TProgramUser& m_user;
    const TProperties& m_props;
    std::function<Result<void>(const QString&)> m_adimKontrolu;
};
