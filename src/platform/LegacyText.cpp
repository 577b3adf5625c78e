#include "platform/LegacyText.h"
#include <QStringDecoder>
#include <algorithm>

namespace {

// cp1251 bytes 0x80..0xBF; 0xC0..0xFF are "А".."я" in order (U+0410..U+044F).
// 0x98 is unassigned in cp1251 and maps to U+0098 so it survives a round trip.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Meant for bytes without a cut-off character at the end: the decoder would
// keep such a tail as pending input rather than call it an error.
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);   // the decoder works only when its result is taken
    return !utf8.hasError();
}

// Length of a multi-byte UTF-8 character cut off at the end, or 0.
qsizetype cutUtf8Tail(QByteArrayView bytes)
{
    for (qsizetype n = 1; n <= 3 && n <= bytes.size(); ++n) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - n]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > n ? n : 0;
    }
    return 0;
}

} // namespace

namespace LegacyText {

QString fromCp1251(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            text += QChar(b);
        else if (b < 0xC0)
            text += QChar(kCp1251High[b - 0x80]);
        else
            text += QChar(char16_t(0x0410 + b - 0xC0));
    }
    return text;
}

// Returns false when some character has no cp1251 byte.
bool toCp1251(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            bytes += char(u);
        } else if (u >= 0x0410 && u <= 0x044F) {
            bytes += char(u - 0x0410 + 0xC0);
        } else {
            const char16_t *end = std::end(kCp1251High);
            const char16_t *found = std::find(std::begin(kCp1251High), end, u);
            if (found == end)
                return false;
            bytes += char(0x80 + (found - std::begin(kCp1251High)));
        }
    }
    return true;
}

// Text and the encoding it was in: UTF-8 when the bytes are valid UTF-8, else cp1251.
QString decode(const QByteArray &bytes, bool &cp1251)
{
    cp1251 = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // One BOM marks the file; a second one is text (fromUtf8 would drop it too).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(bytes).sliced(3));
    }
    // A file truncated inside a character is still UTF-8 if the rest is, but only
    // when the rest shows UTF-8 of its own: one high byte at the end is cp1251.
    const qsizetype cut = cutUtf8Tail(bytes);
    const QByteArrayView rest = QByteArrayView(bytes).chopped(cut);
    const bool restHasHighBytes = std::any_of(rest.begin(), rest.end(), [](char c) { return c & 0x80; });
    if (isUtf8(rest) && (cut == 0 || restHasHighBytes))
        return QString::fromUtf8(rest);
    cp1251 = true;
    return fromCp1251(bytes);
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    bool cp1251 = false;
    // cp1251 bytes can happen to be valid UTF-8 ("РџСЂ…") or begin with a BOM ("п»ї…").
    if (toCp1251(text, bytes) && decode(bytes, cp1251) == text) return bytes;
    bytes = text.toUtf8();
    if (text.startsWith(QChar(0xFEFF))) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

} // namespace LegacyText
