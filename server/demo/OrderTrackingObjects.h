#pragma once

#include <QDate>

// The demo company's orders to follow (docs/orders.md, "Following orders"):
// orders of the demo dealer in every state with their ERP order lines,
// waiting orders of several customers for the back office, and the ERP's
// account movements (TBLCAHAR) agreeing with every customer's balance.
namespace standin::demo {

class SqliteFile;

// Call after createFinanceObjects and the order tables. Without content
// nothing is written.
void createOrderTrackingContent(SqliteFile& company, SqliteFile& erp, bool withContent, const QDate& today);

} // namespace standin::demo
