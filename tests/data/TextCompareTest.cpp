#include "data/TextCompare.h"
#include <QString>
#include <gtest/gtest.h>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// The order by Unicode's case folding, "ё" just after "е", as the reference.
int referenceOrder(char32_t a, char32_t b)
{
    auto place = [](char32_t c) -> qint64 {
        c = QChar::toCaseFolded(c);
        return c == 0x451 ? 0x435 * 2 + 1 : qint64(c) * 2;
    };
    return sign(int(place(a) - place(b)));
}

QString text(char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));   // fromUcs4 would take U+FEFF for a byte-order mark
}

} // namespace

// Every character of the basic plane and past it sorts as its case fold does, from UTF-16
// and from UTF-8 alike (the grid's sort and the database's NOCASE must agree).
TEST(TextCompare, EveryCharacterSortsByItsCaseFold)
{
    for (char32_t c = 1; c < 0x10400; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;   // surrogates are no characters
        const char32_t next = c + 1 >= 0xD800 && c + 1 < 0xE000 ? 0xE000 : c + 1;
        const QString a = text(c), b = text(next), fold = text(QChar::toCaseFolded(c));
        ASSERT_EQ(compareText(a, fold), 0) << std::hex << uint32_t(c);
        ASSERT_EQ(sign(compareText(a, b)), referenceOrder(c, next)) << std::hex << uint32_t(c);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        ASSERT_EQ(sign(compareUtf8Text(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                  referenceOrder(c, next)) << std::hex << uint32_t(c);
    }
}

TEST(TextCompare, WordsInTheProgramsOrder)
{
    struct Case { const char *a, *b; int order; };
    const Case cases[] = {
        {"Ёлка", "елка", 1},   {"ёлка", "ЕЛКА", 1},   {"ёлка", "жук", -1},  {"ЁЛКА", "ёлка", 0},
        {"Дом", "дом", 0},     {"дом", "Дома", -1},   {"Abc", "abd", -1},   {"Ѐ", "ѐ", 0},
        {"Џ", "џ", 0},         {"Z", "а", -1},         {"Я", "ѐ", -1},       {"", "а", -1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareText(a, b)), c.order) << c.a << " " << c.b;
        EXPECT_EQ(sign(compareUtf8Text(c.a, int(strlen(c.a)), c.b, int(strlen(c.b)))), c.order) << c.a << " " << c.b;
    }
}
