#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// The one way the program talks SQL. Every query is forward-only (a
// scrollable QSqlQuery makes FreeTDS open server cursors), every value is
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
    // The query's error with the SQLSTATE the ODBC driver recorded for it.
    static Error fromQuery(const QSqlQuery& q);
    static Error make(QSqlError::ErrorType type, const QString& text);
};

// Column values as the program reads them. Booleans come as bit, integer or
// numeric text ("1", "0", "true"); NULL is false. Integers also come as
// decimal text or floating point and are rounded.
bool toBool(const QVariant& value);
int toInt(const QVariant& value);

// The :NAME placeholders of a statement, in order of first appearance,
// without the colon. Quoted texts and "::" are skipped.
QStringList placeholderNames(const QString& statement);

class Query {
public:
    explicit Query(const QSqlDatabase& db);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares a statement with :NAME placeholders.
    bool prepare(const QString& statement);
    // Binds a placeholder (name with or without the colon). Strings go as
    // VARCHAR, int as INT, bool as BIT, double as FLOAT; a null QVariant of a
    // type sends NULL.
    void bind(const QString& name, const QVariant& value);
    // Command time-out in seconds for this query, instead of the
    // connection's 5 s (the long report procedures use 90). 0: the
    // connection's.
    void setTimeout(int seconds) { m_timeout = seconds; }
    // Runs the prepared statement. Fails without touching the server when a
    // placeholder was left unbound.
    bool exec();
    // Runs a statement without parameters directly.
    bool exec(const QString& statement);

    bool next();
    bool isActive() const { return m_query.isActive(); }
    // A column of the current row by name. A missing column records an error
    // ("Field 'X' not found") and gives an invalid QVariant.
    QVariant value(const QString& column);
    bool hasColumn(const QString& column) const;
    QSqlRecord record() const { return m_query.record(); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    // Releases the statement and its unread rows.
    void finish() { m_query.finish(); }

    const Error& error() const { return m_error; }
    QSqlQuery& qt() { return m_query; }

private:
    QSqlQuery m_query;
    QStringList m_placeholders;
    QStringList m_bound;
    Error m_error;
    int m_timeout = 0;

    void applyTimeout();
};

// A stored procedure with output parameters, sent as "{call name(?,...)}".
// Parameters are positional: add them in the procedure's declared order.
class Call {
public:
    Call(const QSqlDatabase& db, const QString& procedure);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    void in(const QString& name, const QVariant& value);
    // An output parameter of the given type; text outputs need their
    // maximum length in characters.
    void out(const QString& name, QMetaType::Type type, int size = 0);
    void inOut(const QString& name, const QVariant& value, int size = 0);

    bool exec();
    QVariant output(const QString& name) const;

    // Result rows, when the procedure returns some.
    bool next() { return m_query.next(); }
    QVariant value(const QString& column) { return m_query.value(column); }
    const Error& error() const { return m_query.error(); }
    QString statement() const;

private:
    struct Param {
        QString name;
        QVariant value;
        QSql::ParamType direction = QSql::In;
        QMetaType::Type type = QMetaType::UnknownType;
        int size = 0;
    };
    QString m_procedure;
    QList<Param> m_params;
    Query m_query;
    Error m_ownError;
};

} // namespace sql
