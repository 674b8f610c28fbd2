#pragma once

#include "FinansModelleri.h"
#include "Rapor.h"
#include "Result.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QUrl>

#include <functional>
#include <optional>

class TProperties;

// The invoice-detail window's logic (TFrmFaturaDetay): the header, the extra
// fields and the lines of one invoice, its print and its e-document. ERP
// texts are shown with the Turkish letters mapped back.

// GCKOD and BGTIP of the lines of an invoice kind (FTIRSIP).
struct SatirAnahtari {
    QString gckod;
    QString bgtip;
};
SatirAnahtari satirAnahtari(const QString& ftirsip);

// The cargo number of an invoice number: its last six characters (all of
// a shorter one).
QString kargoNumarasi(const QString& faturaNo);

class TFaturaDetay {
public:
    TFaturaDetay(std::function<QSqlDatabase()> baglanti, const TProperties& props, QString faturaNo,
                 QString cariKodu, QDateTime tarih);

    // Opens the header, the lines and the extra fields. No header row: the
    // boxes stay empty (bulundu() false) and no lines are read.
    Result<void> ac();

    bool bulundu() const { return m_baslik.has_value(); }
    // A header field by name (ERP texts with the letters mapped back); empty when none.
    QVariant baslik(const QString& alan) const;
    // ACIK1..ACIK4 of the extra fields, mapped back.
    QString ek(int n) const { return m_ek.value(n - 1); }
    // "Ara Toplam": GENELTOPLAM − KDV.
    double araToplam() const;
    // "E-Belge Getir" is shown.
    bool eBelgeVar() const;
    FaturaSatirModeli& satirlar() { return m_satirlar; }

    // "Basım Yap": the invoice print, YaziIle = "YALNIZ : " + the total in words.
    Result<Rapor> basim(const RaporSablonu& sablon, const QString& cariIsim) const;
    // "E-Belge Getir": the viewer's address for a sales invoice (FTIRSIP
    // "1"); none for other kinds or an invoice without an e-document row.
    Result<std::optional<QUrl>> eBelgeAdresiGetir(const QString& numara);

    const QString& faturaNo() const { return m_faturaNo; }

private:
    std::function<QSqlDatabase()> m_baglanti;
    const TProperties& m_props;
    QString m_faturaNo;
    QString m_cariKodu;
    QDateTime m_tarih;
    std::optional<QSqlRecord> m_baslik;
    QStringList m_ek;
    FaturaSatirModeli m_satirlar;
};
