#pragma once

#include <QDate>
#include <QString>

// The demo company's due dates and ageing content (sql/finance_ageing.sql):
// the customers' cheques and bills, their extra fields, and the open items
// of the accounts the ageing screens are shown with (docs/ageing.md).
namespace standin::demo {

class SqliteFile;

// Creates the tables; with content, writes the open items of BAYI01,
// BAYI04 (overdue debt exactly at the limit), BAYI05 (no debt) and of the
// representative P01's generated customers (every bucket and beyond 60
// days ahead), the cheques and bills, and the extra fields. Call after
// createCustomerObjects and before the account movements are written.
void createAgeingObjects(SqliteFile& company, bool withContent, const QDate& today);

// Moves the due dates of the pending cheques and bills by the days passed
// since they were last moved, so that a company made days ago still has its
// cheque due today. Called each time the demo databases are served.
void alignChequeDates(const QString& companyPath, const QDate& today);

} // namespace standin::demo
