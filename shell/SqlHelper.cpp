#include "SqlHelper.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlResult>

#ifdef SHELL_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace sql {

bool Error::isConnectionError() const {
    if (type == QSqlError::ConnectionError)
        return true;
    if (!isError())
        return false;
    // SQLSTATE class 08 is "connection exception" (08S01 communication link
    // failure, 08001 unable to connect, 08003 connection not open).
    if (connectionDead || sqlState.startsWith(QLatin1String("08")))
        return true;
    const QString all = nativeCode + QLatin1Char(' ') + text;
    return all.contains(QLatin1String("08S01")) || all.contains(QLatin1String("08001")) ||
           all.contains(QLatin1String("08003")) ||
           all.contains(QLatin1String("Communication link failure"), Qt::CaseInsensitive) ||
           all.contains(QLatin1String("Read from the server failed"), Qt::CaseInsensitive) ||
           all.contains(QLatin1String("Write to the server failed"), Qt::CaseInsensitive);
}

Error Error::fromQuery(const QSqlQuery& q) {
    Error out = fromQt(q.lastError());
#ifdef SHELL_HAVE_ODBC
    const QSqlResult* result = q.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
        SQLHANDLE stmt = *static_cast<SQLHANDLE const*>(handle.data());
        if (stmt) {
            SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
            SQLINTEGER native = 0;
            SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
            SQLSMALLINT length = 0;
            if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message,
                                            SQLSMALLINT(sizeof(message)), &length)))
                out.sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state));
        }
    }
    // A connection that broke while reading the reply is reported with a
    // general SQLSTATE; the driver marks the connection itself as dead.
    const QSqlDriver* driver = q.driver();
    const QVariant dbc = driver ? driver->handle() : QVariant();
    if (out.isError() && dbc.isValid() && dbc.metaType() == QMetaType::fromType<SQLHANDLE>()) {
        SQLHANDLE connection = *static_cast<SQLHANDLE const*>(dbc.data());
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (connection && SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead,
                                                          SQL_IS_UINTEGER, nullptr)))
            out.connectionDead = dead == SQL_CD_TRUE;
    }
#endif
    return out;
}

Error Error::fromQt(const QSqlError& e) {
    Error out;
    out.type = e.type();
    out.nativeCode = e.nativeErrorCode();
    const QString db = e.databaseText().trimmed();
    const QString drv = e.driverText().trimmed();
    if (db.isEmpty())
        out.text = drv;
    else if (drv.isEmpty() || db.contains(drv))
        out.text = db;
    else
        out.text = db + QLatin1Char(' ') + drv;
    return out;
}

Error Error::make(QSqlError::ErrorType type, const QString& text) {
    Error out;
    out.type = type;
    out.text = text;
    return out;
}

bool toBool(const QVariant& value) {
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0.0;
    }
    return value.toBool();
}

int toInt(const QVariant& value) {
    if (value.isNull())
        return 0;
    bool ok = false;
    const int i = value.toInt(&ok);
    return ok ? i : qRound(value.toDouble());
}

QStringList placeholderNames(const QString& statement) {
    QStringList names;
    const qsizetype n = statement.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < n && statement.at(i + 1) == QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && (statement.at(j).isLetterOrNumber() || statement.at(j) == QLatin1Char('_')))
            ++j;
        if (j > i + 1) {
            const QString name = statement.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        i = j - 1;
    }
    return names;
}

namespace {

QString withoutColon(const QString& name) {
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

} // namespace

Query::Query(const QSqlDatabase& db)
    : m_query(db) {
    m_query.setForwardOnly(true);
}

bool Query::prepare(const QString& statement) {
    m_error = {};
    m_bound.clear();
    m_placeholders = placeholderNames(statement);
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement)) {
        m_error = Error::fromQuery(m_query);
        if (!m_error.isError())
            m_error = Error::make(QSqlError::StatementError, QStringLiteral("prepare failed"));
        return false;
    }
    return true;
}

void Query::bind(const QString& name, const QVariant& value) {
    const QString bare = withoutColon(name);
    m_query.bindValue(QLatin1Char(':') + bare, value);
    if (!m_bound.contains(bare, Qt::CaseInsensitive))
        m_bound.append(bare);
}

bool Query::exec() {
    m_error = {};
    for (const QString& p : std::as_const(m_placeholders))
        if (!m_bound.contains(p, Qt::CaseInsensitive)) {
            m_error =
                Error::make(QSqlError::StatementError, QStringLiteral("Parameter '%1' has no value").arg(p));
            return false;
        }
    applyTimeout();
    if (!m_query.exec()) {
        m_error = Error::fromQuery(m_query);
        return false;
    }
    return true;
}

void Query::applyTimeout() {
    if (m_timeout <= 0)
        return;
#ifdef SHELL_HAVE_ODBC
    // The statement handle exists from prepare on; the driver reads the
    // attribute when the statement runs.
    const QSqlResult* result = m_query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
        SQLHANDLE stmt = *static_cast<SQLHANDLE const*>(handle.data());
        if (stmt)
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_timeout)), 0);
    }
#endif
}

bool Query::exec(const QString& statement) {
    if (m_timeout > 0) {
        // A time-out needs the statement handle before the statement runs.
        if (!prepare(statement))
            return false;
        return exec();
    }
    m_error = {};
    m_placeholders.clear();
    m_bound.clear();
    m_query.setForwardOnly(true);
    if (!m_query.exec(statement)) {
        m_error = Error::fromQuery(m_query);
        return false;
    }
    return true;
}

bool Query::next() {
    if (!m_query.isActive() || !m_query.isSelect())
        return false;
    if (m_query.next())
        return true;
    const QSqlError e = m_query.lastError();
    if (e.type() != QSqlError::NoError)
        m_error = Error::fromQt(e);
    return false;
}

bool Query::hasColumn(const QString& column) const {
    return m_query.record().indexOf(column) >= 0;
}

QVariant Query::value(const QString& column) {
    const int index = m_query.record().indexOf(column);
    if (index < 0) {
        if (!m_error.isError())
            m_error =
                Error::make(QSqlError::StatementError, QStringLiteral("Field '%1' not found").arg(column));
        return {};
    }
    return m_query.value(index);
}

Call::Call(const QSqlDatabase& db, const QString& procedure)
    : m_procedure(procedure)
    , m_query(db) {}

void Call::in(const QString& name, const QVariant& value) {
    m_params.append({name, value, QSql::In, QMetaType::Type(value.metaType().id()), 0});
}

void Call::out(const QString& name, QMetaType::Type type, int size) {
    m_params.append({name, QVariant(), QSql::Out, type, size});
}

void Call::inOut(const QString& name, const QVariant& value, int size) {
    m_params.append({name, value, QSql::InOut, QMetaType::Type(value.metaType().id()), size});
}

QString Call::statement() const {
    QStringList marks;
    for (qsizetype i = 0; i < m_params.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("{call %1(%2)}").arg(m_procedure, marks.join(QLatin1Char(',')));
}

bool Call::exec() {
    QSqlQuery& q = m_query.qt();
    q.setForwardOnly(true);
    if (!m_query.prepare(statement()))
        return false;
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        const Param& p = m_params.at(i);
        QVariant v = p.value;
        if (p.direction != QSql::In && p.type == QMetaType::QString) {
            // The driver's output buffer is the bound text itself (UTF-8,
            // so up to two bytes a character, plus the terminating zero):
            // an output text is bound as blanks of that length. An in/out
            // text keeps its value and is padded with blanks, which SQL
            // Server ignores when it compares texts.
            QString text = v.toString();
            const qsizetype needed = 2 * qsizetype(p.size) + 1;
            if (text.size() < needed)
                text.append(QString(needed - text.size(), QLatin1Char(' ')));
            v = text;
        } else if (p.direction == QSql::Out) {
            v = QVariant(QMetaType(p.type));
        }
        q.bindValue(int(i), v, p.direction);
    }
    return m_query.exec();
}

QVariant Call::output(const QString& name) const {
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        const Param& p = m_params.at(i);
        if (p.name.compare(name, Qt::CaseInsensitive) != 0 || p.direction == QSql::In)
            continue;
        QVariant v = const_cast<Query&>(m_query).qt().boundValue(int(i));
        if (p.type == QMetaType::QString && !v.isNull()) {
            // The driver hands the buffer back: the value ends at the zero.
            if (v.metaType().id() == QMetaType::QByteArray) {
                QByteArray bytes = v.toByteArray();
                const qsizetype end = bytes.indexOf('\0');
                if (end >= 0)
                    bytes.truncate(end);
                v = QString::fromUtf8(bytes);
            } else {
                QString text = v.toString();
                const qsizetype end = text.indexOf(QChar());
                if (end >= 0)
                    text.truncate(end);
                v = text;
            }
        }
        return v;
    }
    return {};
}

} // namespace sql
