#pragma once

#include "Result.h"
#include "SiparisGonder.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class TProgramUser;
class TProperties;

// The order-info dialog's logic ("Sipariş Bilgi", TfrmSiparisBilgi): the
// shipping types of the customer, which row is chosen first, the details
// shown for a chosen type, the refusal of no choice, and the result. No
// widgets: orders/ui/SiparisBilgiForm.h shows it.
class TSiparisBilgiMantigi {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisBilgiMantigi(Baglanti baglanti, const TProgramUser& user, const TProperties& props);

    struct SevkTipi {
        QString tip;      // SEVK_TIPI, "Sevk Tipi"
        QString aciklama; // SEVK_ACIKLAMA, "Açıklama"
        QString detay;    // SEVK_DETAY, shown in "Son sipariş"
    };
    // "EXEC ap_CariSepetSevkTipiGetir :CARIKOD,:TIP" for the current
    // customer (TIP: the user is a sales representative).
    Result<void> yukle();
    const QList<SevkTipi>& tipler() const { return m_tipler; }
    // No rows: "Sevk Tipi" is a free-text field.
    bool serbestMetin() const { return m_tipler.isEmpty(); }
    // The row chosen when the dialog opens: the first, or the second for
    // the company brands of ikinciSatirFirmalari().
    int ilkSatir() const;
    static const QSet<QString>& ikinciSatirFirmalari();

    // "Bakiye Takibi" shows only with BakiyeTakibi.
    bool bakiyeTakibiGorunur() const;

    // The row whose type starts with the text (case-insensitive), or -1.
    int satirBul(const QString& metin) const;

    // "Tamam": with rows, the first row (position 0) is no choice; without
    // rows, an empty text. No choice shows the caution and answers false
    // (the dialog stays open).
    bool tamamKabul(int satir, const QString& metin) const;
    static QString secimYokMesaji();

    // The dialog's result: the text of "Sevk Tipi"; "BVAR"/"BYOK" only when
    // the balance tracking is shown.
    SiparisBilgisi sonuc(const QString& metin, bool bakiyeTakibiVar) const;

private:
    Baglanti m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    QList<SevkTipi> m_tipler;
};
