#pragma once

#include "Clock.h"
#include "TakipListesi.h"

#include <QAbstractTableModel>
#include <QSet>

#include <functional>
#include <memory>

// The arrivals window's model ("Takip Listesi Gelenler"): the rows of the
// check with "Stok Kodu", "Stok Adı", "Marka", "Üretici Kodu", "Miktar",
// "Stok Durumu" and the check box "Onay", the only editable cell. A tick
// is pending until kaydet() writes it by key (the window calls it when the
// focused column changes, before "Sepete Ekle" and when it closes).
class TTakipGelenModeli : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kolon { StokKodu, StokAdi, Marka, UreticiKodu, Miktar, StokDurumu, Onay, KolonSayisi };
    // The stock-status code of a row (for the status icon).
    static constexpr int StokDurumKoduRolu = Qt::UserRole + 1;

    TTakipGelenModeli(const TTakipListesi& liste, QList<TTakipListesi::Gelen> satirlar,
                      QObject* parent = nullptr);

    const QList<TTakipListesi::Gelen>& satirlar() const { return m_satirlar; }
    bool bekleyenVar() const { return !m_bekleyen.isEmpty(); }

    // Writes the pending ticks; a failure keeps the unwritten ones pending.
    Result<void> kaydet();

    enum class Sonuc { Eklendi, OnaySiz };
    // "Sepete Ekle": writes the pending ticks, then moves the ticked rows
    // into the basket in one transaction (TTakipListesi::sepeteEkle).
    // OnaySiz: no row ticked, nothing done. A failure changes nothing.
    Result<Sonuc> sepeteEkle();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TTakipListesi& m_liste;
    QList<TTakipListesi::Gelen> m_satirlar;
    QSet<int> m_bekleyen; // rows whose tick is not written yet
};

// The hourly watch-list check: a timer of 3,600,000 ms on the program's
// clock, from the start-up sequence to the shutdown; "Takip Listesi
// Denetle" runs the same check at once. A check stops the timer, reads the
// arrivals, shows them (modally) when there are some, and always starts
// the timer again: a failure is handed to hata() (which logs it and lets
// the connection check reopen a lost connection) and the next hour checks
// again. A check due while another modal window is open waits until it
// has closed (looked at again every kBeklemeMs).
class TTakipDenetimi {
public:
    static constexpr int kAralikMs = 3600000;
    static constexpr int kBeklemeMs = 1000;

    struct Baglar {
        std::function<Result<QList<TTakipListesi::Gelen>>()> gelenler;
        std::function<void(const QList<TTakipListesi::Gelen>&)> goster;
        std::function<bool()> mesgul; // another modal window is open
        std::function<void(const sql::Error&)> hata;
    };
    TTakipDenetimi(Clock& clock, Baglar baglar);

    void baslat();
    void durdur();
    // Runs the check now (the timer's expiry and "Takip Listesi Denetle").
    void denetle();

    Timer& zamanlayici() { return *m_timer; }
    bool bekliyor() const { return m_bekleme->isActive(); }

private:
    Baglar m_baglar;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_bekleme;
    bool m_calisiyor = false;
    bool m_durduruldu = true;
};
