#pragma once

#include "KolonAyarlari.h"

#include <QList>
#include <QString>

#include <optional>

#include "ProgramUser.h"

class TProperties;

// The logic of the column settings window "Ayarlar", without widgets: one
// check row per setting (its caption, the discount rows' from IskKolon1..7),
// the group "Sizin Fiyatınız" ("Başlık Adı", "Çarpan", "İsk. Çarpan"), the
// check of what the user typed and the UPDATE of "Kaydet".
class TAyarlarMantigi {
public:
    struct Satir {
        QString alan;       // kl_* column
        QString baslik;     // caption of the row
        int okunan = 2;     // the value read (2 when there is no row: the default)
        bool gizli = false; // 2: not offered to this user; the row is hidden and writes 2 back
        // Checked 1, unchecked 0; PartiallyChecked: a value outside 0-2 that
        // the user has not changed (written back as it was).
        Qt::CheckState durum = Qt::PartiallyChecked;

        int yazilacak() const;
    };

    static constexpr int kBaslikUzunlugu = 50; // kl_baslik NVARCHAR(50)

    TAyarlarMantigi(const TProgramUser& user, const TProperties& props);

    // On show: the captions, then the user's row ("select * from tb_carisabit
    // where cari_kod=:kodu" or tb_plasiyer by plasiyer_giris_kodu). No row:
    // every row at its default.
    Result<void> oku(const QSqlDatabase& db);

    QList<Satir>& satirlar() { return m_satirlar; }
    const QList<Satir>& satirlar() const { return m_satirlar; }
    bool satirVar() const { return m_satirVar; }
    // The group's texts as the window shows and edits them.
    QString baslikAdi;
    QString carpan; // ",0.00;-,0.00" in Turkish notation ("1,25")
    QString iskCarpan;
    // The read-only "Stok Durumu" box: the setting StokDurum.
    int stokDurum() const;

    // The message for bad input, empty when everything may be written.
    QString dogrula() const;
    // "Kaydet": checks, then writes every value with the UPDATE of the
    // user's kind. Bad input writes nothing and answers its message in
    // *mesaj (the database's failure is the Result's).
    Result<void> kaydet(const QSqlDatabase& db, QString* mesaj) const;

    // A number as the window shows it, and what the user typed as a number
    // (Turkish "1.234,5" or plain "1234.5"); nullopt when it is none.
    static QString sayiMetni(double v);
    static std::optional<double> sayiOku(const QString& metin);

private:
    TProgramUser m_user; // copied: the caller may hand over a temporary
    int m_stokDurum = 0;
    QList<Satir> m_satirlar;
    bool m_satirVar = false;
};
