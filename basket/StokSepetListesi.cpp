/*
 * Provides the columns and the loader of the read-only list of one product's basket lines.
 * kolonlar() gives the columns the model is built with. yukle() runs ap_StokSepetListesi for one
 * stock code and fills that model from the result.
 */
#include "StokSepetListesi.h"

#include "SqlHelper.h"

namespace stok_sepet_listesi {

// Each entry pairs a result field with its header text and a column width.
QList<KayitModeli::Kolon> kolonlar() {
    return {
        {QStringLiteral("KAYIT_ZAMANI"), QStringLiteral("Tarih"), 130},
        {QStringLiteral("STOK_KODU"), QStringLiteral("Stok Kodu"), 110},
        {QStringLiteral("STOK_ADI"), QStringLiteral("Stok Adı"), 200},
        {QStringLiteral("CARI_ISIM"), QStringLiteral("Cari İsim"), 200},
        {QStringLiteral("MIKTAR"), QStringLiteral("Miktarı"), 70},
        {QStringLiteral("TERMINAL_NO"), QStringLiteral("Terminal No"), 80},
        {QStringLiteral("KAYIT_ID"), QStringLiteral("Kaydeden"), 90},
        {QStringLiteral("PLASIYERMI"), QStringLiteral("Plasiyermi"), 70},
        {QStringLiteral("SP_NOT"), QStringLiteral("Not"), 160},
    };
}

Result<void> yukle(const QSqlDatabase& db, const QString& stokKodu, KayitModeli& model) {
    sql::Query q(db);
    q.prepare(QStringLiteral("EXEC ap_StokSepetListesi :STOKKODU"));
    q.bind(QStringLiteral("STOKKODU"), stokKodu);
    // When exec fails, the query's error is returned and the model is not touched.
    if (!q.exec())
        return q.error();
    return model.yukle(q);
}

} // namespace stok_sepet_listesi
