#pragma once

#include <QString>

// The demo company's objects for the customer choice, the permissions and
// the lookups: tables and views (sql/customer_objects.sql), their content
// (sql/customer_content.sql). The procedures ap_CariYetkiGetir and
// ap_OnlineMusteri and the functions dbo.af_EngChange and
// dbo.af_YaslandirmaToplami are T-SQL
// (server/schema/40_customer_procedures.sql).
namespace standin::demo {

class SqliteFile;

// Creates the objects in the company file; with content, fills them from
// the generated customers and products (call after the generator).
void createCustomerObjects(SqliteFile& company, bool withContent);

} // namespace standin::demo
