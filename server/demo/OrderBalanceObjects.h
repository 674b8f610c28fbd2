#pragma once

#include <QDate>

// The demo company's order-balance operations (docs/orders.md, "Order
// balance operations"): open "SEVK" and "IPTAL" decisions on open ERP order
// lines, for the back office's list "Sipariş Bakiye İşlemleri".
namespace standin::demo {

class SqliteFile;

// createOrderTrackingContent calls it after the ERP order lines. Without
// content nothing is written.
void createOrderBalanceContent(SqliteFile& company, SqliteFile& erp, bool withContent, const QDate& today);

} // namespace standin::demo
