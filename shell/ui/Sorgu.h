#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question box behind OnayAl: caption "Onay", the question picture, the
// text, "Evet" (default) and "Hayır" (also Escape and closing the window).
// exec() gives Accepted only for "Evet".
class TfrmSorgu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSorgu(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // True only when "Evet" was pressed.
    bool evet() const { return m_evet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    bool m_evet = false;
    QLabel* m_picture;
    QLabel* m_message;
    QPushButton* m_evetButton;
    QPushButton* m_hayirButton;
};
