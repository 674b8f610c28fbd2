#pragma once

#include "SqlHelper.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

// The query helper's reader: one ODBC statement on the connection handle of
// an open QODBC connection. Qt keeps the connections (open, close,
// transactions); statements, parameters and values go through the ODBC API
// here, so that every value arrives whole: texts and binary values are read
// with SQLGetData until the driver has handed over the last byte, whatever
// the declared size. Nothing outside the helper uses this class.
namespace sql::odbc {

enum class Direction { In, Out, InOut };

// A parameter marker ('?') of the statement, in order.
struct Parameter {
    QVariant value; // the input value; a null QVariant of a type sends NULL
    Direction direction = Direction::In;
    QMetaType::Type type = QMetaType::UnknownType; // output type (Out); else the value's
    int size = 0; // output texts: characters; binary: bytes (0: up to 4000 / 8000)
    // An exact decimal output (precision > 0): sent as decimal(precision,
    // scale), read back as its text.
    int precision = 0;
    int scale = 0;
    // An input text sent as NVARCHAR (letters outside the server's code page).
    bool unicode = false;
};

struct Column {
    QString name;
    QMetaType type;
    short sqlType = 0;
    qulonglong size = 0;
};

class Statement {
public:
    explicit Statement(const QSqlDatabase& db);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs text with its '?' markers bound to params in order, in the first
    // result. timeoutSeconds 0: the connection's command time-out.
    bool execute(const QString& text, const std::vector<Parameter>& params, int timeoutSeconds, Error& error);

    // The current result's columns; empty for a statement without rows.
    const QList<Column>& columns() const { return m_columns; }
    // Rows changed by the current result's statement (-1 unknown).
    qint64 rowCount() const { return m_rowCount; }
    // Moves to the next row of the current result; false at its end or on
    // an error.
    bool fetch(Error& error);
    bool onRow() const { return m_onRow; }
    // A column of the current row. Columns are read from the driver in
    // order and kept, so any column can be asked for in any order.
    QVariant value(int column, Error& error);
    // Moves to the next result; false when there is none.
    bool moreResults(Error& error);
    // Reads past every remaining result: output parameters are complete
    // afterwards.
    void finishResults(Error& error);
    bool resultsFinished() const { return m_finished; }
    // An output parameter's value (after finishResults()).
    QVariant output(int index, Error& error) const;

private:
    struct Buffer;
    enum class Kind { Bit, Int, BigInt, Double, Decimal, Date, Time, DateTime, Text, Binary };

    void* m_dbc = nullptr;
    void* m_stmt = nullptr;
    QList<Column> m_columns;
    QList<Kind> m_kinds;
    QList<QVariant> m_values;
    int m_read = 0; // columns of the current row read so far
    qint64 m_rowCount = -1;
    bool m_onRow = false;
    bool m_finished = true;
    std::vector<Buffer> m_params;
    QByteArray m_scratch;

    void release();
    bool describe(Error& error);
    QVariant readColumn(int column, Error& error);
    // A text (UTF-16) or binary value of any length.
    QVariant readLong(int column, bool text, Error& error);
    Error diagnostics(const QString& what) const;
};

} // namespace sql::odbc
