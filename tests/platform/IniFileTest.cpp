/*
 * Tests IniFile, a store of sections and keys that is loaded from a text file and saved back to
 * it, against real bytes written through TempDir. Most tests write a file, load it with loaded(),
 * query it through sections(), keys(), readString() and readInteger(), change entries, then save
 * and compare the raw bytes read back with readBytes(). The cases cover verbatim round trips,
 * names matched without letter case (Cyrillic included), in-place replacement versus appending,
 * UTF-8 and cp1251 detection and write-back, damaged input, integer fallbacks, a missing file and
 * a save that cannot write.
 */
#include "platform/AppError.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file can't be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Construction and load() in one step; returning the local by value needs IniFile to be copyable
// or movable.
IniFile loaded(const QString &path)
{
    IniFile ini(path);
    ini.load();
    return ini;
}

// The layout save() writes: CRLF lines, a blank line between sections.
const QByteArray kSample = "[Path]\r\n"
                           "Baza=C:\\Domlar\\Data\\baza.mde\r\n"
                           "(Default)=1\r\n"
                           "\r\n"
                           "[Grids]\r\n"
                           "DBGridEh1.IDBazaSale=0,1,45,-1,1,1,0\r\n"
                           "Width=120\r\n"
                           "Title=a\tb\r\n";

} // namespace

TEST(IniFile, RoundTripKeepsNamesAndValuesVerbatim)
{
    TempDir dir;
    // The non-ASCII folder and file name check that the path reaches the file system intact, not
    // only the contents.
    const QString path = dir.write(QStringLiteral("Домлар/настройки.ini"), kSample);
    IniFile ini = loaded(path);

    // sections() and keys() keep file order, not alphabetical order: "Path" comes before "Grids".
    EXPECT_EQ(ini.sections(), QStringList({"Path", "Grids"}));
    EXPECT_EQ(ini.keys("Path"), QStringList({"Baza", "(Default)"}));
    EXPECT_EQ(ini.readString("Path", "(Default)"), "1");
    EXPECT_EQ(ini.readString("Grids", "DBGridEh1.IDBazaSale"), "0,1,45,-1,1,1,0");
    EXPECT_EQ(ini.readInteger("Grids", "Width", 0), 120);
    EXPECT_EQ(ini.readString("Grids", "Title"), "a\tb");   // a tab inside a value is text, not junk

    ini.save();
    // Byte equality shows save() reproduces the CRLF line ends, the blank line between sections
    // and every value, backslashes and tab included, exactly as load() read them.
    EXPECT_EQ(readBytes(path), kSample);
}

TEST(IniFile, NamesCompareWithoutLetterCase)
{
    TempDir dir;
    // Never loaded and the file doesn't exist yet, so the writes start from an empty store.
    IniFile ini(dir.file("a.ini"));
    ini.writeString("Path", "Baza", "old");
    ini.writeString("Настройки", "Город", "Ташкент");

    // Cyrillic names match across case as well, so the case folding is not limited to ASCII.
    EXPECT_EQ(ini.readString("path", "baza"), "old");
    EXPECT_EQ(ini.readString("НАСТРОЙКИ", "гОРОД"), "Ташкент");
    EXPECT_TRUE(ini.sectionExists("PATH"));

    ini.writeString("PATH", "BAZA", "new");   // replaces, keeping the first spelling
    EXPECT_EQ(ini.sections(), QStringList({"Path", "Настройки"}));
    EXPECT_EQ(ini.keys("Path"), QStringList({"Baza"}));
    EXPECT_EQ(ini.readString("Path", "Baza"), "new");

    // deleteKey() removes the only key but keeps the section, which keys() then reports as empty;
    // eraseSection() removes the section itself.
    ini.deleteKey("настройки", "ГОРОД");
    EXPECT_TRUE(ini.keys("Настройки").isEmpty());
    ini.eraseSection("pAtH");
    EXPECT_EQ(ini.sections(), QStringList({"Настройки"}));
}

TEST(IniFile, WritesReplaceInPlaceAndAppendNewNamesAtTheEnd)
{
    TempDir dir;
    const QString path = dir.write("a.ini", kSample);
    IniFile ini = loaded(path);
    // Worked through: "baza" matches "Baza", so that line keeps its spelling and place; Count is
    // new in Path and goes after (Default); the new section goes last, after a blank line.
    ini.writeString("path", "baza", "D:\\Новая");
    ini.writeInteger("Path", "Count", 3);
    ini.writeString("Новый", "Ключ", "значение");
    ini.save();

    // Decoded as UTF-8: the Cyrillic written into an all-ASCII file is saved in UTF-8.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), QStringLiteral("[Path]\r\n"
                                                                 "Baza=D:\\Новая\r\n"
                                                                 "(Default)=1\r\n"
                                                                 "Count=3\r\n"
                                                                 "\r\n"
                                                                 "[Grids]\r\n"
                                                                 "DBGridEh1.IDBazaSale=0,1,45,-1,1,1,0\r\n"
                                                                 "Width=120\r\n"
                                                                 "Title=a\tb\r\n"
                                                                 "\r\n"
                                                                 "[Новый]\r\n"
                                                                 "Ключ=значение\r\n"));
}

// Each file is read, its value checked, then saved back: the bytes written must
// be in the encoding the file came in.
TEST(IniFile, ReadsAndWritesBackUtf8AndCp1251)
{
    // bytes is the file as written, value is what readString() must give, saved is what save()
    // must write back.
    struct Case { const char *name; QByteArray bytes; QString value; QByteArray saved; };
    const QByteArray utf8 = QStringLiteral("[Path]\r\nBaza=C:\\Домлар\\Ёлка №5 — «Дом»\r\n").toUtf8();
    const QByteArray cp1251 = "[Path]\r\nBaza=C:\\\xc4\xee\xec\xeb\xe0\xf0\\\xa8\xeb\xea\xe0 \xb9" "5 \x97 \xab\xc4\xee\xec\xbb\r\n";
    // The BOM case expects the BOM dropped on save; the last case has no final line end and
    // expects CRLF added.
    const Case cases[] = {
        {"utf-8", utf8, QStringLiteral("C:\\Домлар\\Ёлка №5 — «Дом»"), utf8},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + utf8, QStringLiteral("C:\\Домлар\\Ёлка №5 — «Дом»"), utf8},
        {"cp1251", cp1251, QStringLiteral("C:\\Домлар\\Ёлка №5 — «Дом»"), cp1251},
        {"cp1251, one high byte at the end", "[Path]\r\nBaza=\xc4", QStringLiteral("Д"), "[Path]\r\nBaza=\xc4\r\n"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write("a.ini", c.bytes);
        // save() is called on a const object below, so it has to be a const member.
        const IniFile ini = loaded(path);
        EXPECT_EQ(ini.readString("Path", "Baza"), c.value);
        ini.save();
        EXPECT_EQ(readBytes(path), c.saved);
    }
}

// A UTF-8 value and a later duplicate key in cp1251 make the file cp1251; the
// save drops the duplicate, and what is read back is still what was read.
TEST(IniFile, SaveNeverChangesAValueAsRead)
{
    TempDir dir;
    // asRead is whichever of the two duplicate values load() keeps; the test fixes only that a
    // save and a reload reproduce it, not which one it is.
    const QString path = dir.write("a.ini", QStringLiteral("[Path]\r\nBaza=Дом\r\n").toUtf8() + "Baza=\xc4\xee\xec\r\n");
    IniFile ini = loaded(path);
    const QString asRead = ini.readString("Path", "Baza");
    ini.writeString("Path", "Other", "1");
    ini.save();
    // A fresh load from disk, so this checks that the encoding save() chose decodes back to the
    // same text.
    EXPECT_EQ(loaded(path).readString("Path", "Baza"), asRead);
}

// Many sections and keys are all found, each under its own name.
TEST(IniFile, ManySectionsAndKeys)
{
    QByteArray bytes;
    // 200 sections of 200 keys; each value s*1000+k encodes its own place, so Grid199/Col7 holds
    // 199007.
    for (int s = 0; s < 200; ++s) {
        bytes += "[Grid" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 200; ++k) bytes += "Col" + QByteArray::number(k) + "=" + QByteArray::number(s * 1000 + k) + "\r\n";
    }
    TempDir dir;
    IniFile ini = loaded(dir.write("a.ini", bytes));
    EXPECT_EQ(ini.sections().size(), 200);
    EXPECT_EQ(ini.readInteger("grid199", "COL7", -1), 199007);
    // After the erase and the delete, neighbours must still resolve: Grid5 after the erased Grid3,
    // and Col1 after the deleted Col0.
    ini.eraseSection("Grid3");
    ini.deleteKey("Grid4", "Col0");
    EXPECT_FALSE(ini.sectionExists("Grid3"));
    EXPECT_EQ(ini.readInteger("Grid5", "Col199", -1), 5199);
    EXPECT_EQ(ini.readInteger("Grid4", "Col0", -1), -1);
    EXPECT_EQ(ini.readInteger("Grid4", "Col1", -1), 4001);
    ini.writeString("Grid4", "Col0", "x");
    // A key added again after deletion goes to the end of its section, not back to its old place.
    EXPECT_EQ(ini.keys("Grid4").last(), "Col0");
}

TEST(IniFile, Cp1251FileTakesUtf8WhenAValueHasNoCp1251Letter)
{
    TempDir dir;
    const QString path = dir.write("a.ini", "[Path]\r\nBaza=\xc4\xee\xec\r\n");
    IniFile ini = loaded(path);
    // A check mark has no cp1251 form, so the save switches the whole file to UTF-8 and re-encodes
    // the existing value too.
    ini.writeString("Path", "Mark", QStringLiteral("✓"));
    ini.save();
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), QStringLiteral("[Path]\r\nBaza=Дом\r\nMark=✓\r\n"));
}

// A key the file does not yield is expected as kAbsent.
TEST(IniFile, DamagedFilesKeepTheRecognisableEntries)
{
    // Passing kAbsent as the default tells a missing key apart from one present with an empty
    // value, such as Next in the truncated UTF-8 case.
    const QString kAbsent = QStringLiteral("<absent>");
    struct Case { const char *name; QByteArray bytes; QList<QPair<QString, QString>> expected; };
    // In the first case, lines before any section and those under the unclosed "[Broken" are
    // dropped, names and values are trimmed, the first Baza wins over "baza=second", and "[ path
    // ]" adds to Path. Binary lines are skipped without losing the line after them. A cut line
    // yields no key. A UTF-8 letter cut by chopped(1) leaves Next present with an empty value.
    const Case cases[] = {
        {"garbage, comments, spaces, duplicates",
         "orphan=1\n; Baza=comment\n  just words  \n[Path] \n  Baza  =  C:\\x  \n=novalue\n"
         "baza=second\n[Broken\nlost=1\n[ path ]\nExtra=2\n",
         {{"Baza", "C:\\x"}, {"Extra", "2"}, {"orphan", kAbsent}, {"lost", kAbsent}, {"just words", kAbsent}}},
        {"binary junk", QByteArrayLiteral("[Path]\r\nBaza=1\r\n\x00\x01\xff\xfe=\x02\r\n\xff\xff\xff\r\nNext=2\r\n"),
         {{"Baza", "1"}, {"Next", "2"}}},
        {"truncated inside a line", "[Path]\r\nBaza=1\r\nNext=2\r\nTrunc", {{"Baza", "1"}, {"Next", "2"}, {"Trunc", kAbsent}}},
        {"utf-8 truncated inside a letter", QStringLiteral("[Path]\r\nBaza=Дом\r\nNext=Ю").toUtf8().chopped(1),
         {{"Baza", "Дом"}, {"Next", ""}}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = loaded(dir.write("a.ini", c.bytes));
        // Whatever the damage, each case must end with exactly one section, Path.
        EXPECT_EQ(ini.sections(), QStringList({"Path"}));
        for (const auto &[key, value] : c.expected)
            EXPECT_EQ(ini.readString("Path", key, kAbsent), value) << key.toStdString();
    }
}

TEST(IniFile, ReadIntegerFallsBackOnNonNumbers)
{
    IniFile ini(QStringLiteral("unused.ini"));
    // Only whole integer text counts: trailing letters, a decimal point or empty text all give the
    // default.
    const QPair<QString, int> cases[] = {{"42", 42}, {"-7", -7}, {"abc", -1}, {"", -1}, {"12abc", -1}, {"1.5", -1}};
    for (const auto &[text, expected] : cases) {
        ini.writeString("S", "k", text);
        EXPECT_EQ(ini.readInteger("S", "k", -1), expected) << text.toStdString();
    }
    EXPECT_EQ(ini.readInteger("S", "missing", 5), 5);
}

TEST(IniFile, LoadingAMissingFileGivesAnEmptyIni)
{
    TempDir dir;
    const QString path = dir.write("a.ini", kSample);
    IniFile ini = loaded(path);
    // Removed after the first load, so load() on a missing file must drop what the earlier load
    // read.
    QFile::remove(path);
    ini.load();
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString("Path", "Baza", "def"), "def");
}

TEST(IniFile, SaveIntoAMissingFolderThrowsAppError)
{
    TempDir dir;
    // The folder in this path is never created, so save() can't open the file.
    IniFile nowhere(dir.file("нет такой папки/a.ini"));
    nowhere.writeString("S", "k", "v");
    try {
        nowhere.save();
        FAIL() << "no AppError";
    } catch (const AppError &e) {
        // Only the prefix is fixed: the Russian message, then the exact path() in guillemets and
        // ": "; the reason after it is not checked.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Не удалось записать файл «") + nowhere.path() + "»: "))
            << e.what();
    }
}
