#pragma once

#include "Engine.h"
#include "RecordingSink.h"
#include "TestDir.h"
#include "Values.h"

#include <QObject>

#include <memory>
#include <optional>

// An engine with two databases and one open session, shared by the statement
// engine's test programs: SIRKET holds a small company schema (STOK with
// Turkish names, LOG with an identity column), NETSIS the ERP's stock
// balances (TBLSTOKBIL). The clock stands at 2026-03-10 14:05:06.789.
// A test class derives from it and calls setUpEngine() in init() and
// tearDownEngine() in cleanup().
class SqlEngineFixture : public QObject {
protected:
    std::unique_ptr<TestDir> dir;
    std::unique_ptr<standin::Engine> engine;
    std::unique_ptr<standin::Session> session;

    void setUpEngine();
    void tearDownEngine();

    std::unique_ptr<standin::Session> open(const QString& app = QStringLiteral("test"),
                                           const QString& db = QString());
    RecordingSink run(const QString& sql, standin::Session* s = nullptr);
    // The first value of the first result set, as text.
    QString scalar(const QString& sql);
};

standin::ProcParam param(const QString& name, standin::SqlType type, int length = 4000, bool output = false,
                         std::optional<standin::Value> defaultValue = std::nullopt);
standin::Param arg(standin::Value v, const QString& name = QString(), bool output = false);
