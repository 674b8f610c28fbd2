/*
 * Runs the basket schema script on the company file and, when content is wanted, the basket
 * content script after it.
 */
#include "BasketObjects.h"

#include "DemoSupport.h"
#include "SqliteFile.h"

namespace standin::demo {

void createBasketObjects(SqliteFile& company, bool withContent) {
    company.exec(readDemoSql(QStringLiteral("basket_objects.sql")).toStdString());
    if (withContent)
        company.exec(readDemoSql(QStringLiteral("basket_content.sql")).toStdString());
}

} // namespace standin::demo
