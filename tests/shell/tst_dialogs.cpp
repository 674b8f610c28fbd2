// The message and question boxes and the presenter that routes MesajGoster
// and OnayAl to them, driven offscreen.
#include "DialogPresenter.h"
#include "KontrolDurumBaglari.h"
#include "KontrolDurumlari.h"
#include "Messages.h"
#include "ModalDialog.h"
#include "Platform.h"
#include "PlatformUi.h"
#include "Sorgu.h"
#include "Uyari.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Renders the style's standard icon at the style's message-box icon size for that widget, giving
// the reference image the picture checks compare against.
QImage imageOf(QStyle::StandardPixmap picture, const QWidget* widget) {
    const int size = widget->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, widget);
    return widget->style()->standardIcon(picture, nullptr, widget).pixmap(size, size).toImage();
}

// Returns the image in the "resimLabel" label, or a null image when the dialog has no such label.
QImage shownPicture(const QWidget* dialog) {
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("resimLabel"));
    return label ? label->pixmap().toImage() : QImage();
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and clears the presenter and both platform hooks, so a presenter
    // installed by one test does not route another test's calls.
    void cleanup() {
        setMessagePresenter(nullptr);
        platform::setSystemErrorHook({});
        platform::setOpenUrlHook({});
    }

    void uyariPicture_data() {
        QTest::addColumn<int>("kind");
        // A kind maps to a standard picture. Kinds 3 and -1 both have none, and -1 in the picture
        // column marks that case.
        QTest::addColumn<int>("picture"); // -1: none
        QTest::newRow("0 positive") << 0 << int(QStyle::SP_MessageBoxInformation);
        QTest::newRow("1 caution") << 1 << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("2 warning") << 2 << int(QStyle::SP_MessageBoxCritical);
        QTest::newRow("3 none") << 3 << -1;
        QTest::newRow("-1 none") << -1 << -1;
    }

    void uyariPicture() {
        QFETCH(int, kind);
        QFETCH(int, picture);
        TfrmUyari box(QStringLiteral("Sipariş gönderildi"), kind);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* label = box.findChild<QLabel*>(QStringLiteral("resimLabel"));
        QVERIFY(label);
        // The picture label exists even without a picture but stays hidden, and pictureFor returns
        // an empty optional for that kind.
        if (picture < 0) {
            QVERIFY(!label->isVisible());
            QVERIFY(!TfrmUyari::pictureFor(kind).has_value());
        } else {
            QVERIFY(label->isVisible());
            QVERIFY(!shownPicture(&box).isNull());
            QCOMPARE(shownPicture(&box), imageOf(QStyle::StandardPixmap(picture), &box));
        }
    }

    void uyariPicturesDiffer() {
        // Otherwise the picture check above could not tell the kinds apart.
        QWidget w;
        QVERIFY(imageOf(QStyle::SP_MessageBoxInformation, &w) != imageOf(QStyle::SP_MessageBoxWarning, &w));
        QVERIFY(imageOf(QStyle::SP_MessageBoxWarning, &w) != imageOf(QStyle::SP_MessageBoxCritical, &w));
        QVERIFY(imageOf(QStyle::SP_MessageBoxInformation, &w) != imageOf(QStyle::SP_MessageBoxQuestion, &w));
    }

    void uyariShape() {
        const QString text = QStringLiteral("Hata : <b>bağlantı</b> & koptu\nikinci satır");
        TfrmUyari box(text, 1);
        QCOMPARE(box.windowTitle(), QString());
        QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
        // After masking, the window type must be exactly Qt::Tool, with stays-on-top set in
        // addition.
        QCOMPARE(box.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        auto* tamam = box.findChild<QPushButton*>(QStringLiteral("tamamButton"));
        QVERIFY(tamam);
        QCOMPARE(tamam->text(), QStringLiteral("Tamam"));
        QVERIFY(tamam->isDefault());
        auto* mesaj = box.findChild<QLabel*>(QStringLiteral("mesajLabel"));
        QVERIFY(mesaj);
        // The text is kept exactly as given, including markup, the ampersand and the line break.
        QCOMPARE(mesaj->text(), text);
        QCOMPARE(mesaj->textFormat(), Qt::PlainText); // markup is shown, not interpreted
        QVERIFY(box.findChild<QToolButton*>(QStringLiteral("kopyalaButton")));
    }

    void uyariCopiesExactText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("turkish") << QStringLiteral("Müşteri Fatura işlemlerine kilitli");
        QTest::newRow("markup and lines") << QStringLiteral("Hata : <i>x</i>\r\n  ikinci  ");
        QTest::newRow("empty") << QString();
    }

    void uyariCopiesExactText() {
        QFETCH(QString, text);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is seeded with other text, so the "empty" row proves that copying actually
        // replaced it with an empty string.
        clipboard->setText(QStringLiteral("önceki"));
        TfrmUyari box(text, 0);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.findChild<QToolButton*>(QStringLiteral("kopyalaButton")), Qt::LeftButton);
        QCOMPARE(clipboard->text(), text);
        QVERIFY(box.isVisible()); // copying does not close the box
    }

    void uyariCloses_data() {
        // Key 0 means clicking the "Tamam" button; the other rows press the given key.
        QTest::addColumn<int>("key"); // 0: click "Tamam"
        QTest::newRow("click Tamam") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void uyariCloses() {
        QFETCH(int, key);
        TfrmUyari box(QStringLiteral("Kaydedildi"), 0);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (key == 0)
            QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("tamamButton")), Qt::LeftButton);
        else
            QTest::keyClick(&box, Qt::Key(key));
        QVERIFY(!box.isVisible());
    }

    void sorguShape() {
        TfrmSorgu box(QStringLiteral("Programdan çıkmak istiyor musunuz?"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A question box is titled "Onay" and shows the question picture. Because Evet is the
        // default button, Enter answers yes in sorguAnswer.
        QCOMPARE(box.windowTitle(), QStringLiteral("Onay"));
        QCOMPARE(shownPicture(&box), imageOf(QStyle::SP_MessageBoxQuestion, &box));
        auto* evet = box.findChild<QPushButton*>(QStringLiteral("evetButton"));
        auto* hayir = box.findChild<QPushButton*>(QStringLiteral("hayirButton"));
        QVERIFY(evet && hayir);
        QCOMPARE(evet->text(), QStringLiteral("Evet"));
        QCOMPARE(hayir->text(), QStringLiteral("Hayır"));
        QVERIFY(evet->isDefault());
        QVERIFY(!hayir->isDefault());
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("mesajLabel"))->text(),
                 QStringLiteral("Programdan çıkmak istiyor musunuz?"));
    }

    void sorguAnswer_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Evet") << QStringLiteral("evet") << true;
        QTest::newRow("Hayır") << QStringLiteral("hayir") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("Enter is Evet") << QStringLiteral("enter") << true;
        QTest::newRow("window closed") << QStringLiteral("close") << false;
    }

    void sorguAnswer() {
        QFETCH(QString, action);
        QFETCH(bool, answer);
        TfrmSorgu box(QStringLiteral("Emin misiniz?"));
        // The callback acts on the box while exec runs. Closing the window counts as "no", like
        // Escape and Hayır.
        whenModal([action](QWidget* modal) {
            if (action == QLatin1String("evet"))
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("evetButton")),
                                  Qt::LeftButton);
            else if (action == QLatin1String("hayir"))
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("hayirButton")),
                                  Qt::LeftButton);
            else if (action == QLatin1String("escape"))
                QTest::keyClick(modal, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(modal, Qt::Key_Return);
            else
                modal->close();
        });
        const int result = box.exec();
        QCOMPARE(box.evet(), answer);
        // exec returns Accepted exactly when evet() is true.
        QCOMPARE(result == QDialog::Accepted, answer);
    }

    void presenterShowsMessageBox() {
        QWidget mainWindow;
        // The main window gets a fixed geometry so the box's centre can be compared with the main
        // window's centre.
        mainWindow.setGeometry(100, 80, 900, 700);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        installDialogPresenter(&mainWindow);

        QString seenText;
        int seenKind = -2;
        QPoint offset(9999, 9999);
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<TfrmUyari*>(modal);
            QVERIFY(box);
            seenText = box->text();
            seenKind = box->kind();
            QCOMPARE(box->parentWidget(), &mainWindow);
            // The offset of the two frame centres must stay within 2 pixels (Manhattan length), so
            // the box is centred on the main window.
            offset = box->frameGeometry().center() - mainWindow.frameGeometry().center();
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("tamamButton")), Qt::LeftButton);
        });
        MesajGoster(QStringLiteral("Hata : bağlantı koptu"), MesajDikkat);
        QCOMPARE(seenText, QStringLiteral("Hata : bağlantı koptu"));
        QCOMPARE(seenKind, 1);
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        // The main window is a local widget, so it is cleared from the presenter before it is
        // destroyed and cannot parent later boxes.
        dialogPresenter().setMainWindow(nullptr);
    }

    void presenterAsksQuestion_data() {
        QTest::addColumn<bool>("pressEvet");
        QTest::newRow("Evet") << true;
        QTest::newRow("Escape") << false;
    }

    void presenterAsksQuestion() {
        QFETCH(bool, pressEvet);
        // Installed without a main window, the presenter must still show the question with the
        // title "Onay".
        installDialogPresenter();
        QString caption;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<TfrmSorgu*>(modal);
            QVERIFY(box);
            caption = box->windowTitle();
            if (pressEvet)
                QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("evetButton")), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(OnayAl(QStringLiteral("Sepet boş değil. Çıkmak istiyor musunuz?")), pressEvet);
        QCOMPARE(caption, QStringLiteral("Onay"));
    }

    void presenterFromAnotherThread() {
        installDialogPresenter();
        QString seen;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<TfrmSorgu*>(modal);
            QVERIFY(box);
            // The box belongs to the GUI thread even though OnayAl was called from the worker.
            QCOMPARE(box->thread(), QCoreApplication::instance()->thread());
            seen = box->text();
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("evetButton")), Qt::LeftButton);
        });
        bool answer = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&answer] { answer = OnayAl(QStringLiteral("Devam?")); }));
        worker->start();
        // The QTRY macro processes events while it waits, up to 5000 ms. The GUI thread needs this
        // to show the box and pass the answer back to the worker.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        QVERIFY(answer);
        QCOMPARE(seen, QStringLiteral("Devam?"));
    }

    // Widgets bound to the store of control states: a check box and a grid
    // header come back as they were left, in a new store over the same file.
    void controlStatesOfWidgets() {
        QTemporaryDir klasor;
        const QString dosya = klasor.filePath(QStringLiteral("kontroller.ini"));
        // The model is declared outside the block, so it outlives both grids that use it.
        QStandardItemModel model(1, 3);
        {
            // The store, the check box and the grid of this block are destroyed at its end, after
            // sakla has written the file that the second store reads.
            auto depo = KontrolDurumDeposu::dosyada(dosya);
            QCheckBox kutu(QStringLiteral("Ses"));
            QTableView grid;
            grid.setModel(&model);
            kontrolDurumuBagla(*depo, QStringLiteral("Onay/sesCheckBox"), &kutu);
            kolonDurumlariniBagla(*depo, QStringLiteral("Onay/kolonlar"), grid.horizontalHeader());
            QVERIFY(!kutu.isChecked()); // nothing stored: the design state
            kutu.setChecked(true);
            grid.horizontalHeader()->resizeSection(0, 150);
            grid.horizontalHeader()->setSectionHidden(1, true);
            grid.horizontalHeader()->resizeSection(2, 33);
            // sakla writes the bound states to the file: the check box, section widths 150 and 33,
            // and the hidden column 1.
            QVERIFY(depo->sakla());
        }
        auto depo = KontrolDurumDeposu::dosyada(dosya);
        QCheckBox kutu(QStringLiteral("Ses"));
        QTableView grid;
        grid.setModel(&model);
        kontrolDurumuBagla(*depo, QStringLiteral("Onay/sesCheckBox"), &kutu);
        kolonDurumlariniBagla(*depo, QStringLiteral("Onay/kolonlar"), grid.horizontalHeader());
        QVERIFY(kutu.isChecked());
        QCOMPARE(grid.horizontalHeader()->sectionSize(0), 150);
        QVERIFY(grid.horizontalHeader()->isSectionHidden(1));
        QCOMPARE(grid.horizontalHeader()->sectionSize(2), 33);
    }

    // Qt's own Turkish translation: standard buttons and context menus.
    void qtStandardTextsInTurkish() {
        QTranslator* ceviri = installQtTurkish();
        QVERIFY(ceviri);
        // The guard removes and deletes the translator even when a QCOMPARE below fails and
        // returns early.
        const auto kaldir = qScopeGuard([ceviri] {
            QCoreApplication::removeTranslator(ceviri);
            delete ceviri;
        });
        QDialogButtonBox dugmeler(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                                  QDialogButtonBox::No);
        // The '&' mnemonic markers are removed before comparing, since the translation may place
        // them anywhere.
        QCOMPARE(dugmeler.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Tamam"));
        QCOMPARE(dugmeler.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("İptal"));
        QCOMPARE(dugmeler.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Evet"));
        QCOMPARE(dugmeler.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Hayır"));
        QLineEdit kutu;
        std::unique_ptr<QMenu> menu(kutu.createStandardContextMenu());
        QStringList metinler;
        for (QAction* a : menu->actions())
            metinler << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(metinler.contains(QStringLiteral("Yapıştır")), qPrintable(metinler.join(QLatin1Char('|'))));
    }

    void systemErrorBox() {
        installDialogPresenter();
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The system error arrives as a QMessageBox; its title, text and icon are saved and the
        // box is then accepted so the call returns.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        platform::showSystemError(QStringLiteral("Hata"), QStringLiteral("Ini dosyadan okunamadı"));
        QCOMPARE(title, QStringLiteral("Hata"));
        QCOMPARE(text, QStringLiteral("Ini dosyadan okunamadı"));
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

// QTEST_MAIN creates a QApplication, which the boxes, clipboard and translation need.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
