#include "MessageObjects.h"

#include "Demo.h"
#include "DemoSupport.h"
#include "SqliteFile.h"

#include <QDateTime>

namespace standin::demo {

namespace {

QDateTime asDateTime(const Value& v) {
    if (const auto* dt = std::get_if<QDateTime>(&v))
        return *dt;
    if (const auto* d = std::get_if<QDate>(&v))
        return d->startOfDay();
    const QString text = asText(v).trimmed();
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid())
            return dt;
    }
    return {};
}

// The user a notice is for: the customer code of a customer login, else the
// sales representative code.
QString kullanici(ProcedureContext& ctx) {
    const QString cari = asText(ctx.arg(QStringLiteral("@CARIKOD"))).trimmed();
    return cari.isEmpty() ? asText(ctx.arg(QStringLiteral("@PLAKODU"))).trimmed() : cari;
}

// ap_GetMessage: the first active notice for the place (YERI 'A' login, 'P'
// periodic; 'H' notices serve both) meant for every user or for this one. A
// periodic notice already shown on this terminal of this user is not offered
// again here (ap_GetMessage2 repeats it).
int getMessage(ProcedureContext& ctx) {
    const QString yeri = asText(ctx.arg(QStringLiteral("@YERI"))).trimmed().toUpper();
    ctx.exec(QStringLiteral("SELECT TOP 1 R.INCKEYNO, R.TIP, R.ACIKLAMA, R.RESIM FROM TB_REKLAM R "
                            "WHERE R.AKTIF = 1 AND (R.YERI = @YERI OR R.YERI = 'H') "
                            "AND (R.HEDEF = '' OR R.HEDEF = @KULLANICI) "
                            "AND (@YERI <> 'P' OR NOT EXISTS (SELECT 1 FROM tb_reklamdetay D "
                            "WHERE D.reklam_id = R.INCKEYNO AND D.terminal_no = @TERMINALNO "
                            "AND D.musteri_id = @KULLANICI)) "
                            "ORDER BY R.SIRA, R.INCKEYNO"),
             {{QStringLiteral("@YERI"), Value(yeri)},
              {QStringLiteral("@KULLANICI"), Value(kullanici(ctx))},
              {QStringLiteral("@TERMINALNO"), Value(asInt(ctx.arg(QStringLiteral("@TERMINALNO"))))}});
    return 0;
}

// ap_GetMessage2: a periodic notice with a repeat interval, shown on this
// terminal of this user, whose last display is at least TEKRAR_DAKIKA
// minutes old. Columns tip and inckeyno in lower case.
int getMessage2(ProcedureContext& ctx) {
    const QString user = kullanici(ctx);
    const std::int64_t terminal = asInt(ctx.arg(QStringLiteral("@TERMINALNO")));
    const auto rows = ctx.query(
        QStringLiteral("SELECT R.INCKEYNO, R.TEKRAR_DAKIKA, MAX(D.GOSTERIM_ZAMANI) FROM TB_REKLAM R "
                       "JOIN tb_reklamdetay D ON D.reklam_id = R.INCKEYNO "
                       "WHERE R.AKTIF = 1 AND R.TEKRAR_DAKIKA > 0 AND D.terminal_no = @TERMINALNO "
                       "AND D.musteri_id = @KULLANICI AND (R.HEDEF = '' OR R.HEDEF = @KULLANICI) "
                       "GROUP BY R.INCKEYNO, R.TEKRAR_DAKIKA, R.SIRA ORDER BY R.SIRA, R.INCKEYNO"),
        {{QStringLiteral("@KULLANICI"), Value(user)}, {QStringLiteral("@TERMINALNO"), Value(terminal)}});
    const QDateTime now = QDateTime::currentDateTime();
    std::int64_t chosen = -1;
    for (const auto& row : rows) {
        if (row.size() < 3)
            continue;
        const QDateTime last = asDateTime(row[2]);
        if (!last.isValid() || last.addSecs(asInt(row[1]) * 60) <= now) {
            chosen = asInt(row[0]);
            break;
        }
    }
    ctx.exec(QStringLiteral("SELECT INCKEYNO AS inckeyno, TIP AS tip, ACIKLAMA, RESIM FROM TB_REKLAM "
                            "WHERE INCKEYNO = @ID"),
             {{QStringLiteral("@ID"), Value(chosen)}});
    return 0;
}

} // namespace

void createMessageObjects(SqliteFile& company, bool withContent) {
    company.exec(readDemoSql(QStringLiteral("messages.sql")).toStdString());
    if (withContent)
        company.exec(readDemoSql(QStringLiteral("messages_content.sql")).toStdString());
}

void registerMessageProcedures(Engine& engine) {
    const std::vector<ProcParam> ortak = {param("@PLAKODU", SqlType::VarChar, 35, Value(QString())),
                                          param("@CARIKOD", SqlType::VarChar, 35, Value(QString())),
                                          param("@TERMINALNO", SqlType::Int, 4, Value(std::int64_t{0}))};
    ProcedureDef get;
    get.database = kCompanyDatabase;
    get.name = QStringLiteral("ap_GetMessage");
    get.params = ortak;
    get.params.push_back(param("@YERI", SqlType::VarChar, 1, Value(QStringLiteral("P"))));
    get.native = getMessage;
    engine.registerProcedure(get);

    ProcedureDef get2;
    get2.database = kCompanyDatabase;
    get2.name = QStringLiteral("ap_GetMessage2");
    get2.params = ortak;
    get2.native = getMessage2;
    engine.registerProcedure(get2);
}

} // namespace standin::demo
