/*
 * Runs the bundled messages.sql script against the company database and, only when content is
 * wanted, messages_content.sql after it.
 */
#include "MessageObjects.h"

#include "Demo.h"
#include "DemoSupport.h"
#include "SqliteFile.h"

namespace standin::demo {

void createMessageObjects(SqliteFile& company, bool withContent) {
    company.exec(readDemoSql(QStringLiteral("messages.sql")).toStdString());
    if (withContent)
        company.exec(readDemoSql(QStringLiteral("messages_content.sql")).toStdString());
}

} // namespace standin::demo
