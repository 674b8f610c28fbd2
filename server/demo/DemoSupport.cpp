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

QString asText(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 15);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* date = std::get_if<QDate>(&v))
        return date->toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto* dt = std::get_if<QDateTime>(&v))
        return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*bytes);
    return {};
}

} // namespace standin::demo
