#pragma once

#include <QByteArray>
#include <QString>

// Windows-1254 (Turkish) single-byte code page. The company server stores
// VARCHAR text in it and FreeTDS sends bound strings in it.
namespace codepage {

// Unicode text to CP1254 bytes; characters without a CP1254 form become '?'.
QByteArray toCp1254(QStringView text);
// CP1254 bytes to Unicode text; every byte has a meaning.
QString fromCp1254(QByteArrayView bytes);
// True when every character of the text has a CP1254 form.
bool fitsCp1254(QStringView text);

} // namespace codepage
