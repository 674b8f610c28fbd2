#pragma once

#include <QSqlDatabase>
#include <QString>

// Picks rows of the stand-in's demo company for integration tests, so that
// each test works on data of its own:
//
//     DemoSecici secici(server.connection(QStringLiteral("veri")));
//     const QString cari = secici.bosCari();      // a new one at each call
//     secici.sepeteEkle({cari, secici.urun(0), 3});
class DemoSecici {
public:
    explicit DemoSecici(QSqlDatabase db);

    // The next generated customer (code "120.…", with a condition code)
    // with no basket line and no order; empty when none is left.
    QString bosCari();
    // The product at this position among those with a list price, by code.
    QString urun(int sira) const;

    // A basket line as a user records it (sp_not "not " + the product).
    struct SepetSatiri {
        QString cari;
        QString stok;
        double miktar = 1.0;
        bool onay = true;
        QString plasiyermi = QStringLiteral("H");
        QString plasiyerKodu;
        int terminal = 1;
        double ozelFiyat = 0.0;
    };
    // False (and a test failure message) when the insert failed.
    bool sepeteEkle(const SepetSatiri& s) const;

    int sepetSatiri(const QString& cari) const;
    int siparisSayisi(const QString& cari) const;

private:
    QSqlDatabase m_db;
    int m_cariSira = 0;
};
