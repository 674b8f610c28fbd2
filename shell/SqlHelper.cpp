/*
 * Runs SQL with :NAME placeholders over ODBC statements on an open QSqlDatabase. placeholders()
 * scans the text once, skipping quoted or bracketed runs and '::'. positionalStatement() puts '?'
 * in place of each name and records which name each '?' stands for. Query::prepare keeps that text
 * and marker list, bind and bindUnicode fill a map keyed by lower-case name, and exec builds one
 * odbc::Parameter per marker before run() executes the statement, creating it on first use. Every
 * failure lands in m_error instead of being thrown. Call reuses its Query's statement and error to
 * send the '{call name(?,...)}' form and read output parameters.
 */
#include "SqlHelper.h"

#include "OdbcStatement.h"

#include <QFileInfo>
#include <QSqlField>

namespace sql {

// Checks from narrowest to broadest: an explicit Qt connection type first, then the driver's dead
// flag or an SQLSTATE in class 08, then a text search. The text search still catches the case when
// sqlState is empty and only the message names the failure.
bool Error::isConnectionError() const {
    if (type == QSqlError::ConnectionError)
        return true;
    // A non-error never counts, even if its text mentions a link failure.
    if (!isError())
        return false;
    // SQLSTATE class 08 is "connection exception" (08S01 communication link
    // failure, 08001 unable to connect, 08003 connection not open).
    if (connectionDead || sqlState.startsWith(QLatin1String("08")))
        return true;
    // Native code and text are joined so one search covers both; a nativeCode of "08S01" matches
    // whatever the text says.
    const QString all = nativeCode + QLatin1Char(' ') + text;
    return all.contains(QLatin1String("08S01")) || all.contains(QLatin1String("08001")) ||
           all.contains(QLatin1String("08003")) ||
           all.contains(QLatin1String("Communication link failure"), Qt::CaseInsensitive) ||
           all.contains(QLatin1String("Read from the server failed"), Qt::CaseInsensitive) ||
           all.contains(QLatin1String("Write to the server failed"), Qt::CaseInsensitive);
}

// Only type, native code and text are filled; sqlState and connectionDead keep their defaults.
Error Error::fromQt(const QSqlError& e) {
    Error out;
    out.type = e.type();
    out.nativeCode = e.nativeErrorCode();
    const QString db = e.databaseText().trimmed();
    const QString drv = e.driverText().trimmed();
    // Merges the two texts without repeating them. The database text stands alone when the driver
    // text is empty or already inside it, so db "X failed [drv]" with drv "[drv]" gives just the
    // db text. Otherwise the two are joined with a space.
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

// NULL is false. A string is true for "true" in any case, or for any text that parses as a
// non-zero number, so " 1 " and "2.5" are true while "yes" and "0.0" are false. Other types use
// QVariant's own conversion.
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

// Tries an exact int conversion first and rounds the double value only when that fails: text "3.6"
// gives 4, and unparseable text gives 0.
int toInt(const QVariant& value) {
    if (value.isNull())
        return 0;
    bool ok = false;
    const int i = value.toInt(&ok);
    return ok ? i : qRound(value.toDouble());
}

void setupLocalTimeZone() {
#if defined(Q_OS_LINUX)
    // An existing TZ, even one naming another zone, is left alone; the leading ':' form names a
    // zone file path.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

namespace {

// One :NAME occurrence. start and length cover the colon and the name, so the span can be cut out
// of the original text.
struct Placeholder {
    qsizetype start = 0;  // the colon
    qsizetype length = 0; // colon and name
    QString name;
};

// A single pass with one pending closing character: inside '...', "..." or [...] everything is
// skipped until that character appears, so ':x' in a literal or bracketed name is not a
// placeholder. A doubled quote such as 'it''s' closes and reopens the literal, so the scan stays
// inside it.
QList<Placeholder> placeholders(const QString& statement) {
    QList<Placeholder> out;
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
        // '::' is consumed as a pair so that neither colon starts a name.
        if (i + 1 < n && statement.at(i + 1) == QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // Names are letters, digits and underscores; a lone ':' with none of these after it is not
        // recorded.
        while (j < n && (statement.at(j).isLetterOrNumber() || statement.at(j) == QLatin1Char('_')))
            ++j;
        if (j > i + 1)
            out.append({i, j - i, statement.mid(i + 1, j - i - 1)});
        // The loop's ++i then lands on j, so the character that ended the name is still examined,
        // for example a quote right after ':A'.
        i = j - 1;
    }
    return out;
}

QString withoutColon(const QString& name) {
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

} // namespace

// The case-insensitive check keeps the spelling of the first appearance: ":Kod, :KOD" gives only
// "Kod".
QStringList placeholderNames(const QString& statement) {
    QStringList names;
    for (const Placeholder& p : placeholders(statement))
        if (!names.contains(p.name, Qt::CaseInsensitive))
            names.append(p.name);
    return names;
}

// Text between placeholders is copied unchanged, so quoted colons survive. "EXEC ap_X
// :KOD,:NO,:KOD" becomes "EXEC ap_X ?,?,?" with names KOD, NO, KOD. names may be null.
QString positionalStatement(const QString& statement, QStringList* names) {
    QString out;
    out.reserve(statement.size());
    qsizetype from = 0;
    for (const Placeholder& p : placeholders(statement)) {
        out += QStringView(statement).mid(from, p.start - from);
        out += QLatin1Char('?');
        from = p.start + p.length;
        if (names)
            names->append(p.name);
    }
    out += QStringView(statement).mid(from);
    return out;
}

Query::Query(const QSqlDatabase& db)
    : m_db(db) {}

Query::~Query() = default;

// Drops the previous statement and every earlier binding, so values must be bound after prepare.
// The text is converted even on a closed connection; only then does the call fail with a
// connection error.
bool Query::prepare(const QString& statement) {
    m_error = {};
    m_statement.reset();
    m_values.clear();
    m_unicode.clear();
    m_markers.clear();
    m_text = positionalStatement(statement, &m_markers);
    if (!m_db.isOpen()) {
        m_error = Error::make(QSqlError::ConnectionError, QStringLiteral("Connection not open"));
        return false;
    }
    return true;
}

// Keys are lower-case and have no colon, so ":Kod" and "KOD" name the same value. Rebinding
// replaces the value and clears any NVARCHAR mark set by bindUnicode.
void Query::bind(const QString& name, const QVariant& value) {
    m_values.insert(withoutColon(name).toLower(), value);
    m_unicode.remove(withoutColon(name).toLower());
}

// A null QString becomes a null string-typed QVariant, which sends NULL, while an empty QString
// stays an empty text.
void Query::bindUnicode(const QString& name, const QString& value) {
    m_values.insert(withoutColon(name).toLower(),
                    value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value));
    m_unicode.insert(withoutColon(name).toLower());
}

// Parameters follow marker order, so a name used twice is sent twice. Values bound to names the
// statement lacks are ignored. Only the value and the NVARCHAR flag are filled; type and sizes
// stay UnknownType and 0.
bool Query::exec() {
    m_error = {};
    std::vector<odbc::Parameter> params;
    params.reserve(size_t(m_markers.size()));
    for (const QString& p : std::as_const(m_markers)) {
        const auto it = m_values.constFind(p.toLower());
        if (it == m_values.constEnd()) {
            m_error =
                Error::make(QSqlError::StatementError, QStringLiteral("Parameter '%1' has no value").arg(p));
            return false;
        }
        params.push_back({it.value(), odbc::Direction::In, QMetaType::UnknownType, 0, 0, 0,
                          m_unicode.contains(p.toLower())});
    }
    return run(m_text, params);
}

// Clears the bindings and markers, so a later exec() without prepare() resends this text with no
// parameters.
bool Query::exec(const QString& statement) {
    m_error = {};
    m_markers.clear();
    m_values.clear();
    m_unicode.clear();
    m_text = statement;
    return run(statement, {});
}

// The statement object, once made, is reused for every later run until finish() releases it.
bool Query::run(const QString& text, const std::vector<odbc::Parameter>& params) {
    if (!m_statement)
        m_statement = std::make_unique<odbc::Statement>(m_db);
    return m_statement->execute(text, params, m_timeout, m_error);
}

bool Query::isActive() const {
    return m_statement && !m_statement->resultsFinished();
}

// Without a statement (before exec or after finish) there is no row, and m_error is left
// untouched.
bool Query::next() {
    return m_statement && m_statement->fetch(m_error);
}

bool Query::nextResult() {
    return m_statement && m_statement->moreResults(m_error);
}

bool Query::hasColumn(const QString& column) const {
    if (!m_statement)
        return false;
    for (const odbc::Column& c : m_statement->columns())
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A linear, case-insensitive search over the current columns in which the first match wins. An
// error already recorded is kept instead of being replaced by "not found".
QVariant Query::value(const QString& column) {
    if (m_statement) {
        const QList<odbc::Column>& columns = m_statement->columns();
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
                return m_statement->value(int(i), m_error);
    }
    if (!m_error.isError())
        m_error = Error::make(QSqlError::StatementError, QStringLiteral("Field '%1' not found").arg(column));
    return {};
}

QVariant Query::value(int index) {
    return m_statement ? m_statement->value(index, m_error) : QVariant();
}

// Column names and types are always listed; values are filled only while the statement sits on a
// row, so after the last row the fields are empty.
QSqlRecord Query::record() const {
    QSqlRecord out;
    if (!m_statement)
        return out;
    const QList<odbc::Column>& columns = m_statement->columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QSqlField field(columns.at(i).name, columns.at(i).type);
        if (m_statement->onRow())
            field.setValue(m_statement->value(int(i), const_cast<Error&>(m_error)));
        out.append(field);
    }
    return out;
}

// -1 when no statement has run or finish() has released it.
int Query::numRowsAffected() const {
    return m_statement ? int(m_statement->rowCount()) : -1;
}

void Query::finish() {
    m_statement.reset();
}

Call::Call(const QSqlDatabase& db, const QString& procedure)
    : m_procedure(procedure)
    , m_query(db) {}

// The declared type comes from the value's own metatype, and the size stays 0.
void Call::in(const QString& name, const QVariant& value) {
    m_params.append({name, value, QSql::In, QMetaType::Type(value.metaType().id()), 0});
}

void Call::out(const QString& name, QMetaType::Type type, int size) {
    m_params.append({name, QVariant(), QSql::Out, type, size});
}

// Asked for as a string-typed output carrying precision and scale, so the digits come back as
// text.
void Call::outDecimal(const QString& name, int precision, int scale) {
    m_params.append({name, QVariant(), QSql::Out, QMetaType::QString, 0, precision, scale});
}

void Call::inOut(const QString& name, const QVariant& value, int size) {
    m_params.append({name, value, QSql::InOut, QMetaType::Type(value.metaType().id()), size});
}

// One '?' per parameter in the order added: two parameters to ap_X give "{call ap_X(?,?)}". Names
// are never sent.
QString Call::statement() const {
    QStringList marks;
    for (qsizetype i = 0; i < m_params.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("{call %1(%2)}").arg(m_procedure, marks.join(QLatin1Char(',')));
}

// Any direction other than In or Out maps to InOut. The call runs through the owned Query, so
// rows, errors and the time-out behave as for a query. Parameters are kept, so exec can run again.
bool Call::exec() {
    m_query.m_error = {};
    std::vector<odbc::Parameter> params;
    params.reserve(size_t(m_params.size()));
    for (const Param& p : std::as_const(m_params)) {
        const odbc::Direction d = p.direction == QSql::In    ? odbc::Direction::In
                                  : p.direction == QSql::Out ? odbc::Direction::Out
                                                             : odbc::Direction::InOut;
        params.push_back({p.value, d, p.type, p.size, p.precision, p.scale});
    }
    return m_query.run(statement(), params);
}

// Matches the name case-insensitively among Out and InOut parameters and reads it by its index in
// m_params, which is its '?' position. Any results not yet read are drained first, so their rows
// can no longer be fetched. Unknown or input-only names, or a call before exec, give an invalid
// QVariant.
QVariant Call::output(const QString& name) const {
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        const Param& p = m_params.at(i);
        if (p.name.compare(name, Qt::CaseInsensitive) != 0 || p.direction == QSql::In)
            continue;
        odbc::Statement* st = m_query.m_statement.get();
        if (!st)
            return {};
        // Output values arrive after the last result.
        if (!st->resultsFinished())
            st->finishResults(m_query.m_error);
        return st->output(int(i), m_query.m_error);
    }
    return {};
}

} // namespace sql
