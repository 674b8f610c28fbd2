#pragma once

#include "ErpLink.h"

#include <QSqlDatabase>

class Rapor;

// Our ERP binding: the ERP's tables written and read on the company
// connection (the ERP's tables are reached there by synonyms), inside the
// caller's transaction, so a transfer's ERP document and the company's own
// rows commit together or not at all.
//
// - Customer orders (type 7): TBLSIPAMAS (FTIRSIP '6'), TBLSIPATRA (control
//   numbers 1..n), TBLFATUEK.
// - Dispatch notes (type 2): TBLFATUIRS and TBLSTHAR (FTIRSIP '3'; each
//   line keeps its order number and control number), TBLFATUEK. A note
//   raises the delivered quantity of the order lines (FIRMA_DOVTUT), lowers
//   the ERP's stock, and refuses to deliver more than is open.
// - Texts go into the ERP in its single-byte letter form (Ş as Þ, ...) and
//   come back with real Turkish letters.
// - Numbers: the series text plus a zero-padded counter, 15 characters;
//   final at save. A unique key on branch, kind and number is the last
//   guard.
namespace erp {

struct SqlErpAyarlari {
    // The company connection.
    std::function<QSqlDatabase()> baglanti;
    // Prints a document's report: the default printer, else a PDF in the
    // folder of the settings. Empty: printing fails with a message.
    std::function<Result<void>(const Rapor&)> yazici;
    // Test seam: asked before each step of a save ("baslik", "satir:1",
    // "satir:2", ...); an error stops the save there.
    std::function<Result<void>(const QString& adim)> adimKontrolu;
};

KernelFabrikasi sqlErpFabrikasi(SqlErpAyarlari ayarlar);

// The binding the setting names ("sql", the default, is SqlErpLink); an
// unknown name gives a kernel factory that fails with a clear text.
KernelFabrikasi erpBaglantisi(const QString& ad, SqlErpAyarlari ayarlar);

} // namespace erp
