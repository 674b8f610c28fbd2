/*
 * Fetches server notices with one of two stored procedures, passes each to the display hook and
 * records that it was shown. getir runs the chosen procedure with the user's codes and fills a
 * TBildirim from the first row. kaydet then inserts or updates the display record according to the
 * notice's fIslem. Both timer handlers stop, fetch, show, record and restart while m_calisiyor is
 * set; baslat and durdur set and clear that flag. Each call opens its own Query on the connection
 * returned by the Baglanti function.
 */
#include "SunucuMesajlari.h"

#include "Clock.h"
#include "HataYakala.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "SqlHelper.h"

// Intervals and handlers are set here, but the timers start only in baslat(). The callbacks
// capture this, so the destructor stops both timers.
TSunucuMesajlari::TSunucuMesajlari(Clock& clock, Baglanti db, const TProgramUser& user, Gosterici goster)
    : m_clock(clock)
    , m_db(std::move(db))
    , m_user(user)
    , m_goster(std::move(goster))
    , m_tmrReklam(clock.createTimer())
    , m_tmrReklam2(clock.createTimer()) {
    m_tmrReklam->setInterval(ReklamAraligi);
    m_tmrReklam->setCallback([this] { tmrReklamTimer(); });
    m_tmrReklam2->setInterval(Reklam2Araligi);
    m_tmrReklam2->setCallback([this] { tmrReklam2Timer(); });
}

TSunucuMesajlari::~TSunucuMesajlari() {
    m_tmrReklam->stop();
    m_tmrReklam2->stop();
}

// A user for whom plasiyerMi() is true sends the plasiyer code and an empty cari code; any other
// user sends the reverse.
QString TSunucuMesajlari::plaKodu() const {
    return m_user.plasiyerMi() ? m_user.PlasiyerKodu : QString();
}

QString TSunucuMesajlari::cariKod() const {
    return m_user.plasiyerMi() ? QString() : m_user.CariKodu;
}

QString TSunucuMesajlari::musteriId() const {
    return m_user.plasiyerMi() ? m_user.PlasiyerKodu : m_user.CariKodu;
}

void TSunucuMesajlari::baslat() {
    m_calisiyor = true;
    m_tmrReklam->start();
    m_tmrReklam2->start();
}

void TSunucuMesajlari::durdur() {
    m_calisiyor = false;
    m_tmrReklam->stop();
    m_tmrReklam2->stop();
}

Result<bool> TSunucuMesajlari::getir(TBildirim& b, bool ikinci, const QString& yeri) {
    sql::Query q(m_db());
    // The second procedure takes no YERI parameter.
    if (ikinci) {
        q.prepare(QStringLiteral("EXEC ap_GetMessage2 :PLAKODU,:CARIKOD,:TERMINALNO"));
    } else {
        q.prepare(QStringLiteral("EXEC ap_GetMessage :PLAKODU,:CARIKOD,:TERMINALNO,:YERI"));
        q.bind(QStringLiteral("YERI"), yeri);
    }
    q.bind(QStringLiteral("PLAKODU"), plaKodu());
    q.bind(QStringLiteral("CARIKOD"), cariKod());
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    if (!q.exec())
        return basarisizSorguHatasi(q.error());
    // No row means no notice (false); a fetch error is returned instead.
    if (!q.next()) {
        if (q.error().isError())
            return q.error();
        return false;
    }
    // Trimmed because it is compared with "R" below.
    b.fTip = q.value(ikinci ? QStringLiteral("tip") : QStringLiteral("TIP")).toString().trimmed();
    b.fMesaj = q.value(QStringLiteral("ACIKLAMA")).toString();
    // Notices from the second procedure get "P" and "UPDATE", which sends their record to kaydet's
    // UPDATE branch; the first procedure's notices get the caller's place and "INSERT".
    b.fYeri = ikinci ? QStringLiteral("P") : yeri;
    b.fIslem = ikinci ? QStringLiteral("UPDATE") : QStringLiteral("INSERT");
    b.finckeyno = q.value(ikinci ? QStringLiteral("inckeyno") : QStringLiteral("INCKEYNO")).toInt();
    if (b.fTip == QLatin1String("R"))
        b.resim = q.value(QStringLiteral("RESIM")).toByteArray();
    // A read error in any value above fails the whole fetch, even though some fields are already
    // filled.
    if (q.error().isError())
        return q.error();
    // The connection carries one statement at a time: the record written
    // after the window closes needs it free.
    q.finish();
    return true;
}

// UPDATE stamps GETDATE() on the existing display row for this notice, terminal and user;
// otherwise a new row is inserted with the same three keys.
Result<void> TSunucuMesajlari::kaydet(const TBildirim& b) {
    sql::Query q(m_db());
    if (b.fIslem == QLatin1String("UPDATE")) {
        q.prepare(
            QStringLiteral("UPDATE TB_REKLAMDETAY SET GOSTERIM_ZAMANI = GETDATE() WHERE "
                           "REKLAM_ID=:REKLAM_ID AND TERMINAL_NO=:TERMINAL_NO AND MUSTERI_ID=:MUSTERI_ID"));
        q.bind(QStringLiteral("REKLAM_ID"), b.finckeyno);
        q.bind(QStringLiteral("TERMINAL_NO"), m_user.TerninalNo);
        q.bind(QStringLiteral("MUSTERI_ID"), musteriId());
    } else {
        q.prepare(QStringLiteral("insert into tb_reklamdetay(reklam_id,terminal_no,musteri_id)") +
                  QStringLiteral("values(:reklam_id,:terminal_no,:musteri_id)"));
        q.bind(QStringLiteral("reklam_id"), b.finckeyno);
        q.bind(QStringLiteral("terminal_no"), m_user.TerninalNo);
        q.bind(QStringLiteral("musteri_id"), musteriId());
    }
    if (!q.exec())
        return basarisizSorguHatasi(q.error());
    return {};
}

// Uses place "A". An error goes to sorguHatasiBildir, while no row simply shows nothing.
void TSunucuMesajlari::MesajlariGetir() {
    TBildirim b;
    const Result<bool> var = getir(b, false, QStringLiteral("A"));
    if (!var) {
        sorguHatasiBildir(var.error());
        return;
    }
    // Login-time notices are not recorded.
    if (*var && m_goster)
        m_goster(b);
}

void TSunucuMesajlari::tmrReklamTimer() {
    m_tmrReklam->stop();
    // A missing procedure or a lost connection must never block work: the
    // periodic notices fail silently.
    TBildirim b;
    // Only a successful fetch that found a row is shown and recorded; a failed record is ignored
    // as well.
    if (const Result<bool> var = getir(b, false, QStringLiteral("P")); var && *var) {
        if (m_goster)
            m_goster(b);
        (void)kaydet(b);
    }
    // Restarts only while running, so a durdur() during the display leaves the timer stopped.
    if (m_calisiyor)
        m_tmrReklam->start();
}

void TSunucuMesajlari::tmrReklam2Timer() {
    m_tmrReklam2->stop();
    TBildirim b;
    // Same steps as tmrReklamTimer with the second procedure, whose notices always take kaydet's
    // UPDATE branch.
    if (const Result<bool> var = getir(b, true, QString()); var && *var) {
        if (m_goster)
            m_goster(b);
        (void)kaydet(b);
    }
    if (m_calisiyor)
        m_tmrReklam2->start();
}
