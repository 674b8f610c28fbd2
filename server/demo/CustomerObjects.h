#pragma once

#include "Engine.h"

#include <QString>

// The demo company's objects for the customer choice, the permissions and
// the lookups: tables and views (sql/customer_objects.sql), their content
// (sql/customer_content.sql) and the functions dbo.af_EngChange and
// dbo.af_YaslandirmaToplami. The procedures ap_CariYetkiGetir and
// ap_OnlineMusteri are T-SQL (server/schema/40_customer_procedures.sql).
namespace standin::demo {

class SqliteFile;

// Creates the objects in the company file; with content, fills them from
// the generated customers and products (call after the generator).
void createCustomerObjects(SqliteFile& company, bool withContent);

// Registers the functions with the engine.
void registerCustomerFunctions(Engine& engine);

// dbo.af_EngChange's folding: Turkish letters and their single-byte mapped
// forms (Ş/Þ, İ/Ý, ı/ý, Ğ/Ð ...) become plain upper-case letters, every
// other letter upper case, so both sides of a comparison match alike.
QString engChange(const QString& text);

} // namespace standin::demo
