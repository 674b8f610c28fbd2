#pragma once

#include "Engine.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A result sink for driving the statement engine directly: records
// everything a request sends back, in order, and reads it back for checks.
class RecordingSink final : public standin::ResultSink {
public:
    struct ResultSet {
        std::vector<standin::ColumnInfo> columns;
        std::vector<std::vector<standin::Value>> rows;
    };
    std::vector<ResultSet> sets;
    std::vector<standin::SqlMessage> messages;
    std::vector<std::int64_t> done;
    std::vector<std::pair<QString, QString>> dbChanges;
    // Rows that arrived before the statement finished (streaming).
    int rowsBeforeDone = 0;

    void columns(const std::vector<standin::ColumnInfo>& c) override;
    void row(const std::vector<standin::Value>& v) override;
    void statementDone(std::int64_t n) override;
    void message(const standin::SqlMessage& m) override;
    void databaseChanged(const QString& o, const QString& n) override;

    std::vector<standin::SqlMessage> errors() const;
    // "number: text" of every error, one a line; empty without errors.
    QString errorText() const;
    // "a|b;c|d" for a result set; NULL as "NULL".
    QString flat(size_t set = 0) const;
    // Value of a column (any case) of the first row of the first result
    // set; the test stops if there is no such column.
    standin::Value value(const QString& column) const;
    const standin::ColumnInfo& column(const QString& name) const;
};
