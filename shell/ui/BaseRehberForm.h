#pragma once

#include "Eylemler.h"
#include "Rehber.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// The generic lookup window: a left panel with one labelled search field
// per column, a grid of the result, "Bul", "Tamam" and "İptal". Search
// inputs are named exactly like their columns; the buttons are bulButton,
// tamamButton, iptalButton and the grid rehberTableView.
//
// "Bul" (also Enter outside the grid) searches; "Tamam", a double-click on a
// row or Enter in the grid takes the current row when the result has rows;
// "İptal" or Escape closes with an empty ReturnValue. While the grid has the
// focus "Bul" is not the default button.
class TBaseRehberForm : public QDialog {
    Q_OBJECT
public:
    TBaseRehberForm(const QSqlDatabase& db, TRehberListType tur, QWidget* parent = nullptr);

    const RehberTanim& tanim() const { return m_arama.tanim(); }
    TRehberArama& arama() { return m_arama; }

    // The restriction lines of the caller.
    void kisitEkle(const QStringList& satirlar) { m_arama.kisitEkle(satirlar); }
    QString ReturnValue() const { return m_returnValue; }

    QLineEdit* aramaAlani(const QString& kolon) const;
    QList<QLineEdit*> aramaAlanlari() const { return m_girisler; }
    QTableView* grid() const { return m_grid; }
    QPushButton* bulButton() const { return m_bul; }

    // Called when a search fails. Default: "Hata : " message; the window stays open.
    void setHataBildirimi(std::function<void(const sql::Error&)> bildirim) {
        m_hataBildirimi = std::move(bildirim);
    }

    void Bul();
    void Tamam();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSqlDatabase m_db;
    TRehberArama m_arama;
    QString m_returnValue;
    QWidget* m_solPanel;
    QList<QLabel*> m_etiketler;
    QList<QLineEdit*> m_girisler;
    QTableView* m_grid;
    QPushButton* m_bul;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
    std::function<void(const sql::Error&)> m_hataBildirimi;
};

// The opener the program installs: RehberCreate shows a TBaseRehberForm
// centred on the parent window.
class RehberPenceresiAcici final : public RehberAcici {
public:
    explicit RehberPenceresiAcici(QWidget* parent = nullptr)
        : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    // The actions every grid offers ("Excel'e Aktar"), on the lookup grid
    // too; not owned, outlives the opener.
    void setGridEylemleri(const GridEylemleri* eylemler) { m_gridEylemleri = eylemler; }
    QString ac(const QSqlDatabase& db, TRehberListType tur, const QString& kisit) override;

private:
    QWidget* m_parent;
    const GridEylemleri* m_gridEylemleri = nullptr;
};
