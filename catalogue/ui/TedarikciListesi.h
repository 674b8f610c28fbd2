#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// "Tedarikçi Listesi": every supplier as a card (120 wide, as many per row
// as the window holds). A key moves to the first supplier that begins with
// its character (case-sensitive: letter keys find the upper-case names);
// clicking a card chooses it and closes the window; "İptal" closes it
// without a choice. Objects: tedarikciListWidget, iptalButton.
class TfrmTedarikciListesi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTedarikciListesi(const QStringList& tedarikciler, QWidget* parent = nullptr);

    // The chosen supplier; empty when none was chosen.
    QString secilen() const { return m_secilen; }
    QListWidget* liste() const { return m_liste; }
    QPushButton* iptalButton() const { return m_iptal; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void harfeGit(const QString& harf);

    QListWidget* m_liste;
    QPushButton* m_iptal;
    QString m_secilen;
};
