#include "CustomerObjects.h"
#include "Demo.h"
#include "DemoSupport.h"
#include "MessageObjects.h"

#include <QDateTime>

#include <sqlite3.h>

#include <array>
#include <optional>

// The demo company's procedures written in C++: the login check and the
// logout. Their statements are plain SQL that both SQLite and SQL Server
// accept, with @-parameters bound by name.
namespace standin::demo {

namespace {

QString text(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*bytes);
    return {};
}

// A number column read as it is stored; text goes through toDouble.
double real(const Value& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return text(v).toDouble();
}

bool flag(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v))
        return s->trimmed() == QLatin1String("1") ||
               s->trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return asInt(v) != 0;
}

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

ProcParam textParam(const char* name, int length, std::optional<Value> defaultValue = std::nullopt) {
    ProcParam p;
    p.name = QString::fromLatin1(name);
    p.type = SqlType::NVarChar;
    p.length = length;
    p.defaultValue = std::move(defaultValue);
    return p;
}

ProcParam typedParam(const char* name, SqlType type, std::optional<Value> defaultValue = std::nullopt) {
    ProcParam p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.defaultValue = std::move(defaultValue);
    return p;
}

// Digests are 32 hexadecimal digits; the stored and the sent one are
// compared without regard to letter case. An empty stored digest never
// matches: a terminal without a password cannot be used.
bool digestMatches(const QString& stored, const QString& sent) {
    const QString s = stored.trimmed();
    return !s.isEmpty() && s.compare(sent.trimmed(), Qt::CaseInsensitive) == 0;
}

// What the login procedure answers besides SONUC. Everything stays NULL for
// a refused login: nothing about the account is told to an unchecked user.
struct Answer {
    Value caridurum, plskodu, kargoLimit, byedek, fyedek, syedek, iadeYetki, kullaniciTipi, plsKisit,
        iskActive, iskKisit, siparisMessage, posMessage, ozelFiyat;
};

int loginKontrol(ProcedureContext& ctx) {
    const QString code = text(ctx.arg(QStringLiteral("@GIRISKODU"))).trimmed();
    const QString pass = text(ctx.arg(QStringLiteral("@PASS")));
    const std::int64_t terminal = asInt(ctx.arg(QStringLiteral("@TERMINALNO")));
    const bool representative = flag(ctx.arg(QStringLiteral("@ISPLASIYER")));
    const std::map<QString, Value> byCode{{QStringLiteral("@KOD"), Value(code)}};

    std::optional<int> result; // no value: no row (unknown terminal)
    Answer answer;
    if (representative) {
        const auto rows = ctx.query(
            QStringLiteral("SELECT sifre, PLASIYER_KODU, KULLANICITIPI, ISK_ISACTIVE, ISKKISIT_ISACTIVE, "
                           "SIPARIS_MESSAGE, POS_MESSAGE, ISOZELFIYAT, IADEYETKI, PLSKISIT, BYEDEK, "
                           "FYEDEK, SYEDEK FROM tb_plasiyer WHERE plasiyer_giris_kodu = @KOD AND AKTIF = 1"),
            byCode);
        if (rows.empty() || !digestMatches(text(rows[0][0]), pass)) {
            result = 7;
        } else {
            const auto& r = rows[0];
            const std::int64_t kind = asInt(r[2]);
            const QString repCode = text(r[1]).trimmed();
            // Sales support works for every representative; the other kinds
            // need their own representative code.
            if (kind < 1 || kind > 4 || (kind != 2 && repCode.isEmpty())) {
                result = 2;
            } else {
                result = 0;
                answer.plskodu = repCode;
                answer.kullaniciTipi = kind;
                answer.iskActive = flag(r[3]);
                answer.iskKisit = flag(r[4]);
                answer.siparisMessage = flag(r[5]);
                answer.posMessage = flag(r[6]);
                answer.ozelFiyat = flag(r[7]);
                answer.iadeYetki = text(r[8]);
                answer.plsKisit = text(r[9]);
                answer.byedek = flag(r[10]);
                answer.fyedek = real(r[11]);
                answer.syedek = text(r[12]);
                answer.caridurum = QString();
                answer.kargoLimit = false;
            }
        }
    } else {
        const auto rows = ctx.query(
            QStringLiteral(
                "SELECT KOSUL_KODU, CARI_DURUMU, PLASIYER_KODU, IS_KARGOLIMIT, BYEDEK, FYEDEK, SYEDEK, "
                "IADEYETKI, sifre1, sifre2, sifre3, sifre4, sifre5, sifre6, sifre7, sifre8, sifre9, "
                "sifre10, sifre11, sifre12 FROM TB_CARISABIT WHERE CARI_KOD = @KOD"),
            byCode);
        if (rows.empty()) {
            result = 7;
        } else {
            const auto terminals =
                terminal >= 1 && terminal <= 12
                    ? ctx.query(
                          QStringLiteral("SELECT TERMINAL_NO FROM TB_TERMINAL WHERE CARI_KOD = @KOD AND "
                                         "TERMINAL_NO = @TERMINAL AND AKTIF = 1"),
                          {{QStringLiteral("@KOD"), Value(code)},
                           {QStringLiteral("@TERMINAL"), Value(terminal)}})
                    : std::vector<std::vector<Value>>{};
            const auto& r = rows[0];
            if (terminals.empty()) {
                result.reset();
            } else if (!digestMatches(text(r[static_cast<std::size_t>(7 + terminal)]), pass)) {
                result = 7;
            } else if (text(r[0]).trimmed().isEmpty()) {
                result = 2;
            } else {
                result = 0;
                answer.caridurum = text(r[1]);
                answer.plskodu = text(r[2]);
                answer.kargoLimit = flag(r[3]);
                answer.byedek = flag(r[4]);
                answer.fyedek = real(r[5]);
                answer.syedek = text(r[6]);
                answer.iadeYetki = text(r[7]);
                answer.kullaniciTipi = std::int64_t{0};
                answer.plsKisit = QString();
                answer.iskActive = false;
                answer.iskKisit = false;
                answer.siparisMessage = false;
                answer.posMessage = false;
                answer.ozelFiyat = false;
            }
        }
    }

    // Every attempt is recorded; the record of an accepted login is what
    // ap_Logout closes. An attempt without a terminal is kept with SONUC 8,
    // the code the client shows for it.
    const LoginInfo& login = ctx.session().login();
    ctx.query(
        QStringLiteral(
            "INSERT INTO tb_baglanti (KULLANICI_KODU, PLASIYERMI, TERMINAL_NO, ISKONTROL, GIRIS_TARIHI, "
            "SPID, "
            "PROGRAM_ADI, HDDID, CPUID, PRODUCTID, WANIP, LANIP, SONUC, CARIDURUM, PLSKODU, IS_KARGOLIMIT, "
            "BYEDEK, FYEDEK, SYEDEK, IADEYETKI, KULLANICITIPI, PLSKISIT, ISK_ISACTIVE, ISKKISIT_ISACTIVE, "
            "SIPARIS_MESSAGE, POS_MESSAGE, ISOZELFIYAT) VALUES (@KOD, @PLASIYERMI, @TERMINAL, @ISKONTROL, "
            "@ZAMAN, @SPID, @PROGRAM, @HDDID, @CPUID, @PRODUCTID, @WANIP, @LANIP, @SONUC, @CARIDURUM, "
            "@PLSKODU, @IS_KARGOLIMIT, @BYEDEK, @FYEDEK, @SYEDEK, @IADEYETKI, @KULLANICITIPI, @PLSKISIT, "
            "@ISK_ISACTIVE, @ISKKISIT_ISACTIVE, @SIPARIS_MESSAGE, @POS_MESSAGE, @ISOZELFIYAT)"),
        {
            {QStringLiteral("@KOD"), Value(code)},
            {QStringLiteral("@PLASIYERMI"), Value(representative)},
            {QStringLiteral("@TERMINAL"), Value(terminal)},
            {QStringLiteral("@ISKONTROL"), Value(flag(ctx.arg(QStringLiteral("@ISKONTROL"))))},
            {QStringLiteral("@ZAMAN"), Value(now())},
            {QStringLiteral("@SPID"), Value(std::int64_t{login.spid})},
            {QStringLiteral("@PROGRAM"), Value(login.appName)},
            {QStringLiteral("@HDDID"), Value(text(ctx.arg(QStringLiteral("@HDDID"))).left(50))},
            {QStringLiteral("@CPUID"), Value(text(ctx.arg(QStringLiteral("@CPUID"))).left(50))},
            {QStringLiteral("@PRODUCTID"), Value(text(ctx.arg(QStringLiteral("@PRODUCTID"))).left(50))},
            {QStringLiteral("@WANIP"), Value(text(ctx.arg(QStringLiteral("@WANIP"))).left(20))},
            {QStringLiteral("@LANIP"), Value(text(ctx.arg(QStringLiteral("@LANIP"))).left(50))},
            {QStringLiteral("@SONUC"), Value(std::int64_t{result.value_or(8)})},
            {QStringLiteral("@CARIDURUM"), answer.caridurum},
            {QStringLiteral("@PLSKODU"), answer.plskodu},
            {QStringLiteral("@IS_KARGOLIMIT"), answer.kargoLimit},
            {QStringLiteral("@BYEDEK"), answer.byedek},
            {QStringLiteral("@FYEDEK"), answer.fyedek},
            {QStringLiteral("@SYEDEK"), answer.syedek},
            {QStringLiteral("@IADEYETKI"), answer.iadeYetki},
            {QStringLiteral("@KULLANICITIPI"), answer.kullaniciTipi},
            {QStringLiteral("@PLSKISIT"), answer.plsKisit},
            {QStringLiteral("@ISK_ISACTIVE"), answer.iskActive},
            {QStringLiteral("@ISKKISIT_ISACTIVE"), answer.iskKisit},
            {QStringLiteral("@SIPARIS_MESSAGE"), answer.siparisMessage},
            {QStringLiteral("@POS_MESSAGE"), answer.posMessage},
            {QStringLiteral("@ISOZELFIYAT"), answer.ozelFiyat},
        });
    const std::int64_t id = sqlite3_last_insert_rowid(ctx.db());
    if (!result)
        return 0;

    // The answer row comes from the record, so every column carries the
    // declared type of tb_baglanti; the ERP credentials of a representative
    // are added only to an accepted login.
    ctx.exec(QStringLiteral(
                 "SELECT B.SONUC, B.CARIDURUM, B.PLSKODU, B.IS_KARGOLIMIT, B.BYEDEK, B.FYEDEK, B.SYEDEK, "
                 "B.IADEYETKI, "
                 "B.BAGLANTIID, P.NETSISADI, P.NETSISSIFRE AS NETSISFIFRE, B.KULLANICITIPI, B.PLSKISIT, "
                 "B.ISK_ISACTIVE, B.ISKKISIT_ISACTIVE, B.SIPARIS_MESSAGE, B.POS_MESSAGE, B.ISOZELFIYAT "
                 "FROM tb_baglanti B LEFT JOIN tb_plasiyer P ON P.plasiyer_giris_kodu = B.KULLANICI_KODU "
                 "AND B.PLASIYERMI = 1 AND B.SONUC = 0 WHERE B.BAGLANTIID = @ID"),
             {{QStringLiteral("@ID"), Value(id)}});
    return 0;
}

int logout(ProcedureContext& ctx) {
    ctx.query(
        QStringLiteral("UPDATE tb_baglanti SET CIKIS_TARIHI = @ZAMAN WHERE BAGLANTIID = @ID AND SONUC = 0 "
                       "AND CIKIS_TARIHI IS NULL"),
        {{QStringLiteral("@ZAMAN"), Value(now())}, {QStringLiteral("@ID"), ctx.arg(QStringLiteral("@ID"))}});
    return 0;
}

} // namespace

void registerProcedures(Engine& engine) {
    ProcedureDef login;
    login.database = kCompanyDatabase;
    login.name = QStringLiteral("ap_LoginKontrolNew");
    login.params = {
        textParam("@GIRISKODU", 35),
        textParam("@PASS", 100),
        typedParam("@TERMINALNO", SqlType::Int),
        typedParam("@ISPLASIYER", SqlType::Bit),
        typedParam("@ISKONTROL", SqlType::Bit, Value(false)),
        textParam("@HDDID", 100, Value(QString())),
        textParam("@CPUID", 100, Value(QString())),
        textParam("@PRODUCTID", 100, Value(QString())),
        textParam("@WANIP", 100, Value(QString())),
        textParam("@LANIP", 100, Value(QString())),
    };
    login.native = loginKontrol;
    engine.registerProcedure(login);

    ProcedureDef logoutDef;
    logoutDef.database = kCompanyDatabase;
    logoutDef.name = QStringLiteral("ap_Logout");
    logoutDef.params = {typedParam("@ID", SqlType::Int)};
    logoutDef.native = logout;
    engine.registerProcedure(logoutDef);

    registerCustomerProcedures(engine);
    registerMessageProcedures(engine);

    // The company database reaches the ERP's tables by synonyms, as on the
    // distributor's server: the client reads them on the company connection.
    for (const char* table : {"TBLSTOKBIL", "TBLSIPAMAS", "TBLSIPATRA"})
        engine.registerSynonym(kCompanyDatabase, QLatin1String(table),
                               kErpDatabase + QStringLiteral(".dbo.") + QLatin1String(table));
}

} // namespace standin::demo
