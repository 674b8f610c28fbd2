#pragma once

#include "KayitModeli.h"
#include "Result.h"
#include "SqlHelper.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Lookup kinds, in this order (0 to 10).
enum TRehberListType : int {
    rbCari,
    rbStok,
    rbPlsAcikSepet,
    rbTumAcikSepet,
    rbMusteriAcikSepet,
    rbBekleyenSip,
    rbMusteriSiparis,
    rbMuadil,
    rbTamamlayici,
    rbMusteri,
    rbMarka,
};
inline constexpr int kRehberTurSayisi = 11;

// One search field of a lookup: the column (also the name of its text
// input), the caption of its label and grid column, the grid column width.
struct RehberAlan {
    QString kolon;
    QString baslik;
    int genislik = 80;
    bool operator==(const RehberAlan&) const = default;
};

// What a lookup kind shows and returns.
struct RehberTanim {
    TRehberListType tur = rbCari;
    QString baslik;           // window title
    QString TableName;        // FROM part, ending in "where 1=1"
    QString ReturnField;      // column whose value is returned
    QString SortField;        // ORDER BY text; empty: no ordering
    QString FocusControlName; // search field focused at opening; empty: none
    int genislik = 700;       // window width in pixels
    QList<RehberAlan> alanlar;
};

RehberTanim rehberTanimi(TRehberListType tur);

// Geometry of the search fields in the left panel: label of field n at
// 40 + 44n from the top (175 x 22), its input at 58 + 44n (173 x 25).
struct RehberYerlesim {
    static constexpr int etiketUst(int n) { return 40 + 44 * n; }
    static constexpr int girisUst(int n) { return 58 + 44 * n; }
    static constexpr int etiketGenislik = 175;
    static constexpr int etiketYukseklik = 22;
    static constexpr int girisGenislik = 173;
    static constexpr int girisYukseklik = 25;
    static constexpr unsigned etiketZemin = 8421504; // grey (0x00BBGGRR)
};

// The search of a lookup window, without widgets: builds the statement
// from the search texts and runs it into the grid model.
//
// The typed texts are bound as parameters. Each filled field adds
//   " and dbo.af_EngChange(<column>,'') LIKE dbo.af_EngChange(:ARAn,'')"
// with ARAn = "%" + the text with its Turkish letters mapped + "%", sent in
// the server's single-byte code page (see aramaDegeri). The caller's
// restriction lines (fKisit) are clauses the program itself builds from
// server data; they are added unchanged.
class TRehberArama {
public:
    explicit TRehberArama(RehberTanim tanim);

    const RehberTanim& tanim() const { return m_tanim; }
    KayitModeli& model() { return m_model; }
    const KayitModeli& model() const { return m_model; }

    // Restriction text: the caller's lines joined together.
    QString fKisit;
    void kisitEkle(const QStringList& satirlar);

    // The value of search field n as it is filled in (column -> text).
    using AramaMetinleri = QMap<QString, QString>;

    struct Sorgu {
        QString sql;
        QList<QPair<QString, QString>> degerler; // placeholder (no colon) -> bound text
    };
    // The statement for the search texts (all empty: the whole source).
    Sorgu sorgu(const AramaMetinleri& metinler) const;

    // "%" + the text with its Turkish letters mapped (Ş→Þ, ı→ý ...) + "%".
    static QString aramaDeseni(const QString& yazilan);
    // The pattern as the bound parameter carries it. Strings travel to the
    // server as single-byte text in the collation's code page (Windows-1254);
    // the mapped letters are the Windows-1252 letters with the bytes of the
    // Turkish ones, so the parameter gets exactly those bytes: the bytes the
    // mapped pattern has in the single-byte form, read in Windows-1254.
    static QString aramaDegeri(const QString& desen);

    // Runs the search on db and fills the model. On failure the model keeps
    // its previous rows and the error is returned.
    Result<void> ara(const QSqlDatabase& db, const AramaMetinleri& metinler);

    // The chosen row's ReturnField as text; empty when the result is not
    // open or the row does not exist.
    QString donusDegeri(int satir) const;

private:
    RehberTanim m_tanim;
    KayitModeli m_model;
};

// Opens a lookup window and returns the chosen value (empty: cancelled).
// The window library installs the real one; tests install a scripted one.
class RehberAcici {
public:
    virtual ~RehberAcici() = default;
    virtual QString ac(const QSqlDatabase& db, TRehberListType tur, const QString& kisit) = 0;
};

// The factory of lookups: RehberCreate builds the window for a kind on the
// company connection, appends the restriction lines, shows it modally and
// returns the chosen value. bZorunlu has no effect: callers treat an empty
// result themselves.
class TRehber {
public:
    TRehber(std::function<QSqlDatabase()> baglanti, RehberAcici* acici);

    QString RehberCreate(TRehberListType xRehber, bool bZorunlu, const QStringList& sListKisit = {});

    void setAcici(RehberAcici* acici) { m_acici = acici; }
    RehberAcici* acici() const { return m_acici; }

private:
    std::function<QSqlDatabase()> m_baglanti;
    RehberAcici* m_acici;
};

// The process-wide opener (set by the window library; none: every lookup
// returns an empty text).
RehberAcici* varsayilanRehberAcici();
void setVarsayilanRehberAcici(RehberAcici* acici);
