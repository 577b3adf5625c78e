/*
 * Tests for ReportDocument and the FlowEditing functions. Each test builds a small report, edits
 * it through the document's methods or the free flow-editing functions, and checks three things:
 * the text runs, the geometry, and the serialized bytes. Byte-for-byte comparisons against
 * ReportFile::serialize output show that undo, redo, save and load restore exactly the same
 * report. The helpers in the anonymous namespace build text boxes and flowing texts, render runs
 * as compact strings, and supply a one-band starting document.
 */
#include "report/FlowEditing.h"
#include "report/ReportDocument.h"
#include "report/ReportFile.h"
#include "support/TempDir.h"
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using namespace FlowEditing;

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// byte comparison rather than an exception.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a plain text box with the given text; the default rect is the one later tests shift and
// resize from, for example (10, 2, 40, 5).
TextBox box(const char *text, QRectF rect = {10, 2, 40, 5})
{
    TextBox t;
    t.rect = rect;
    t.text = QString::fromUtf8(text);
    return t;
}

// Builds a flowing text 190 wide with zero height, giving each paragraph exactly one plain run
// holding its text.
FlowText flow(std::initializer_list<const char *> paragraphs)
{
    FlowText f;
    f.rect = QRectF(0, 0, 190, 0);
    for (const char *text : paragraphs) {
        FlowParagraph &p = f.paragraphs.emplace_back();
        p.runs.emplace_back().text = QString::fromUtf8(text);
    }
    return f;
}

// The runs of a paragraph as "text" with * around bold, / around italic and _ around underlined ones.
QString runsOf(const FlowParagraph &p)
{
    QString out;
    for (const FlowRun &r : p.runs) {
        QString t = r.text;
        if (r.bold) t = QLatin1Char('*') + t + QLatin1Char('*');
        if (r.italic) t = QLatin1Char('/') + t + QLatin1Char('/');
        if (r.underline) t = QLatin1Char('_') + t + QLatin1Char('_');
        out += QLatin1Char('|') + t;
    }
    return out + QLatin1Char('|');
}

// Paragraphs are joined with a line feed, so a two-paragraph text reads "|a|\n|b|".
QString runsOf(const FlowText &f)
{
    QStringList out;
    for (const FlowParagraph &p : f.paragraphs) out << runsOf(p);
    return out.join(QLatin1Char('\n'));
}

// std::get throws std::bad_variant_access if the object at ref is not a FlowText.
const FlowText &flowAt(const ReportDocument &d, ObjectRef ref) { return std::get<FlowText>(d.object(ref)); }

// A document reset to a report with a single title band 40 high. initial keeps its serialized
// bytes, so tests can check that undoing everything returns to exactly this state.
struct Designed {
    ReportDocument doc;
    QByteArray initial;
    Designed()
    {
        Report r;
        r.bands.emplace_back().kind = BandKind::Title;
        r.bands[0].height = 40;
        doc.reset(r);
        initial = ReportFile::serialize(doc.report());
    }
    QByteArray bytes() const { return ReportFile::serialize(doc.report()); }
};

} // namespace

// One title band is edited through every object operation, saved, reloaded, and finally undone to
// the start.
TEST(ReportDocument, ObjectsAddedMovedResizedEditedDeletedSavedAndReloadedEqual)
{
    Designed d;
    const ObjectRef text = d.doc.addObject(0, box("Договор"));
    EXPECT_EQ(ReportDocument::nameOf(d.doc.object(text)), QStringLiteral("Text1"));
    const ObjectRef second = d.doc.addObject(0, box("Дата", {60, 2, 30, 5}));
    EXPECT_EQ(ReportDocument::nameOf(d.doc.object(second)), QStringLiteral("Text2"));

    // Three nudges of (0.1, 1) with MergeNudge must add one undo step, not three. Together they
    // move the box from x 10 to 10.3 and from y 2 to 5.
    const int steps = d.doc.undoStack().count();
    for (int i = 0; i < 3; ++i) d.doc.moveObjects({text, second}, QPointF(0.1, 1), ReportDocument::MergeNudge);
    EXPECT_EQ(d.doc.undoStack().count(), steps + 1) << "successive nudges undo as one";
    EXPECT_EQ(ReportDocument::rectOf(d.doc.object(text)), QRectF(10.3, 5, 40, 5));
    EXPECT_EQ(ReportDocument::rectOf(d.doc.object(second)), QRectF(60.3, 5, 30, 5));

    // A width of 80.004 is stored as 80, because rects are kept to hundredths.
    d.doc.setObjectRect(text, QRectF(10.3, 5, 80.004, 12));
    EXPECT_EQ(ReportDocument::rectOf(d.doc.object(text)), QRectF(10.3, 5, 80, 12)) << "kept to hundredths, as written";
    TextBox edited = std::get<TextBox>(d.doc.object(text));
    edited.text = QStringLiteral("Договор № [Номер]");
    edited.bold = true;
    d.doc.changeObject(text, edited, QStringLiteral("Текст"));
    d.doc.removeObjects({second});
    ASSERT_EQ(d.doc.report().bands[0].objects.size(), 1u);
    EXPECT_TRUE(d.doc.isModified());

    TempDir dir;
    d.doc.save(dir.file("t.rkd"));
    EXPECT_FALSE(d.doc.isModified());
    ReportDocument reloaded;
    reloaded.load(dir.file("t.rkd"));
    EXPECT_EQ(ReportFile::serialize(reloaded.report()).toStdString(), d.bytes().toStdString());
    EXPECT_EQ(std::get<TextBox>(reloaded.object({0, 0})).text, QStringLiteral("Договор № [Номер]"));

    // Undo index 0 means every change since the reset is undone, so the bytes must equal those
    // taken in Designed.
    d.doc.undoStack().setIndex(0);
    EXPECT_EQ(d.bytes().toStdString(), d.initial.toStdString());
}

// Each case edits a fresh copy of "Покупатель Иванов обязуется" and compares the resulting runs.
TEST(ReportDocument, TypingStylingAndVariablesInFlowingText)
{
    struct Case {
        const char *what;
        std::function<void(FlowText &)> edit;
        const char *expected;
    };
    // Positions are {paragraph, character}. "Покупатель" fills 0..10 and "Иванов" fills 11..17. An
    // inserted "[ФИО]" takes five characters, so after it is placed at 11, position 13 falls
    // inside it. Typing there lands at 16, and removing 13..14 removes the whole variable. In the
    // join case, ":\nгосподин" leaves "Покупатель:" as paragraph 0, and removing from {0,11} to
    // {1,8} drops "господин" together with the break.
    const Case cases[] = {
        {"a word made bold", [](FlowText &f) { setLook(f, {0, 11}, {0, 17}, Look::Bold, true); },
         "|Покупатель |*Иванов*| обязуется|"},
        {"bold taken off part of it again",
         [](FlowText &f) { setLook(f, {0, 0}, {0, 17}, Look::Bold, true); setLook(f, {0, 0}, {0, 11}, Look::Bold, false); },
         "|Покупатель |*Иванов*| обязуется|"},
        {"typed text takes the look before it",
         [](FlowText &f) { setLook(f, {0, 11}, {0, 17}, Look::Italic, true); insertText(f, {0, 17}, QStringLiteral("у")); },
         "|Покупатель |/Иванову/| обязуется|"},
        {"a variable is a run of its own",
         [](FlowText &f) { insertVariable(f, {0, 11}, QStringLiteral("ФИО")); },
         "|Покупатель |[ФИО]|Иванов обязуется|"},
        {"typing inside a variable goes after it",
         [](FlowText &f) { insertVariable(f, {0, 11}, QStringLiteral("ФИО")); insertText(f, {0, 13}, QStringLiteral(" ")); },
         "|Покупатель |[ФИО]| Иванов обязуется|"},
        {"deleting part of a variable deletes it whole",
         [](FlowText &f) { insertVariable(f, {0, 11}, QStringLiteral("ФИО")); remove(f, {0, 13}, {0, 14}); },
         "|Покупатель Иванов обязуется|"},
        {"bold over part of a variable takes it whole",
         [](FlowText &f) { insertVariable(f, {0, 0}, QStringLiteral("ФИО")); setLook(f, {0, 2}, {0, 6}, Look::Bold, true); },
         "|*[ФИО]*|*П*|окупатель Иванов обязуется|"},
        {"a line feed breaks the paragraph",
         [](FlowText &f) { insertText(f, {0, 10}, QStringLiteral("\n")); },
         "|Покупатель|\n| Иванов обязуется|"},
        {"deleting across paragraphs joins them",
         [](FlowText &f) { insertText(f, {0, 10}, QStringLiteral(":\nгосподин")); remove(f, {0, 11}, {1, 8}); },
         "|Покупатель: Иванов обязуется|"},
        {"pasted paragraphs split the one they land in",
         [](FlowText &f) {
             // The first pasted paragraph is made bold, to show that a pasted paragraph keeps its
             // own runs rather than taking the look at the insertion point.
             auto pasted = paragraphsFromPlainText(QStringLiteral("А\nБ"));
             pasted[0].runs[0].bold = true;
             insertParagraphs(f, {0, 11}, pasted);
         },
         "|Покупатель |*А*|\n|БИванов обязуется|"},
        {"a variable typed among words becomes a chip",
         [](FlowText &f) { insertText(f, {0, 11}, QStringLiteral("[Цена] ")); },
         "|Покупатель |[Цена]| Иванов обязуется|"},
        {"variables in pasted paragraphs become chips",
         [](FlowText &f) { insertParagraphs(f, {0, 11}, paragraphsFromPlainText(QStringLiteral("за [Цена]\n[Дата] и [Город]\nв "))); },
         "|Покупатель за |[Цена]|\n|[Дата]| и |[Город]|\n|в Иванов обязуется|"},
    };
    // Every case starts from a new flow, so no case depends on another's edits.
    for (const Case &c : cases) {
        FlowText f = flow({"Покупатель Иванов обязуется"});
        c.edit(f);
        EXPECT_EQ(runsOf(f), QString::fromUtf8(c.expected)) << c.what;
    }
    FlowText f = flow({"Покупатель Иванов"});
    setLook(f, {0, 11}, {0, 17}, Look::Underline, true);
    EXPECT_TRUE(hasLook(f, {0, 11}, {0, 17}, Look::Underline));
    EXPECT_FALSE(hasLook(f, {0, 9}, {0, 17}, Look::Underline));
    // hasLook over 9..17 is false because "ль " before the underlined word is plain. An empty
    // range at 17 reports the look of the character just before it.
    EXPECT_TRUE(hasLook(f, {0, 17}, {0, 17}, Look::Underline)) << "an empty selection has the look before it";
}

// A text box becomes a flowing text of the same words in the same look and place,
// unless it has what a flowing text does not print.
TEST(ReportDocument, TextBoxAsFlowingText)
{
    // A default PageSetup is enough for the conversion; only the box's own look and rect are
    // varied.
    PageSetup page;
    TextBox t = box("Цена: [Цена] руб.\nНДС не облагается", {10, 2, 60, 12});
    t.bold = true;
    t.halign = HAlign::Right;
    t.extra.emplace_back(QStringLiteral("note"), QStringLiteral("kept"));
    const std::optional<FlowText> f = flowFromTextBox(t, page);
    ASSERT_TRUE(f);
    EXPECT_EQ(runsOf(*f), QStringLiteral("|*Цена: *|*[Цена]*|* руб.*|\n|*НДС не облагается*|"));
    EXPECT_EQ(f->paragraphs[1].align, FlowAlign::Right);
    // The words keep a 0.5 inset on each side of the box, so x 10 becomes 10.5 and width 60
    // becomes 59.
    EXPECT_EQ(f->rect, QRectF(10.5, 2, 59, 12)) << "the words keep off the box's sides as they did";
    EXPECT_EQ(f->extra, t.extra);
    Report r;
    r.bands.emplace_back().objects.emplace_back(*f);
    const QByteArray written = ReportFile::serialize(r);
    EXPECT_EQ(ReportFile::serialize(ReportFile::parse(written)).toStdString(), written.toStdString());

    // With vertical centring the top moves below 2, while the bottom stays at 2 + 12 = 14.
    t.valign = VAlign::Center;
    const QRectF centred = flowFromTextBox(t, page)->rect;
    EXPECT_GT(centred.top(), 2);
    EXPECT_EQ(centred.bottom(), 14) << "the words lower by half the room left, the bottom stays";

    // Each of these box properties alone must make the conversion return an empty optional.
    const std::pair<const char *, std::function<void(TextBox &)>> unprintable[] = {
        {"frame", [](TextBox &b) { b.frame = FrameLeft; }},
        {"fill", [](TextBox &b) { b.fill = QColor(Qt::yellow); }},
        {"format", [](TextBox &b) { b.format = QStringLiteral("%2.2f"); }},
    };
    for (const auto &[what, change] : unprintable) {
        TextBox b = t;
        change(b);
        EXPECT_FALSE(flowFromTextBox(b, page)) << what;
    }
    EXPECT_EQ(placeInLines(QStringLiteral("ab\ncd"), 4), (FlowPos{1, 1}));
    EXPECT_EQ(placeInLines(QStringLiteral("ab\ncd"), 2), (FlowPos{0, 2}));
}

// A deletion from a paragraph's start takes whole paragraphs: the one it ends in keeps
// its own alignment and indents, as in a word processor; one from inside a paragraph
// joins the rest to that paragraph.
TEST(ReportDocument, DeletedParagraphsLeaveTheNextOneItsLayout)
{
    // Each case deletes from a three-paragraph contract: a centred heading, a blank line, and a
    // justified paragraph indented 12.5.
    struct Case {
        const char *what;
        FlowPos from, to;
        const char *text;
        FlowAlign align;
        double indent;
    };
    // "ДОГОВОР" is seven characters and "Продавец" eight. So {0,7}..{2,8} keeps the whole heading
    // and joins " передаёт квартиру." onto it, and the result keeps the heading's centring and
    // zero indent.
    const Case cases[] = {
        {"whole heading and blank line taken", {0, 0}, {2, 0}, "|Продавец передаёт квартиру.|", FlowAlign::Justify, 12.5},
        {"the blank line taken by Delete at its start", {1, 0}, {2, 0}, "|Продавец передаёт квартиру.|", FlowAlign::Justify, 12.5},
        {"from inside the heading", {0, 7}, {2, 8}, "|ДОГОВОР передаёт квартиру.|", FlowAlign::Center, 0},
    };
    for (const Case &c : cases) {
        FlowText f = flow({"ДОГОВОР", "", "Продавец передаёт квартиру."});
        f.paragraphs[0].align = FlowAlign::Center;
        f.paragraphs[2].align = FlowAlign::Justify;
        f.paragraphs[2].indent = 12.5;
        remove(f, c.from, c.to);
        EXPECT_EQ(runsOf(f.paragraphs.back()).toStdString(), c.text) << c.what;
        EXPECT_EQ(f.paragraphs.back().align, c.align) << c.what;
        EXPECT_EQ(f.paragraphs.back().indent, c.indent) << c.what;
    }
}

// The flow is edited on a copy and committed through changeObject as one step, so a single undo
// must restore the bytes captured right after it was added.
TEST(ReportDocument, FlowEditsThroughTheDocumentUndoToTheSameText)
{
    Designed d;
    const ObjectRef ref = d.doc.addObject(0, flow({"Продавец продаёт квартиру."}));
    const QByteArray added = d.bytes();
    FlowText f = flowAt(d.doc, ref);
    // insertText and insertVariable return the position just after what they inserted. The space
    // lands at 8 and the variable starts at 9, so bolding 9..at covers exactly the variable.
    FlowPos at = insertText(f, {0, 8}, QStringLiteral(" "));
    at = insertVariable(f, at, QStringLiteral("ФИО продавца"));
    setLook(f, {0, 9}, at, Look::Bold, true);
    d.doc.changeObject(ref, f, QStringLiteral("Текст"));
    EXPECT_EQ(runsOf(flowAt(d.doc, ref)), QStringLiteral("|Продавец |*[ФИО продавца]*| продаёт квартиру.|"));
    d.doc.undoStack().undo();
    EXPECT_EQ(d.bytes().toStdString(), added.toStdString());
}

// Objects are copied to XML and read back, then pasted five below the original.
TEST(ReportDocument, PasteLandsShiftedWithNewNamesAndCopiesKeepEverything)
{
    Designed d;
    TextBox original = box("Цена [Цена]");
    original.extra = {{QStringLiteral("glow"), QStringLiteral("red")}};
    const ObjectRef ref = d.doc.addObject(0, original);
    const QByteArray xml = d.doc.objectsXml({ref});
    const auto copies = ReportDocument::objectsFromXml(xml);
    ASSERT_EQ(copies.size(), 1u);
    const auto pasted = d.doc.paste(0, copies, QPointF(0, 5));
    ASSERT_EQ(pasted.size(), 1u);
    const TextBox &copy = std::get<TextBox>(d.doc.object(pasted[0]));
    // The original's y of 2 plus the offset 5 gives 7. The name becomes Text2 because Text1 is
    // already taken.
    EXPECT_EQ(copy.rect, QRectF(10, 7, 40, 5)) << "5 mm below the original, never at a corner";
    EXPECT_EQ(copy.name, QStringLiteral("Text2"));
    EXPECT_EQ(copy.text, original.text);
    EXPECT_EQ(copy.extra, original.extra);
    EXPECT_THROW(ReportDocument::objectsFromXml("<not"), std::exception);
}

// Bands are added, resized, reordered, removed and the page changed, then undo and redo are moved
// across the history.
TEST(ReportDocument, BandsPageAndOrderChangeAndUndo)
{
    Designed d;
    d.doc.addObject(0, box("А"));
    d.doc.addObject(0, box("Б"));
    // addBand returns the new band's index. After the header is placed at 0, the title and its two
    // boxes sit at band 1, and the data band lands at 2 ahead of the footer.
    EXPECT_EQ(d.doc.addBand(BandKind::PageFooter, 10), 1);
    EXPECT_EQ(d.doc.addBand(BandKind::PageHeader, 8), 0) << "a page header goes above the title";
    EXPECT_EQ(d.doc.addBand(BandKind::Data, 5), 2);
    d.doc.setBand(2, 6, QStringLiteral("BazaSale"), ReportDocument::MergeBandHeight);
    d.doc.setBand(2, 7.5, QStringLiteral("BazaSale"), ReportDocument::MergeBandHeight);
    EXPECT_EQ(d.doc.report().bands[2].height, 7.5);
    // Sending "А" from {1,0} with true puts it at index 1, behind "Б".
    EXPECT_EQ(d.doc.reorder({1, 0}, true), (ObjectRef{1, 1}));
    EXPECT_EQ(std::get<TextBox>(d.doc.object({1, 1})).text, QStringLiteral("А"));
    PageSetup page = d.doc.report().page;
    page.landscape = true;
    page.margins.setLeft(20);
    d.doc.setPage(page);
    EXPECT_TRUE(d.doc.report().page.landscape);
    d.doc.removeBand(1);
    EXPECT_EQ(d.doc.report().bands.size(), 3u);
    const QByteArray last = d.bytes();
    // Index 2 keeps only the two added boxes, so every band change is undone and the title band is
    // alone again.
    d.doc.undoStack().setIndex(2);
    EXPECT_EQ(d.doc.report().bands.size(), 1u);
    d.doc.undoStack().setIndex(d.doc.undoStack().count());
    EXPECT_EQ(d.bytes().toStdString(), last.toStdString());
}

// The template holds attributes and elements outside the ones edited here (future, gutter, keep,
// glow, chart, script, field). Loading and saving unchanged, or after undoing every edit, must
// write the identical bytes.
TEST(ReportDocument, UnchangedOrUndoneTemplateSavesTheSameBytes)
{
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report future=\"yes\">\n"
        "  <page paper=\"A4\" orientation=\"portrait\" left=\"20\" top=\"10\" right=\"10\" bottom=\"10\" font=\"Arial\" size=\"10\" gutter=\"3\"/>\n"
        "  <band kind=\"title\" height=\"12.5\" keep=\"1\">\n"
        "    <text name=\"T1\" x=\"6\" y=\"2.25\" w=\"25\" h=\"5\" glow=\"red\">Цена [Price]</text>\n"
        "    <chart kind=\"pie\"/>\n"
        "    <flow x=\"0\" y=\"6\" w=\"190\" columns=\"2\">\n"
        "      <p align=\"justify\" widows=\"3\">\n"
        "        <r color=\"red\">Продавец </r>\n"
        "        <field name=\"sign\"/>\n"
        "      </p>\n"
        "    </flow>\n"
        "  </band>\n"
        "  <script>a</script>\n"
        "  <band kind=\"summary\" height=\"5\"/>\n"
        "</report>\n";
    TempDir dir;
    const QString path = dir.write("t.rkd", file);
    ReportDocument doc;
    doc.load(path);
    // save without a path writes back to the file it was loaded from.
    doc.save();
    EXPECT_EQ(fileBytes(path).toStdString(), file.toStdString());

    // Object {0,2} is the flow, counted after the text and the chart in the first band.
    doc.moveObjects({{0, 0}}, {1, 1});
    FlowText f = std::get<FlowText>(doc.object({0, 2}));
    FlowEditing::insertText(f, {0, 0}, QStringLiteral("Новый абзац\n"));
    doc.changeObject({0, 2}, f, QStringLiteral("Текст"));
    doc.removeBand(0);
    doc.addBand(BandKind::PageFooter, 10);
    // Going back to index 0 undoes the move, the text insertion, the band removal and the band
    // addition.
    doc.undoStack().setIndex(0);
    doc.save();
    EXPECT_EQ(fileBytes(path).toStdString(), file.toStdString());
}

// Random edits of every kind, then the whole history undone and redone.
TEST(ReportDocument, TenThousandRandomEditsUndoToTheSameFileAndRedoToTheLast)
{
    // The fixed seed makes any failing sequence reproducible.
    Designed d;
    d.doc.addObject(0, flow({"Продавец [ФИО] продаёт", "Цена [Цена] рублей"}));
    // Clearing the stack makes the state with the flow already added the undo floor, and initial
    // is then retaken to match it.
    d.doc.undoStack().clear();
    d.initial = d.bytes();
    QRandomGenerator random(20261213);
    const auto pick = [&](int n) { return int(random.bounded(n)); };
    const auto anyObject = [&]() -> std::optional<ObjectRef> {
        std::vector<ObjectRef> all;
        for (int b = 0; b < int(d.doc.report().bands.size()); ++b)
            for (int i = 0; i < int(d.doc.report().bands[b].objects.size()); ++i) all.push_back({b, i});
        if (all.empty()) return std::nullopt;
        return all[pick(int(all.size()))];
    };
    // Picks a paragraph and an offset from 0 to its length inclusive, so the end of a paragraph
    // can also be chosen.
    const auto anyPlace = [&](const FlowText &f) {
        if (f.paragraphs.empty()) return FlowPos{};
        const int p = pick(int(f.paragraphs.size()));
        return FlowPos{p, pick(paragraphLength(f.paragraphs[p]) + 1)};
    };
    // The inserted pieces include a line feed, which splits paragraphs, and a lone opening
    // bracket.
    const QStringList words = {QStringLiteral("дом "), QStringLiteral("ул. Мира"), QStringLiteral("\n"), QStringLiteral("[")};
    for (int step = 0; step < 10000; ++step) {
        const auto object = anyObject();
        const int bands = int(d.doc.report().bands.size());
        switch (pick(12)) {
        case 0: d.doc.addObject(pick(bands), box("Новый", QRectF(pick(150), pick(30), 1 + pick(40), 5))); break;
        case 1: d.doc.addObject(pick(bands), flow({"Абзац"})); break;
        case 2: if (object) d.doc.removeObjects({*object}); break;
        // dx runs from -10 to 10 and dy is -0.1, 0 or 0.1. Half the moves pass -1 instead of
        // MergeNudge, so merged and separate steps are mixed.
        case 3: if (object) d.doc.moveObjects({*object}, QPointF(pick(21) - 10, pick(3) / 10.0 - 0.1), pick(2) ? ReportDocument::MergeNudge : -1); break;
        case 4: if (object) d.doc.setObjectRect(*object, QRectF(pick(100), pick(20), pick(50) + 0.25, pick(9) + 1)); break;
        case 5: if (object) d.doc.reorder(*object, pick(2)); break;
        case 6: if (object) d.doc.paste(object->band, ReportDocument::objectsFromXml(d.doc.objectsXml({*object})), {0, 5}); break;
        case 7: d.doc.addBand(BandKind(pick(6)), pick(30)); break;
        // A band is removed only while more than one exists, so the report always keeps at least
        // one band.
        case 8: if (bands > 1) d.doc.removeBand(pick(bands)); break;
        case 9: if (bands) d.doc.setBand(pick(bands), pick(40) + 0.5, pick(2) ? QStringLiteral("BazaSale") : QString(), ReportDocument::MergeBandHeight); break;
        case 10: {
            PageSetup page = d.doc.report().page;
            page.landscape = pick(2);
            page.margins.setTop(pick(30));
            d.doc.setPage(page);
            break;
        }
        default:
            if (object) {
                ReportObject changed = d.doc.object(*object);
                if (auto *f = std::get_if<FlowText>(&changed)) {
                    const FlowPos a = anyPlace(*f), b = anyPlace(*f);
                    switch (pick(5)) {
                    case 0: insertText(*f, a, words[pick(int(words.size()))]); break;
                    case 1: insertVariable(*f, a, QStringLiteral("Цена")); break;
                    case 2: remove(*f, a, b); break;
                    case 3: setLook(*f, a, b, Look(pick(3)), pick(2)); break;
                    default: insertParagraphs(*f, a, paragraphsFromPlainText(QStringLiteral("раз\nдва"))); break;
                    }
                } else if (auto *t = std::get_if<TextBox>(&changed)) {
                    t->text += QStringLiteral("а");
                    t->bold = !t->bold;
                }
                // Flows get one random edit per step and text boxes get a letter plus a bold
                // toggle. About half the changes may merge with the previous typing step.
                d.doc.changeObject(*object, changed, QStringLiteral("Текст"), pick(2) ? ReportDocument::MergeTyping : -1);
            }
        }
    }
    const QByteArray last = d.bytes();
    // This requires that merging still leaves more than a thousand separate steps, so undoing to
    // index 0 and redoing to the end crosses a long history.
    ASSERT_GT(d.doc.undoStack().count(), 1000);
    d.doc.undoStack().setIndex(0);
    EXPECT_EQ(d.bytes().toStdString(), d.initial.toStdString());
    d.doc.undoStack().setIndex(d.doc.undoStack().count());
    EXPECT_EQ(d.bytes().toStdString(), last.toStdString());
}
