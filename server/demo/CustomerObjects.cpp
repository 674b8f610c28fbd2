/*
 * Runs the customer schema script on the company file and, when content is wanted, the customer
 * content script after it.
 */
#include "CustomerObjects.h"
#include "DemoSupport.h"
#include "SqliteFile.h"

namespace standin::demo {

void createCustomerObjects(SqliteFile& company, bool withContent) {
    company.exec(readDemoSql(QStringLiteral("customer_objects.sql")).toStdString());
    if (withContent)
        company.exec(readDemoSql(QStringLiteral("customer_content.sql")).toStdString());
}

} // namespace standin::demo
