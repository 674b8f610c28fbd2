#pragma once

#include <QDialog>
#include <QStyle>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// The message box behind MesajGoster: a small tool window without caption
// text, always on top, centred on its parent window. It shows the picture of
// the kind (0 positive, 1 caution, 2 warning; any other kind none), the text,
// "Tamam" (default; closes) and a small button that copies the text to the
// clipboard.
class TfrmUyari : public QDialog {
    Q_OBJECT
public:
    TfrmUyari(const QString& text, int kind, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    int kind() const { return m_kind; }
    // The standard picture shown for a kind; none for an unknown kind.
    static std::optional<QStyle::StandardPixmap> pictureFor(int kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void copyText();

    QString m_text;
    int m_kind;
    QLabel* m_picture;
    QLabel* m_message;
    QPushButton* m_tamam;
    QToolButton* m_kopyala;
};

// Centres a dialog on the window of its parent (or on its screen).
void centreOnParent(QWidget* dialog);
