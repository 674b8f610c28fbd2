#include "TextForms.h"

#include "Codepage.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <climits>

// ------------------------------------------------------------ text forms

namespace {

// Parallel arrays: the letter at position i of one maps to position i of the other, so both must
// keep the same order and six letters.
constexpr char16_t kTurkish[] = u"ŞşİıĞğ";
constexpr char16_t kMapped[] = u"ÞþÝýÐð";

QString replaceLetters(const QString& text, const char16_t* from, const char16_t* to) {
    QString out = text;
    // Each character is replaced at its first match; the break keeps a replaced letter from being
    // matched again. Example: "Şık" gives "Þýk".
    for (QChar& c : out)
        for (int i = 0; i < 6; ++i)
            if (c.unicode() == from[i]) {
                c = QChar(to[i]);
                break;
            }
    return out;
}

} // namespace

QString mapTurkishLetters(const QString& text) {
    return replaceLetters(text, kTurkish, kMapped);
}

QString unmapTurkishLetters(const QString& text) {
    return replaceLetters(text, kMapped, kTurkish);
}

// Index equals the 6-bit value: '0'..'9' are 0..9, 'A'..'Z' 10..35, 'a'..'z' 36..61, '+' 62, '-'
// 63.
const char kRadix64Alphabet[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";

namespace {

struct Radix64Table {
    std::array<signed char, 128> value{};
    constexpr Radix64Table() {
        for (auto& v : value)
            v = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kRadix64Alphabet[i])] = static_cast<signed char>(i);
    }
};

} // namespace

QString radix64EncodeBytes(QByteArrayView bytes) {
    QString out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    quint32 pending = 0;
    int bits = 0;
    for (const char b : bytes) {
        pending = (pending << 8) | static_cast<unsigned char>(b);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.append(QLatin1Char(kRadix64Alphabet[(pending >> bits) & 0x3F]));
        }
        // Only the bits not yet written are kept, so pending never grows past 13 bits.
        pending &= (1u << bits) - 1;
    }
    // Example: the byte 0xFF gives '-' (63) for its top six bits, then its last two bits shifted
    // to 110000 (48), 'm', so "-m".
    if (bits > 0)
        out.append(QLatin1Char(kRadix64Alphabet[(pending << (6 - bits)) & 0x3F]));
    return out;
}

QByteArray radix64DecodeBytes(QStringView text) {
    static const Radix64Table table;
    QByteArray out;
    out.reserve(text.size() * 3 / 4 + 1);
    quint32 pending = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters at or above 128 count as outside the alphabet rather than indexing past the
        // table.
        const int v = u < 128 ? table.value[u] : -1;
        if (v < 0)
            break;
        pending = (pending << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((pending >> bits) & 0xFF));
        }
        // Example: "-m" gives 63, then 63·64+48 = 4080 over 12 bits; the top eight bits make 0xFF
        // and the four left over are dropped.
        pending &= (1u << bits) - 1;
    }
    return out;
}

QString radix64Encode(const QString& text) {
    return radix64EncodeBytes(codepage::toCp1254(text));
}

QString radix64Decode(const QString& text) {
    return codepage::fromCp1254(radix64DecodeBytes(text));
}

QString passwordDigest(const QString& text) {
    const QByteArray bytes = codepage::toCp1254(text);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest failure, or a length other than 16 bytes, gives an empty text.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), md, &length, EVP_md5(), nullptr) != 1 ||
        length != 16)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(length)).toHex().toUpper());
}

// ---------------------------------------------------------------- cipher

namespace {

// Keeps sizes within int for the EVP calls, including the eight extra bytes tripleDes reserves.
constexpr qsizetype kMaxCipherInput = INT_MAX / 2;

// The 16-byte two-key Triple DES key (K1 = first 8 bytes, K2 = last 8),
// wiped when it goes out of scope.
struct CipherKey {
    unsigned char bytes[16] = {};
    bool valid = false;

    explicit CipherKey(const QString& programKey) {
        QByteArray seed = radix64DecodeBytes(programKey);
        unsigned int length = 0;
        valid = EVP_Digest(seed.constData(), size_t(seed.size()), bytes, &length, EVP_md5(), nullptr) == 1 &&
                length == 16;
        OPENSSL_cleanse(seed.data(), size_t(seed.size()));
    }
    ~CipherKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
    // Copying is deleted so the key bytes live in one object and are wiped once.
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;
};

// Two-key Triple DES, ECB, no padding; input is a whole number of blocks.
bool tripleDes(bool encrypt, const CipherKey& key, const QByteArray& in, QByteArray& out) {
    if (!key.valid || in.size() % 8 != 0 || in.size() > kMaxCipherInput)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    // Room for the update output plus one block from the final call; without padding the final
    // call writes nothing, and the later resize trims to what was written.
    out.resize(in.size() + 8);
    int written = 0;
    int final = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    const bool ok =
        EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key.bytes, nullptr, encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, outBytes, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, outBytes + written, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(written + final);
    return true;
}

} // namespace

QString encipher(const QString& text, const QString& programKey) {
    QByteArray plain = codepage::toCp1254(text);
    if (plain.size() > kMaxCipherInput)
        return QString();
    // Example: 10 bytes give whole = 8 and rest = 2, so the data becomes 16 bytes with byte 15 set
    // to 2; 8 bytes get a second, all-zero block with count 0; an empty text becomes one block.
    const qsizetype whole = plain.size() - plain.size() % 8;
    const int rest = int(plain.size() - whole);
    // The final block: the remaining bytes, zero-filled, their count last.
    plain.resize(whole + 8, '\0');
    plain[whole + 7] = char(rest);

    const CipherKey key(programKey);
    QByteArray encrypted;
    const bool ok = tripleDes(true, key, plain, encrypted);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return ok ? QString::fromLatin1(encrypted.toBase64()) : QString();
}

std::optional<QString> tryDecipher(const QString& cipherText, const QString& programKey) {
    const QString trimmed = cipherText.trimmed();
    if (trimmed.size() > kMaxCipherInput)
        return std::nullopt;
    // Non-ASCII characters are turned away because toLatin1 below would change them before Base64
    // decoding.
    for (const QChar c : trimmed)
        if (c.unicode() > 127)
            return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        return std::nullopt;

    const CipherKey key(programKey);
    QByteArray plain;
    if (!tripleDes(false, key, decoded.decoded, plain))
        return std::nullopt;
    // last is where the final block starts; its last byte counts its data bytes. Example: 16 plain
    // bytes ending in 2 keep bytes 0..9 and need bytes 10..14 to be zero.
    const qsizetype last = plain.size() - 8;
    const int count = static_cast<unsigned char>(plain.at(plain.size() - 1));
    bool ok = count <= 7;
    for (qsizetype i = last + count; ok && i < plain.size() - 1; ++i)
        ok = plain.at(i) == '\0';
    std::optional<QString> result;
    if (ok)
        result = codepage::fromCp1254(QByteArrayView(plain).first(last + count));
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

QString decipher(const QString& cipherText, const QString& programKey) {
    // An empty result cannot tell a failure from an enciphered empty text; tryDecipher can.
    return tryDecipher(cipherText, programKey).value_or(QString());
}

// ---------------------------------------------------------- the program

QString buildVersionText() {
    return QString::asprintf("%d.%d.%d.%d", APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_PATCH,
                             APP_VERSION_TWEAK);
}
