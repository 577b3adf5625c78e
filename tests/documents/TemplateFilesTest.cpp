/*
 * Tests the template list file, the name check for new templates and the map from control names to
 * variable names. A list holds one name per line ending in CRLF, in cp1251 unless some name has a
 * character cp1251 lacks, in which case the whole file is UTF-8. Reading accepts either encoding
 * and bare line ends, so names read back exactly as written.
 */
#include "documents/TemplateFiles.h"
#include "platform/AppError.h"
#include "support/TempDir.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(TemplateList, WritesCp1251LinesEndingInCrLfAndReadsThemBack)
{
    TempDir dir;
    // The empty name is written as an empty CRLF line and read back as an empty name.
    const QStringList names = {"Договор купли-продажи", "Акт № 2", ""};
    TemplateList::write(dir.file("dopdoc.sal"), names);
    EXPECT_EQ(bytesOf(dir.file("dopdoc.sal")),
              QByteArray("\xC4\xEE\xE3\xEE\xE2\xEE\xF0 \xEA\xF3\xEF\xEB\xE8-\xEF\xF0\xEE\xE4\xE0\xE6\xE8\r\n"
                         "\xC0\xEA\xF2 \xB9 2\r\n\r\n"));
    EXPECT_EQ(TemplateList::read(dir.file("dopdoc.sal")), names);
}

TEST(TemplateList, ReadsUtf8AndBareLineEndsAndAMissingFileAsEmpty)
{
    TempDir dir;
    dir.write("dopdoc.spr", QStringLiteral("Договор\nАкт осмотра").toUtf8());
    EXPECT_EQ(TemplateList::read(dir.file("dopdoc.spr")), QStringList({"Договор", "Акт осмотра"}));
    // A list file that does not exist reads as no names.
    EXPECT_TRUE(TemplateList::read(dir.file("none.spr")).isEmpty());
}

TEST(TemplateList, ANameCp1251LacksIsWrittenInUtf8)
{
    TempDir dir;
    // "≈" has no cp1251 byte, so the whole file is written in UTF-8.
    TemplateList::write(dir.file("dopdoc.sal"), {"Договор ≈ 1"});
    EXPECT_EQ(bytesOf(dir.file("dopdoc.sal")), QStringLiteral("Договор ≈ 1\r\n").toUtf8());
    EXPECT_EQ(TemplateList::read(dir.file("dopdoc.sal")), QStringList({"Договор ≈ 1"}));
}

// Names whose cp1251 bytes would read back as UTF-8, or that start with what a reader
// takes for a byte-order mark, still read back as written.
TEST(TemplateList, NamesReadBackAsWrittenWhateverTheirBytesLookLike)
{
    // Each case is a list whose bytes could make a reader pick the wrong encoding or drop a
    // leading mark.
    const QStringList cases[] = {
        {QStringLiteral("РџСЂРѕРґР°Р¶Р°")},            // cp1251 bytes that are valid UTF-8
        {QStringLiteral("п»їДоговор")},            // cp1251 bytes starting with a UTF-8 BOM
        {QString(QChar(0xFEFF)) + QStringLiteral("Договор ≈"), QStringLiteral("Акт")},
    };
    for (const QStringList &names : cases) {
        TempDir dir;
        TemplateList::write(dir.file("dopdoc.sal"), names);
        EXPECT_EQ(TemplateList::read(dir.file("dopdoc.sal")), names) << names.join('|').toStdString();
    }
}

TEST(TemplateName, RefusesWhatCannotNameAFile)
{
    // Refused names are those that are blank, contain a path separator, a reserved character or a
    // tab, or begin with a dot.
    const struct { const char *name; bool usable; } cases[] = {
        {"Договор купли-продажи (квартира) №1", true}, {"   ", false}, {"a/b", false}, {"a\\b", false},
        {"a:b", false}, {"a*b", false}, {"a?b", false}, {"a\"b", false}, {"a<b", false}, {"a>b", false},
        {"a|b", false}, {"a\tb", false}, {".скрытый", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TemplateName::problem(QString::fromUtf8(c.name)).isEmpty(), c.usable) << c.name;
    // 100 characters is the longest name allowed; 101 is refused.
    EXPECT_TRUE(TemplateName::problem(QString(100, QChar(u'я'))).isEmpty());
    EXPECT_FALSE(TemplateName::problem(QString(101, QChar(u'я'))).isEmpty());
}

TEST(VariableMap, ReadsControlLinesAndLeavesOthersWithoutAName)
{
    TempDir dir;
    dir.write("Salecom.cgf", QStringLiteral("IDBazaSale=Номер заявки\r\nPrice=Цена клиента, руб.\r\n").toUtf8());
    const VariableMap map = VariableMap::read(dir.file("Salecom.cgf"));
    EXPECT_EQ(map.variableFor("Price"), QStringLiteral("Цена клиента, руб."));
    // A control without a line maps to an empty name.
    EXPECT_EQ(map.variableFor("Home"), QString());
}
