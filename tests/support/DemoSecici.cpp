#include "DemoSecici.h"

#include "StandinServer.h"

#include <QSqlError>
#include <QtTest>

DemoSecici::DemoSecici(QSqlDatabase db)
    : m_db(std::move(db)) {}

QString DemoSecici::bosCari() {
    // The offset is the number of earlier calls: with m_cariSira at 2, the third free customer by
    // code is returned. The first two may still count as free when no line was written for them.
    const QString kod =
        StandinServer::scalar(
            m_db,
            QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD LIKE '120.%' AND "
                           "KOSUL_KODU <> '' AND CARI_KOD NOT IN (SELECT cari_kodu FROM tb_sepet) "
                           "AND CARI_KOD NOT IN (SELECT cari_kodu FROM tb_siparis) ORDER BY CARI_KOD "
                           "OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
            {m_cariSira})
            .toString();
    // The customers taken so far may still be without lines: skip them too.
    ++m_cariSira;
    return kod;
}

QString DemoSecici::urun(int sira) const {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 ORDER BY "
                              "STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
               {sira})
        .toString();
}

bool DemoSecici::sepeteEkle(const SepetSatiri& s) const {
    // kayit_id takes the salesperson code when plasiyermi is "E", and the customer code otherwise;
    // plasiyermi "H" with cari "120.001" stores "120.001".
    const QString kayitId = s.plasiyermi == QLatin1String("E") ? s.plasiyerKodu : s.cari;
    QSqlQuery q = StandinServer::query(
        m_db,
        QStringLiteral(
            "INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, terminal_no, "
            "cep_isk, kayit_id, sp_not, OZELFIYAT, sp_onay) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
        {s.cari, s.stok, s.miktar, s.plasiyermi, s.plasiyerKodu, s.terminal, kayitId,
         QString(QStringLiteral("not ") + s.stok), s.ozelFiyat, s.onay ? 1 : 0});
    // qFail records the database error against the running test, and the false return lets the
    // caller stop before counting lines that were never written.
    if (!q.isActive()) {
        QTest::qFail(qPrintable(q.lastError().text()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

int DemoSecici::sepetSatiri(const QString& cari) const {
    return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu = ?"),
                                 {cari})
        .toInt();
}

int DemoSecici::siparisSayisi(const QString& cari) const {
    return StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_siparis WHERE cari_kodu = ?"),
                                 {cari})
        .toInt();
}
