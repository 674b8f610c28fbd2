// The column settings window "Ayarlar" offscreen against the stand-in
// server: its rows and captions, the rows not offered, "Kaydet" and
// "İptal" read back from the server, and input it refuses.
#include "AyarlarPenceresi.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Builds a dealer user (Plasiyermi "H") whose user code and customer code are both kod, so the
// logic and the checks in deger look at the same TB_CARISABIT row.
TProgramUser bayi(const QString& kod) {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("H");
    u.KullaniciKodu = kod;
    u.CariKodu = kod;
    return u;
}

} // namespace

class TestAyarlarPenceresi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void satirlarVeBasliklar();
    void kaydet();
    void iptal();
    void hataliGirdi_data();
    void hataliGirdi();
    void plasiyerKendiSatiri();

private:
    // Reads one column of a customer row through the test's own connection, not through the
    // window, so each check sees what was actually stored. The column name is pasted into the SQL,
    // while the code is bound as a parameter. It defaults to PENC01, the row the window edits.
    QVariant deger(const QString& kolon, const QString& kod = QStringLiteral("PENC01")) {
        return StandinServer::scalar(
            m_db, QStringLiteral("SELECT ") + kolon + QStringLiteral(" FROM TB_CARISABIT WHERE CARI_KOD = ?"),
            {kod});
    }
    // Finds the row of a setting by its field name and sets the check box in column 1 of the
    // table. The QVERIFY fails the test when satirBul returns -1 because the window offers no row
    // for that field.
    void isaretle(TfrmAyarlar& f, const char* alan, Qt::CheckState durum) {
        const int satir = f.satirBul(QString::fromLatin1(alan));
        QVERIFY(satir >= 0);
        f.liste()->item(satir, 1)->setCheckState(durum);
    }

    // Created once in initTestCase and shared by every test function, together with the connection
    // m_db opened on it.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Supplies the captions of the discount rows and the value the read-only stock field shows.
    TProperties m_props;
};

void TestAyarlarPenceresi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("ayarlar"));
    QVERIFY(m_db.isOpen());
    StandinServer::query(m_db, QStringLiteral("INSERT INTO TB_CARISABIT (CARI_KOD, CARI_ISIM) VALUES "
                                              "('PENC01', 'Pencere')"));
    m_props.IskKolon1 = QStringLiteral("Genel İsk.1");
    m_props.IskKolon4 = QStringLiteral("Satır İsk.1");
    m_props.IskKolon7 = QStringLiteral("Ürün İsk.");
    m_props.StokDurum = 3;
}

// Runs before every test function and puts PENC01 back to known values: 1 checked, 0 unchecked, 2
// not offered, and 7 as a value outside those. Without this reset, iptal and hataliGirdi would
// start from whatever kaydet wrote.
void TestAyarlarPenceresi::init() {
    StandinServer::query(m_db,
                         QStringLiteral("UPDATE TB_CARISABIT SET kl_baslik = 'FİYAT', kl_carpan = 1.25, "
                                        "kl_iskcarpan = 1, kl_marka = 1, kl_arac = 7, kl_isk4 = 2, "
                                        "kl_rafkodu = 2, kl_doviztipi = 0 WHERE CARI_KOD = 'PENC01'"));
}

void TestAyarlarPenceresi::satirlarVeBasliklar() {
    TAyarlarMantigi m(bayi(QStringLiteral("PENC01")), m_props);
    QVERIFY(m.oku(m_db).ok());
    TfrmAyarlar f(m, [this] { return m_db; });
    QCOMPARE(f.windowTitle(), QStringLiteral("Ayarlar"));
    QTableWidget* t = f.liste();
    // Every setting but kl_TedarikciDurum has a row, in the table's order.
    QCOMPARE(t->rowCount(), 31);
    // The first row is the picture setting, named by its caption.
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Resim"));
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_marka")), 0)->text(), QStringLiteral("Marka"));
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_isk1")), 0)->text(), QStringLiteral("Genel İsk.1"));
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_isk7")), 0)->text(), QStringLiteral("Ürün İsk."));
    QCOMPARE(f.satirBul(QStringLiteral("kl_TedarikciDurum")), -1);
    // 1 checked, 0 unchecked, 2 not there, another value at its default.
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_marka")), 1)->checkState(), Qt::Checked);
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_doviztipi")), 1)->checkState(), Qt::Unchecked);
    QVERIFY(t->isRowHidden(f.satirBul(QStringLiteral("kl_isk4"))));
    QVERIFY(t->isRowHidden(f.satirBul(QStringLiteral("kl_rafkodu"))));
    QVERIFY(!t->isRowHidden(f.satirBul(QStringLiteral("kl_marka"))));
    QCOMPARE(t->item(f.satirBul(QStringLiteral("kl_arac")), 1)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(f.baslikAdi()->text(), QStringLiteral("FİYAT"));
    // The stored 1.25 is shown with a comma as the decimal separator. The representative test
    // shows 1.1 as "1,10", so two decimals are always written.
    QCOMPARE(f.carpan()->text(), QStringLiteral("1,25"));
    // This limit matches the logic's refusal of a 51-character caption in hataliGirdi.
    QCOMPARE(f.baslikAdi()->maxLength(), 50);
    QVERIFY(f.stokDurum()->isReadOnly());
    QCOMPARE(f.stokDurum()->text(), QStringLiteral("3"));
    // Each visible, focusable line edit must carry an accessible name. The object name is printed
    // on failure, to point at the widget.
    for (QWidget* w : f.findChildren<QWidget*>())
        if (w->isVisibleTo(&f) && w->focusPolicy() != Qt::NoFocus && qobject_cast<QLineEdit*>(w))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));

    // No row: every row at its default, nothing hidden.
    TAyarlarMantigi yok(bayi(QStringLiteral("YOKBOYLE")), m_props);
    // YOKBOYLE has no row in TB_CARISABIT, yet reading still succeeds, and satirVar reports that
    // the row is missing.
    QVERIFY(yok.oku(m_db).ok());
    QVERIFY(!yok.satirVar());
    for (const TAyarlarMantigi::Satir& s : yok.satirlar()) {
        QVERIFY(!s.gizli);
        QCOMPARE(s.durum, Qt::PartiallyChecked);
    }
    // ... and "Kaydet" says it cannot save, instead of closing as if it had.
    ScriptedPresenter sunucu;
    TfrmAyarlar g(yok, [this] { return m_db; });
    g.kaydetButton()->click();
    QCOMPARE(g.result(), 0); // still open
    QCOMPARE(sunucu.messages().size(), 1);
    QVERIFY2(sunucu.lastMessage().contains(QStringLiteral("kaydedilemedi")), qPrintable(sunucu.lastMessage()));
}

// Changes two check boxes, the caption and both multipliers. The multiplier is typed with a comma
// ("1,5") and the discount multiplier with a dot ("0.8"), and both are read back as numbers, so
// either separator is accepted.
void TestAyarlarPenceresi::kaydet() {
    ScriptedPresenter sunucu;
    TAyarlarMantigi m(bayi(QStringLiteral("PENC01")), m_props);
    QVERIFY(m.oku(m_db).ok());
    TfrmAyarlar f(m, [this] { return m_db; });
    isaretle(f, "kl_marka", Qt::Unchecked);
    isaretle(f, "kl_doviztipi", Qt::Checked);
    f.baslikAdi()->setText(QStringLiteral("NET FİYAT"));
    f.carpan()->setText(QStringLiteral("1,5"));
    f.iskCarpan()->setText(QStringLiteral("0.8"));
    f.kaydetButton()->click();
    // A successful save closes the dialog as Accepted and shows no message at all.
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(sunucu.messages().isEmpty());
    QCOMPARE(deger(QStringLiteral("kl_marka")).toInt(), 0);
    QCOMPARE(deger(QStringLiteral("kl_doviztipi")).toInt(), 1);
    QCOMPARE(deger(QStringLiteral("kl_baslik")).toString(), QStringLiteral("NET FİYAT"));
    QCOMPARE(deger(QStringLiteral("kl_carpan")).toDouble(), 1.5);
    QCOMPARE(deger(QStringLiteral("kl_iskcarpan")).toDouble(), 0.8);
    // Not offered stays not offered; a value the user left alone stays.
    QCOMPARE(deger(QStringLiteral("kl_isk4")).toInt(), 2);
    QCOMPARE(deger(QStringLiteral("kl_rafkodu")).toInt(), 2);
    QCOMPARE(deger(QStringLiteral("kl_arac")).toInt(), 7);
    // Another customer's row is untouched.
    QCOMPARE(deger(QStringLiteral("kl_marka"), QStringLiteral("BAYI01")).toInt(), 1);
}

// Makes edits and then cancels. The row keeps the values set by init, so edits reach the database
// only through Kaydet.
void TestAyarlarPenceresi::iptal() {
    TAyarlarMantigi m(bayi(QStringLiteral("PENC01")), m_props);
    QVERIFY(m.oku(m_db).ok());
    TfrmAyarlar f(m, [this] { return m_db; });
    isaretle(f, "kl_marka", Qt::Unchecked);
    f.baslikAdi()->setText(QStringLiteral("BAŞKA"));
    f.iptalButton()->click();
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(deger(QStringLiteral("kl_marka")).toInt(), 1);
    QCOMPARE(deger(QStringLiteral("kl_baslik")).toString(), QStringLiteral("FİYAT"));
}

// Each row holds one bad multiplier and a valid other one. mesaj is the start of the warning,
// which names the refused field: letters or an empty text for Çarpan, trailing characters ("1,2x")
// or only blanks for İsk. Çarpan.
void TestAyarlarPenceresi::hataliGirdi_data() {
    QTest::addColumn<QString>("carpan");
    QTest::addColumn<QString>("iskCarpan");
    QTest::addColumn<QString>("mesaj");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("1") << QStringLiteral("Çarpan");
    QTest::newRow("empty") << QString() << QStringLiteral("1") << QStringLiteral("Çarpan");
    QTest::newRow("discount multiplier")
        << QStringLiteral("1") << QStringLiteral("1,2x") << QStringLiteral("İsk. Çarpan");
    QTest::newRow("blanks") << QStringLiteral("1") << QStringLiteral("  ") << QStringLiteral("İsk. Çarpan");
}

// Besides the bad multiplier, kl_marka is also unchecked. After the refusal both kl_marka and
// kl_carpan still hold their stored values, so a refused save writes none of the changes.
void TestAyarlarPenceresi::hataliGirdi() {
    QFETCH(QString, carpan);
    QFETCH(QString, iskCarpan);
    QFETCH(QString, mesaj);
    ScriptedPresenter sunucu;
    TAyarlarMantigi m(bayi(QStringLiteral("PENC01")), m_props);
    QVERIFY(m.oku(m_db).ok());
    TfrmAyarlar f(m, [this] { return m_db; });
    isaretle(f, "kl_marka", Qt::Unchecked);
    f.carpan()->setText(carpan);
    f.iskCarpan()->setText(iskCarpan);
    f.kaydetButton()->click();
    QCOMPARE(sunucu.messages().size(), 1);
    QVERIFY2(sunucu.lastMessage().startsWith(mesaj), qPrintable(sunucu.lastMessage()));
    QCOMPARE(sunucu.lastKind(), int(MesajDikkat));
    QCOMPARE(f.result(), 0); // still open
    QCOMPARE(deger(QStringLiteral("kl_marka")).toInt(), 1);
    QCOMPARE(deger(QStringLiteral("kl_carpan")).toDouble(), 1.25);

    // A caption over 50 characters is refused by the logic as well.
    m.carpan = QStringLiteral("1");
    m.iskCarpan = QStringLiteral("1");
    // 51 characters, one more than the 50 the caption field allows.
    m.baslikAdi = QString(51, QLatin1Char('A'));
    QString metin;
    QVERIFY(m.kaydet(m_db, &metin).ok());
    QVERIFY(metin.startsWith(QStringLiteral("Başlık Adı")));
    QCOMPARE(deger(QStringLiteral("kl_baslik")).toString(), QStringLiteral("FİYAT"));
}

// A representative whose customer is BAYI02 gets the caption MÜŞTERİ FİYATI. BAYI02's own row has
// the caption BAYİ FİYATI, so the logic read the representative's row, and its multiplier 1.1 is
// shown as "1,10".
void TestAyarlarPenceresi::plasiyerKendiSatiri() {
    TProgramUser u;
    u.Plasiyermi = QStringLiteral("E");
    u.KullaniciTipi = 1;
    u.KullaniciKodu = QStringLiteral("PLS01");
    u.CariKodu = QStringLiteral("BAYI02");
    TAyarlarMantigi m(u, m_props);
    QVERIFY(m.oku(m_db).ok());
    QVERIFY(m.satirVar());
    QCOMPARE(m.baslikAdi, QStringLiteral("MÜŞTERİ FİYATI"));
    QCOMPARE(m.carpan, QStringLiteral("1,10"));
}

// QTEST_MAIN creates the application object the dialog's widgets need.
QTEST_MAIN(TestAyarlarPenceresi)
#include "tst_ayarlar_penceresi.moc"
