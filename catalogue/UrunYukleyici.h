#pragma once

#include "SqlHelper.h"
#include "UrunTablosu.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

Q_DECLARE_METATYPE(sql::Error)

// Loads a product result without stopping the window: the statement runs on
// a connection of its own in a worker thread, and the rows come back in
// parts as they arrive (the first screen at once, then larger parts), so
// the grid fills while the user can already scroll, type or start another
// search. Starting another load, or birak(), abandons the running one: its
// remaining rows are not read and none of its signals arrive afterwards.
//
// The own connection copies the settings of the company connection (its
// connection name is given), so hint queries on the company connection run
// while a result loads. It is opened at the first load and opened again
// after a connection error.
class UrunYukleyici : public QObject {
    Q_OBJECT
public:
    using Parametreler = QList<std::pair<QString, QVariant>>;

    // kaynakBaglanti: the name of the connection whose settings are copied.
    explicit UrunYukleyici(QString kaynakBaglanti, QObject* parent = nullptr);
    ~UrunYukleyici() override;

    // Runs a statement with its :NAME parameters; returns the load's number.
    int baslat(const QString& metin, const Parametreler& parametreler);
    void birak();
    bool yukleniyor() const { return m_yukleniyor; }
    int gecerliNo() const { return m_gecerli.load(); }

    // Rows of the first part, and of every later part at most.
    static constexpr int kIlkParca = 60;
    static constexpr int kParca = 2000;

signals:
    // The result's columns are known.
    void acildi(int no, const QStringList& kolonlar, const QList<UrunTablosu::Tur>& turler);
    void satirlarGeldi(int no, const std::shared_ptr<const UrunTablosu>& parca);
    // The load ended: every row read (or the error that stopped it).
    void bitti(int no, int satirSayisi, const sql::Error& hata);

private:
    class Isci;
    // Emits a worker's signal in this object's thread if the load is still current.
    void ilet(int no, std::function<void()> sinyal);
    QThread m_thread;
    Isci* m_isci = nullptr;
    std::atomic<int> m_gecerli{0};
    int m_son = 0;
    bool m_yukleniyor = false;
};
