#pragma once

#include "HizliSiparis.h"
#include "HizliSiparisModeli.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// The quick order window ("Hızlı Sipariş"), opened from the basket page:
// paste a list or open a file, say which column is which when the guess is
// doubtful, check the preview (choose among several products, answer the
// carton and warning questions for a line or for all, correct codes and
// quantities), then "Sepete Ekle" with a progress bar and "İptal". What is
// not added stays with its reason and can be exported. Widgets and wiring
// only; the logic is THizliSiparis.
class THizliSiparisPenceresi : public QDialog {
    Q_OBJECT
public:
    struct Baglantilar {
        // Asks for a file to open; empty when cancelled.
        std::function<QString()> dosyaSor;
        // The clipboard's text.
        std::function<QString()> panoMetni;
        // Exports the lines that were not added ("Eklenemeyenleri Aktar").
        std::function<void(QAbstractItemModel& satirlar)> aktar;
        // A database failure (the application-wide handler).
        std::function<void(const sql::Error&)> hata;
        // Cautions to the user (MesajGoster in the program).
        std::function<void(const QString&)> mesaj;
    };
    THizliSiparisPenceresi(THizliSiparis& mantik, Baglantilar baglantilar, QWidget* parent = nullptr);

    // Reads text as the clipboard gives it.
    void metinYukle(const QString& metin);
    // Reads a file; a file that cannot be read changes nothing and says why.
    void dosyaYukle(const QString& yol);
    // "Sepete Ekle".
    void sepeteEkle();
    // Lines written to the basket since the window opened.
    int yazilanSatir() const { return m_yazilan; }

    // ---- for tests
    QTableView* grid() const { return m_grid; }
    THizliSiparisModeli* model() const { return m_model; }
    QPushButton* sepeteEkleButton() const { return m_ekle; }
    QPushButton* iptalButton() const { return m_iptal; }
    QProgressBar* ilerlemeCubugu() const { return m_ilerleme; }
    QLabel* ozetLabel() const { return m_ozet; }
    QComboBox* adayCombo() const { return m_aday; }
    QList<QComboBox*> kolonCombolari() const { return m_kolonlar; }
    QCheckBox* baslikCheckBox() const { return m_baslik; }
    // Called after each batch; a test cancels from it.
    std::function<void()> partiSonrasi;

private:
    void tabloYukle(const hizli_siparis::Tablo& t);
    void kolonlariGoster();
    void kolonDegisti(int kolon, int rolIndeksi);
    void guncelle();
    void odakDegisti();
    void adaySecildi(int indeks);
    void sonucu(const Result<void>& r);
    void eklenemeyenleriAktar();

    THizliSiparis& m_mantik;
    Baglantilar m_b;
    THizliSiparisModeli* m_model;
    QTableView* m_grid;
    QLabel* m_ozet;
    QLabel* m_eslemeUyari;
    QHBoxLayout* m_kolonSatiri;
    QList<QComboBox*> m_kolonlar;
    QCheckBox* m_baslik;
    QComboBox* m_aday;
    QPushButton* m_yapistir;
    QPushButton* m_dosya;
    QPushButton* m_koliEvet;
    QPushButton* m_koliHayir;
    QPushButton* m_uyariKabul;
    QPushButton* m_ekle;
    QPushButton* m_iptal;
    QPushButton* m_aktar;
    QPushButton* m_kapat;
    QProgressBar* m_ilerleme;
    bool m_iptalIstendi = false;
    bool m_ekleniyor = false;
    int m_yazilan = 0;
};
