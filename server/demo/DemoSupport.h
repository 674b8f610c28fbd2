#pragma once

#include "Engine.h"

#include <QString>

#include <cstdint>
#include <optional>

// Small helpers shared by the demo company's sources: the embedded SQL
// scripts and reading values as text.
namespace standin::demo {

// An SQL script embedded under :/standin/demo/sql/; throws
// std::runtime_error if it is missing.
QString readDemoSql(const QString& name);

// A value as text: numbers in full precision, bit as "1"/"0", dates as
// "yyyy-MM-dd", datetimes as "yyyy-MM-dd HH:mm:ss.zzz", NULL as empty.
QString asText(const Value& v);

} // namespace standin::demo
