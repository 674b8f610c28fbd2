#pragma once

// The worked example of docs/plugging-in.md: a subsystem in its smallest
// form. It brings the "İstek Öneri" page, a start-up step, a timer and a
// shutdown step, and adds a product action to the catalogue's product
// grids. A real subsystem has this shape in its own folder.

#include "Eklenti.h"
#include "Sayfa.h"
#include "UrunEylemleri.h"

#include <QStringList>

class QLabel;

// The page: the products the user asked for.
class TIstekSayfasi final : public TSayfa {
    Q_OBJECT
public:
    explicit TIstekSayfasi(QWidget* parent = nullptr);
    void goster(const QString& cari, const QStringList& istekler);
    void yetkileriUygula(const CariYetkileri& y) override;

private:
    QLabel* m_liste = nullptr;
};

class IstekEklentisi final : public Eklenti {
public:
    explicit IstekEklentisi(UrunEylemleri& urunEylemleri)
        : m_urunEylemleri(urunEylemleri) {}

    void kaydet(EklentiKaydi& kayit) override;

    // What the test looks at.
    QString cari;         // the customer, read at start-up
    QStringList istekler; // the products asked for
    int tikSayisi = 0;    // the timer's ticks
    bool kapandi = false; // the shutdown step ran
    static constexpr int kAralikMs = 60000;

private:
    UrunEylemleri& m_urunEylemleri;
    TIstekSayfasi* m_sayfa = nullptr;
};
