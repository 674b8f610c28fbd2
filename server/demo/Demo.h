#pragma once

#include "Engine.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// The demo company: schema of the company and ERP databases, the server-side
// procedures, and a deterministic generator of realistic content.
namespace standin::demo {

// Names the client's default settings point at.
inline const QString kCompanyDatabase = QStringLiteral("B2BDEMO");
inline const QString kErpDatabase = QStringLiteral("NETSIS");
inline const QString kDefaultLogin = QStringLiteral("b2b");
inline const QString kDefaultPassword = QStringLiteral("B2b.Demo.2026");

struct DemoOptions {
    int products = 500;      // size of the catalogue
    std::uint64_t seed = 1;  // same seed, same company
    bool withContent = true; // false: schema only
    // The day the content is dated around (order dates, balances, new
    // products); invalid: today. Same seed and same date, same company.
    QDate referenceDate;
};

// Version of the schema; databases of another version are created anew.
inline constexpr int kSchemaVersion = 20;

// Creates the SQLite files of both databases in dir unless they exist, and
// returns an engine configuration that serves them with the default login
// (plus the given extra login, when not empty). Throws std::runtime_error.
EngineConfig ensureDemoDatabases(const QString& dir, const DemoOptions& options,
                                 const QString& extraLogin = {}, const QString& extraPassword = {});

// The company a folder already holds, as ensureDemoDatabases would keep it
// (both files there with the current schema version): its size, seed,
// reference date and whether it has content. Nothing when it would create one.
std::optional<DemoOptions> existingDemo(const QString& dir);

} // namespace standin::demo
