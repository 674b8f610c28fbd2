#pragma once

#include "TabloYazici.h"

#include <functional>

// The flow behind every "Excel'e Aktar": ask the file name, give it the
// extension of the format written, ask before replacing a file the user did
// not choose, write to a temporary file beside it and rename it into place.
// A failure or a cancel leaves no partial file and an old file intact.

enum class AktarimBicimi {
    Xlsx, // a grid as shown: visible columns in visual order, captions
    Xls,  // a data set: every field in field order, field names
};

// The save dialog's filter naming the format written.
QString dosyaFiltresi(AktarimBicimi bicim);
// The chosen name with its extension replaced by the format's own.
QString uzantiyiDegistir(const QString& yol, AktarimBicimi bicim);

// Writes kaynak to yol in the format, through a temporary file in the same
// folder. True: written; false: cancelled through the progress.
Result<bool> dosyayaYaz(const AktarimKaynagi& kaynak, const QString& yol, AktarimBicimi bicim,
                        const Ilerleme& ilerleme = {});

class DisaAktarma {
public:
    // Asks for a file name with the given filter; empty when cancelled.
    using DosyaSorucu = std::function<QString(const QString& filtre)>;
    explicit DisaAktarma(DosyaSorucu sorucu)
        : m_sorucu(std::move(sorucu)) {}

    // The whole flow. True: written; false: nothing written (the user
    // cancelled the name, the overwrite question or the progress). A
    // failure names the file and the reason.
    Result<bool> aktar(AktarimKaynagi kaynak, AktarimBicimi bicim, const Ilerleme& ilerleme = {});
    // The file written last.
    const QString& yazilanDosya() const { return m_yazilan; }

private:
    DosyaSorucu m_sorucu;
    QString m_yazilan;
};
