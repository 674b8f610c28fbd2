/*
 * Reads a named SQL script from the embedded Qt resources as UTF-8; a name that cannot be opened
 * throws std::runtime_error.
 */
#include "DemoSupport.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>

namespace standin::demo {

QString readDemoSql(const QString& name) {
    QFile file(QStringLiteral(":/standin/demo/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing resource " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace standin::demo
