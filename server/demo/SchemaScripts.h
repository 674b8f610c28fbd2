#pragma once

#include "Engine.h"

#include <QString>
#include <QStringList>

#include <map>

// The T-SQL scripts of server/schema (embedded as resources): the server
// objects of a company database that a database administrator installs with
// sqlcmd, and that the stand-in runs through its own engine.
namespace standin::demo {

// The script names ("00_version.sql", ...) in the order they run.
QStringList schemaScriptNames();
// A script's text; throws std::runtime_error if it is missing.
QString readSchemaScript(const QString& name);

// sqlcmd variables: name -> value, as -v ErpDatabase=NETSIS gives them.
using ScriptVariables = std::map<QString, QString>;

// The batches of a script as sqlcmd sends them: split at lines holding only
// GO, every $(Name) replaced by its value. Throws std::runtime_error for a
// variable without a value.
QStringList scriptBatches(const QString& script, const ScriptVariables& variables);

// Runs every schema script into database through a session of engine;
// throws std::runtime_error naming the script and batch at the first error.
void installSchema(Engine& engine, const QString& database, const ScriptVariables& variables);

} // namespace standin::demo
