#pragma once

#include "MusteriSecim.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

// The quick customer panel of sales representatives: "Tümü", "Sepet",
// "Online", a search field with "Ara", and the list of customers (code,
// name, condition code, balance, overdue amount). Each button runs its
// filter; "Ara" only with a search text. A double-click on a customer makes
// it the current customer (TMusteriSecim::solPanelCariSec).
// Objects: tumuButton, sepetButton, onlineButton, araLineEdit, araButton,
// carilerTableView.
class TSolPanelCariWidget : public QWidget {
    Q_OBJECT
public:
    TSolPanelCariWidget(std::function<QSqlDatabase()> baglanti, const TProperties& props,
                        const TProgramUser& user, TMusteriSecim& secim, QWidget* parent = nullptr);

    TSolPanelCari& panel() { return m_panel; }
    QTableView* liste() const { return m_liste; }

    void filtrele(TSolPanelCari::Filtre filtre);
    // Refills with the last chosen filter (when the basket page is shown).
    void yenile();

private:
    void sonucuBildir(const sql::Error& hata);

    std::function<QSqlDatabase()> m_baglanti;
    const TProperties& m_props;
    const TProgramUser& m_user;
    TMusteriSecim& m_secim;
    TSolPanelCari m_panel;
    QLineEdit* m_ara;
    QTableView* m_liste;
};

// The "Online Müşteri" page: "Yenile" and the list of customers connected now.
// Objects: yenileButton, onlineTableView.
class TOnlineMusteriSayfasi : public QWidget {
    Q_OBJECT
public:
    TOnlineMusteriSayfasi(std::function<QSqlDatabase()> baglanti, const TProperties& props,
                          const TProgramUser& user, QWidget* parent = nullptr);

    TOnlineMusteriler& liste() { return m_liste; }
    void yenile();

private:
    std::function<QSqlDatabase()> m_baglanti;
    const TProperties& m_props;
    const TProgramUser& m_user;
    TOnlineMusteriler m_liste;
};
