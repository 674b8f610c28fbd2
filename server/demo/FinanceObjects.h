#pragma once

#include <QDate>
#include <QString>

// The demo company's finance objects: account movements, e-documents and
// bank accounts (sql/finance_objects.sql) in the company file, invoices
// with their extra fields and lines (sql/finance_erp.sql) in the ERP file.
// The procedures and the function dbo.af_EBelge are T-SQL
// (server/schema/70_finance_procedures.sql).
namespace standin::demo {

class SqliteFile;

// Creates the tables; with content, writes eighteen months of movements up
// to `today` for every customer, summing to its TB_CARIBAKIYE, with an
// ERP invoice for each invoice movement (the open items of TB_CARIACIKKALEM
// among them). Call after createCustomerObjects.
void createFinanceObjects(SqliteFile& company, SqliteFile& erp, bool withContent, const QDate& today);

// An IBAN of Turkey for a bank code and account number, with its check digits.
QString turkiyeIban(int bankaKodu, const QString& hesapNo);

} // namespace standin::demo
