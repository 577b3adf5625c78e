/*
 * Checks that report files read and write back byte for byte, keeping content the model does not
 * use, through ReportFile::parse and serialize in memory or load and save through a TempDir.
 * Broken or oversized input must raise an AppError whose text gives the line and column where
 * reading stopped. Variables are checked for how set matches names, which entries are categories,
 * and how values are quoted.
 */
#include "documents/Report.h"
#include "platform/AppError.h"
#include "report/ReportFile.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

TEST(ReportFile, BuiltInReportsRoundTripByteForByte)
{
    TFReport holder;   // registers the built-in files
    for (const char *name : {"RSale", "RSpros", "RSearchForSaleDomlar", "RSearchForSprosDomlar", "RRegDocDop", "RImage"}) {
        QFile f(QStringLiteral(":/reports/%1.rkd").arg(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        // Both sides become std::string so a failure prints the two texts. The check is byte for
        // byte, so spacing, attribute order and escapes must all come back unchanged.
        EXPECT_EQ(ReportFile::serialize(ReportFile::parse(bytes)).toStdString(), bytes.toStdString()) << name;
    }
}

TEST(ReportFile, KeepsWhatItDoesNotKnowAndSavesTheSameBytes)
{
    // The file mixes known attributes with ones like future, gutter and glow, a chart element and
    // a script, entity escapes in the text, and a value with doubled quotes. Saving must restore
    // all of it exactly.
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report future=\"yes\">\n"
        "  <page paper=\"A4\" orientation=\"portrait\" left=\"20\" top=\"10\" right=\"10\" bottom=\"10\" font=\"Arial\" size=\"10\" gutter=\"3\"/>\n"
        "  <variables>\n"
        "    <variable name=\" Агентство\"/>\n"
        "    <variable name=\"Название\" value=\"'ООО ''Домлар'''\"/>\n"
        "  </variables>\n"
        "  <band kind=\"title\" height=\"12.5\" keep=\"1\">\n"
        "    <text name=\"T1\" x=\"6\" y=\"2.25\" w=\"25\" h=\"5\" bold=\"1\" frame=\"lt\" framewidth=\"0.5\" fill=\"#ffff00\" format=\"%2.2f\" glow=\"red\">Цена &lt;[Price]&gt; &amp; [Название]</text>\n"
        "    <chart kind=\"pie\">\n"
        "      <slice value=\"1\">first</slice>\n"
        "    </chart>\n"
        "    <line x1=\"0\" y1=\"11\" x2=\"100\" y2=\"11\" width=\"0.5\"/>\n"
        "  </band>\n"
        "  <script>a</script>\n"
        "</report>\n";
    TempDir dir;
    const QString path = dir.write("r.rkd", file);
    const Report r = ReportFile::load(path);
    // The chart counts as an object: text, chart and line make three, in file order.
    EXPECT_EQ(r.bands.at(0).objects.size(), 3u);
    // The entities are decoded in the model, so the equality on the saved copy also proves they
    // are escaped again on save.
    EXPECT_EQ(std::get<TextBox>(r.bands[0].objects[0]).text, QStringLiteral("Цена <[Price]> & [Название]"));
    ReportFile::save(r, dir.file("copy.rkd"));
    QFile copy(dir.file("copy.rkd"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), file.toStdString());
}

TEST(ReportFile, BrokenFileNamesLineAndColumn)
{
    // Only the line number is pinned, since the column is left open. The blank second line still
    // counts, and cut-off or empty input points at the last line reached.
    struct Case { const char *xml; const char *where; };
    const Case cases[] = {
        {"<report>\n  <band kind=\"data\" height=\"5\">\n  </bnd>\n</report>", "строка 3, столбец"},
        {"<report>\n  <band kind=\"nonsense\" height=\"5\"/>\n</report>", "строка 2, столбец"},
        {"<report>\n\n  <page left=\"ten\"/>\n</report>", "строка 3, столбец"},
        {"<report>\n  <band", "строка 2, столбец"},
        {"", "строка 1, столбец"},
    };
    for (const Case &c : cases) {
        try {
            ReportFile::parse(c.xml);
            // ADD_FAILURE records the miss but lets the loop go on to the remaining cases.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.where))) << e.text().toStdString();
        }
    }
}

// A file made to hurt the reader (deep nesting, thousands of attributes on one
// element) is refused where it goes wrong, without running the reader out of stack.
TEST(ReportFile, HostileShapesAreRefusedWhereTheyGoWrong)
{
    // Column 195 is where the 65th <x> ends (65 × 3 characters), which is where nesting passes the
    // limit of 64.
    QByteArray deep = "<report>\n" + QByteArray("<x>").repeated(50000) + QByteArray("</x>").repeated(50000) + "</report>";
    QByteArray wide = "<report>\n<band kind=\"title\" height=\"5\"><y";
    // The error is expected at column 31, where <y begins after the 30-character band tag. It
    // names the element, not the 1001st attribute.
    for (int i = 0; i < 40000; ++i) wide += " a" + QByteArray::number(i) + "=\"1\"";
    wide += "/></band></report>";
    struct Case { const char *name; QByteArray xml; const char *says; };
    const Case cases[] = {
        {"deep", deep, "строка 2, столбец 195): вложенность элементов глубже 64"},
        {"wide", wide, "строка 2, столбец 31): у элемента больше 1000 атрибутов"},
    };
    for (const Case &c : cases) {
        try {
            ReportFile::parse(c.xml);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
    // Up to the limits a file reads; signs in a comment are no attributes.
    const QByteArray kept = "<report><!-- " + QByteArray("a=\"").repeated(2000) + " --><band kind=\"title\" height=\"5\">"
                            + QByteArray("<x>").repeated(60) + QByteArray("</x>").repeated(60) + "</band></report>";
    EXPECT_NO_THROW(ReportFile::parse(kept));
}

TEST(Variables, CategoriesAndSettingInPlaceOrAppending)
{
    // set updates an entry whose name matches regardless of letter case, keeping its first
    // spelling ("фио" changes "ФИО"). Any other name is appended, so five calls leave four
    // entries.
    Variables v;
    v.set(QStringLiteral(" Клиент"), QString());
    v.set(QStringLiteral("ФИО"), QStringLiteral("'Иванов'"));
    v.set(QStringLiteral("Телефон"), QStringLiteral("'1'"));
    v.set(QStringLiteral("фио"), QStringLiteral("'Петров'"));   // letter case does not matter
    v.set(QStringLiteral("Новая"), QStringLiteral("5"));
    ASSERT_EQ(v.entries().size(), 4u);
    EXPECT_TRUE(Variables::isCategory(v.entries()[0].name));
    EXPECT_EQ(v.entries()[1].name, QStringLiteral("ФИО"));
    EXPECT_EQ(v.entries()[1].value, QStringLiteral("'Петров'"));
    EXPECT_EQ(v.entries()[3].name, QStringLiteral("Новая"));
    // The category is stored with its leading blank, and find does not return it.
    EXPECT_EQ(v.find(QStringLiteral("Клиент")), nullptr);   // a category is no variable
    // quoted wraps the text in single quotes and doubles each inner one.
    EXPECT_EQ(Variables::quoted(QStringLiteral("ООО 'Дом'")), QStringLiteral("'ООО ''Дом'''"));
}

TEST(ReportFile, FlowingTextKeepsItsParagraphsRunsAndWhatItDoesNotKnow)
{
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report>\n"
        "  <page paper=\"A4\" orientation=\"portrait\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\" font=\"Arial\" size=\"10\"/>\n"
        "  <band kind=\"title\" height=\"20\">\n"
        "    <flow x=\"0\" y=\"0\" w=\"190\" size=\"11\" columns=\"2\">\n"
        "      <p align=\"justify\" hang=\"6\" after=\"2\" if=\"[Ипотека]\" widows=\"3\">\n"
        "        <r>[#]. Продавец </r>\n"
        "        <r b=\"1\" color=\"red\">[ФИО клиента]</r>\n"
        "        <r fill=\"#ffe65a\"> передаёт …</r>\n"
        "      </p>\n"
        "      <p align=\"center\" indent=\"10\" before=\"4\" keepnext=\"1\" keep=\"1\">\n"
        "        <r i=\"1\" u=\"1\" size=\"8\">Подписи</r>\n"
        "        <field name=\"sign\"/>\n"
        "      </p>\n"
        "      <columns count=\"2\"/>\n"
        "    </flow>\n"
        "  </band>\n"
        "</report>\n";
    const Report r = ReportFile::parse(file);
    const FlowText &f = std::get<FlowText>(r.bands.at(0).objects.at(0));
    // The flow has no h attribute, so the rect's height is 0.
    EXPECT_EQ(f.rect, QRectF(0, 0, 190, 0));
    ASSERT_EQ(f.paragraphs.size(), 2u);
    const FlowParagraph &clause = f.paragraphs[0], &signature = f.paragraphs[1];
    EXPECT_EQ(clause.align, FlowAlign::Justify);
    EXPECT_EQ(clause.hang, 6);
    EXPECT_EQ(clause.condition, QStringLiteral("[Ипотека]"));
    ASSERT_EQ(clause.runs.size(), 3u);
    EXPECT_EQ(clause.runs[0].text, QStringLiteral("[#]. Продавец "));
    EXPECT_TRUE(clause.runs[1].bold);
    // #ffe65a gives ff = 255, e6 = 230, 5a = 90.
    EXPECT_EQ(clause.runs[2].fill, QColor(255, 230, 90));   // a highlighted run
    EXPECT_TRUE(signature.keepTogether && signature.keepWithNext);
    EXPECT_TRUE(signature.runs[0].italic && signature.runs[0].underline);
    EXPECT_EQ(signature.runs[0].size, 8);
    // Serializing must restore attributes and elements the test never reads, such as widows, the
    // field and the columns element.
    EXPECT_EQ(ReportFile::serialize(r).toStdString(), file.toStdString());
}
