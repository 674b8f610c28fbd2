#pragma once

#include "Engine.h"

#include <QString>

#include <cstdint>
#include <optional>

// Small helpers shared by the demo company's sources: the embedded SQL
// scripts and reading procedure arguments and row values.
namespace standin::demo {

// An SQL script embedded under :/standin/demo/sql/; throws
// std::runtime_error if it is missing.
QString readDemoSql(const QString& name);

// A value as text: numbers in full precision, bit as "1"/"0", dates as
// "yyyy-MM-dd", datetimes as "yyyy-MM-dd HH:mm:ss.zzz", NULL as empty.
QString asText(const Value& v);

// A value as an integer: fractions cut off, text parsed, else 0.
std::int64_t asInt(const Value& v);

// A procedure parameter declaration.
ProcParam param(const char* name, SqlType type, int length, std::optional<Value> defaultValue = std::nullopt);

} // namespace standin::demo
