// The byte-level codec of the wire layer: every value type encoded as the
// server sends it decodes back to the same value, login and pre-login
// parsing, and truncated input raising a protocol error instead of reading
// past the end.
#include "Decimals.h"
#include "Handshake.h"
#include "Login7.h"
#include "Tokens.h"
#include "Values.h"
#include "Wire.h"

#include <QTest>

using namespace standin;
using namespace standin::tds;

// Registers SqlType as a metatype so it can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(standin::SqlType)

namespace {

// Turns a decoded Value into a QVariant comparable with the data rows. monostate becomes a null
// QVariant, int64 becomes qlonglong, Decimal becomes its exact text, and every other alternative
// is wrapped as it is.
QVariant toVariant(const Value& v) {
    return std::visit(
        [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QVariant();
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant(qlonglong(x));
            else if constexpr (std::is_same_v<T, Decimal>)
                return QVariant(sql::decimals::text(x));
            else
                return QVariant::fromValue(x);
        },
        v);
}

// A parameter as a client would send it: name, status, TYPE_INFO, value.
QByteArray paramBytes(const WireType& t, const Value& v, const QString& name = QStringLiteral("@p"),
                      bool out = false) {
    // Writes a parameter in the order readParam consumes it: the name as a byte-length string, a
    // status byte (1 for output, else 0), then TYPE_INFO and the value, both driven by the same
    // WireType.
    QByteArray b;
    putBVarChar(b, name);
    put8(b, out ? 1 : 0);
    putTypeInfo(b, t);
    putValue(b, t, v);
    return b;
}

// Only user, password, app and database are set here. The host name, packet size and client pid
// that loginParsed checks are not set by this helper.
QByteArray loginBytes(const QString& user, const QString& password, const QString& app, const QString& db) {
    Login7Alanlari l;
    l.user = user;
    l.password = password;
    l.app = app;
    l.database = db;
    return login7Paketi(l);
}

} // namespace

class TestTdsWire : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a SqlType, a length (-1 for max types, 0 where the type has a fixed size), a
    // precision, a scale and the value expected back.
    void valueRoundTrip_data() {
        QTest::addColumn<SqlType>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("value");
        const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 123));
        QTest::newRow("bit") << SqlType::Bit << 0 << 0 << 0 << QVariant(true);
        // Integer rows use qlonglong because toVariant returns int64 as qlonglong, and QCOMPARE on
        // QVariant also compares the type.
        QTest::newRow("tinyint") << SqlType::TinyInt << 0 << 0 << 0 << QVariant(qlonglong(255));
        QTest::newRow("smallint") << SqlType::SmallInt << 0 << 0 << 0 << QVariant(qlonglong(-32768));
        // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so negating that
        // literal would not yield the int minimum.
        QTest::newRow("int") << SqlType::Int << 0 << 0 << 0 << QVariant(qlonglong(-2147483647 - 1));
        QTest::newRow("bigint") << SqlType::BigInt << 0 << 0 << 0
                                << QVariant(qlonglong(-9000000000000000000LL));
        QTest::newRow("real") << SqlType::Real << 0 << 0 << 0 << QVariant(1.5);
        QTest::newRow("float") << SqlType::Float << 0 << 0 << 0 << QVariant(-3.141592653589793);
        // Decimal and money: a double while 15 digits hold the value, else
        // the exact digits (a text here).
        QTest::newRow("money") << SqlType::Money << 0 << 0 << 0 << QVariant(-92233720368.4775);
        // The money extremes need more than 15 digits, so they come back as an exact Decimal and
        // are compared as text.
        QTest::newRow("money smallest")
            << SqlType::Money << 0 << 0 << 0 << QVariant(QStringLiteral("-922337203685477.5808"));
        QTest::newRow("money largest")
            << SqlType::Money << 0 << 0 << 0 << QVariant(QStringLiteral("922337203685477.5807"));
        // Smallmoney is chosen by passing sql::kSmallMoneyPrecision as the precision of a Money
        // type.
        QTest::newRow("smallmoney") << SqlType::Money << 0 << sql::kSmallMoneyPrecision << 0
                                    << QVariant(-214748.3648);
        // The row names pair each precision with its storage length: 9 digits with 5 bytes, 18
        // with 9, 28 with 13 and 38 with 17.
        QTest::newRow("decimal 5 bytes") << SqlType::Decimal << 0 << 9 << 2 << QVariant(-1234567.89);
        QTest::newRow("decimal 9 bytes")
            << SqlType::Decimal << 0 << 18 << 4 << QVariant(QStringLiteral("12345678901234.5678"));
        QTest::newRow("decimal 13 bytes") << SqlType::Decimal << 0 << 28 << 0 << QVariant(1e20);
        QTest::newRow("decimal 17 bytes") << SqlType::Decimal << 0 << 38 << 0 << QVariant(1e30);
        QTest::newRow("decimal 38 digits")
            << SqlType::Decimal << 0 << 38 << 10
            << QVariant(QStringLiteral("-9999999999999999999999999999.9999999999"));
        // Zero at a non-zero scale must come back as the double 0.0.
        QTest::newRow("decimal zero") << SqlType::Decimal << 0 << 18 << 4 << QVariant(0.0);
        QTest::newRow("date") << SqlType::Date << 0 << 0 << 0 << QVariant(QDate(2024, 2, 29));
        // The earliest date a date value holds.
        QTest::newRow("date first") << SqlType::Date << 0 << 0 << 0 << QVariant(QDate(1, 1, 1));
        QTest::newRow("datetime") << SqlType::DateTime << 0 << 0 << 0 << QVariant(stamp);
        QTest::newRow("datetime before 1900")
            << SqlType::DateTime << 0 << 0 << 0 << QVariant(QDateTime(QDate(1899, 12, 31), QTime(23, 0)));
        QTest::newRow("datetime2") << SqlType::DateTime2 << 0 << 0 << 0 << QVariant(stamp);
        QTest::newRow("datetime2 max") << SqlType::DateTime2 << 0 << 0 << 0
                                       << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
        QTest::newRow("varchar") << SqlType::VarChar << 50 << 0 << 0
                                 << QVariant(QStringLiteral("Işık ğüşöç İ"));
        // 9000 characters in a max-length varchar.
        QTest::newRow("varchar max") << SqlType::VarChar << -1 << 0 << 0
                                     << QVariant(QStringLiteral("ş").repeated(9000));
        QTest::newRow("nvarchar") << SqlType::NVarChar << 50 << 0 << 0 << QVariant(QStringLiteral("Ğ € 中"));
        QTest::newRow("nvarchar max")
            << SqlType::NVarChar << -1 << 0 << 0 << QVariant(QStringLiteral("uzun").repeated(5000));
        // An empty max-length string must come back empty rather than null.
        QTest::newRow("nvarchar max empty")
            << SqlType::NVarChar << -1 << 0 << 0 << QVariant(QString(QLatin1String("")));
        QTest::newRow("varbinary") << SqlType::VarBinary << 100 << 0 << 0
                                   << QVariant(QByteArray("\x00\xFF\x10", 3));
        QTest::newRow("varbinary max")
            << SqlType::VarBinary << -1 << 0 << 0 << QVariant(QByteArray(70000, '\x89'));
        // Time and datetimeoffset rows give and expect text, so the exact fractional digits at
        // each scale are compared.
        QTest::newRow("time(7)") << SqlType::Time << 0 << 0 << 7
                                 << QVariant(QStringLiteral("13:45:07.1234567"));
        QTest::newRow("time(0)") << SqlType::Time << 0 << 0 << 0 << QVariant(QStringLiteral("00:00:00"));
        QTest::newRow("time(3), last tick of the day")
            << SqlType::Time << 0 << 0 << 3 << QVariant(QStringLiteral("23:59:59.999"));
        // Sent in UTC: the day before, and the year after.
        QTest::newRow("datetimeoffset east") << SqlType::DateTimeOffset << 0 << 0 << 3
                                             << QVariant(QStringLiteral("2026-03-10 01:30:00.125 +03:00"));
        QTest::newRow("datetimeoffset west") << SqlType::DateTimeOffset << 0 << 0 << 0
                                             << QVariant(QStringLiteral("2026-12-31 22:00:00 -05:30"));
        QTest::newRow("datetimeoffset at the limit")
            << SqlType::DateTimeOffset << 0 << 0 << 7
            << QVariant(QStringLiteral("0001-01-01 14:00:00.0000000 +14:00"));
        // Null rows for fixed, decimal, date, sized text and max-length types; each must decode as
        // monostate.
        QTest::newRow("null int") << SqlType::Int << 0 << 0 << 0 << QVariant();
        QTest::newRow("null decimal") << SqlType::Decimal << 0 << 18 << 2 << QVariant();
        QTest::newRow("null datetime2") << SqlType::DateTime2 << 0 << 0 << 0 << QVariant();
        QTest::newRow("null nvarchar") << SqlType::NVarChar << 10 << 0 << 0 << QVariant();
        QTest::newRow("null varchar max") << SqlType::VarChar << -1 << 0 << 0 << QVariant();
        QTest::newRow("null varbinary max") << SqlType::VarBinary << -1 << 0 << 0 << QVariant();
    }
    void valueRoundTrip() {
        QFETCH(SqlType, type);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QVariant, value);
        // Builds the Value from the kind of QVariant in the row. Text under Decimal or Money is
        // parsed into an exact Decimal, other text stays a string, and anything left over is taken
        // as a QDateTime.
        Value v;
        if (value.isNull())
            v = std::monostate{};
        else if (value.typeId() == QMetaType::LongLong)
            v = std::int64_t(value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            v = value.toDouble();
        else if (value.typeId() == QMetaType::Bool)
            v = value.toBool();
        else if (value.typeId() == QMetaType::QString && (type == SqlType::Decimal || type == SqlType::Money))
            v = *sql::decimals::parse(value.toString());
        else if (value.typeId() == QMetaType::QString)
            v = value.toString();
        else if (value.typeId() == QMetaType::QByteArray)
            v = value.toByteArray();
        else if (value.typeId() == QMetaType::QDate)
            v = value.toDate();
        else
            v = value.toDateTime();

        // Builds TYPE_INFO from the row's type, length, precision and scale.
        const WireType t = wireType(type, length, precision, scale);
        const QByteArray bytes = paramBytes(t, v);
        Reader in(bytes);
        const Param p = readParam(in);
        // After reading one parameter, nothing may be left, so encoder and decoder agree on every
        // byte.
        QVERIFY(in.atEnd());
        QCOMPARE(p.name, QStringLiteral("@p"));
        QCOMPARE(p.type, type);
        // Precision and scale are checked only for Decimal, the one type whose rows give both.
        if (type == SqlType::Decimal) {
            QCOMPARE(p.precision, precision);
            QCOMPARE(p.scale, scale);
        }
        QCOMPARE(toVariant(p.value), value);

        // Every shorter prefix is a protocol error, never a read past the end.
        for (qsizetype cut = 0; cut < bytes.size(); cut += qMax<qsizetype>(1, bytes.size() / 200)) {
            // The Reader sees only the first cut bytes.
            Reader r(bytes.constData(), static_cast<std::size_t>(cut));
            QVERIFY_THROWS_EXCEPTION(ProtocolError, readParam(r));
        }
    }

    // Values of another kind than the column type are converted.
    void conversions_data() {
        // Rows give a column type, an input of another kind, and what decoding must produce.
        QTest::addColumn<SqlType>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text to int") << SqlType::Int << QVariant(QStringLiteral(" 17 "))
                                     << QVariant(qlonglong(17));
        // 2.6 becomes 3: the conversion rounds rather than truncates.
        QTest::newRow("double to int") << SqlType::Int << QVariant(2.6) << QVariant(qlonglong(3));
        QTest::newRow("int to float") << SqlType::Float << QVariant(qlonglong(5)) << QVariant(5.0);
        QTest::newRow("int to text") << SqlType::NVarChar << QVariant(qlonglong(-8))
                                     << QVariant(QStringLiteral("-8"));
        // 6 ms in comes back as 7 ms, so the datetime encoding does not keep every millisecond.
        QTest::newRow("iso text to datetime")
            << SqlType::DateTime << QVariant(QStringLiteral("2024-01-02 03:04:05.006"))
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 7)));
        QTest::newRow("date to datetime") << SqlType::DateTime << QVariant(QDate(2020, 5, 6))
                                          << QVariant(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
        // Text that is not a number decodes as null rather than throwing.
        QTest::newRow("not a number") << SqlType::Int << QVariant(QStringLiteral("abc")) << QVariant();
    }
    void conversions() {
        QFETCH(SqlType, type);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        Value v;
        if (input.typeId() == QMetaType::LongLong)
            v = std::int64_t(input.toLongLong());
        else if (input.typeId() == QMetaType::Double)
            v = input.toDouble();
        else if (input.typeId() == QMetaType::QDate)
            v = input.toDate();
        else
            v = input.toString();
        // Every row uses length 40, precision 18 and scale 0, whatever its type.
        const WireType t = wireType(type, 40, 18, 0);
        const QByteArray bytes = paramBytes(t, v);
        Reader in(bytes);
        // Only the decoded value is compared; the remaining bytes and truncation are not checked
        // here.
        QCOMPARE(toVariant(readParam(in).value), expected);
    }

    // Text longer than its declared column is cut at the column size, on a
    // character boundary.
    void declaredLengthIsRespected() {
        // The column is declared three characters long.
        const WireType t = wireType(SqlType::NVarChar, 3, 0, 0);
        const QByteArray bytes = paramBytes(t, Value(QStringLiteral("abcdef")));
        Reader in(bytes);
        // Six letters sent into a three-character column come back as "abc".
        QCOMPARE(toVariant(readParam(in).value), QVariant(QStringLiteral("abc")));
    }

    void decimalWireLayout() {
        // 12.34 as decimal(9,2): length 5, sign 1, 1234 little-endian.
        QByteArray out;
        putValue(out, wireType(SqlType::Decimal, 0, 9, 2), Value(12.34));
        QCOMPARE(out.toHex(), QByteArray("0501d2040000"));
        out.clear();
        putValue(out, wireType(SqlType::Decimal, 0, 9, 2), Value(-12.34));
        // The negative value differs only in the sign byte, 00 instead of 01. The magnitude bytes
        // stay the same.
        QCOMPARE(out.toHex(), QByteArray("0500d2040000"));
    }

    void datetime2WireLayout() {
        // As FreeTDS sends 2024-02-29 13:45:30.123 at scale 7.
        QByteArray out;
        // The whole encoding, including its leading length byte, must equal the bytes FreeTDS
        // sends.
        putValue(out, wireType(SqlType::DateTime2, 0, 0, 0),
                 Value(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123))));
        QCOMPARE(out.toHex(), QByteArray("08b0fd40527380460b"));
    }

    void varcharIsCp1254() {
        QByteArray out;
        // Four characters encode as four single bytes after a two-byte length. The dotless ı
        // becomes the one byte fd.
        putValue(out, wireType(SqlType::VarChar, 10, 0, 0), Value(QStringLiteral("kısa")));
        QCOMPARE(out.toHex(), QByteArray("04006bfd7361"));
    }

    void loginParsed() {
        // A password with a Turkish letter must survive login7Paketi and parseLogin7 unchanged.
        const Login7 l = parseLogin7(loginBytes(QStringLiteral("b2b"), QStringLiteral("Şifre.2026"),
                                                QStringLiteral("B2B.t1"), QStringLiteral("B2BDEMO")));
        QCOMPARE(l.userName, QStringLiteral("b2b"));
        QCOMPARE(l.password, QStringLiteral("Şifre.2026"));
        QCOMPARE(l.appName, QStringLiteral("B2B.t1"));
        // Host name, packet size and client pid are not passed to loginBytes, yet they must parse
        // to these values.
        QCOMPARE(l.hostName, QStringLiteral("host1"));
        QCOMPARE(l.database, QStringLiteral("B2BDEMO"));
        QCOMPARE(l.packetSize, 8192u);
        QCOMPARE(l.clientPid, 777u);
        QVERIFY(!l.integratedSecurity);
    }

    void truncatedLoginIsRefused() {
        const QByteArray full =
            loginBytes(QStringLiteral("b2b"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("d"));
        // Unlike valueRoundTrip, every prefix length is tried, from empty to one byte short.
        for (qsizetype cut = 0; cut < full.size(); ++cut)
            QVERIFY_THROWS_EXCEPTION(ProtocolError, parseLogin7(full.left(cut)));
    }

    void preLoginAnswersNoEncryption() {
        const QByteArray request = QByteArray::fromHex("00000B000601001100"
                                                       "01FF09000000000002");
        // A well-formed request must produce a reply whose ENCRYPTION byte is checked below.
        const QByteArray reply = preLoginReply(request);
        // ENCRYPTION option at offset 0x20: 2 = not supported.
        QCOMPARE(static_cast<int>(reply.at(0x20)), 2);
        // Two malformed requests must be refused with ProtocolError rather than answered.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, preLoginReply(QByteArray::fromHex("0000F00006FF")));
        QVERIFY_THROWS_EXCEPTION(ProtocolError, preLoginReply(QByteArray::fromHex("0000")));
    }

    void errorTokenLayout() {
        // The message's number, state, severity and text are written and then read back field by
        // field.
        SqlMessage m;
        m.number = 18456;
        m.state = 1;
        m.severity = 14;
        m.text = QStringLiteral("Login failed for user 'x'.");
        QByteArray out;
        putMessage(out, m, QStringLiteral("S"));
        QCOMPARE(static_cast<std::uint8_t>(out[0]), token::Error);
        Reader in(out);
        // Skips the token byte, which was already checked.
        in.u8();
        const std::uint16_t length = in.u16();
        // The 16-bit length counts every byte after itself, so it must equal what is left.
        QCOMPARE(std::size_t(length), in.remaining());
        QCOMPARE(in.u32(), 18456u);
        QCOMPARE(in.u8(), std::uint8_t(1));
        QCOMPARE(in.u8(), std::uint8_t(14));
        // The message text is read as a 16-bit-length string, and the server name after it as an
        // 8-bit-length string.
        QCOMPARE(in.usVarChar(), m.text);
        QCOMPARE(in.bVarChar(), QStringLiteral("S"));
    }
};

// No GUI types are used here, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestTdsWire)
#include "tst_tds_wire.moc"
