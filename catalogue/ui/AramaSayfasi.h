#pragma once

#include "AramaMantigi.h"
#include "Eylemler.h"
#include "Sayfa.h"
#include "UrunEylemleri.h"
#include "UrunGridi.h"

#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TProgramUser;
class TProperties;
struct KolonKarari;

// The search page ("Arama"): the filter panel over the product grid, the
// product information panel (F12) under it, the context menu of the grid.
// Widgets and wiring only: the search is TAramaMantigi's, the grid's rules
// UrunModeli's.
//
// Objects: anaKategoriComboBox, altKategoriComboBox, altKategori2ComboBox,
// hizliAramaLineEdit, tedarikciLabel, tedarikciComboBox, kampanyaCheckBox,
// yeniCheckBox, aracMarkaComboBox, aracModelComboBox, stokDurumComboBox,
// orjinalKoduLineEdit, grupKoduLineEdit, yedekCheckBox (the last three
// hidden unless a variation shows them), muadilLineEdit, tamamlayiciLineEdit
// (always hidden), bulButton, temizleButton, oncekiButton, katalogButton,
// urunGridi, satirSayisiLabel, urunBilgileriGroupBox, urunBilgisiTextEdit.
class TAramaSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        TAramaMantigi* mantik = nullptr;
        UrunModeli* model = nullptr;
        const TProgramUser* user = nullptr;
        const TProperties* props = nullptr;
        std::function<QSqlDatabase()> baglanti;
        const UrunEylemleri* eylemler = nullptr;
        // The actions every grid offers: an entry of the menu whose object
        // name is among them ("excelAktarAction") runs it on the grid.
        const GridEylemleri* gridEylemleri = nullptr;
        // Opens the supplier list and returns the chosen supplier (empty:
        // none). Tests replace it.
        std::function<QString(QWidget* ebeveyn)> tedarikciSec;
    };

    TAramaSayfasi(Baglam baglam, QWidget* parent = nullptr);

    // The filter lists loaded after login: supplier, vehicle make, main
    // category. Failures go to the handler.
    void filtreListeleriniYukle();
    // The criteria in the controls.
    AramaKriterleri kriterler() const;
    // Actions of the panel.
    void bul();
    void temizle();
    // "Temizle" without moving to the page or the focus: the filters and
    // the result emptied (a customer change clears the search this way).
    void kriterleriTemizle();
    // Whether any criterion is set (a customer change then searches again).
    bool kriterVarMi() const;
    void oncekiArama();
    void hizliAramayaGit();          // Ctrl+F
    void urunBilgileriGosterGizle(); // F12
    // Applies a company-brand variation's changes.
    void varyasyonUygula(const QList<ArayuzDegisikligi>& degisiklikler);
    // Runs a search by equivalence code and empties the field again.
    void muadilAra(const QString& muadilKod);
    // Shows and hides the product grid's columns as the user's column
    // settings decide and captions "SATIŞ FİYATINIZ"; a column the
    // customer's permissions hide stays hidden.
    void kolonAyarlariniUygula(const KolonKarari& karar);

    void sayfaGosterildi() override;
    void yetkileriUygula(const CariYetkileri& y) override;
    void ekranAyarlariniUygula(const TProperties& p, const KullaniciEkleri& e,
                               const KullaniciEkranAyari& a) override;

    TUrunGridi* grid() const { return m_grid; }
    // The view toggle "Katalog Görünüm" / "Liste Görünüm" (checked: the
    // catalogue view). A press without a criterion gives the criterion
    // caution and changes nothing; otherwise it switches the view and
    // searches again.
    QPushButton* gorunumButton() const { return m_katalog; }
    static constexpr int kListeResimGenisligi = 42;
    QComboBox* anaKategori() const { return m_anaKategori; }
    QComboBox* altKategori() const { return m_altKategori; }
    QComboBox* altKategori2() const { return m_altKategori2; }
    QLineEdit* hizliArama() const { return m_hizli; }
    QComboBox* tedarikci() const { return m_tedarikci; }
    QCheckBox* kampanya() const { return m_kampanya; }
    QCheckBox* yeni() const { return m_yeni; }
    QComboBox* aracMarka() const { return m_aracMarka; }
    QComboBox* aracModel() const { return m_aracModel; }
    QComboBox* stokDurum() const { return m_stokDurum; }
    QLineEdit* orjinalKodu() const { return m_orjinalKodu; }
    QLineEdit* grupKodu() const { return m_grupKodu; }
    QLineEdit* muadil() const { return m_muadil; }
    QPushButton* bulButton() const { return m_bul; }
    QLabel* satirSayisi() const { return m_satirSayisi; }
    QGroupBox* urunBilgileri() const { return m_bilgiPanel; }
    QPlainTextEdit* urunBilgisi() const { return m_bilgi; }
    QMenu* baglamMenusu(); // the context menu for the current row (built anew)

protected:
    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void kur();
    void baglamEylemleriniKur();
    void anaKategoriDegisti();
    void aracMarkaDegisti();
    void satirSayisiniGoster();
    void aramaBitti(int satirSayisi);
    void bilgiPaneliniYenile();
    void gridCiftTiklandi(CiftTiklama ne, int satir);
    bool urunEylemiCalistir(const QString& nesneAdi, int satir);
    void hataBildir(const sql::Error& hata);
    void sunumAyarlariniGuncelle();
    // The catalogue view (true) or the list view: the search procedure, the
    // picture column's binding and width, the toggle's caption.
    void gorunumUygula(bool katalog);

    Baglam m_b;
    TUrunGridi* m_grid = nullptr;
    QComboBox *m_anaKategori, *m_altKategori, *m_altKategori2, *m_tedarikci, *m_aracMarka, *m_aracModel,
        *m_stokDurum;
    QLineEdit *m_hizli, *m_orjinalKodu, *m_grupKodu, *m_muadil, *m_tamamlayici;
    QCheckBox *m_kampanya, *m_yeni, *m_yedek;
    QPushButton *m_bul, *m_temizle, *m_onceki, *m_katalog;
    QLabel* m_tedarikciLabel;
    QLabel* m_satirSayisi;
    QGroupBox* m_bilgiPanel;
    QList<QLabel*> m_oranEtiketleri; // İSK1..7 captions of the panel
    QList<QLabel*> m_oranDegerleri;
    QLabel *m_listeFiyat, *m_netMaliyet, *m_kdvliMaliyet;
    QPlainTextEdit* m_bilgi;
    struct BaglamEylemi {
        QAction* eylem;
        std::function<bool()> goster; // shown for this user
    };
    QList<BaglamEylemi> m_baglamEylemleri;
    KolonGorunurlukleri m_gorunurluk; // permissions and column settings
    bool m_muadilGorunur = true;
    bool m_listeYukleniyor = false;
};
