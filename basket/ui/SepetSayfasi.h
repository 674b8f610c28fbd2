#pragma once

#include "Eylemler.h"
#include "Sayfa.h"
#include "Sepet.h"
#include "SepetModeli.h"
#include "UrunGridi.h"

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;
class StokSorgulari;
struct KolonKarari;

// The basket page ("Sepet"): the grid of the current customer's basket
// lines, its footer, the selector, "Tümünü Seç", the totals boxes, "Tüm
// Sepeti Sil" and the grid's context menu. Widgets and wiring only; the
// logic is TSepet.
class TSepetSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglantilar {
        // The add-to-basket flow for a line (origin "sepet"); true when a
        // line was written.
        std::function<bool(const QString& stokKodu)> siparisEkle;
        // Whether the satisfiable totals box shows (SEPET_KARSILANABILIR).
        std::function<bool()> karsilanabilirGoster;
        // The stock queries the grid's hints run (the catalogue's TStokBilgi).
        StokSorgulari* stokSorgulari = nullptr;
        // The setting YoldaSiparisMiktari (the representative's stock hint).
        std::function<bool()> yoldaSiparisMiktari;
        // The actions every grid offers ("Excel'e Aktar"); the basket's menu
        // entry runs the list's excelAktarAction on this grid.
        const GridEylemleri* gridEylemleri = nullptr;
        // "Seçili Ürünleri Farklı Cariye aktar" (the move window; the page
        // reopens the basket afterwards). Empty: the entry stays disabled.
        std::function<void()> farkliCariyeAktar;
    };
    TSepetSayfasi(TSepet& sepet, Baglantilar baglantilar, QWidget* parent = nullptr);

    // Open basket: reloads the listing and the totals, keeping the focused
    // line; shows each failure as a caution "Hata : " + text.
    void SepetAc();
    // Posts a pending approval of one line (then reopens the basket).
    void bekleyeniGonder();

    void sayfaGosterildi() override;
    void yetkileriUygula(const CariYetkileri& yetkiler) override;
    void ekranAyarlariniUygula(const TProperties& p, const KullaniciEkleri& e,
                               const KullaniciEkranAyari& a) override;

    // Shows and hides the basket grid's columns as the user's column
    // settings decide; a column the customer's permissions hide stays
    // hidden.
    void kolonAyarlariniUygula(const KolonKarari& karar);

    // The basket's logic, for what later subsystems add to the page.
    TSepet& sepet() const { return m_sepet; }
    // A later subsystem's controls (the order's "İşlem" group) go under the
    // totals boxes.
    void islemAlaniEkle(QWidget* alan);

    // ---- for tests
    TUrunGridi* grid() const { return m_grid; }
    SepetModeli* model() const { return m_model; }
    QRadioButton* kullaniciSepetiRadio() const { return m_kullaniciSepeti; }
    QRadioButton* tumSepetRadio() const { return m_tumSepet; }
    QCheckBox* tumunuSecCheckBox() const { return m_tumunuSec; }
    QPushButton* tumSepetiSilButton() const { return m_tumSepetiSil; }
    QLineEdit* brutTutar() const { return m_brut; }
    QLineEdit* iskonto() const { return m_iskonto; }
    QLineEdit* araToplam() const { return m_araToplam; }
    QLineEdit* kdv() const { return m_kdv; }
    QLineEdit* genelToplam() const { return m_genelToplam; }
    QGroupBox* karsilanabilirGroupBox() const { return m_karsilanabilirKutu; }
    QLabel* toplamMiktarLabel() const { return m_toplamMiktar; }
    QLabel* satirSayisiLabel() const { return m_satirSayisi; }
    // The context menu as it would open on the focused line.
    QMenu* baglamMenusu();
    QAction* satirSilAction() const { return m_satirSil; }
    QAction* miktarDegistirAction() const { return m_miktarDegistir; }
    QAction* stokKoduKopyalaAction() const { return m_stokKoduKopyala; }
    QAction* farkliCariyeAktarAction() const { return m_farkliCariye; }
    QAction* excelAktarAction() const { return m_excel; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void toplamlariGoster();
    void tumunuSecTiklandi(bool isaretli);
    void seciciDegisti();
    void satirSil();
    void tumSepetiSil();
    void miktarDegistir();
    void stokKoduKopyala();
    void cifteTiklandi(CiftTiklama ne, int satir);
    void kolonGoster(const QString& alan, bool gorunur);
    void sunumuGuncelle();
    int odakliAnahtar() const;
    QString odakliStokKodu() const;
    static QString tutar(double deger);

    TSepet& m_sepet;
    Baglantilar m_baglantilar;
    SepetModeli* m_model;
    KolonGorunurlukleri m_gorunurluk; // permissions and column settings
    TUrunGridi* m_grid;
    QRadioButton* m_kullaniciSepeti;
    QRadioButton* m_tumSepet;
    QCheckBox* m_tumunuSec;
    QPushButton* m_tumSepetiSil;
    QGroupBox* m_toplamKutu;
    QLineEdit* m_brut;
    QLineEdit* m_iskonto;
    QLineEdit* m_araToplam;
    QLineEdit* m_kdv;
    QLineEdit* m_genelToplam;
    QLineEdit* m_satirIskonto; // hidden
    QGroupBox* m_karsilanabilirKutu;
    QVBoxLayout* m_sag;
    QLineEdit* m_kToplam;
    QLineEdit* m_kKdv;
    QLineEdit* m_kGenelToplam;
    QLabel* m_toplamMiktar;
    QLabel* m_satirSayisi;
    QMenu* m_menu;
    QAction* m_satirSil;
    QAction* m_miktarDegistir;
    QAction* m_excel;
    QAction* m_stokKoduKopyala;
    QAction* m_farkliCariye;
    bool m_siparisVerebilir = true;
};
