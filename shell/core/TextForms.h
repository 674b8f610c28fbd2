#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text forms the client and the stand-in server share (shell_core: Qt Core
// and OpenSSL only). Text-to-byte conversions use the Windows-1254 code page
// (Codepage.h): characters without a CP1254 form become '?'. See
// docs/utilities.md.

// ------------------------------------------------------------ text forms

// Replaces the six Turkish letters by the Windows-1252 letters with the same
// byte value (Ş→Þ, ş→þ, İ→Ý, ı→ý, Ğ→Ð, ğ→ð); everything else stays.
QString mapTurkishLetters(const QString& text);
// The reverse, for showing a text the ERP keeps in the mapped form
// (Þ→Ş, þ→ş, Ý→İ, ý→ı, Ð→Ğ, ð→ğ).
QString unmapTurkishLetters(const QString& text);

// The program's radix-64 alphabet: digits, upper-case, lower-case, '+', '-'.
extern const char kRadix64Alphabet[65];

// Bytes to radix-64 text: 6 bits per character, most significant first, the
// last group padded with zero bits, no padding characters.
QString radix64EncodeBytes(QByteArrayView bytes);
// Radix-64 text to bytes; stops at the first character outside the alphabet
// (for example '='); leftover bits shorter than a byte are dropped.
QByteArray radix64DecodeBytes(QStringView text);
// Text forms: the text's CP1254 bytes (characters without a CP1254 form, and
// so every character above 255 that is not a CP1254 letter, become '?').
QString radix64Encode(const QString& text);
QString radix64Decode(const QString& text);

// MD5 of the text's CP1254 bytes as 32 upper-case hexadecimal digits.
QString passwordDigest(const QString& text);

// Cipher of stored connection values: two-key Triple DES in ECB mode over the
// text's CP1254 bytes; the final block (always present) carries the remaining
// 0..7 bytes, zero-filled, with their count in its last byte; the result is
// standard Base64. The 16-byte key is MD5 of the radix-64-decoded program key
// and is derived on every call, never kept.
QString encipher(const QString& text, const QString& programKey);
// Inverse of encipher. std::nullopt when the input is not Base64, not a
// whole number of blocks, or its final block is malformed (wrong key).
std::optional<QString> tryDecipher(const QString& cipherText, const QString& programKey);
// Like tryDecipher, but an empty text on any failure.
QString decipher(const QString& cipherText, const QString& programKey);

// ---------------------------------------------------------- the program

// The running build's version text ("1.0.0.1").
QString buildVersionText();
