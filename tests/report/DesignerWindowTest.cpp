/*
 * Drives a DesignerWindow with synthetic mouse, keyboard, clipboard and drag events, then checks
 * the report model, the undo stack, the panels and the files written. Most tests build an
 * OpenDesigner, which writes a one-text contract template into a temporary folder, opens it at 100
 * % zoom and answers message boxes from a script. Positions are worked out in sheet millimetres
 * and turned into view pixels by pixel(), so placement checks read in millimetres. Flowing-text
 * contents are compared as runsOf() strings, which show both the words and which runs are bold.
 */
#include "platform/ScriptedDialogs.h"
#include "report/FlowEditing.h"
#include "report/ReportFile.h"
#include "report/ui/DesignView.h"
#include "report/ui/DesignerSettings.h"
#include "report/ui/DesignerWindow.h"
#include "report/ui/TextEditor.h"
#include "report/ui/VariablesPanel.h"
#include "support/TempDir.h"
#include "support/TypeText.h"
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A contract template: a title band holding one flowing text.
QByteArray contract()
{
    Report r;
    // The name with a leading blank sits next to the one the filter test looks for; only "ФИО
    // клиента" may survive the filter "фио".
    r.variables.set(QStringLiteral(" ПеременныеДанныеКлиента"), QString());
    r.variables.set(QStringLiteral("ФИО клиента"), QStringLiteral("'Борисов Илья Петрович'"));
    Band &band = r.bands.emplace_back();
    band.kind = BandKind::Title;
    band.height = 40;
    FlowText f;
    f.name = QStringLiteral("Flow1");
    // Height 0: the view's objectRect gives the flowing text the height its paragraphs take, which
    // the growing-text test depends on.
    f.rect = QRectF(0, 5, 190, 0);
    f.paragraphs.emplace_back().runs.emplace_back().text = QStringLiteral("Покупатель обязуется оплатить.");
    band.objects.emplace_back(f);
    // The bytes are written to disk by OpenDesigner, so the window opens a real file.
    return ReportFile::serialize(r);
}

// Renders each run between bars, bold ones wrapped in asterisks, so one string checks words and
// boldness together; a bold "А" followed by " б" gives "|*А*| б|", and a paragraph with no runs
// gives "|".
QString runsOf(const FlowParagraph &p)
{
    QString out;
    for (const FlowRun &r : p.runs) out += QLatin1Char('|') + (r.bold ? QLatin1Char('*') + r.text + QLatin1Char('*') : r.text);
    return out + QLatin1Char('|');
}

// Sends the event straight to the widget so moves can carry modifiers. Press and move report the
// left button held, which makes a move between press and release read as a drag; release reports
// the left button changed with none held.
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &e);
}

// Members are destroyed in reverse order, so the window goes first, while the scripted dialogs
// still answer and before the temporary folder is removed.
struct OpenDesigner {
    TempDir dir;
    ScopedScriptedDialogs dialogs;
    DesignerWindow window;
    QString path;
    OpenDesigner()
    {
        // The path is kept for tests that reload or compare the saved file.
        path = dir.write("Договор.rkd", contract());
        window.setDatasets({{QStringLiteral("Справочник организации"), {QStringLiteral("Name"), QStringLiteral("INN")}}});
        window.open(path, QStringLiteral("Договор"));
        window.show();
        QApplication::setActiveWindow(&window);
        auto *zoom = window.findChild<QComboBox *>("Zoom");   // 100 %: the snapping distances are in pixels
        zoom->setCurrentIndex(zoom->findData(100));
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted by hand to make the window apply the zoom.
        emit zoom->activated(zoom->currentIndex());
    }
    DesignView &view() { return *window.view(); }
    // Object 0 of band 0; std::get throws if that object has become something other than a
    // FlowText.
    const FlowText &flow() { return std::get<FlowText>(window.document().object({0, 0})); }
    // Rounds to whole pixels, which is why placement checks allow about half a millimetre.
    QPoint pixel(QPointF sheetMm) { return view().toPixels(sheetMm).toPoint(); }
};

} // namespace

TEST(DesignerWindow, TypingIntoAFlowingTextWhereItStands)
{
    OpenDesigner d;
    // A double click at the start of the text puts the caret there.
    const QRectF box = d.view().objectRect({0, 0});
    // 0.2 mm right and 1 mm down from the corner falls inside the first line, before its first
    // letter, so the caret lands at paragraph 0, offset 0.
    QTest::mouseDClick(&d.view(), Qt::LeftButton, {}, d.pixel(box.topLeft() + QPointF(0.2, 1)));
    ASSERT_TRUE(d.window.textEditor()->active());
    EXPECT_EQ(d.window.textEditor()->caret(), (FlowPos{0, 0}));

    typeText(&d.view(), QStringLiteral("Продавец и "));
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|Продавец и Покупатель обязуется оплатить.|"));
    // Eleven typed characters merge into a single undo command.
    EXPECT_EQ(d.window.document().undoStack().count(), 1) << "typing undoes as one step";

    // The first word made bold by the keyboard.
    QTest::keyClick(&d.view(), Qt::Key_Home);
    // Eight steps from Home select the eight letters of "Продавец" and not the blank after them.
    for (int i = 0; i < 8; ++i) QTest::keyClick(&d.view(), Qt::Key_Right, Qt::ShiftModifier);
    d.window.findChild<QAction *>("Bold")->trigger();
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|*Продавец*| и Покупатель обязуется оплатить.|"));

    // `[` offers the variables, filtered by what follows it.
    QTest::keyClick(&d.view(), Qt::Key_End);
    // The blank is typed on its own so that the `[` typed next opens the variable popup at a word
    // start.
    typeText(&d.view(), QStringLiteral(" "));
    typeText(&d.view(), QStringLiteral("["));
    auto *filter = d.view().findChild<QLineEdit *>("VariableFilter");
    ASSERT_TRUE(filter);
    // The filter ignores case: lowercase "фио" keeps only "ФИО клиента".
    typeText(filter, QStringLiteral("фио"));
    auto *choices = d.view().findChild<QListWidget *>("VariableChoices");
    ASSERT_EQ(choices->count(), 1);
    EXPECT_EQ(choices->item(0)->text(), QStringLiteral("ФИО клиента"));
    // Return inserts the chosen variable as a separate run, shown by runsOf as "[ФИО клиента]".
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]),
              QStringLiteral("|*Продавец*| и Покупатель обязуется оплатить. |[ФИО клиента]|"));

    // The chip cannot be typed into: a step left from its end goes before it.
    QTest::keyClick(&d.view(), Qt::Key_Left);
    // The typed words end up in the run before the chip, which shows the caret stood outside it.
    typeText(&d.view(), QStringLiteral("г-ну"));
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]),
              QStringLiteral("|*Продавец*| и Покупатель обязуется оплатить. г-ну|[ФИО клиента]|"));
    // Backspace after it takes it whole.
    QTest::keyClick(&d.view(), Qt::Key_End);
    // One Backspace at the end removes the whole chip run, not its last letter.
    QTest::keyClick(&d.view(), Qt::Key_Backspace);
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|*Продавец*| и Покупатель обязуется оплатить. г-ну|"));

    // Words cut and pasted elsewhere in the text keep their looks.
    QTest::keyClick(&d.view(), Qt::Key_Home);
    // Nine steps select "Продавец" plus the blank, which is why the remaining run starts at "и".
    for (int i = 0; i < 9; ++i) QTest::keyClick(&d.view(), Qt::Key_Right, Qt::ShiftModifier);
    d.window.cut();
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|и Покупатель обязуется оплатить. г-ну|"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Продавец ")) << "plain text for other programs";
    QTest::keyClick(&d.view(), Qt::Key_End);
    typeText(&d.view(), QStringLiteral(" "));
    // The clipboard holds the cut words as HTML as well as plain text; the paste keeps the bold
    // run, and its trailing blank is dropped, leaving the blank typed just before it.
    d.window.paste();
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]).toStdString(), "|и Покупатель обязуется оплатить. г-ну |*Продавец*|")
        << "bold kept; blanks at a paragraph's end go, as in any HTML paste";

    // Ctrl+A selects the whole text, and typing replaces it.
    QTest::keyClick(&d.view(), Qt::Key_A, Qt::ControlModifier);
    // Anchor at the start and caret at FlowEditing::endOf cover every paragraph.
    EXPECT_EQ(d.window.textEditor()->anchor(), (FlowPos{0, 0}));
    EXPECT_EQ(d.window.textEditor()->caret(), FlowEditing::endOf(d.flow()));

    // Closing asks, and "Да" writes the template's own file.
    d.dialogs.answerMessage(Dialogs::Yes);
    d.window.close();
    EXPECT_EQ(d.dialogs.calls().last().text, QStringLiteral("Сохранить изменения?"));
    EXPECT_EQ(d.dialogs.calls().last().buttons, Dialogs::Buttons::YesNoCancel);
    EXPECT_FALSE(d.window.isVisible());
    // Comparing two serializations ignores byte layout and checks that the saved file holds the
    // edited report.
    EXPECT_EQ(ReportFile::serialize(ReportFile::load(d.path)).toStdString(),
              ReportFile::serialize(d.window.document().report()).toStdString());
}

TEST(DesignerWindow, CloseAsksAndCancelKeepsEverything)
{
    OpenDesigner d;
    // Adding a text box marks the document modified, so closing must ask.
    d.window.findChild<QAction *>("AddText")->trigger();
    d.dialogs.answerMessage(Dialogs::Cancel);
    d.window.close();
    // Cancel leaves the window open and the edit in place.
    EXPECT_TRUE(d.window.isVisible());
    EXPECT_TRUE(d.window.document().isModified());
    d.dialogs.answerMessage(Dialogs::No);
    d.window.close();
    EXPECT_FALSE(d.window.isVisible());
    // The template still has its single flowing text, not the added box.
    EXPECT_EQ(ReportFile::load(d.path).bands[0].objects.size(), 1u) << "\"Нет\" leaves the file as it was";
}

TEST(DesignerWindow, PasteLandsBelowTheOriginalOrAtTheMouse)
{
    OpenDesigner d;
    d.window.findChild<QAction *>("AddText")->trigger();
    // AddText leaves the new object selected, which is how the test finds it.
    const ObjectRef added = d.view().selection().at(0);
    const QRectF original = ReportDocument::rectOf(d.window.document().object(added));
    d.window.copy();
    // After Leave the view has no mouse position, so paste offsets the copy instead of placing it
    // at the pointer.
    QEvent leave(QEvent::Leave);   // the mouse off the page
    QApplication::sendEvent(&d.view(), &leave);
    d.window.paste();
    ASSERT_EQ(d.view().selection().size(), 1u);
    // First paste: 5 mm below the original.
    EXPECT_EQ(ReportDocument::rectOf(d.window.document().object(d.view().selection()[0])), original.translated(0, 5));
    d.window.paste();
    // The second paste goes 5 mm below the first, 10 mm below the original.
    EXPECT_EQ(ReportDocument::rectOf(d.window.document().object(d.view().selection()[0])), original.translated(0, 10));

    // 100 mm right of the left margin and 20 mm below the band's top, in sheet coordinates; the
    // expected rect is band-relative, so it reads (100, 20).
    const QPointF at = QPointF(d.window.document().report().page.margins.left() + 100, d.view().bandTop(0) + 20);
    mouse(&d.view(), QEvent::MouseMove, d.pixel(at));
    d.window.paste();
    const QRectF there = ReportDocument::rectOf(d.window.document().object(d.view().selection()[0]));
    EXPECT_NEAR(there.left(), 100, 0.5);
    EXPECT_NEAR(there.top(), 20, 0.5);
}

// Words copied elsewhere, pasted with no text being edited, become a flowing text below
// what the band holds (never over it), or at the mouse; objects copied before do not
// stand in for them.
TEST(DesignerWindow, TextFromElsewhereLandsBelowTheBandsObjectsOrAtTheMouse)
{
    OpenDesigner d;
    ReportDocument &doc = d.window.document();
    // Objects are copied first so that the window has something of its own to paste; the HTML
    // placed on the clipboard afterwards must win over them.
    d.view().setSelection({{0, 0}});
    d.window.copy();
    const auto clipboardHtml = [](const char *html) {
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto *data = new QMimeData;
        data->setHtml(QString::fromUtf8(html));
        QApplication::clipboard()->setMimeData(data);
    };
    // Null unless exactly one object is selected and it is a flowing text, so a failed paste fails
    // the ASSERT rather than crashing.
    const auto pasted = [&]() -> const FlowText * {
        const auto &s = d.view().selection();
        return s.size() == 1 ? std::get_if<FlowText>(&doc.object(s[0])) : nullptr;
    };

    QEvent leave(QEvent::Leave);   // the mouse off the page
    QApplication::sendEvent(&d.view(), &leave);
    clipboardHtml("<p>Цена <b>договора</b></p>");
    d.window.paste();
    ASSERT_TRUE(pasted());
    EXPECT_EQ(runsOf(pasted()->paragraphs.at(0)), QStringLiteral("|Цена |*договора*|"));
    // The flowing text starts at 5 mm, so the pasted one must start lower.
    EXPECT_GT(pasted()->rect.top(), ReportDocument::rectOf(doc.object({0, 0})).top())
        << "below the text that was there, which the print moves it under as that text grows";
    EXPECT_EQ(pasted()->rect.left(), 0);

    const QPointF at = QPointF(doc.report().page.margins.left() + 100, d.view().bandTop(0) + 30);
    mouse(&d.view(), QEvent::MouseMove, d.pixel(at));
    clipboardHtml("<p>Подписи сторон, [Дата] в [Город]</p>");
    d.window.paste();
    ASSERT_TRUE(pasted());
    EXPECT_EQ(runsOf(pasted()->paragraphs.at(0)), QStringLiteral("|Подписи сторон, |[Дата]| в |[Город]|"))
        << "variables in pasted words are chips";
    EXPECT_NEAR(pasted()->rect.left(), 100, 0.5);
    EXPECT_NEAR(pasted()->rect.top(), 30, 0.5);
    // Placed at 100 mm, the pasted text still stretches to the printable width.
    EXPECT_NEAR(pasted()->rect.right(), doc.report().page.printableMm().width(), 0.01) << "to the right margin";
}

// The toolbar's undo and redo keep their captions (the buttons after them stay put) while
// the menu names the step; the status line names a selected object only when it has a name.
TEST(DesignerWindow, UndoCaptionsAndStatusLineReadWell)
{
    OpenDesigner d;
    TextBox nameless;
    // The box is given no name, so the status line must describe it by place and size alone.
    nameless.rect = QRectF(6, 23, 25, 5);
    Report r = d.window.document().report();
    r.bands[0].objects.emplace_back(nameless);
    d.window.document().reset(r, d.path);
    // Object 1 of band 0 is the nameless box; object 0 is the template's flowing text.
    d.view().setSelection({{0, 1}});
    const QLabel *status = d.window.findChild<QLabel *>("Status");
    ASSERT_TRUE(status);
    // Place and size only: "x; y мм, w × h мм".
    EXPECT_EQ(status->text(), QStringLiteral("6; 23 мм, 25 × 5 мм"));
    d.window.findChild<QAction *>("AddText")->trigger();
    // A named object puts its name before the same description.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Text1: ")));
    QAction *undo = d.window.findChild<QAction *>("Undo");
    // The menu text names the step, while the toolbar's iconText keeps a fixed caption.
    EXPECT_EQ(undo->text(), QStringLiteral("Отменить Добавление объекта"));
    EXPECT_EQ(undo->iconText(), QStringLiteral("Отменить"));
    undo->trigger();
    EXPECT_EQ(d.window.findChild<QAction *>("Redo")->iconText(), QStringLiteral("Повторить"));
}

// Below a growing flowing text an object is drawn where the print puts it, and it
// is hit, selected and resized there, keeping its designed place.
TEST(DesignerWindow, ObjectsBelowAGrowingTextAreHandledWhereTheyAreDrawn)
{
    OpenDesigner d;
    ReportDocument &doc = d.window.document();
    FlowText longer = d.flow();
    // Five copies of the paragraph make the text far taller than one line.
    for (int i = 0; i < 4; ++i) longer.paragraphs.push_back(longer.paragraphs[0]);
    doc.changeObject({0, 0}, longer, QStringLiteral("Текст"));
    TextBox box;
    // Designed at 10 mm in the band, 5 mm below the text's designed bottom (top 5 mm, height 0).
    box.rect = QRectF(20, 10, 40, 5);
    const ObjectRef ref = doc.addObject(0, box);
    const QRectF text = d.view().objectRect({0, 0}), drawn = d.view().objectRect(ref);
    EXPECT_GT(text.height(), 15);
    // The 5 mm designed gap is kept below the grown text's drawn bottom.
    EXPECT_NEAR(drawn.top(), text.bottom() + 5, 0.01) << "moved down by the text's growth, as printed";
    const auto click = [&](QPointF sheet, Qt::KeyboardModifiers modifiers = {}) {
        mouse(&d.view(), QEvent::MouseButtonPress, d.pixel(sheet), modifiers);
        mouse(&d.view(), QEvent::MouseButtonRelease, d.pixel(sheet), modifiers);
    };
    click(drawn.center());
    EXPECT_EQ(d.view().selection(), std::vector<ObjectRef>{ref});
    // The box's designed spot, shifted by the margin and the band's top into sheet coordinates,
    // now lies inside the grown text.
    click(ReportDocument::rectOf(box).center() + QPointF(doc.report().page.margins.left(), d.view().bandTop(0)));
    EXPECT_EQ(d.view().selection(), (std::vector<ObjectRef>{{0, 0}})) << "its designed place shows the text";

    d.view().setSelection({ref});
    // The middle of the right edge, where the width handle is drawn.
    const QPointF handle(drawn.right(), drawn.center().y());
    mouse(&d.view(), QEvent::MouseButtonPress, d.pixel(handle));
    // Alt turns snapping off, so the width becomes 40 + 10 = 50 mm, give or take pixel rounding.
    mouse(&d.view(), QEvent::MouseMove, d.pixel(handle + QPointF(10, 0)), Qt::AltModifier);
    mouse(&d.view(), QEvent::MouseButtonRelease, d.pixel(handle + QPointF(10, 0)), Qt::AltModifier);
    const QRectF resized = ReportDocument::rectOf(doc.object(ref));
    EXPECT_EQ(resized.topLeft(), QPointF(20, 10)) << "the designed place kept";
    EXPECT_EQ(resized.height(), 5);
    EXPECT_NEAR(resized.width(), 50, 0.3);
}

// Ctrl+B on some of a text box's words makes it a flowing text of the same words, those
// words bold, typed into on the spot; a framed box, which a flowing text does not
// print, takes the look whole and says why.
TEST(DesignerWindow, LookOnSomeWordsOfATextBox)
{
    OpenDesigner d;
    ReportDocument &doc = d.window.document();
    TextBox box;
    box.rect = QRectF(0, 0, 80, 5);
    box.text = QStringLiteral("Цена договора: [Цена] руб.");
    const ObjectRef plain = doc.addObject(0, box);
    // The second box reuses the first with a new place, a bottom frame and new words.
    box.rect.moveLeft(100);
    box.frame = FrameBottom;
    box.text = QStringLiteral("Итого к оплате");
    const ObjectRef framed = doc.addObject(0, box);
    // The serialized report and the undo count before any edit, for the undo and redo checks at
    // the end.
    const QByteArray before = ReportFile::serialize(doc.report());
    const int steps = doc.undoStack().count();
    const auto boxEdit = [&]() -> QLineEdit * {   // a closed one lingers until the event loop deletes it
        for (auto *e : d.view().findChildren<QLineEdit *>("TextBoxEdit"))
            if (e->isVisible()) return e;
        return nullptr;
    };
    // Double-clicks the object's drawn centre to open its line edit, then selects length
    // characters from offset from; returns null if no edit appeared.
    const auto edit = [&](ObjectRef ref, int from, int length) {
        QTest::mouseDClick(&d.view(), Qt::LeftButton, {}, d.pixel(d.view().objectRect(ref).center()));
        QLineEdit *line = boxEdit();
        if (line) line->setSelection(from, length);
        return line;
    };

    QLineEdit *line = edit(plain, 5, 8);   // "договора"
    ASSERT_TRUE(line);
    // Ctrl+B on part of the words converts the box to a flowing text with those words bold.
    QTest::keyClick(line, Qt::Key_B, Qt::ControlModifier);
    const auto *flow = std::get_if<FlowText>(&doc.object(plain));
    ASSERT_TRUE(flow);
    EXPECT_EQ(runsOf(flow->paragraphs.at(0)), QStringLiteral("|Цена |*договора*|: |[Цена]| руб.|"));
    // The conversion and the bold are a single undo command.
    EXPECT_EQ(doc.undoStack().count(), steps + 1);
    ASSERT_TRUE(d.window.textEditor()->active()) << "typed into in place from here";
    EXPECT_EQ(d.window.textEditor()->anchor(), (FlowPos{0, 5}));
    // The selection carries over: anchor 5, caret 5 + 8 = 13.
    EXPECT_EQ(d.window.textEditor()->caret(), (FlowPos{0, 13}));
    QTest::keyClick(&d.view(), Qt::Key_End);
    typeText(&d.view(), QStringLiteral(" в месяц"));
    EXPECT_EQ(runsOf(std::get<FlowText>(doc.object(plain)).paragraphs.at(0)),
              QStringLiteral("|Цена |*договора*|: |[Цена]| руб. в месяц|"));
    // Escape ends the in-place editing before the framed box is tried.
    QTest::keyClick(&d.view(), Qt::Key_Escape);

    line = edit(framed, 0, 5);   // "Итого"
    ASSERT_TRUE(line);
    QTest::keyClick(line, Qt::Key_U, Qt::ControlModifier);   // never the X11 edit's "delete the line"
    const auto *kept = std::get_if<TextBox>(&doc.object(framed));
    ASSERT_TRUE(kept);
    // A framed box keeps its type and text and is underlined as a whole.
    EXPECT_TRUE(kept->underline);
    EXPECT_EQ(kept->text, QStringLiteral("Итого к оплате"));
    EXPECT_EQ(kept->frame, FrameBottom);
    line = boxEdit();
    ASSERT_TRUE(line) << "typing goes on";
    // The edit stays open with the same selection, so typing can go on.
    EXPECT_EQ(line->selectedText(), QStringLiteral("Итого"));
    EXPECT_TRUE(line->font().underline());
    EXPECT_TRUE(d.window.findChild<QLabel *>("Status")->text().contains(QStringLiteral("рамкой")));

    const QByteArray after = ReportFile::serialize(doc.report());
    // setIndex(steps) undoes every command since the snapshot; setIndex(count) then redoes them
    // all.
    doc.undoStack().setIndex(steps);
    EXPECT_EQ(ReportFile::serialize(doc.report()).toStdString(), before.toStdString());
    doc.undoStack().setIndex(doc.undoStack().count());
    EXPECT_EQ(ReportFile::serialize(doc.report()).toStdString(), after.toStdString());
}

// A variable dropped on a flowing text becomes a chip where it fell; dropped on the
// empty band, a text box of its own.
TEST(DesignerWindow, DroppedVariableGoesIntoTheTextUnderIt)
{
    OpenDesigner d;
    // The view receives an enter event before the drop, as in a real drag.
    const auto drop = [&](QPointF sheetMm) {
        QMimeData data;
        data.setData(VariablesPanel::mimeType(), QByteArrayLiteral("ФИО клиента"));
        QDragEnterEvent enter(d.pixel(sheetMm), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&d.view(), &enter);
        QDropEvent e(d.pixel(sheetMm), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&d.view(), &e);
    };
    const QRectF box = d.view().objectRect({0, 0});
    // 0.3 mm into the text, before its first letter, so the chip goes at offset 0.
    drop(QPointF(box.left() + 0.3, box.center().y()));   // at the start of the text
    EXPECT_EQ(d.window.document().report().bands[0].objects.size(), 1u);
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|[ФИО клиента]|Покупатель обязуется оплатить.|"));
    EXPECT_TRUE(d.window.textEditor()->active()) << "typing goes on after the chip";

    // 30 mm below the band's top is below the one-line text, on empty band.
    drop(QPointF(box.left() + 50, d.view().bandTop(0) + 30));
    ASSERT_EQ(d.window.document().report().bands[0].objects.size(), 2u);
    EXPECT_EQ(std::get<TextBox>(d.window.document().object({0, 1})).text, QStringLiteral("[ФИО клиента]"));
}

TEST(DesignerWindow, RecoveryCopyOfferedAfterACrashAndRemovedAfterSaving)
{
    OpenDesigner d;
    d.window.findChild<QAction *>("AddText")->trigger();
    // autosave writes the modified document to the file recoveryPath gives for the template.
    d.window.autosave();
    const QString copy = DesignerWindow::recoveryPath(d.path);
    ASSERT_TRUE(QFile::exists(copy));

    DesignerWindow again;   // the program after a crash
    // Yes accepts the offer to restore the recovery copy.
    d.dialogs.answerMessage(Dialogs::Yes);
    again.open(d.path, QStringLiteral("Договор"));
    EXPECT_EQ(d.dialogs.calls().last().title, QStringLiteral("Подтвердить"));
    // Two objects: the copy was loaded, not the one-object template.
    EXPECT_EQ(again.document().report().bands[0].objects.size(), 2u);
    // The restored work is unsaved, so the document counts as modified.
    EXPECT_TRUE(again.document().isModified());
    again.save();
    // Saving removes the recovery copy.
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(ReportFile::load(d.path).bands[0].objects.size(), 2u);
}

TEST(DesignerWindow, BrokenSettingsFallBackToDefaults)
{
    TempDir dir;
    // File contents, then the zoom and variables-panel values expected after reading them.
    struct Case {
        const char *file;
        int zoom;
        bool variables;
    };
    // The rows cover a valid file, a negative zoom with a non-numeric flag, another version
    // number, unreadable bytes and a second valid file; bad zoom values read as 0 and the panel
    // flag as true.
    const Case cases[] = {
        {"[Designer]\r\nVersion=1\r\nZoom=150\r\nVariables=0\r\n", 150, false},
        {"[Designer]\r\nVersion=1\r\nZoom=-7\r\nVariables=yes\r\n", 0, true},
        {"[Designer]\r\nVersion=2\r\nZoom=150\r\n", 0, true},
        {"\xff\xfe\x00garbage", 0, true},
        {"[Designer]\r\nVersion=1\r\nZoom=75\r\nVariables=1\r\n", 75, true},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same file before reading it back.
        const DesignerSettings s = DesignerSettings::read(dir.write("Designer.ini", QByteArray(c.file, int(qstrlen(c.file)) + 0)));
        EXPECT_EQ(s.zoomPercent, c.zoom) << c.file;
        EXPECT_EQ(s.variablesPanel, c.variables) << c.file;
    }
    // A write followed by a read keeps the values that were set.
    DesignerSettings s;
    s.zoomPercent = 75;
    s.propertiesPanel = false;
    s.write(dir.file("Designer.ini"));
    const DesignerSettings back = DesignerSettings::read(dir.file("Designer.ini"));
    EXPECT_EQ(back.zoomPercent, 75);
    EXPECT_FALSE(back.propertiesPanel);
}

// Text copied in LibreOffice Writer pasted into the contract keeps its looks and paragraphs.
TEST(DesignerWindow, PastingFromAWordProcessorKeepsLooksAndParagraphs)
{
    OpenDesigner d;
    const QByteArray before = ReportFile::serialize(d.window.document().report());
    QFile sample(QStringLiteral(DOMLAR_TEST_DATA "/contract-libreoffice.html"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QMimeData clipboard;
    clipboard.setHtml(QString::fromUtf8(sample.readAll()));
    // A plain-text form is present too, so the paste must take the HTML.
    clipboard.setText(QStringLiteral("plain words the HTML stands for"));

    // Starts editing at paragraph 0 directly rather than by clicking.
    d.window.textEditor()->start({0, 0}, d.view().objectRect({0, 0}).topLeft());
    d.window.textEditor()->paste(clipboard);
    const FlowText &f = d.flow();
    ASSERT_EQ(f.paragraphs.size(), 7u) << "the first pasted paragraph joins the one it lands in";
    EXPECT_EQ(f.paragraphs[0].align, FlowAlign::Center);
    EXPECT_EQ(runsOf(f.paragraphs[0]), QStringLiteral("|*ДОГОВОР КУПЛИ-ПРОДАЖИ КВАРТИРЫ*|"));
    EXPECT_EQ(f.paragraphs[4].align, FlowAlign::Justify);
    // Compared exactly, because the file keeps two decimals.
    EXPECT_EQ(f.paragraphs[6].hang, 10.58) << "kept to hundredths, as the file writes it";
    // The last pasted paragraph is followed by the template's own words, so the paste went in at
    // offset 0.
    EXPECT_TRUE(runsOf(f.paragraphs[6]).endsWith(QStringLiteral("с момента регистрации.Покупатель обязуется оплатить.|")))
        << runsOf(f.paragraphs[6]).toStdString();
    // One undo removes the whole paste.
    d.window.document().undoStack().undo();
    EXPECT_EQ(ReportFile::serialize(d.window.document().report()).toStdString(), before.toStdString());
}

// Each property set in the panel is one command on the selected objects.
TEST(DesignerWindow, PropertiesChangeTheSelectionThroughCommands)
{
    OpenDesigner d;
    d.window.findChild<QAction *>("AddText")->trigger();
    d.window.findChild<QAction *>("AddText")->trigger();
    const ObjectRef second = d.view().selection().at(0);
    // Object 0 is the flowing text, so {0, 1} is the first added box; both boxes are selected.
    d.view().setSelection({{0, 1}, second});
    const int steps = d.window.document().undoStack().count();
    d.window.findChild<QDoubleSpinBox *>("X")->setValue(12.5);
    d.window.findChild<QCheckBox *>("Bold")->setChecked(true);
    d.window.findChild<QCheckBox *>("FrameBottom")->setChecked(true);
    // Three panel changes, three commands, each applied to both boxes.
    EXPECT_EQ(d.window.document().undoStack().count(), steps + 3);
    for (ObjectRef ref : {ObjectRef{0, 1}, second}) {
        const TextBox &t = std::get<TextBox>(d.window.document().object(ref));
        EXPECT_EQ(t.rect.x(), 12.5);
        EXPECT_TRUE(t.bold);
        EXPECT_EQ(t.frame, FrameBottom);
    }
    d.window.findChild<QDoubleSpinBox *>("BandHeight")->setValue(55);
    EXPECT_EQ(d.window.document().report().bands[0].height, 55);
    // Undoing back to the count taken before the panel edits also undoes the band height.
    d.window.document().undoStack().setIndex(steps);
    EXPECT_FALSE(std::get<TextBox>(d.window.document().object(second)).bold);
    EXPECT_FALSE(d.window.findChild<QCheckBox *>("Bold")->isChecked()) << "the panel reads the undone state";
}

// While words are edited the panel shows and sets their looks and size; with nothing
// selected it shows nothing, not the last object's values.
TEST(DesignerWindow, PropertiesShowTheEditedWordsAndNothingStale)
{
    OpenDesigner d;
    auto *bold = d.window.findChild<QCheckBox *>("Bold");
    auto *italic = d.window.findChild<QCheckBox *>("Italic");
    auto *size = d.window.findChild<QDoubleSpinBox *>("FontSize");
    TextEditor &editor = *d.window.textEditor();
    QTest::mouseDClick(&d.view(), Qt::LeftButton, {}, d.pixel(d.view().objectRect({0, 0}).topLeft() + QPointF(0.2, 1)));
    ASSERT_TRUE(editor.active());
    // Selects offsets 0 to 10, the word "Покупатель".
    editor.setCursor({0, 10}, {0, 0});   // "Покупатель"
    d.window.findChild<QAction *>("Bold")->trigger();
    EXPECT_TRUE(bold->isChecked()) << "the selected word is bold, the text is not";
    editor.setCursor({0, 15}, {0, 15});
    // With only a caret, the box shows the look of the words around it.
    EXPECT_FALSE(bold->isChecked()) << "the caret in plain words";
    // Offsets 11 to 20 select the nine letters of "обязуется".
    editor.setCursor({0, 20}, {0, 11});   // "обязуется"
    italic->setChecked(true);
    size->setValue(14);
    // Italic and size split out the selected word as its own run; the bold word stays a separate
    // run.
    EXPECT_EQ(runsOf(d.flow().paragraphs[0]), QStringLiteral("|*Покупатель*| |обязуется| оплатить.|"));
    EXPECT_TRUE(d.flow().paragraphs[0].runs[2].italic);
    EXPECT_EQ(d.flow().paragraphs[0].runs[2].size, 14);
    EXPECT_EQ(d.flow().size, 0) << "the text's own size is left";
    EXPECT_FALSE(d.flow().paragraphs[0].runs[0].italic);
    // A caret inside the run reads back its size and italic.
    editor.setCursor({0, 13}, {0, 13});
    EXPECT_EQ(size->value(), 14);
    EXPECT_TRUE(italic->isChecked());

    // Escape ends text editing, so the panel shows objects again.
    QTest::keyClick(&d.view(), Qt::Key_Escape);
    d.window.findChild<QAction *>("AddText")->trigger();
    const ObjectRef box = d.view().selection().at(0);
    TextBox framed = std::get<TextBox>(d.window.document().object(box));
    framed.bold = true;
    framed.frame = FrameLeft;
    // Changed through the document rather than the panel; the panel still has to pick up the new
    // values.
    d.window.document().changeObject(box, framed, QStringLiteral("Текст"));
    EXPECT_TRUE(bold->isChecked());
    EXPECT_EQ(d.window.findChild<QComboBox *>("Font")->currentText(), QStringLiteral("Arial"))
        << "the template's font by its name, whatever stands in for it here";
    d.view().setSelection({});
    for (const char *name : {"X", "Width", "FontSize", "FrameWidth"})
        EXPECT_TRUE(d.window.findChild<QDoubleSpinBox *>(name)->text().isEmpty()) << name;
    for (const char *name : {"Bold", "FrameLeft"}) EXPECT_FALSE(d.window.findChild<QCheckBox *>(name)->isChecked()) << name;
    EXPECT_TRUE(d.window.findChild<QComboBox *>("Font")->currentText().isEmpty());
    // With nothing selected the controls are cleared and disabled.
    EXPECT_FALSE(bold->isEnabled());
}

// A millimetre field takes the decimal point as well as the comma, and says in
// Russian why a letter is refused.
TEST(DesignerWindow, MillimetresTakeACommaOrAPoint)
{
    OpenDesigner d;
    d.window.findChild<QAction *>("AddText")->trigger();
    const ObjectRef box = d.view().selection().at(0);
    auto *x = d.window.findChild<QDoubleSpinBox *>("X");
    // Russian locale, so the comma is the native decimal separator and the point is the one that
    // must also be accepted.
    x->setLocale(QLocale(QLocale::Russian, QLocale::Russia));   // as the program runs
    for (const char *typed : {"12.5", "7,25"}) {
        x->selectAll();
        QTest::keyClicks(x, QLatin1String(typed));
        QTest::keyClick(x, Qt::Key_Return);
        // The expected value is the typed string with its comma read as a point: 12.5, then 7.25.
        EXPECT_EQ(ReportDocument::rectOf(d.window.document().object(box)).x(), QString::fromLatin1(typed).replace(',', '.').toDouble())
            << typed;
    }
    // Typed without selecting, so the refused letter would land after the current number.
    QTest::keyClicks(x, QStringLiteral("a"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Введите число, например 12,5 или 12.5"));
    EXPECT_EQ(x->value(), 7.25) << "the number stays as it was";
}

// Dragged objects snap to a neighbour's edge, else to the 1 mm grid (Alt: neither);
// the arrows move by 1 mm, with Ctrl by 0.1 mm, with Shift they resize.
TEST(DesignerWindow, MouseAndKeyboardPlaceObjectsOnGuidesAndTheGrid)
{
    OpenDesigner d;
    ReportDocument &doc = d.window.document();
    TextBox a, b;
    // 10.3 mm is off the grid, so snapping to it can be told apart from grid snapping.
    a.rect = QRectF(10.3, 30, 40, 5);
    b.rect = QRectF(70, 40, 30, 5);
    doc.addObject(0, a);
    const ObjectRef moved = doc.addObject(0, b);
    const auto rect = [&] { return ReportDocument::rectOf(doc.object(moved)); };
    const auto drag = [&](QPointF byMm, Qt::KeyboardModifiers modifiers) {
        const QPointF from = d.view().objectRect(moved).center();
        mouse(&d.view(), QEvent::MouseButtonPress, d.pixel(from));
        mouse(&d.view(), QEvent::MouseMove, d.pixel(from + byMm), modifiers);
        mouse(&d.view(), QEvent::MouseButtonRelease, d.pixel(from + byMm), modifiers);
    };

    // Left edge 70 − 59.2 = 10.8 mm, close enough to snap to 10.3; top 40 + 10 = 50 mm.
    drag(QPointF(-59.2, 10), {});   // the left edge lands near the other's left edge
    EXPECT_EQ(rect().left(), 10.3) << "on the neighbour's edge";
    EXPECT_EQ(rect().top(), 50);
    // 10.3 + 44.9 = 55.2 and 50 + 7.3 = 57.3, far from any edge, so the grid rounds them to 55 and
    // 57.
    drag(QPointF(44.9, 7.3), {});   // nowhere near an edge: the grid
    EXPECT_EQ(rect().topLeft(), QPointF(55, 57));
    const QRectF before = rect();
    // With Alt, 55 + 3.3 = 58.3 mm stays fractional.
    drag(QPointF(3.3, 3.3), Qt::AltModifier);
    EXPECT_NE(rect().left(), std::round(rect().left())) << "Alt places it where the mouse put it";
    EXPECT_NEAR(rect().left(), before.left() + 3.3, 0.3);

    const QRectF start = rect();
    const int steps = doc.undoStack().count();
    QTest::keyClick(&d.view(), Qt::Key_Right);
    QTest::keyClick(&d.view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&d.view(), Qt::Key_Down, Qt::ShiftModifier);
    // Right adds 1 mm and Ctrl+Right 0.1 mm, so the left is rounded like the document rounds it;
    // Shift+Down adds 1 mm to the height.
    EXPECT_EQ(rect(), QRectF(ReportDocument::rounded(start.left() + 1.1), start.top(), start.width(), start.height() + 1));
    EXPECT_EQ(doc.undoStack().count(), steps + 1) << "successive nudges undo as one";
    doc.undoStack().undo();
    EXPECT_EQ(rect(), start);
}

// The delivered templates, written by hand, opened in the designer and saved unchanged
// keep their bytes; so does one saved after a change that was then undone.
TEST(DesignerWindow, DeliveredTemplatesSaveToTheSameBytes)
{
    TempDir dir;
    ScopedScriptedDialogs dialogs;
    DesignerWindow window;
    const QDir delivered(QStringLiteral(DOMLAR_DELIVERED_DATA));
    // Every .rkd file in the delivered folder; an empty folder fails at once.
    const QStringList templates = delivered.entryList({QStringLiteral("*.rkd")});
    ASSERT_FALSE(templates.isEmpty());
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        // An unreadable file gives empty bytes, which then fail the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QString &name : templates) {
        const QByteArray bytes = bytesOf(delivered.filePath(name));
        const QString path = dir.write(name, bytes);
        // One window opens each template in turn.
        window.open(path, name);
        window.save();
        EXPECT_TRUE(bytesOf(path) == bytes) << name.toStdString();

        // Raising band 0 by 1 mm is an undoable change that has to alter the bytes.
        window.document().setBand(0, window.document().report().bands[0].height + 1, {});
        window.save();
        // If the change left the bytes alone, the undo check below would prove nothing, so this
        // stops the loop.
        ASSERT_FALSE(bytesOf(path) == bytes) << name.toStdString();
        window.document().undoStack().undo();
        window.save();
        EXPECT_TRUE(bytesOf(path) == bytes) << name.toStdString();
    }
}
