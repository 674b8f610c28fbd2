#include "CustomerObjects.h"
#include "FinanceObjects.h"
#include "Demo.h"

// What the demo company registers in C++: the scalar functions the engine
// cannot take as T-SQL yet (docs/server-objects.md). Its procedures and the
// ERP synonyms are T-SQL (server/schema), kept in the company file.
namespace standin::demo {

void registerProcedures(Engine& engine) {
    registerCustomerFunctions(engine);
    registerFinanceFunctions(engine);
}

} // namespace standin::demo
