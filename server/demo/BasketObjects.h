#pragma once

// The demo company's basket objects: the priced view of the basket lines
// that the basket procedures read (sql/basket_objects.sql) and the demo
// baskets (sql/basket_content.sql). The table tb_sepet itself is in
// sql/customer_objects.sql; the procedures ap_Sepet, ap_SepetKarsilanabilirTutar,
// ap_SepetDelete and ap_SepetDeleteID are T-SQL
// (server/schema/60_basket_procedures.sql).
namespace standin::demo {

class SqliteFile;

// Creates the objects in the company file; with content, fills the demo
// baskets (call after the customer objects and their content).
void createBasketObjects(SqliteFile& company, bool withContent);

} // namespace standin::demo
