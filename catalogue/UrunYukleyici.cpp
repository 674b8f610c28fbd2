/*
 * Runs a product query on a worker thread and streams its rows back. baslat takes a new load
 * number, stores it in the atomic m_gecerli and queues Isci::calistir on the worker. The worker
 * uses a connection of its own, cloned from the source, reads rows into UrunTablosu parts, and
 * posts acildi, satirlarGeldi and bitti through ilet. Both the worker, between rows, and ilet, in
 * the owner thread, compare their number with m_gecerli, so birak or a newer baslat stops the
 * reading and drops whatever is still queued. bitti clears m_yukleniyor.
 */
#include "UrunYukleyici.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

// The worker: lives in the loader's thread and owns the loader's connection.
class UrunYukleyici::Isci : public QObject {
public:
    // The connection name gets a fresh UUID, so each loader's connection has a name of its own.
    Isci(QString kaynak, std::atomic<int>& gecerli)
        : m_kaynak(std::move(kaynak))
        , m_ad(QStringLiteral("urunYukleyici-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , m_gecerli(gecerli) {}

    ~Isci() override {
        if (QSqlDatabase::contains(m_ad)) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_ad, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_ad);
        }
    }

    // Runs in the worker thread.
    void calistir(UrunYukleyici* yukleyici, int no, const QString& metin, const Parametreler& parametreler) {
        // A load superseded while it was queued returns without emitting anything, because birak
        // or baslat has already set the owner's state.
        if (no != m_gecerli.load())
            return;
        sql::Error hata;
        int toplam = 0;
        {
            QSqlDatabase db = baglanti(hata);
            if (!hata.isError()) {
                sql::Query q(db);
                q.prepare(metin);
                for (const auto& [ad, deger] : parametreler)
                    q.bind(ad, deger);
                if (!q.exec()) {
                    hata = q.error();
                } else {
                    toplam = oku(yukleyici, no, q, hata);
                }
                q.finish();
            }
        }
        // Makes the next load close, remove and clone the connection again.
        if (hata.isConnectionError())
            m_yeniden = true;
        yukleyici->ilet(no, [yukleyici, no, toplam, hata] { emit yukleyici->bitti(no, toplam, hata); });
    }

private:
    QSqlDatabase baglanti(sql::Error& hata) {
        // After a connection error the old connection is closed and removed, so cloneDatabase
        // below makes a fresh one.
        if (m_yeniden && QSqlDatabase::contains(m_ad)) {
            {
                QSqlDatabase eski = QSqlDatabase::database(m_ad, false);
                eski.close();
            }
            QSqlDatabase::removeDatabase(m_ad);
        }
        m_yeniden = false;
        if (!QSqlDatabase::contains(m_ad))
            QSqlDatabase::cloneDatabase(m_kaynak, m_ad);
        QSqlDatabase db = QSqlDatabase::database(m_ad, false);
        if (!db.isOpen() && !db.open()) {
            hata = sql::Error::fromQt(db.lastError());
            // Opening can fail while Qt reports no error. One is made so the caller still sees a
            // failure, and its type is forced to ConnectionError so the connection is rebuilt next
            // time.
            if (!hata.isError())
                hata = sql::Error::make(QSqlError::ConnectionError, QStringLiteral("connection failed"));
            hata.type = QSqlError::ConnectionError;
            m_yeniden = true;
        }
        return db;
    }

    // Reads the rows in parts; returns how many were read.
    int oku(UrunYukleyici* yukleyici, int no, sql::Query& q, sql::Error& hata) {
        QStringList adlar;
        QList<UrunTablosu::Tur> turler;
        bool acik = false;
        auto parca = std::make_shared<UrunTablosu>();
        int toplam = 0;
        QElapsedTimer saat;
        saat.start();
        QVariantList satir;
        while (q.next()) {
            // An abandoned load returns what it has read so far. The bitti that calistir then
            // posts is dropped by ilet, because the number no longer matches.
            if (no != m_gecerli.load())
                return toplam; // abandoned
            // Columns come from the record of the first row. acildi is posted before any part, so
            // the receiver knows the columns before rows arrive.
            if (!acik) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    adlar << r.fieldName(i);
                    turler << UrunTablosu::turu(r.field(i).metaType());
                }
                yukleyici->ilet(
                    no, [yukleyici, no, adlar, turler] { emit yukleyici->acildi(no, adlar, turler); });
                parca = std::make_shared<UrunTablosu>(adlar, turler);
                acik = true;
            }
            satir.clear();
            for (int i = 0; i < adlar.size(); ++i)
                satir << q.value(i);
            parca->satirEkle(satir);
            ++toplam;
            // The first part is sent at 60 rows so a screen fills at once. After that a part holds
            // up to 2000 rows, or whatever arrived within 100 ms. For example, at row 60 toplam is
            // 60, the limit is 60 and the part is sent; from row 61 on, the limit is 2000.
            const int sinir = toplam <= kIlkParca ? kIlkParca : kParca;
            if (parca->satirSayisi() >= sinir || (parca->satirSayisi() > 0 && saat.elapsed() > 100)) {
                gonder(yukleyici, no, parca);
                // A fresh table follows each send, because the table just sent is now shared with
                // the owner thread as const.
                parca = std::make_shared<UrunTablosu>(adlar, turler);
                saat.restart();
            }
        }
        hata = q.error();
        if (!acik && !hata.isError()) {
            // No rows: the columns still tell the grid what the result holds.
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                adlar << r.fieldName(i);
                turler << UrunTablosu::turu(r.field(i).metaType());
            }
            yukleyici->ilet(no,
                            [yukleyici, no, adlar, turler] { emit yukleyici->acildi(no, adlar, turler); });
        }
        if (parca->satirSayisi() > 0)
            gonder(yukleyici, no, parca);
        return toplam;
    }

    static void gonder(UrunYukleyici* yukleyici, int no, std::shared_ptr<UrunTablosu> parca) {
        std::shared_ptr<const UrunTablosu> p = std::move(parca);
        yukleyici->ilet(no, [yukleyici, no, p] { emit yukleyici->satirlarGeldi(no, p); });
    }

    QString m_kaynak;
    QString m_ad;
    std::atomic<int>& m_gecerli;
    bool m_yeniden = false;
};

UrunYukleyici::UrunYukleyici(QString kaynakBaglanti, QObject* parent)
    : QObject(parent) {
    // Registered so these types can travel as arguments of queued signal connections.
    qRegisterMetaType<sql::Error>();
    qRegisterMetaType<std::shared_ptr<const UrunTablosu>>();
    qRegisterMetaType<QList<UrunTablosu::Tur>>();
    m_isci = new Isci(std::move(kaynakBaglanti), m_gecerli);
    m_isci->moveToThread(&m_thread);
    // The worker is deleted in its own thread once that thread's event loop has finished.
    connect(&m_thread, &QThread::finished, m_isci, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("urunYukleyici"));
    m_thread.start();
    connect(this, &UrunYukleyici::bitti, this, [this] { m_yukleniyor = false; });
}

void UrunYukleyici::ilet(int no, std::function<void()> sinyal) {
    // Delivered in this object's thread, and only while the load is current.
    QMetaObject::invokeMethod(
        this,
        [this, no, sinyal = std::move(sinyal)] {
            if (no == m_gecerli.load())
                sinyal();
        },
        Qt::QueuedConnection);
}

// birak runs first so the worker stops at its next row check. wait then blocks until the thread
// has finished, which is what schedules the worker's deletion.
UrunYukleyici::~UrunYukleyici() {
    birak();
    m_thread.quit();
    m_thread.wait();
}

int UrunYukleyici::baslat(const QString& metin, const Parametreler& parametreler) {
    // m_son only grows, so each load and each birak gets a number no earlier load had.
    const int no = ++m_son;
    m_gecerli.store(no);
    m_yukleniyor = true;
    // Queued to the worker's thread, where calls run one after another. A call that has gone stale
    // returns at its first check.
    QMetaObject::invokeMethod(m_isci, [isci = m_isci, this, no, metin, parametreler] {
        isci->calistir(this, no, metin, parametreler);
    });
    return no;
}

void UrunYukleyici::birak() {
    // Taking a new number, rather than a fixed value, makes every pending worker and every queued
    // signal stale.
    m_gecerli.store(++m_son);
    m_yukleniyor = false;
}
