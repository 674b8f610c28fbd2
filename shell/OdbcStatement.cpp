/*
 * Runs one SQL text through ODBC calls made directly on the driver handle of an open QODBC
 * connection, binds Qt-typed parameters into owned buffers and hands result columns back as
 * QVariants. execute allocates the statement, builds one Buffer per parameter, runs the text with
 * SQLExecDirectW and lets describe record the first result's columns. fetch moves to the next row,
 * value reads that row's columns in order up to the one asked for, and moreResults steps to the
 * next result until SQL_NO_DATA. Output parameters are read with output once the results are
 * drained, for example by finishResults. Every failing call becomes an Error through diagnostics.
 */
#include "OdbcStatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace sql::odbc {

// fromWide and wideBytes treat each SQLWCHAR as one 2-byte QChar, so a build with 4-byte wide
// characters stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

// Bound parameter storage; it stays put until the statement is released,
// because output values arrive when the last result has been read.
struct Statement::Buffer {
    // Its address and size are handed to SQLBindParameter, so it must not be resized or
    // reallocated while the statement is bound.
    QByteArray data;
    // Byte length of an input, SQL_NULL_DATA for a null or Out value; after execution the driver
    // writes the output's length here.
    SQLLEN indicator = 0;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    SQLSMALLINT direction = SQL_PARAM_INPUT;
    // The type output() gives back, including the typed null it returns for a NULL result.
    QMetaType::Type type = QMetaType::QString;
};

namespace {

// Largest VARCHAR/VARBINARY parameter before the (max) form; NVARCHAR holds
// half as many characters.
constexpr qsizetype kMaxShortBytes = 8000;
// Counted in UTF-16 characters, not bytes; longer texts are bound as the long (max) forms.
constexpr qsizetype kMaxShortWide = 4000;
// First read of a text or binary value; longer values grow from there.
constexpr qsizetype kFirstRead = 16 * 1024;
// Growth of a read whose total the driver does not tell (SQL_NO_TOTAL).
constexpr qsizetype kMaxChunk = 16 * 1024 * 1024;

// The byte count is halved into UTF-16 units, so an odd trailing byte is dropped.
QString fromWide(const void* data, qsizetype bytes) {
    return QString(reinterpret_cast<const QChar*>(data), bytes / 2);
}

// Zero-filled, with room for max(capacity, text length) characters plus one terminator; "ab" with
// capacity 5 gives 12 bytes, the first 4 holding the text.
QByteArray wideBytes(const QString& text, qsizetype capacityChars) {
    QByteArray out(2 * (std::max(capacityChars, text.size()) + 1), '\0');
    std::memcpy(out.data(), text.utf16(), size_t(text.size()) * 2);
    return out;
}

template <typename T>
QByteArray rawBytes(const T& value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Copies at most sizeof(T) bytes; bytes the data lacks stay zero.
template <typename T>
T fromRaw(const QByteArray& data) {
    T value{};
    std::memcpy(&value, data.constData(), std::min(sizeof(T), size_t(data.size())));
    return value;
}

// ODBC fractions are nanoseconds: 12:00:00.250 gives fraction 250000000.
SQL_TIMESTAMP_STRUCT timestampOf(const QDateTime& dt) {
    SQL_TIMESTAMP_STRUCT ts{};
    const QDate d = dt.date();
    const QTime t = dt.time();
    ts.year = SQLSMALLINT(d.year());
    ts.month = SQLUSMALLINT(d.month());
    ts.day = SQLUSMALLINT(d.day());
    ts.hour = SQLUSMALLINT(t.hour());
    ts.minute = SQLUSMALLINT(t.minute());
    ts.second = SQLUSMALLINT(t.second());
    ts.fraction = SQLUINTEGER(t.msec()) * 1000000u;
    return ts;
}

// Nanoseconds are cut back to whole milliseconds.
QDateTime dateTimeOf(const SQL_TIMESTAMP_STRUCT& ts) {
    return QDateTime(QDate(ts.year, ts.month, ts.day),
                     QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
}

QTime timeOfText(const QString& text) {
    // "hh:mm:ss[.fffffff]": keep the milliseconds.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // A text "13:45:07.1234567" keeps "13:45:07" here, and the next step adds the first three
    // fraction digits, 123 ms.
    QTime t = QTime::fromString(text.left(dot < 0 ? text.size() : dot), QStringLiteral("HH:mm:ss"));
    if (t.isValid() && dot >= 0)
        t = t.addMSecs(text.mid(dot + 1, 3).leftJustified(3, QLatin1Char('0')).toInt());
    return t;
}

// The driver's connection handle of an open QODBC connection.
SQLHDBC connectionHandle(const QSqlDatabase& db) {
    // A null handle makes every later execute fail with "Connection not open".
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Only a driver whose handle variant holds an SQLHANDLE, as QODBC's does, yields a handle.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<SQLHANDLE const*>(handle.constData());
}

} // namespace

// Only the connection handle is kept; no statement handle exists until execute.
Statement::Statement(const QSqlDatabase& db)
    : m_dbc(connectionHandle(db)) {}

Statement::~Statement() {
    release();
}

// m_params is left as it is, so output() still reads the last bound values after release; execute
// clears them.
void Statement::release() {
    if (m_stmt) {
        // Unread rows are cancelled by the driver.
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
    }
    m_columns.clear();
    m_kinds.clear();
    m_values.clear();
    m_read = 0;
    m_rowCount = -1;
    m_onRow = false;
    // Marked finished so moreResults returns false until the next execute.
    m_finished = true;
}

// Gathers every diagnostic record of the statement handle, or of the connection handle when no
// statement exists: the first record's SQLSTATE, all messages joined by spaces, and distinct
// native codes joined by ";". With no record at all, what becomes the text.
Error Statement::diagnostics(const QString& what) const {
    Error out;
    out.type = QSqlError::StatementError;
    QStringList texts;
    QStringList natives;
    const SQLSMALLINT kind = m_stmt ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
    SQLHANDLE handle = m_stmt ? m_stmt : m_dbc;
    // The loop ends at the first index SQLGetDiagRecW cannot read, and at once when neither handle
    // exists.
    for (SQLSMALLINT i = 1; handle; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(kind, handle, i, state, &native, message,
                                          SQLSMALLINT(SQL_MAX_MESSAGE_LENGTH), &length)))
            break;
        if (i == 1)
            out.sqlState = fromWide(state, 2 * SQL_SQLSTATE_SIZE);
        texts.append(
            fromWide(message, 2 * std::min<qsizetype>(length, SQL_MAX_MESSAGE_LENGTH - 1)).trimmed());
        if (native != 0 && !natives.contains(QString::number(native)))
            natives.append(QString::number(native));
    }
    out.text = texts.isEmpty() ? what : texts.join(QLatin1Char(' '));
    out.nativeCode = natives.join(QLatin1Char(';'));
    // A connection that broke while reading the reply is reported with a
    // general SQLSTATE; the driver marks the connection itself as dead.
    SQLUINTEGER dead = SQL_CD_FALSE;
    // connectionDead is only set when the attribute can be read.
    if (m_dbc &&
        SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)))
        out.connectionDead = dead == SQL_CD_TRUE;
    return out;
}

// Reuses the object: any earlier statement and its parameters are dropped first. On any failure
// the statement is released and false returned with error set.
bool Statement::execute(const QString& text, const std::vector<Parameter>& params, int timeoutSeconds,
                        Error& error) {
    release();
    m_params.clear();
    if (!m_dbc) {
        error = Error::make(QSqlError::ConnectionError, QStringLiteral("Connection not open"));
        return false;
    }
    SQLHANDLE stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        error = diagnostics(QStringLiteral("Unable to allocate statement"));
        return false;
    }
    m_stmt = stmt;
    // Forward-only is the statement's default cursor; set it anyway, a
    // scrollable one makes FreeTDS open server cursors.
    SQLSetStmtAttr(m_stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY),
                   SQL_IS_UINTEGER);
    // Zero or negative leaves the driver's default timeout.
    if (timeoutSeconds > 0)
        SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), SQL_IS_UINTEGER);

    m_params.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Parameter& p = params[i];
        Buffer& b = m_params[i];
        // InOut parameters count as inputs; only Out sends no value.
        const bool input = p.direction != Direction::Out;
        b.direction = p.direction == Direction::In    ? SQL_PARAM_INPUT
                      : p.direction == Direction::Out ? SQL_PARAM_OUTPUT
                                                      : SQL_PARAM_INPUT_OUTPUT;
        // Out parameters and untyped values take the declared type, falling back to QString;
        // otherwise the value's own type decides. An Out with type Int is thus bound as
        // SQL_INTEGER.
        b.type = p.direction == Direction::Out || p.value.typeId() == QMetaType::UnknownType
                     ? (p.type == QMetaType::UnknownType ? QMetaType::QString : p.type)
                     : QMetaType::Type(p.value.typeId());
        // Out parameters are always bound as NULL inputs.
        const bool isNull = !input || p.value.isNull();
        // A precision binds the value as DECIMAL text to keep exact digits: 12.5 with precision 18
        // and scale 2 goes as "12.5" typed DECIMAL(18,2).
        if (p.precision > 0) {
            b.type = QMetaType::QString;
            b.cType = SQL_C_CHAR;
            b.sqlType = SQL_DECIMAL;
            b.columnSize = SQLULEN(p.precision);
            b.digits = SQLSMALLINT(p.scale);
            b.data = input ? p.value.toString().toLatin1() : QByteArray();
            // The indicator takes the text length before the buffer grows to 64 bytes, room for an
            // output value.
            b.indicator = b.data.size();
            b.data.resize(64);
        } else
            switch (b.type) {
            case QMetaType::Bool:
                b.cType = SQL_C_BIT;
                b.sqlType = SQL_BIT;
                b.data = rawBytes(static_cast<unsigned char>(p.value.toBool() ? 1 : 0));
                break;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                // Narrow integer types collapse to Int, so output() returns an int for them.
                b.type = QMetaType::Int;
                b.cType = SQL_C_SLONG;
                b.sqlType = SQL_INTEGER;
                b.columnSize = 10;
                b.data = rawBytes(static_cast<SQLINTEGER>(p.value.toInt()));
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                // UInt and the 64-bit types all go as BIGINT and come back as LongLong.
                b.type = QMetaType::LongLong;
                b.cType = SQL_C_SBIGINT;
                b.sqlType = SQL_BIGINT;
                b.columnSize = 19;
                b.data = rawBytes(static_cast<SQLBIGINT>(p.value.toLongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b.type = QMetaType::Double;
                b.cType = SQL_C_DOUBLE;
                b.sqlType = SQL_DOUBLE;
                b.columnSize = 15;
                b.data = rawBytes(p.value.toDouble());
                break;
            case QMetaType::QDateTime:
                b.cType = SQL_C_TIMESTAMP;
                b.sqlType = SQL_TIMESTAMP;
                // 23 characters with 3 fraction digits match the millisecond precision timestampOf
                // carries.
                b.columnSize = 23;
                b.digits = 3;
                b.data = rawBytes(timestampOf(p.value.toDateTime()));
                break;
            case QMetaType::QDate: {
                b.cType = SQL_C_DATE;
                b.sqlType = SQL_DATE;
                b.columnSize = 10;
                SQL_DATE_STRUCT d{};
                const QDate date = p.value.toDate();
                d.year = SQLSMALLINT(date.year());
                d.month = SQLUSMALLINT(date.month());
                d.day = SQLUSMALLINT(date.day());
                b.data = rawBytes(d);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = input ? p.value.toByteArray() : QByteArray();
                // Outputs get one byte more than asked for: a value that fills
                // it is longer than the caller allowed (the driver cuts it).
                const qsizetype room =
                    p.direction == Direction::In
                        ? bytes.size()
                        : std::max<qsizetype>(p.size > 0 ? p.size : kMaxShortBytes, bytes.size()) + 1;
                b.cType = SQL_C_BINARY;
                b.sqlType = room > kMaxShortBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
                // At least 1 so an empty input still has a non-zero column size and buffer.
                b.columnSize = SQLULEN(std::max<qsizetype>(room, 1));
                b.data = bytes;
                b.data.resize(std::max<qsizetype>(room, 1));
                b.indicator = bytes.size();
                break;
            }
            default: {
                // Text, and anything else as its text. Input texts go as VARCHAR
                // in the server's code page (as every Qt program binds them, so
                // an index on a VARCHAR column is used); output texts as
                // NVARCHAR, so the whole answer comes back.
                const bool isTime = b.type == QMetaType::QTime;
                b.type = QMetaType::QString;
                const QString value =
                    input ? (isTime ? p.value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"))
                                    : p.value.toString())
                          : QString();
                b.cType = SQL_C_WCHAR;
                // Unicode inputs are declared NVARCHAR, sized in characters.
                if (p.direction == Direction::In && p.unicode) {
                    b.sqlType = value.size() > kMaxShortWide ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                    b.columnSize = SQLULEN(std::max<qsizetype>(value.size(), 1));
                    b.data = wideBytes(value, value.size());
                } else if (p.direction == Direction::In) {
                    // The buffer is UTF-16 as well, but declaring VARCHAR has the driver convert
                    // it to the server's code page.
                    b.sqlType = value.size() > kMaxShortBytes ? SQL_LONGVARCHAR : SQL_VARCHAR;
                    b.columnSize = SQLULEN(std::max<qsizetype>(value.size(), 1));
                    b.data = wideBytes(value, value.size());
                } else {
                    // Outputs get the asked size (or 4000) plus one character: size 50 gives
                    // capacity 51, WVARCHAR(51) and a 104-byte buffer, which output() reads back
                    // as 100 bytes of room.
                    const qsizetype capacity =
                        std::max<qsizetype>(p.size > 0 ? p.size : kMaxShortWide, value.size()) + 1;
                    b.sqlType = capacity > kMaxShortWide ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                    b.columnSize = SQLULEN(capacity);
                    b.data = wideBytes(value, capacity);
                }
                // Byte length without the terminator; Out parameters are overridden to NULL below.
                b.indicator = value.size() * 2;
                break;
            }
            }
        // Fixed-size types report their whole struct or value as their length.
        if (b.cType != SQL_C_BINARY && b.cType != SQL_C_WCHAR && b.cType != SQL_C_CHAR)
            b.indicator = SQLLEN(b.data.size());
        if (isNull)
            b.indicator = SQL_NULL_DATA;
        // The buffer length is the full buffer, so the driver may write outputs up to its end.
        const SQLRETURN r =
            SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), b.direction, b.cType, b.sqlType, b.columnSize,
                             b.digits, b.data.data(), SQLLEN(b.data.size()), &b.indicator);
        if (!SQL_SUCCEEDED(r)) {
            error = diagnostics(QStringLiteral("Unable to bind parameter %1").arg(i + 1));
            release();
            return false;
        }
    }

    // Copied because SQLExecDirectW takes a non-const pointer.
    std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    const SQLRETURN r =
        SQLExecDirectW(m_stmt, reinterpret_cast<SQLWCHAR*>(wide.data()), SQLINTEGER(wide.size()));
    // SQL_NO_DATA is accepted, e.g. an UPDATE that touched no rows.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        error = diagnostics(QStringLiteral("Unable to execute statement"));
        release();
        return false;
    }
    // Results are now open, so moreResults may step through them.
    m_finished = false;
    return describe(error);
}

// Resets the per-result state for the current result and records its columns; the row count is -1
// when the driver gives none.
bool Statement::describe(Error& error) {
    m_columns.clear();
    m_kinds.clear();
    m_values.clear();
    m_read = 0;
    m_onRow = false;
    SQLLEN rows = -1;
    m_rowCount = SQL_SUCCEEDED(SQLRowCount(m_stmt, &rows)) ? qint64(rows) : -1;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(m_stmt, &count))) {
        error = diagnostics(QStringLiteral("Unable to read the result's columns"));
        return false;
    }
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(m_stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type,
                                           &size, &digits, &nullable))) {
            error = diagnostics(QStringLiteral("Unable to read the result's columns"));
            return false;
        }
        Column col;
        // Names are clamped to the 255 characters the buffer can hold.
        col.name = fromWide(name, 2 * std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        col.sqlType = type;
        col.size = size;
        // Any type not listed below, such as character types, is read as text.
        Kind kind = Kind::Text;
        QMetaType::Type meta = QMetaType::QString;
        switch (type) {
        case SQL_BIT:
            kind = Kind::Bit;
            meta = QMetaType::Bool;
            break;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
            kind = Kind::Int;
            meta = QMetaType::Int;
            break;
        case SQL_BIGINT:
            kind = Kind::BigInt;
            meta = QMetaType::LongLong;
            break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            kind = Kind::Double;
            meta = QMetaType::Double;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            // Exact digits: decimal(38,10) and money do not fit a double.
            kind = Kind::Decimal;
            break;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            kind = Kind::Date;
            meta = QMetaType::QDate;
            break;
        case SQL_TIME:
        case SQL_TYPE_TIME:
        case -154: // SQL_SS_TIME2
            kind = Kind::Time;
            meta = QMetaType::QTime;
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            kind = Kind::DateTime;
            meta = QMetaType::QDateTime;
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            kind = Kind::Binary;
            meta = QMetaType::QByteArray;
            break;
        default:
            break;
        }
        col.type = QMetaType(meta);
        m_columns.append(col);
        m_kinds.append(kind);
    }
    // Slots are filled lazily by value(), one row at a time.
    m_values.resize(m_columns.size());
    return true;
}

// m_read is reset so the new row's columns are read afresh. A result without columns, such as a
// row count, has no rows to fetch.
bool Statement::fetch(Error& error) {
    m_onRow = false;
    m_read = 0;
    if (!m_stmt || m_columns.isEmpty())
        return false;
    const SQLRETURN r = SQLFetch(m_stmt);
    if (r == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(r)) {
        error = diagnostics(QStringLiteral("Unable to fetch row"));
        return false;
    }
    m_onRow = true;
    return true;
}

// Not on a row or an out-of-range column gives an invalid QVariant. Asking for column 3 first
// reads columns 0 to 3 and caches them; a later request for column 1 returns the cache.
QVariant Statement::value(int column, Error& error) {
    if (!m_onRow || column < 0 || column >= m_columns.size())
        return {};
    // Drivers hand out the columns of a row in order: read up to the one
    // asked for, and keep them.
    while (m_read <= column) {
        // A read error is written to error and leaves a typed null in the slot.
        m_values[m_read] = readColumn(m_read, error);
        ++m_read;
    }
    return m_values.at(column);
}

// Reads a text or binary column in pieces with SQLGetData. The first piece goes into m_scratch,
// which is reused across calls; a value that fits is returned from there, a longer one is copied
// into whole and the rest appended. Text pieces lose 2 bytes of each buffer to the terminator the
// driver writes.
QVariant Statement::readLong(int column, bool text, Error& error) {
    const SQLSMALLINT cType = text ? SQL_C_WCHAR : SQL_C_BINARY;
    const qsizetype terminator = text ? 2 : 0;
    auto made = [text](const char* data, qsizetype size) {
        return text ? QVariant(fromWide(data, size)) : QVariant(QByteArray(data, size));
    };
    if (m_scratch.size() < kFirstRead)
        m_scratch.resize(kFirstRead);
    QByteArray whole; // a value longer than the first read
    char* target = m_scratch.data();
    qsizetype chunk = m_scratch.size();
    qsizetype have = 0;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(m_stmt, SQLUSMALLINT(column + 1), cType, target, SQLLEN(chunk), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r)) {
            error = diagnostics(QStringLiteral("Unable to read column %1").arg(column + 1));
            // Failure and NULL both return a typed null; only failure sets error.
            return QVariant(m_columns.at(column).type);
        }
        if (indicator == SQL_NULL_DATA)
            return QVariant(m_columns.at(column).type);
        // A 40000-byte text with a 16384-byte chunk: the first call is cut, got is 16382, and the
        // reported total 40000 makes the next chunk 40000 - 16382 + 2 = 23620, which takes the
        // remaining 23618 bytes in one call.
        const bool truncated =
            r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > chunk - terminator);
        const qsizetype got = truncated ? chunk - terminator : qsizetype(indicator);
        if (first && !truncated)
            return made(m_scratch.constData(), got);
        if (first)
            whole = QByteArray(m_scratch.constData(), got);
        have += got;
        if (!truncated)
            break;
        // The rest: all of it when the driver tells the total, else in
        // growing pieces.
        chunk = indicator != SQL_NO_TOTAL ? qsizetype(indicator) - got + terminator
                                          : std::min(std::max<qsizetype>(have, kFirstRead) * 2, kMaxChunk);
        // Each call keeps room for at least one character besides the terminator.
        chunk = std::max<qsizetype>(chunk, terminator + 2);
        whole.resize(have + chunk);
        target = whole.data() + have;
    }
    return made(whole.constData(), have);
}

// Fixed-size kinds are read straight into a C value; a NULL or a failed read gives a null QVariant
// of the column's type. ok keeps only the first error of the row.
QVariant Statement::readColumn(int column, Error& error) {
    const SQLUSMALLINT c = SQLUSMALLINT(column + 1);
    const QMetaType type = m_columns.at(column).type;
    SQLLEN indicator = 0;
    auto ok = [&](SQLRETURN r) {
        if (SQL_SUCCEEDED(r))
            return true;
        if (!error.isError())
            error = diagnostics(QStringLiteral("Unable to read column %1").arg(column + 1));
        return false;
    };
    switch (m_kinds.at(column)) {
    case Kind::Bit: {
        unsigned char v = 0;
        if (!ok(SQLGetData(m_stmt, c, SQL_C_BIT, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(v != 0);
    }
    case Kind::Int: {
        SQLINTEGER v = 0;
        if (!ok(SQLGetData(m_stmt, c, SQL_C_SLONG, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(int(v));
    }
    case Kind::BigInt: {
        SQLBIGINT v = 0;
        if (!ok(SQLGetData(m_stmt, c, SQL_C_SBIGINT, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(qlonglong(v));
    }
    case Kind::Double: {
        double v = 0;
        if (!ok(SQLGetData(m_stmt, c, SQL_C_DOUBLE, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(v);
    }
    case Kind::Decimal:
    case Kind::Time: {
        // Decimals and times arrive as text of up to 127 characters.
        char text[128] = {};
        if (!ok(SQLGetData(m_stmt, c, SQL_C_CHAR, text, sizeof text, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return QVariant(type);
        // The indicator is clamped to what the buffer holds.
        const QString s = QString::fromLatin1(text, std::min<qsizetype>(indicator, sizeof text - 1));
        if (m_kinds.at(column) == Kind::Time)
            return QVariant(timeOfText(s));
        return QVariant(s);
    }
    case Kind::Date: {
        SQL_DATE_STRUCT d{};
        if (!ok(SQLGetData(m_stmt, c, SQL_C_DATE, &d, sizeof d, &indicator)) || indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(QDate(d.year, d.month, d.day));
    }
    case Kind::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!ok(SQLGetData(m_stmt, c, SQL_C_TIMESTAMP, &ts, sizeof ts, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return QVariant(type);
        return QVariant(dateTimeOf(ts));
    }
    case Kind::Text:
        return readLong(column, true, error);
    case Kind::Binary:
        return readLong(column, false, error);
    }
    return QVariant(type);
}

// Steps to the next result; SQL_NO_DATA ends the statement's results and clears the columns. A
// next result may have no columns, such as a row count.
bool Statement::moreResults(Error& error) {
    if (!m_stmt || m_finished)
        return false;
    m_onRow = false;
    const SQLRETURN r = SQLMoreResults(m_stmt);
    if (r == SQL_NO_DATA) {
        m_finished = true;
        m_columns.clear();
        m_kinds.clear();
        m_values.clear();
        return false;
    }
    if (!SQL_SUCCEEDED(r)) {
        error = diagnostics(QStringLiteral("Unable to read the next result"));
        m_finished = true;
        return false;
    }
    return describe(error);
}

// Drains all remaining results; output parameter values are available only after this.
void Statement::finishResults(Error& error) {
    while (moreResults(error)) {
    }
}

// An out-of-range index gives an invalid QVariant, a NULL output a typed null; fixed-size values
// are read back from their raw bytes.
QVariant Statement::output(int index, Error& error) const {
    if (index < 0 || size_t(index) >= m_params.size())
        return {};
    const Buffer& b = m_params[size_t(index)];
    if (b.indicator == SQL_NULL_DATA)
        return QVariant(QMetaType(b.type));
    switch (b.cType) {
    case SQL_C_BIT:
        return QVariant(fromRaw<unsigned char>(b.data) != 0);
    case SQL_C_SLONG:
        return QVariant(int(fromRaw<SQLINTEGER>(b.data)));
    case SQL_C_SBIGINT:
        return QVariant(qlonglong(fromRaw<SQLBIGINT>(b.data)));
    case SQL_C_DOUBLE:
        return QVariant(fromRaw<double>(b.data));
    case SQL_C_TIMESTAMP:
        return QVariant(dateTimeOf(fromRaw<SQL_TIMESTAMP_STRUCT>(b.data)));
    case SQL_C_DATE: {
        const auto d = fromRaw<SQL_DATE_STRUCT>(b.data);
        return QVariant(QDate(d.year, d.month, d.day));
    }
    case SQL_C_CHAR:
        // Decimal text is read up to the 63 characters before the buffer's last byte.
        return QVariant(
            QString::fromLatin1(b.data.constData(), std::min<qsizetype>(b.indicator, b.data.size() - 1)));
    default:
        break;
    }
    // The room asked for; the buffer holds one character (byte) more.
    const qsizetype room = b.data.size() - (b.cType == SQL_C_WCHAR ? 4 : 1);
    // A value as long as the extra character is too long for the caller, and the driver cut it, so
    // a typed null and an error are returned.
    if (b.indicator == SQL_NO_TOTAL || b.indicator > room) {
        // SQL Server would send more than the caller made room for.
        if (!error.isError())
            error = Error::make(QSqlError::StatementError,
                                QStringLiteral("Output parameter %1 is longer than the %2 bytes asked for")
                                    .arg(index + 1)
                                    .arg(room));
        return QVariant(QMetaType(b.type));
    }
    // The indicator counts bytes; fromWide halves it into characters.
    if (b.cType == SQL_C_WCHAR)
        return QVariant(fromWide(b.data.constData(), b.indicator));
    return QVariant(b.data.left(b.indicator));
}

} // namespace sql::odbc
