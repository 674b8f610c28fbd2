#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The one way the program talks SQL. Qt's QODBC keeps the connections;
// statements run on the connection's ODBC handle (OdbcStatement), so every
// value arrives whole whatever its length. Every query is forward-only
// (a scrollable cursor makes FreeTDS open server cursors), every value is
// bound, and failures come back as an sql::Error instead of exceptions.
//
//     sql::Query q(db);
//     q.prepare(QStringLiteral("EXEC ap_X :KOD,:NO"));
//     q.bind(QStringLiteral("KOD"), kod);
//     q.bind(QStringLiteral("NO"), 5);
//     if (!q.exec()) MesajGoster(QStringLiteral("Hata : ") + q.error().text, 1);
//     while (q.next()) use(q.value(QStringLiteral("SONUC")));
//
// Procedures with output parameters go through sql::Call, which sends the
// ODBC call form "{call ap_X(?,?)}" that FreeTDS returns outputs for.
namespace sql {

struct Error {
    QSqlError::ErrorType type = QSqlError::NoError;
    QString text;                // database and driver text, for "Hata : " messages
    QString nativeCode;          // server error number(s) as the driver gives them
    QString sqlState;            // ODBC SQLSTATE of the first diagnostic, when known
    bool connectionDead = false; // the driver found the connection broken

    bool isError() const { return type != QSqlError::NoError; }
    // True when the connection itself is gone or could not be made (ODBC
    // SQLSTATE class 08, a link failure): the caller should let
    // BaglantiKontrol re-open the connection.
    bool isConnectionError() const;

    static Error fromQt(const QSqlError& e);
    static Error make(QSqlError::ErrorType type, const QString& text);
};

// Column values as the program reads them. Booleans come as bit, integer or
// numeric text ("1", "0", "true"); NULL is false. Integers also come as
// decimal text or floating point and are rounded.
bool toBool(const QVariant& value);
int toInt(const QVariant& value);

// Once at program start, before any thread: on Linux, when TZ is unset,
// points it at /etc/localtime, which is the zone the C library uses anyway.
// Without it glibc checks the zone file with a stat() for every local date
// and time it converts, which made each datetime value the helper reads
// cost several microseconds (more than all other columns of a row). A
// change of the system's zone is then seen at the next program start.
void setupLocalTimeZone();

// The :NAME placeholders of a statement, in order of first appearance,
// without the colon. Quoted texts and "::" are skipped.
QStringList placeholderNames(const QString& statement);
// The statement with '?' in place of each placeholder, and in *names the
// placeholder of each '?' in order (a name used twice is there twice).
QString positionalStatement(const QString& statement, QStringList* names);

namespace odbc {
class Statement;
struct Parameter;
} // namespace odbc

class Query {
public:
    explicit Query(const QSqlDatabase& db);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares a statement with :NAME placeholders.
    bool prepare(const QString& statement);
    // Binds a placeholder (name with or without the colon). Strings go as
    // VARCHAR in the server's code page, int as INT, qlonglong as BIGINT,
    // bool as BIT, double as FLOAT, QDateTime as a timestamp with its
    // milliseconds, QDate as DATE, QByteArray as VARBINARY; texts and
    // binary values of any length. A null QVariant of a type sends NULL.
    void bind(const QString& name, const QVariant& value);
    // Binds a text as NVARCHAR: for letters outside the server's code page
    // (an NVARCHAR column's). A null QString sends NULL.
    void bindUnicode(const QString& name, const QString& value);
    // Command time-out in seconds for this query, instead of the
    // connection's 5 s (the long report procedures use 90). 0: the
    // connection's.
    void setTimeout(int seconds) { m_timeout = seconds; }
    // Runs the prepared statement. Fails without touching the server when a
    // placeholder was left unbound.
    bool exec();
    // Runs a statement without parameters directly.
    bool exec(const QString& statement);

    // The next row of the current result.
    bool next();
    // Moves on to the next result of a statement that returns several;
    // the rows of the current one that were not read are skipped.
    bool nextResult();
    bool isActive() const;
    // A column of the current row by name. A missing column records an error
    // ("Field 'X' not found") and gives an invalid QVariant.
    //
    // Values arrive whole: texts of any length as QString (empty text and
    // NULL stay apart: NULL is a null QVariant of the column's type),
    // binary as QByteArray, bit as bool, integers as int or qlonglong,
    // float as double, datetime/datetime2 as QDateTime with milliseconds,
    // date as QDate. decimal, numeric and money come as their exact text
    // ("922337203685477.5807"), because a double cannot hold all their
    // digits; toDouble() reads them as numbers.
    QVariant value(const QString& column);
    // A column of the current row by position.
    QVariant value(int index);
    bool hasColumn(const QString& column) const;
    // The current result's columns, with the current row's values.
    QSqlRecord record() const;
    int numRowsAffected() const;
    // Releases the statement and its unread rows.
    void finish();

    const Error& error() const { return m_error; }

private:
    friend class Call;
    QSqlDatabase m_db;
    std::unique_ptr<odbc::Statement> m_statement;
    QString m_text;                    // the statement with '?' in place of each placeholder
    QStringList m_markers;             // the placeholder of each '?', in order
    QHash<QString, QVariant> m_values; // by lower-case placeholder name
    QSet<QString> m_unicode;           // placeholders bound as NVARCHAR
    Error m_error;
    int m_timeout = 0;

    bool run(const QString& text, const std::vector<odbc::Parameter>& params);
};

// A stored procedure with output parameters, sent as "{call name(?,...)}".
// Parameters are positional: add them in the procedure's declared order.
// Output values are complete once the procedure's result rows have been
// read; output() reads past any rows left.
class Call {
public:
    Call(const QSqlDatabase& db, const QString& procedure);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    void in(const QString& name, const QVariant& value);
    // An output parameter of the given type. Text outputs come back as
    // NVARCHAR of up to size characters (0: 4000); a longer answer is an
    // error, never a cut value. Binary outputs: size in bytes (0: 8000).
    void out(const QString& name, QMetaType::Type type, int size = 0);
    // A decimal or money output with all its digits, as its exact text
    // ("922337203685477.5807"); money is decimal(19,4).
    void outDecimal(const QString& name, int precision, int scale);
    void inOut(const QString& name, const QVariant& value, int size = 0);

    bool exec();
    QVariant output(const QString& name) const;

    // Result rows, when the procedure returns some.
    bool next() { return m_query.next(); }
    bool nextResult() { return m_query.nextResult(); }
    // Command time-out in seconds (Query::setTimeout).
    void setTimeout(int seconds) { m_query.setTimeout(seconds); }
    QVariant value(const QString& column) { return m_query.value(column); }
    QVariant value(int index) { return m_query.value(index); }
    const Error& error() const { return m_query.error(); }
    QString statement() const;

private:
    struct Param {
        QString name;
        QVariant value;
        QSql::ParamType direction = QSql::In;
        QMetaType::Type type = QMetaType::UnknownType;
        int size = 0;
        int precision = 0;
        int scale = 0;
    };
    QString m_procedure;
    QList<Param> m_params;
    mutable Query m_query;
};

} // namespace sql
