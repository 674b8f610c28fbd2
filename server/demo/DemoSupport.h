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

} // namespace standin::demo
