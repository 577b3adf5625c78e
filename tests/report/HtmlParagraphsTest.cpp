/*
 * Tests paragraphsFromHtml, which turns clipboard HTML into FlowParagraph lists of alignment,
 * indents, spacing and styled runs. Results are compared as one-line descriptions from
 * described(), so a failure prints readable text. The inputs are word processor sample files, a
 * table of small snippets, very large repeated input and random mixes of pieces. The random mixes
 * are checked against general rules rather than exact output. printedLines feeds paragraphs
 * through Preparer to see how line breaks print, and the last test round-trips paragraphs through
 * htmlFromParagraphs.
 */
#include "report/Expression.h"
#include "report/HtmlParagraphs.h"
#include "report/Preparer.h"
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A paragraph as one line of text: "justify 12.5/0.0 1.0/1.0: plain <b>bold</> <iu>both</>",
// alignment, first-line/other-lines indent and spacing before/after in mm, then the runs
// (a line break shows as "|").
std::string described(const FlowParagraph &p)
{
    // The array is indexed by the enum's integer value, so its order has to follow FlowAlign's.
    static const char *aligns[] = {"left", "center", "right", "justify"};
    // One decimal place rounds converted lengths: 1pc is 12pt, about 4.233 mm, and prints as 4.2.
    QString out = QString::asprintf("%s %.1f/%.1f %.1f/%.1f:", aligns[int(p.align)], p.indent, p.hang, p.before, p.after);
    // A paragraph with no runs ends at the colon, with no trailing blank, as in "left 0.0/0.0
    // 0.0/0.0:".
    if (!p.runs.empty()) out += u' ';
    for (const FlowRun &r : p.runs) {
        // The look letters always come in the order b, i, u, so bold and italic together read "bi"
        // whatever the tag order.
        const QString look = QString(r.bold ? "b" : "") + (r.italic ? "i" : "") + (r.underline ? "u" : "");
        // A line separator shows as '|', so two breaks in a row read "||".
        const QString text = QString(r.text).replace(QChar::LineSeparator, u'|');
        // A run with no look prints bare, and any other run is wrapped, for example "<bi>c</>".
        out += look.isEmpty() ? text : QStringLiteral("<%1>%2</>").arg(look, text);
    }
    return out.toStdString();
}

std::vector<std::string> described(const std::vector<FlowParagraph> &paragraphs)
{
    std::vector<std::string> out;
    for (const FlowParagraph &p : paragraphs) out.push_back(described(p));
    return out;
}

// Shorthand used by the snippet table.
std::vector<std::string> fromHtml(const char *html) { return described(paragraphsFromHtml(QString::fromUtf8(html))); }

QString sample(const char *name)
{
    // The file name is appended to the test data directory prefix given by the macro.
    QFile f(QStringLiteral(DOMLAR_TEST_DATA "/") + QLatin1String(name));
    // EXPECT rather than ASSERT: a missing file records a failure and returns an empty string, so
    // the comparison after it fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// The lines the report prints for a flowing text of these paragraphs, wide enough for each line.
QStringList printedLines(std::vector<FlowParagraph> paragraphs)
{
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    flow.paragraphs = std::move(paragraphs);
    // A single title band holds the flowing text. It has no data source, so Preparer gets an empty
    // source list.
    Band title;
    title.kind = BandKind::Title;
    title.height = 10;
    title.objects.emplace_back(flow);
    Report report;
    report.bands.push_back(std::move(title));
    PreparedReport out;
    Preparer(report, {}, out, QDate(2027, 3, 1)).prepareAll();
    QStringList lines;
    // The lines come from the first page only. trimmed() keeps blanks left at a line break out of
    // the comparison.
    for (const FlowLine &l : out.pages.at(0).flowLines) lines << out.pages[0].arena.mid(l.offset, l.length).trimmed();
    return lines;
}

} // namespace

// A short contract copied from each word processor: the same paragraphs and runs,
// with the lengths each wrote (LibreOffice in cm, Word in pt).
TEST(HtmlParagraphs, ContractsFromWordProcessors)
{
    // Expected paragraphs with lengths in millimetres: 1.25 cm of first-line indent reads 12.5.
    // The last paragraph's hang of 10.6 equals that of list items in the snippet table.
    const std::vector<std::string> libreOffice = {
        "center 0.0/0.0 0.0/2.1: <b>ДОГОВОР КУПЛИ-ПРОДАЖИ КВАРТИРЫ</>",
        "right 0.0/0.0 0.0/0.0: г. Москва|[Дата]",
        "left 0.0/0.0 0.0/0.0: Покупатель <b>Иванов Иван Иванович</>, паспорт <b>[Паспорт]</>, с одной стороны, и "
        "Продавец, <i>действующий от своего имени</>, с другой стороны, заключили настоящий договор.",
        "left 0.0/0.0 0.0/0.0:",
        "justify 12.5/0.0 1.0/1.0: Продавец передаёт в собственность Покупателя квартиру, а Покупатель принимает её "
        "и <u>обязуется</> уплатить цену & расходы в срок.",
        "justify 0.0/7.5 0.0/0.0: 1. Цена квартиры составляет [Цена] рублей и уплачивается до подписания акта "
        "приёма-передачи.",
        "justify 0.0/10.6 0.0/0.0: 2. Право собственности переходит к <b>Покупателю</> с момента регистрации.",
    };
    EXPECT_EQ(described(paragraphsFromHtml(sample("contract-libreoffice.html"))), libreOffice);

    // Word numbers the clauses in the text itself and gives spacing in points.
    std::vector<std::string> word = libreOffice;
    // Replaces the layout part before the first colon and leaves the runs, which the two files
    // share.
    const auto layout = [](std::string &p, const char *to) { p.replace(0, p.find(':'), to); };
    // Only paragraphs 4 and 6 differ between the two word processors, in spacing and in hang.
    layout(word[4], "justify 12.5/0.0 1.1/1.1");
    layout(word[6], "justify 0.0/7.5 0.0/0.0");
    EXPECT_EQ(described(paragraphsFromHtml(sample("contract-word.html"))), word);
}

// A line break stays inside its paragraph, and the print breaks the line there.
TEST(HtmlParagraphs, LineBreakPrintsOnANewLine)
{
    // A <br> does not start a new paragraph. It stays inside the run as a line separator.
    const std::vector<FlowParagraph> p = paragraphsFromHtml(QStringLiteral("<p>Продавец: <b>Петров</b><br>Покупатель</p>"));
    ASSERT_EQ(p.size(), 1u);
    const QStringList lines = printedLines(p);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Продавец: Петров"), QStringLiteral("Покупатель")}));
}

// what labels a failing case, and paragraphs holds the expected described() strings in order.
struct HtmlCase {
    const char *what;
    const char *html;
    std::vector<std::string> paragraphs;
};

// Snippets of what word processors and browsers put on the clipboard.
TEST(HtmlParagraphs, Snippets)
{
    // Worked lengths: margin-left 1cm with text-indent -5mm gives a first line at 10 - 5 = 5 mm
    // and other lines at 10 mm. 0.5in is 12.7 mm, 96px is one inch, and 12pt top with 6pt bottom
    // gives 4.2 and 2.1. Lengths clamp at 1000 mm, and negative or unparsable lengths become 0. A
    // font weight of 600 or more counts as bold, while 500 does not. A list start of 2147483647 is
    // capped at 999999, and a non-numeric start falls back to 1.
    const HtmlCase cases[] = {
        // looks
        {"nested tags", "<p>a <b>b <i>c <u>d</u></i></b> e</p>", {"left 0.0/0.0 0.0/0.0: a <b>b </><bi>c </><biu>d</> e"}},
        {"strong and em", "<strong>a</strong><em>b</em><ins>c</ins>", {"left 0.0/0.0 0.0/0.0: <b>a</><i>b</><u>c</>"}},
        {"CSS looks", "<span style=\"font-weight: bold; font-style: italic; text-decoration: underline\">x</span>",
         {"left 0.0/0.0 0.0/0.0: <biu>x</>"}},
        {"weights by number", "<span style='font-weight:600'>a</span><span style='font-weight:500'>b</span>"
         "<span style='FONT-WEIGHT: 700 !important'>c</span>", {"left 0.0/0.0 0.0/0.0: <b>a</>b<b>c</>"}},
        {"normal inside bold", "<h1>Заголовок <span style='font-weight:normal'>тонкий</span></h1>",
         {"left 0.0/0.0 0.0/0.0: <b>Заголовок </>тонкий"}},
        {"font shorthand resets", "<b><i>a<span style='font:7.0pt \"Times New Roman\"'>b</span>"
         "<span style='font: italic 600 10pt Arial'>c</span></i></b>", {"left 0.0/0.0 0.0/0.0: <bi>a</>b<bi>c</>"}},
        {"underline removed", "<u>a<span style='text-decoration:none'>b</span></u>", {"left 0.0/0.0 0.0/0.0: <u>a</>b"}},
        {"same looks merged", "<b>a</b><b>b</b><strong><font face=Arial>c</font></strong>", {"left 0.0/0.0 0.0/0.0: <b>abc</>"}},
        // alignment
        {"alignment", "<p align=\"center\">a</p><p style=\"text-align: right\">b</p><p align=JUSTIFY>c</p>"
         "<div style='text-align:center'><p>d</p></div><center>e</center><p align=right style='text-align:left'>f</p>",
         {"center 0.0/0.0 0.0/0.0: a", "right 0.0/0.0 0.0/0.0: b", "justify 0.0/0.0 0.0/0.0: c",
          "center 0.0/0.0 0.0/0.0: d", "center 0.0/0.0 0.0/0.0: e", "left 0.0/0.0 0.0/0.0: f"}},
        // indents and spacing
        {"hanging indent", "<p style='margin-left: 1cm; text-indent: -5mm'>a</p>", {"left 5.0/10.0 0.0/0.0: a"}},
        {"units", "<p style='margin-left:0.5in'>a</p><p style='text-indent:36pt'>b</p><p style='margin-left:96px'>c</p>"
         "<p style='margin-left:1pc'>d</p>",
         {"left 12.7/12.7 0.0/0.0: a", "left 12.7/0.0 0.0/0.0: b", "left 25.4/25.4 0.0/0.0: c", "left 4.2/4.2 0.0/0.0: d"}},
        {"margin shorthand", "<p style='margin: 12pt 0 6pt 1cm'>a</p><p style='margin:2mm'>b</p><p style='margin:1mm 3mm'>c</p>",
         {"left 10.0/10.0 4.2/2.1: a", "left 2.0/2.0 2.0/2.0: b", "left 3.0/3.0 1.0/1.0: c"}},
        {"inline margins ignored", "<p><span style='margin-left:1cm;text-indent:5mm'>a</span></p>"
         "<span style='text-align:right;margin-left:1cm'><p>b</p></span>",
         {"left 0.0/0.0 0.0/0.0: a", "right 0.0/0.0 0.0/0.0: b"}},
        {"nested margins add up", "<blockquote style='margin-left:1cm'><p style='margin-left:1cm'>a</p></blockquote>",
         {"left 20.0/20.0 0.0/0.0: a"}},
        {"lengths beyond paper", "<p style='margin-left:1e308cm;text-indent:-1e308cm;margin-top:99999in'>a</p>"
         "<div style='margin-left:600mm'><p style='margin-left:600mm'>b</p></div>",
         {"left 0.0/1000.0 1000.0/0.0: a", "left 1000.0/1000.0 0.0/0.0: b"}},
        {"bad lengths", "<p style='margin-left:-3cm;text-indent:abc;margin-top:1em;margin-bottom:auto'>a</p>",
         {"left 0.0/0.0 0.0/0.0: a"}},
        // paragraph breaks
        {"blocks", "<p>a</p><p></p><div>b</div>c<h2>d</h2><table><tr><td>e</td><td>f</td></tr></table>",
         {"left 0.0/0.0 0.0/0.0: a", "left 0.0/0.0 0.0/0.0:", "left 0.0/0.0 0.0/0.0: b", "left 0.0/0.0 0.0/0.0: c",
          "left 0.0/0.0 0.0/0.0: <b>d</>", "left 0.0/0.0 0.0/0.0: e", "left 0.0/0.0 0.0/0.0: f"}},
        {"unclosed paragraphs", "<p>a<p>b<div>c", {"left 0.0/0.0 0.0/0.0: a", "left 0.0/0.0 0.0/0.0: b", "left 0.0/0.0 0.0/0.0: c"}},
        {"text around a block", "<div>a<div>b</div>c</div>",
         {"left 0.0/0.0 0.0/0.0: a", "left 0.0/0.0 0.0/0.0: b", "left 0.0/0.0 0.0/0.0: c"}},
        {"line breaks", "<p>a <br> b<br><br>c<br> </p><p><br></p>", {"left 0.0/0.0 0.0/0.0: a|b||c", "left 0.0/0.0 0.0/0.0:"}},
        {"list numbers", "<ol start=2147483647><li>x</ol><ol start=0><li>y</ol><ol start=abc><li>z</ol>",
         {"left 0.0/10.6 0.0/0.0: 999999. x", "left 0.0/10.6 0.0/0.0: 0. y", "left 0.0/10.6 0.0/0.0: 1. z"}},
        {"lists", "<ol start='3'><li>x</li><li><p>y</p></li></ol><ul><li>z</ul>",
         {"left 0.0/10.6 0.0/0.0: 3. x", "left 0.0/10.6 0.0/0.0: 4. y", "left 0.0/10.6 0.0/0.0: • z"}},
        // blanks and entities
        {"blanks collapse", "<p>  a \n\t b  <b> c </b> d</p>", {"left 0.0/0.0 0.0/0.0: a b <b>c </>d"}},
        {"no-break spaces kept", "<p>10&nbsp;000&nbsp;руб.</p>", {"left 0.0/0.0 0.0/0.0: 10\u00a0000\u00a0руб."}},
        {"entities", "<p>&amp;&lt;&gt;&quot;&#171;&#xBB;&laquo;&unknown; &amp x &#0;&#x110000;</p>",
         {"left 0.0/0.0 0.0/0.0: &<>\"«»«&unknown; & x \ufffd\ufffd"}},
        {"control characters dropped", "<p>a\x01" "b&#1;c&#xFFFF;d</p>", {"left 0.0/0.0 0.0/0.0: abcd"}},
        {"blank lines", "<p>&nbsp;</p><p class=MsoNormal><o:p></o:p></p><p><o:p>&nbsp;</o:p></p>",
         {"left 0.0/0.0 0.0/0.0:", "left 0.0/0.0 0.0/0.0:", "left 0.0/0.0 0.0/0.0:"}},
        // what is not text
        {"head, styles and scripts", "<html><head><title>T</title><style>p{x}</style><script>if (a<b) x('</p>')</script>"
         "</head><body><!-- c --><p>a</p></body></html>", {"left 0.0/0.0 0.0/0.0: a"}},
        {"head left open", "<html><head><title>T</title><body><p>a</p>", {"left 0.0/0.0 0.0/0.0: a"}},
        {"hidden", "<p>a<span style='display:none'>x</span><span style='mso-hide:all'>y</span>b</p>", {"left 0.0/0.0 0.0/0.0: ab"}},
        {"conditional comments", "<!--[if gte mso 9]><xml><o:x>no</o:x></xml><![endif]--><!--StartFragment-->"
         "<p>a<![if !supportLists]>1.<![endif]></p><!--EndFragment-->", {"left 0.0/0.0 0.0/0.0: a1."}},
        {"Windows clipboard header", "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000150\r\n<html><body><p>a</p></body></html>",
         {"left 0.0/0.0 0.0/0.0: a"}},
        // variables
        {"variable with a bold name", "<p>Клиент: [<b>Клиент</b>]</p>", {"left 0.0/0.0 0.0/0.0: Клиент: <b>[Клиент]</>"}},
        {"variable cut by a look", "<p><b>[Кли</b>ент] и <i>[</i>Дата]</p>", {"left 0.0/0.0 0.0/0.0: <b>[Клиент]</> и [Дата]"}},
        {"expression in several looks", "<p>[<i>Сумма</i><b>Прописью([Цена])</b>] и [Дата</p>",
         {"left 0.0/0.0 0.0/0.0: <i>[СуммаПрописью([Цена])]</> и [Дата"}},
        // malformed
        {"stray brackets", "<p>a < b <> c</p>", {"left 0.0/0.0 0.0/0.0: a < b <> c"}},
        {"cut short", "<p>a</p><p style='x", {"left 0.0/0.0 0.0/0.0: a", "left 0.0/0.0 0.0/0.0:"}},
        {"unclosed comment", "<p>a</p><!-- <p>b</p>", {"left 0.0/0.0 0.0/0.0: a"}},
        {"looks end with their paragraph", "<p><b><i>a</p>b", {"left 0.0/0.0 0.0/0.0: <bi>a</>", "left 0.0/0.0 0.0/0.0: b"}},
        {"end tags never opened", "</b></p></div>a</i>", {"left 0.0/0.0 0.0/0.0: a"}},
    };
    // The case label goes into the failure message, so one bad snippet does not hide the others.
    for (const HtmlCase &c : cases) EXPECT_EQ(fromHtml(c.html), c.paragraphs) << c.what;
}

// What no word processor writes still gives sane paragraphs (and in linear time, or
// these would not finish).
TEST(HtmlParagraphs, HostileInput)
{
    using Paragraphs = std::vector<std::string>;
    // Repeats an HTML fragment the given number of times to build very large input.
    const auto h = [](const char *s, int times = 1) { return QString::fromUtf8(s).repeated(times); };
    const auto from = [](const QString &html) { return described(paragraphsFromHtml(html)); };
    const std::string plain = "left 0.0/0.0 0.0/0.0: ";
    // The bold tags balance, so only x is bold and y follows as plain text in the same paragraph.
    EXPECT_EQ(from(h("<b>", 100000) + h("x") + h("</b>", 100000) + h("y")), Paragraphs{plain + "<b>x</>y"});
    // The 100000 unclosed div and i tags yield one paragraph, with x italic.
    EXPECT_EQ(from(h("<div><i>", 100000) + h("x")), Paragraphs{plain + "<i>x</>"});
    EXPECT_EQ(from(h("<ol><li>", 100000) + h("x")).size(), 128u);   // the nesting limit's worth of items
    // Repeated margin-left declarations do not add up; a single 1 cm margin results.
    EXPECT_EQ(from(h("<p style='") + h("margin-left:1cm;", 100000) + h("'>x</p>")),
              Paragraphs{"left 10.0/10.0 0.0/0.0: x"});
    // A tag cut off inside an attribute value still opens an empty paragraph after the first one,
    // as in the "cut short" snippet.
    EXPECT_EQ(from(h("<p>x</p><p title=\"") + h("a", 1000000)), (Paragraphs{plain + "x", "left 0.0/0.0 0.0/0.0:"}));
    // A '<' that starts no tag stays as text.
    EXPECT_EQ(from(h("<", 100000)), Paragraphs{plain + std::string(100000, '<')});
    // Only the last '&' forms "&amp;". The other 99999 stay literal, for 100000 ampersands in all.
    EXPECT_EQ(from(h("&", 100000) + h("amp;")), Paragraphs{plain + std::string(100000, '&')});
    // Brackets split by a bold tag still produce a single paragraph.
    EXPECT_EQ(from(h("<b>") + h("[", 100000) + h("</b>x") + h("]", 100000)).size(), 1u);
    // End tags that were never opened are ignored, and each <p> opens its own empty paragraph.
    EXPECT_EQ(from(h("</x>", 100000) + h("<p>", 100000)).size(), 100000u);
    const QChar broken[] = {QChar(0xDC00), QChar(0xD83D), QChar(0xDE00), QChar(0xD800)};   // half, whole, half
    // Each lone surrogate becomes U+FFFD, and the valid pair stays one emoji.
    EXPECT_EQ(from(h("<p>") + QString(broken, 4) + h("</p>")), Paragraphs{plain + "\ufffd\U0001F600\ufffd"});
}

// The promises of the paragraphs, over random mixes of what clipboard HTML holds.
TEST(HtmlParagraphs, RandomHtmlGivesWellFormedParagraphs)
{
    // Tags, styles, comments, entities, brackets and blanks of the kinds clipboard HTML holds,
    // including stray and unclosed ones.
    static const char *pieces[] = {
        "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<div align=center>", "</div>", "<br>", "<li>",
        "<ol>", "</ol>", "<span style='font-weight:700;text-indent:-1cm;margin-left:5mm'>", "</span>", "<h1>", "</h1>",
        "<p style='margin: 1pt 2pt'>", "<o:p>&nbsp;</o:p>", "<!-- x -->", "<!--[if x]>", "<![endif]>", "<style>p{}</style>",
        " ", "  \n", "&nbsp;", "&amp;", "&#171;", "&", "<", ">", "[", "]", "'", "[Клиент]", "слово", "x", "\t"};
    // A fixed seed makes every run of the test see the same 3000 documents.
    QRandomGenerator random(19);
    for (int n = 0; n < 3000; ++n) {
        QString html;
        // Each document has from 0 to 39 pieces.
        for (int k = random.bounded(40); k-- > 0;) html += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        for (const FlowParagraph &p : paragraphsFromHtml(html)) {
            SCOPED_TRACE(html.toStdString());
            // Every indent and spacing must be finite and non-negative, whatever the CSS said.
            for (double length : {p.indent, p.hang, p.before, p.after}) EXPECT_TRUE(std::isfinite(length) && length >= 0);
            QString all;
            std::vector<size_t> runOf;
            for (size_t r = 0; r < p.runs.size(); ++r) {
                // No run is empty, and neighbouring runs never share all three looks, since runs
                // with the same look are merged.
                EXPECT_FALSE(p.runs[r].text.isEmpty());
                if (r > 0) {
                    const FlowRun &a = p.runs[r - 1], &b = p.runs[r];
                    EXPECT_FALSE(a.bold == b.bold && a.italic == b.italic && a.underline == b.underline);
                }
                all += p.runs[r].text;
                // runOf maps each character position of the joined text to its run. resize fills
                // the new positions with the current run index r.
                runOf.resize(size_t(all.size()), r);
            }
            // Blanks are collapsed and trimmed. No paragraph starts or ends with a space or ends
            // with a line break.
            EXPECT_FALSE(all.startsWith(u' ') || all.endsWith(u' ') || all.endsWith(QChar::LineSeparator));
            EXPECT_FALSE(all.contains(QStringLiteral("  ")) || all.contains(u'\n') || all.contains(u'\t'));
            // Each bracketed expression that closingBracket can close must start and end in the
            // same run, so it compiles as one expression.
            for (int pos = 0;;) {   // each [name] in one run
                // The scan ends at the first '[' with no closing bracket; pos moves past each
                // close that was found.
                const int open = int(all.indexOf(u'[', pos)), close = open < 0 ? -1 : closingBracket(all, open);
                if (close < 0) break;
                EXPECT_EQ(runOf[size_t(open)], runOf[size_t(close)]);
                pos = close + 1;
            }
        }
    }
}

// Words copied inside the designer go to the clipboard as HTML and come back with their
// alignment, looks, line breaks and characters HTML gives a meaning to.
TEST(HtmlParagraphs, DesignerCopyReadsBack)
{
    // This run helper ties underline to italic, so the round trip covers a run with two looks.
    const auto run = [](const QString &text, bool bold = false, bool italic = false) {
        FlowRun r;
        r.text = text;
        r.bold = bold;
        r.italic = r.underline = italic;
        return r;
    };
    std::vector<FlowParagraph> paragraphs(3);
    paragraphs[0].align = FlowAlign::Center;
    paragraphs[0].runs = {run(QStringLiteral("ДОГОВОР"), true)};
    paragraphs[1].align = FlowAlign::Justify;
    // The literal "<b>&amp;" in the text checks that characters with an HTML meaning are escaped
    // on copy and read back as text.
    paragraphs[1].runs = {run(QStringLiteral("Код <b>&amp; ")), run(QStringLiteral("[ФИО клиента]"), false, true),
                          run(QStringLiteral(" в срок"))};
    paragraphs[2].align = FlowAlign::Right;
    // A line separator inside a right-aligned paragraph must come back as a break, not as a new
    // paragraph.
    paragraphs[2].runs = {run(QStringLiteral("г. Москва") + QChar(QChar::LineSeparator) + QStringLiteral("\"Домлар\""))};
    // Both sides go through described(), so alignment, runs and breaks compare as text.
    EXPECT_EQ(described(paragraphsFromHtml(htmlFromParagraphs(paragraphs))), described(paragraphs));
}
