// The column settings and the saved layout in the real main window,
// offscreen against the stand-in server, as the demo dealer meets them:
// the settings applied after login, "Alan Ayarları" → untick "Marka" →
// "Kaydet" hides "TEDARİKÇİ", a widened "ÜRÜN ADI" survives a restart with
// the setting, and a garbage store gives the design widths without an
// error window.
#include "AramaSayfasi.h"
#include "AyarlarPenceresi.h"
#include "BaseRehberForm.h"
#include "GirisYanitlayici.h"
#include "KontrolDurumlari.h"
#include "ListeMain.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "SurecPencereleri.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// One run of the program: logs in as kod (BAYI01 unless told) over the
// store in dosya, takes the first customer of the customer lookup, and
// answers the settings window with ayarlar (when set); any other window
// that comes up is recorded and closed.
struct Calisma {
    ManualClock clock;
    QString kod = QStringLiteral("BAYI01");
    std::function<void(TfrmAyarlar*)> ayarlar;
    QStringList beklenmeyen;
    ModalYanitlayici yanit{[this](QWidget* w) {
        if (girisYanitlayici(kod, QStringLiteral("1234"))(w))
            return true;
        if (auto* r = qobject_cast<TBaseRehberForm*>(w)) {
            QTimer::singleShot(0, r, [r] {
                r->Bul();
                if (r->grid()->model() && r->grid()->model()->rowCount() > 0)
                    r->grid()->setCurrentIndex(r->grid()->model()->index(0, 0));
                r->Tamam();
            });
            return true;
        }
        if (auto* f = qobject_cast<TfrmAyarlar*>(w)) {
            if (ayarlar)
                ayarlar(f);
            return true;
        }
        beklenmeyen << QString::fromLatin1(w->metaObject()->className());
        w->close();
        return true;
    }};
    TfrmListeMain w{clock};
    std::unique_ptr<TfrmPreloader> bekleme;

    explicit Calisma(const QString& dosya, const QString& kullanici = QStringLiteral("BAYI01")) {
        kod = kullanici;
        w.mantik().setKontrolDurumlari(KontrolDurumDeposu::dosyada(dosya));
        w.veriModuluOlustur();
        bekleme = std::make_unique<TfrmPreloader>(&w);
        w.setBekleme(bekleme.get());
        w.show();
    }
    TAramaSayfasi* sayfa() { return w.findChild<TAramaSayfasi*>(); }
    int kolon(const char* ad) {
        return kolonBul(sayfa()->grid()->urunModeli()->kolonlar(), QString::fromLatin1(ad));
    }
    bool gizli(const char* ad) { return sayfa()->grid()->isColumnHidden(kolon(ad)); }
    int genislik(const char* ad) { return sayfa()->grid()->columnWidth(kolon(ad)); }
    void alanAyarlari() {
        auto* a = sayfa()->grid()->findChild<QAction*>(QStringLiteral("alanAyarlariAction"));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
    }
    void kapat(ScriptedPresenter& p) {
        p.expectQuestion(true);
        w.close();
    }
};

void isaretle(TfrmAyarlar* f, const char* alan, Qt::CheckState durum) {
    f->liste()->item(f->satirBul(QString::fromLatin1(alan)), 1)->setCheckState(durum);
    f->kaydetButton()->click();
}

} // namespace

class TestKolonAyarlariEklentisi : public QObject {
    Q_OBJECT
private slots:
    void yeniKullanici();
    void plasiyerKendiSatiri();
};

void TestKolonAyarlariEklentisi::yeniKullanici() {
    FailingPublicIpLookup ip;
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    TestKurulumu k(server.port(), TestKurulumu::kurulumGrubu(1, QStringLiteral("BAYI01")));
    QSqlDatabase db = server.openDatabase(QStringLiteral("kontrol"));
    const auto marka = [&db] {
        return StandinServer::scalar(db, QStringLiteral("SELECT kl_marka FROM TB_CARISABIT WHERE CARI_KOD = "
                                                        "'BAYI01'"))
            .toInt();
    };
    TestDir dir;
    const QString dosya = dir.file(QStringLiteral("Melvan.conf"));
    int tasarimGenisligi = 0;
    {
        ScriptedPresenter p;
        Calisma c(dosya);
        QTRY_VERIFY_WITH_TIMEOUT(c.w.calisiyor(), 20000);
        // BAYI01's settings applied at start-up: the balances of the three
        // warehouses, the supplier, not the customer price.
        QVERIFY(!c.gizli("tedarikci"));
        QVERIFY(!c.gizli("bakiye"));
        QVERIFY(!c.gizli("bakiye1"));
        QVERIFY(!c.gizli("bakiye2"));
        QVERIFY(c.gizli("satisFiyatiniz"));
        tasarimGenisligi = c.genislik("urunAdi");

        c.sayfa()->hizliArama()->setText(QStringLiteral("bos100"));
        c.sayfa()->bul();
        QTRY_VERIFY_WITH_TIMEOUT(c.sayfa()->grid()->model()->rowCount() > 0 &&
                                     !c.sayfa()->satirSayisi()->text().contains(QStringLiteral("yükleniyor")),
                                 20000);
        // "Alan Ayarları", untick "Marka", "Kaydet": "TEDARİKÇİ" goes.
        c.ayarlar = [](TfrmAyarlar* f) { isaretle(f, "kl_marka", Qt::Unchecked); };
        c.alanAyarlari();
        QVERIFY(c.gizli("tedarikci"));
        QCOMPARE(marka(), 0);
        QVERIFY(c.sayfa()->grid()->model()->rowCount() > 0); // the result stays

        // The user widens "ÜRÜN ADI".
        c.sayfa()->grid()->horizontalHeader()->resizeSection(c.kolon("urunAdi"), tasarimGenisligi + 123);
        c.kapat(p);
        QVERIFY(p.verify());
        QVERIFY2(c.beklenmeyen.isEmpty(), qPrintable(c.beklenmeyen.join(QLatin1Char(','))));
    }
    {
        // Started again: the width and the setting are kept.
        ScriptedPresenter p;
        Calisma c(dosya);
        QTRY_VERIFY_WITH_TIMEOUT(c.w.calisiyor(), 20000);
        QCOMPARE(c.genislik("urunAdi"), tasarimGenisligi + 123);
        QVERIFY(c.gizli("tedarikci"));
        // Tick it again.
        c.ayarlar = [](TfrmAyarlar* f) {
            QCOMPARE(f->liste()->item(f->satirBul(QStringLiteral("kl_marka")), 1)->checkState(),
                     Qt::Unchecked);
            isaretle(f, "kl_marka", Qt::Checked);
        };
        c.alanAyarlari();
        QVERIFY(!c.gizli("tedarikci"));
        QCOMPARE(marka(), 1);
        c.kapat(p);
        QVERIFY(c.beklenmeyen.isEmpty());
    }
    {
        // Garbage in the store: design widths, no error window.
        QFile f(dosya);
        QVERIFY(f.open(QIODevice::WriteOnly));
        static const char cop[] = "[Arama\n\x01\x02\xff garbage ] [ =\n";
        f.write(cop, sizeof cop - 1);
        f.close();
        ScriptedPresenter p;
        Calisma c(dosya);
        QTRY_VERIFY_WITH_TIMEOUT(c.w.calisiyor(), 20000);
        QVERIFY(c.w.mantik().kontrolDurumlari().okunamadi());
        QCOMPARE(c.genislik("urunAdi"), tasarimGenisligi);
        c.kapat(p);
        QVERIFY2(c.beklenmeyen.isEmpty(), qPrintable(c.beklenmeyen.join(QLatin1Char(','))));
        for (const ScriptedPresenter::Entry& m : p.messages())
            QVERIFY2(m.text.startsWith(QStringLiteral("Ödemesi gelen ")) ||
                         m.text.startsWith(QStringLiteral("Vadesi Geçmiş Ödenmeyen Borç Tutarınız ")),
                     qPrintable(m.text));
    }
    // The close wrote a readable store again.
    QVERIFY(!KontrolDurumDeposu::dosyada(dosya)->okunamadi());
}

void TestKolonAyarlariEklentisi::plasiyerKendiSatiri() {
    // PLS01 chooses a customer; the window shows the representative's own
    // row, and applying it shows the customer price with its caption.
    FailingPublicIpLookup ip;
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    TestKurulumu k(server.port(), TestKurulumu::kurulumGrubu(0, QStringLiteral("PLS01")));
    TestDir dir;
    ScriptedPresenter p;
    Calisma c(dir.file(QStringLiteral("Melvan.conf")), QStringLiteral("PLS01"));
    QTRY_VERIFY_WITH_TIMEOUT(c.w.calisiyor(), 20000);
    QVERIFY(c.w.mantik().user().plasiyerMi());
    QVERIFY(!c.w.mantik().user().CariKodu.isEmpty());
    QVERIFY(!c.gizli("satisFiyatiniz"));
    const int satis = c.kolon("satisFiyatiniz");
    QCOMPARE(c.sayfa()->grid()->model()->headerData(satis, Qt::Horizontal).toString(),
             QStringLiteral("MÜŞTERİ FİYATI"));
    QString baslik, carpan;
    c.ayarlar = [&baslik, &carpan](TfrmAyarlar* f) {
        baslik = f->baslikAdi()->text();
        carpan = f->carpan()->text();
        f->iptalButton()->click();
    };
    c.alanAyarlari();
    QCOMPARE(baslik, QStringLiteral("MÜŞTERİ FİYATI"));
    QCOMPARE(carpan, QStringLiteral("1,10"));
    p.expectQuestion(true);
    c.w.close();
    QVERIFY2(c.beklenmeyen.isEmpty(), qPrintable(c.beklenmeyen.join(QLatin1Char(','))));
}

QTEST_MAIN(TestKolonAyarlariEklentisi)
#include "tst_kolon_ayarlari_eklentisi.moc"
