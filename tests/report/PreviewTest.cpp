/*
 * Runs GoogleTest cases against the report preview window, driving it as a user would through its
 * toolbars, find bar, zoom list, page list and keyboard. Each test builds a `ReportData` with
 * generated offers, opens a `PreviewWindow` on the sale-list job and calls `finishPreparing()`
 * before it counts pages. `ScopedScriptedDialogs` answers the file, message, printer, input and
 * page-setup dialogs in the order they are queued and records every call, so tests check both what
 * was asked and what was written. Printed and exported PDFs are checked by running the poppler
 * command-line tools on them. Window placement is tested as a pure calculation with a fixed frame.
 */
#include "ReportData.h"
#include "report/PdfExport.h"
#include <QDir>
#include <QImage>
#include <QMenu>
#include "report/ui/PageView.h"
#include "report/ui/PreviewWindow.h"
#include "platform/ScriptedDialogs.h"
#include "support/Photos.h"
#include "support/TypeText.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// 120 offers (four pages); offer 75, on page 3, is the client "Сидоров"'s.
void addOffersWithSidorov(ReportData &data)
{
    // With 120 offers the list spans four pages, which is what the find and navigation tests
    // assert.
    data.addOffers(120);
    data.exec("INSERT INTO SprKlient (IDKlient, NameKlient) VALUES (2, 'Сидоров')");
    data.exec("UPDATE BazaSale SET IDKlient = 2 WHERE IDBazaSale = 75");
    // Both the client lookup table and the sale register are requeried, so a report prepared
    // afterwards sees the client name joined to offer 75.
    data.table("ADOTSprKlient").requery();
    data.sale().requery();
}

// Runs a poppler tool on a file and gives its output.
QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A timeout or nonzero exit returns the error text with a "failed: " prefix instead of
    // throwing, so the caller's assertion shows what went wrong.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    // Reads the "Pages:" line of `pdfinfo`; if the tool failed, its "failed: …" text has no such
    // line.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(poppler("pdfinfo", {path}));
    // -1 marks a file that `pdfinfo` could not read, so a missing PDF fails any page-count check.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Presses a command of the preview's toolbar.
void press(PreviewWindow &window, const QString &command)
{
    // Looks at the top-level actions first, then one level into each action's menu, which is where
    // the export formats sit.
    for (QAction *a : window.findChild<QToolBar *>("PreviewToolBar")->actions()) {
        if (a->text() == command) return a->trigger();
        if (a->menu())
            for (QAction *m : a->menu()->actions())
                if (m->text() == command) return m->trigger();
    }
    // Records a non-fatal failure and returns, so the test goes on with the command unpressed.
    ADD_FAILURE() << "no command " << command.toStdString();
}

QString statusText(PreviewWindow &window)
{
    QStringList texts;
    // Joins every label in the status bar, so a check passes whichever label carries the message.
    for (QLabel *l : window.statusBar()->findChildren<QLabel *>()) texts << l->text();
    return texts.join(' ');
}

// The offer numbers of a prepared list, page after page: the whole numbers of its first column.
QStringList listedOffers(const PreparedReport &r)
{
    QStringList ids;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const TextItem &t : r.pages[p].texts) {
            bool number = false;
            // Only texts exactly 2000 wide whose display text parses as an integer count as offer
            // numbers; the comma expression runs `toInt` for its flag and then tests that flag.
            if (t.w == 2000 && (r.displayText(p, t).toInt(&number), number)) ids << r.displayText(p, t);
        }
    return ids;
}

} // namespace

TEST(Preview, FindLandsOnThePageHoldingTheText)
{
    ReportData data;
    addOffersWithSidorov(data);
    // The window starts preparing the report itself; the later `finishPreparing()` waits until all
    // pages exist.
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.resize(900, 700);
    window.show();
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 4);
    struct Case { const char *text; bool forward; int page; };
    // Offer 75 is row 75: page 1 holds 34 rows, page 2 36 more, so it is on page 3.
    for (const Case &c : {Case{"сидоров", true, 2}, Case{"Всего предложений", true, 3}, Case{"Сидоров", false, 2},
                          Case{"Объекты на продажу", false, 0}}) {
        window.findText(QString::fromUtf8(c.text), c.forward);
        EXPECT_EQ(window.pageView()->currentPage(), c.page) << c.text;
    }
}

TEST(Preview, PrintsThroughQPrinterAndExportsAPdfThatAReaderOpens)
{
    ReportData data;
    data.addOffers(80);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 3);

    // Printing to a PDF-format `QPrinter` lets the page count of a printed job be checked without
    // a real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(data.dir.file("printed.pdf"));
    window.print(printer);
    EXPECT_EQ(pdfPages(data.dir.file("printed.pdf")), 3);

    window.exportTo(PdfExport(), data.dir.file("list.pdf"));
    EXPECT_EQ(pdfPages(data.dir.file("list.pdf")), 3);
    const QString text = poppler("pdftotext", {"-layout", data.dir.file("list.pdf"), "-"});
    // On failure, the first 300 characters of the extracted text are shown.
    EXPECT_TRUE(text.contains(QStringLiteral("Объекты на продажу"))) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Всего предложений: 80")));
    EXPECT_TRUE(text.contains(QStringLiteral("Самара Кировский Победы")));
    // `pdffonts` lists the fonts embedded in the PDF; the exported text is expected to use
    // LiberationSans.
    EXPECT_TRUE(poppler("pdffonts", {data.dir.file("list.pdf")}).contains(QStringLiteral("LiberationSans")));
}

TEST(Preview, FailedExportLeavesNoFileAndSaysWhy)
{
    ReportData data;
    data.addOffers(80);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    const QString path = data.dir.file("missing-folder/list.pdf");
    // A folder that does not exist makes the export throw `AppError`, and no partial file is left
    // at the path.
    EXPECT_THROW(window.exportTo(PdfExport(), path), AppError);
    EXPECT_FALSE(QFile::exists(path));

    // Stopped on the second of three pages: nothing under the chosen name.
    ASSERT_EQ(window.prepared().pageCount(), 3);
    const QString stopped = data.dir.file("stopped.pdf");
    QList<int> asked;
    // The progress callback returns true to go on: page 0 passes, page 1 returns false, so page 2
    // is never asked for and `write` reports failure.
    EXPECT_FALSE(PdfExport().write(window.prepared(), stopped, {}, [&asked](int page, int) {
        asked << page;
        return page < 1;
    }));
    EXPECT_EQ(asked, QList<int>({0, 1}));
    EXPECT_FALSE(QFile::exists(stopped));
}

// An export that fails halfway leaves no progress window over the preview; the reason is shown.
TEST(Preview, FailedExportClosesItsProgressWindow)
{
    // Dialogs are scripted: the save dialog gets the unwritable path, and the error message that
    // follows is answered with Ok.
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(80);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.show();
    window.finishPreparing();
    dialogs.answerFile(data.dir.file("missing-folder/list.pdf"));
    dialogs.answerMessage(Dialogs::Ok);
    press(window, QStringLiteral("Экспорт в PDF"));
    // Exactly two dialogs are expected: the file dialog and then the error titled "Ошибка", which
    // names the path.
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls().at(1).title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(dialogs.calls().at(1).text.contains(QStringLiteral("missing-folder/list.pdf")));
    // A progress dialog closed with `deleteLater` is only deleted when the deferred-delete events
    // are run, so they are sent before its absence is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QProgressDialog *>().isEmpty());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST(Preview, EditedTextAndPageSetupPrepareAgain)
{
    ReportData data;
    data.addOffers(60);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.finishPreparing();
    EXPECT_EQ(window.prepared().pageCount(), 2);
    // Edits the first text item of page 0 in place.
    window.editText(0, 0, QStringLiteral("Наш список"));
    EXPECT_EQ(pageTexts(window.prepared(), 0).front(), QStringLiteral("Наш список"));

    PageSetup portrait = data.reports.RSale.page;
    portrait.landscape = false;
    // A new page setup prepares the report again from its data, so the manual edit is lost and the
    // original title comes back.
    window.setPage(portrait);
    window.finishPreparing();
    // In portrait orientation the prepared page is narrower than it is tall.
    EXPECT_LT(window.prepared().pages[0].width, window.prepared().pages[0].height);
    EXPECT_EQ(pageTexts(window.prepared(), 0).front(), QStringLiteral("Объекты на продажу"));
}

namespace {

// The page commands of a preview as the user finds them on its toolbar.
struct PageCommands {
    QToolBar *bar;
    // The bar is found by object name once; every later lookup goes through it.
    explicit PageCommands(PreviewWindow &window) : bar(window.findChild<QToolBar *>("PagesToolBar")) {}
    QAction *action(const QString &text) const
    {
        for (QAction *a : bar->actions())
            if (a->text() == text) return a;
        // Returns null for a command text that is not on the bar.
        return nullptr;
    }
    void click(const QString &text) const { QTest::mouseClick(bar->widgetForAction(action(text)), Qt::LeftButton); }
    // "Первая", "Предыдущая", "Следующая", "Последняя": which can be pressed.
    QList<bool> enabled() const
    {
        QList<bool> out;
        for (const char *text : {"Первая", "Предыдущая", "Следующая", "Последняя"})
            out << action(QString::fromUtf8(text))->isEnabled();
        return out;
    }
};

// Enabled states in `enabled()` order: at the first page only forward moves are on, at the last
// only backward ones, and in between all four.
const QList<bool> AtFirst{false, false, true, true}, Between{true, true, true, true}, AtLast{true, true, false, false};

} // namespace

// The page commands are on only where they move the view, whatever moved it.
TEST(PreviewNavigation, CommandsOnlyWhereTheyCanMove)
{
    ReportData data;
    data.addOffers(120);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.show();
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 4);
    const PageCommands pages(window);
    PageView *view = window.pageView();
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(pages.enabled(), AtFirst);

    struct Step { const char *command; int page; QList<bool> enabled; };
    // Each step starts where the last one ended: Last → 3, Previous → 2, Next → 3, First → 0, Next
    // → 1.
    for (const Step &s : {Step{"Последняя", 3, AtLast}, Step{"Предыдущая", 2, Between}, Step{"Следующая", 3, AtLast},
                          Step{"Первая", 0, AtFirst}, Step{"Следующая", 1, Between}}) {
        pages.click(QString::fromUtf8(s.command));
        EXPECT_EQ(view->currentPage(), s.page) << s.command;
        EXPECT_EQ(pages.enabled(), s.enabled) << s.command;
    }

    // Small pages: several fill the view, and the last one can still be gone to.
    view->setZoom(0.25);
    pages.click(QStringLiteral("Последняя"));
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_EQ(pages.enabled(), AtLast);
    view->setFit(PageView::Fit::PageWidth);

    // Scrolling to the top alone must update the buttons, showing that they follow the visible
    // page and not only the buttons' own moves.
    view->verticalScrollBar()->setValue(0);
    EXPECT_EQ(pages.enabled(), AtFirst);
    // The spin box counts from 1, so value 4 is page index 3.
    window.findChild<QSpinBox *>("PageNumber")->setValue(4);
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_EQ(pages.enabled(), AtLast);
    // The page list is the only `QListWidget` in the window; row 1 is page index 1.
    window.findChild<QListWidget *>()->setCurrentRow(1);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(pages.enabled(), Between);
    window.findText(QStringLiteral("Всего предложений"), true);
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_EQ(pages.enabled(), AtLast);

    // A report opened from a file starts at its first page.
    window.savePrepared(data.dir.file("list.rkp"));
    window.openPrepared(data.dir.file("list.rkp"));
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(pages.enabled(), AtFirst);
}

// A one-page report has nowhere to go.
TEST(PreviewNavigation, OnePageMovesNowhere)
{
    ReportData data;
    data.addOffers(3);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.show();
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 1);
    // With one page, it is both the first and the last page, so all four commands are off.
    EXPECT_EQ(PageCommands(window).enabled(), QList<bool>({false, false, false, false}));
}

// The preview opens showing its whole toolbar row, as far as the screen is wide.
TEST(PreviewSize, OpensWideEnoughForItsToolbar)
{
    ReportData data;
    data.addOffers(120);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.show();
    // `processEvents` then lets the layout settle before the sizes are measured.
    window.finishPreparing();   // the page count has its final width
    QApplication::processEvents();
    const QRect screen = window.screen()->availableGeometry();
    int row = 0;
    // Adds up the preferred widths of both toolbars, which together form the row that should fit.
    for (const char *name : {"PreviewToolBar", "PagesToolBar"}) row += window.findChild<QToolBar *>(name)->sizeHint().width();
    EXPECT_LE(window.frameGeometry().width(), screen.width());
    EXPECT_LE(window.frameGeometry().height(), screen.height());
    // The window must be at least as wide as the toolbar row, or as wide as the screen less 8
    // pixels when the row is wider than that.
    EXPECT_GE(window.width(), std::min(row, screen.width() - 8));
    if (row <= window.width()) {
        // Nothing hidden in a toolbar's overflow.
        for (QToolButton *more : window.findChildren<QToolButton *>("qt_toolbar_ext_button"))
            EXPECT_FALSE(more->isVisible());
    }
}

// Centred over the opener, never larger than the screen area, never off it.
TEST(PreviewSize, PlacedOverItsOpenerOnTheScreen)
{
    // Frame margins add 8 to the width and 34 to the height: a wanted 1000×700 becomes a 1008×734
    // frame.
    const QMargins frame(4, 30, 4, 4);
    struct Case { const char *name; QSize wanted; QRect area, over, expected; };
    const Case cases[] = {
        {"fits, centred", {1000, 700}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {456, 173, 1008, 734}},
        {"over a small opener", {1000, 700}, {0, 0, 1920, 1080}, {100, 100, 400, 300}, {0, 0, 1008, 734}},
        {"too tall for a small screen", {1266, 760}, {0, 0, 1366, 738}, {0, 0, 1366, 738}, {46, 0, 1274, 738}},
        {"too wide", {1400, 600}, {0, 30, 1280, 994}, {0, 30, 1280, 994}, {0, 210, 1280, 634}},
        {"opener near the right edge of a second screen", {800, 600}, {1920, 0, 1280, 1024}, {2900, 400, 300, 300}, {2392, 233, 808, 634}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // `placement` is static, so these cases need neither a screen nor a window.
        EXPECT_EQ(PreviewWindow::placement(c.wanted, c.area, c.over, frame), c.expected);
    }
}

// Ctrl+F brings up the find bar with its text selected; Enter finds forward, a click
// on "Назад" backward; a text that is not there is told.
TEST(Preview, FindBarFromTheKeyboard)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    addOffersWithSidorov(data);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.resize(900, 700);
    window.show();
    // Key clicks go to the active window, so the window is made active before Ctrl+F is sent.
    QApplication::setActiveWindow(&window);
    auto *bar = window.findChild<QToolBar *>("FindBar");
    auto *text = window.findChild<QLineEdit *>("FindText");
    ASSERT_TRUE(bar && text);
    EXPECT_FALSE(bar->isVisible());
    auto find = [&](const QString &typed) {
        // Ctrl+F is sent to the page view; each press shows the bar and selects the old text, so
        // typing replaces it.
        QTest::keyClick(window.pageView(), Qt::Key_F, Qt::ControlModifier);
        typeText(text, typed);   // over the selected text
    };
    find(QStringLiteral("сидоров"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("сидоров"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(window.pageView()->currentPage(), 2);

    find(QStringLiteral("Объекты на продажу"));
    QAction *back = nullptr;
    for (QAction *a : bar->actions())
        if (a->text() == QStringLiteral("Назад")) back = a;
    ASSERT_TRUE(back);
    // From page index 2, a backward search for the title goes to page 0.
    QTest::mouseClick(bar->widgetForAction(back), Qt::LeftButton);
    EXPECT_EQ(window.pageView()->currentPage(), 0);

    find(QStringLiteral("Петров"));
    // The "not found" message is answered in advance, because the scripted dialogs must already
    // have an answer when the message appears.
    dialogs.answerMessage(Dialogs::Ok);
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().at(0).text, QStringLiteral("Текст «Петров» не найден."));
    // A failed search leaves the current page where it was.
    EXPECT_EQ(window.pageView()->currentPage(), 0);
}

// The zoom list, worked from the keyboard, sets the pages' scale and says it in the
// status line; Esc closes the window.
TEST(Preview, ZoomListAndEscape)
{
    ReportData data;
    data.addOffers(3);
    // Created on the heap and watched through a `QPointer`, because Esc should close and destroy
    // the window, which then nulls the pointer.
    QPointer<PreviewWindow> window = new PreviewWindow(data.reports.saleListJob(data.sale()));
    window->show();
    QApplication::setActiveWindow(window);
    auto *zoom = window->findChild<QComboBox *>();
    ASSERT_TRUE(zoom);
    auto status = [&] {
        // Finds the status label that shows the zoom, whichever label holds it.
        for (QLabel *l : window->statusBar()->findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("Масштаб"))) return l->text();
        return QString();
    };
    struct Case { Qt::Key key; double zoom; const char *shown; };
    // Arrow keys step through the combo box list: Down from the start gives 50 %, Down again 75 %,
    // Up back to 50 %.
    for (const Case &c : {Case{Qt::Key_Down, 0.5, "Масштаб: 50 %"}, Case{Qt::Key_Down, 0.75, "Масштаб: 75 %"},
                          Case{Qt::Key_Up, 0.5, "Масштаб: 50 %"}}) {
        QTest::keyClick(zoom, c.key);
        EXPECT_EQ(window->pageView()->zoom(), c.zoom);
        EXPECT_TRUE(status().contains(QString::fromUtf8(c.shown))) << status().toStdString();
    }
    QTest::keyClick(window->pageView(), Qt::Key_Escape);
    // `qWaitFor` runs the event loop until the deferred destruction has happened or its timeout
    // runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    // Deleting a null `QPointer` does nothing; it only destroys the window if the wait timed out.
    delete window;
}

// Page setup opens showing the report's own page (the offers list: A4 landscape, 10 mm
// margins) and prepares the report on the paper chosen, which it then shows again.
TEST(Preview, PageSetupOpensShowingTheReportsPage)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(60);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.finishPreparing();
    dialogs.answerPageSetup([](QPageLayout &layout) {
        // The dialog's first answer checks what it was given: the report's own A4 landscape page
        // with 10 mm margins.
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
        EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
        layout.setPageSize(QPageSize(QPageSize::Legal));
        layout.setOrientation(QPageLayout::Portrait);
        layout.setMargins(QMarginsF(15, 12, 8, 20));
        return true;
    });
    press(window, QStringLiteral("Параметры страницы"));
    window.finishPreparing();
    const PreparedPage &legal = window.prepared().pages[0];
    // Legal is 215.9 × 355.6 mm, so page sizes here are in hundredths of a millimetre.
    EXPECT_EQ(legal.width, 21590);
    EXPECT_EQ(legal.height, 35560);
    // 1200 is the 12 mm top margin in the same units.
    EXPECT_EQ(window.prepared().pages[0].texts[0].y, 1200);   // the title below the new top margin

    dialogs.answerPageSetup([](QPageLayout &layout) {
        EXPECT_EQ(layout.pageSize().id(), QPageSize::Legal);
        EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
        EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(15, 12, 8, 20));
        // A second page setup must open on the Legal page chosen before.
        return false;   // cancelled: nothing changes
    });
    press(window, QStringLiteral("Параметры страницы"));
    EXPECT_EQ(window.prepared().pages[0].width, 21590);
    EXPECT_TRUE(dialogs.allAnswered());
}

// Page setup prepares the rows the preview shows, whatever the register did since.
TEST(Preview, PageSetupPrintsTheRowsOnScreen)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(50);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.finishPreparing();
    // The offer numbers shown before the register changes are the reference the reprepared list
    // must match.
    const QStringList shown = listedOffers(window.prepared());
    ASSERT_EQ(shown.size(), 50);

    // Changes the register's sort and deletes offer 7, so a report prepared from the register as
    // it is now would differ.
    data.sale().setSort({QStringLiteral("DateReg"), QStringLiteral("IDBazaSale")});   // a new sort in the register
    data.exec("DELETE FROM BazaSale WHERE IDBazaSale = 7");
    data.sale().requery();
    // `setLeftMargin` returns whether the layout took the margin, and that result is also the
    // dialog's answer.
    dialogs.answerPageSetup([](QPageLayout &layout) { return layout.setLeftMargin(25); });
    press(window, QStringLiteral("Параметры страницы"));
    window.finishPreparing();
    EXPECT_EQ(listedOffers(window.prepared()), shown);
    // The first text starts at the new 25 mm left margin, 2500 hundredths of a millimetre.
    EXPECT_EQ(window.prepared().pages[0].texts[0].x, 2500);
}

// A stopped preparation says so in the status line and asks before printing, exporting or saving.
TEST(Preview, StoppedPreparationSaysSo)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    // 20000 offers keep preparation running long enough for the test to stop it.
    data.addOffers(20000);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.show();
    ASSERT_TRUE(window.preparing());
    // The first `QPushButton` in the window is taken to be the stop button.
    QTest::mouseClick(window.findChild<QPushButton *>(), Qt::LeftButton);   // "Остановить"
    ASSERT_FALSE(window.preparing());
    EXPECT_TRUE(statusText(window).contains(QStringLiteral("Отчёт подготовлен не полностью"))) << statusText(window).toStdString();

    struct Case { const char *command, *question; };
    for (const Case &c : {Case{"Печать", "Напечатать то, что подготовлено?"},
                          Case{"Экспорт в PDF", "Экспортировать то, что подготовлено?"},
                          Case{"Сохранить", "Сохранить то, что подготовлено?"}}) {
        dialogs.clearCalls();
        // Each command is answered "No", so it must ask only that question and open no printer or
        // file dialog.
        dialogs.answerMessage(Dialogs::No);
        press(window, QString::fromUtf8(c.command));
        ASSERT_EQ(dialogs.calls().size(), 1) << c.command;   // no printer or file asked for
        EXPECT_EQ(dialogs.calls().at(0).text, QStringLiteral("Отчёт подготовлен не полностью. ") + QString::fromUtf8(c.question));
    }
    // Saying yes exports what there is.
    dialogs.answerMessage(Dialogs::Yes);
    dialogs.answerFile(data.dir.file("part.pdf"));
    press(window, QStringLiteral("Экспорт в PDF"));
    // The PDF holds exactly the pages prepared before the stop.
    EXPECT_EQ(pdfPages(data.dir.file("part.pdf")), window.prepared().pageCount());
    EXPECT_TRUE(dialogs.allAnswered());
}

// A name typed without an extension gets the one of the dialog's filter, so "Открыть" shows the file.
TEST(Preview, SavedFilesGetTheirExtension)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(3);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    struct Case { const char *command, *typed, *written; };
    // A name without an extension gets the filter's ".rkp" or ".pdf"; a name that already has
    // ".rkp" keeps it as it is, with no second extension.
    for (const Case &c : {Case{"Сохранить", "otchet1", "otchet1.rkp"}, Case{"Экспорт в PDF", "otchet1", "otchet1.pdf"},
                          Case{"Сохранить", "otchet2.rkp", "otchet2.rkp"}}) {
        dialogs.answerFile(data.dir.file(c.typed));
        press(window, QString::fromUtf8(c.command));
        EXPECT_TRUE(QFile::exists(data.dir.file(c.written))) << c.written;
    }
    // No file is written under the bare typed name.
    EXPECT_FALSE(QFile::exists(data.dir.file("otchet1")));
    EXPECT_TRUE(dialogs.allAnswered());
}

// The window's title names the report it shows, also one opened from a file.
TEST(Preview, OpenedReportShowsItsOwnTitle)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    // One demand row is inserted so the demands list has something to prepare and save.
    data.exec("INSERT INTO BazaSpros (IDBazaSpros, NameType) VALUES (1, 'Дом')");
    data.spros().requery();
    PreviewWindow demands(data.reports.sprosListJob(data.spros()));
    // The file holds the demands report, so opening it must change the title from the offers list
    // to "Заявки на покупку".
    demands.savePrepared(data.dir.file("demands.rkp"));
    data.addOffers(3);
    PreviewWindow offers(data.reports.saleListJob(data.sale()));
    EXPECT_EQ(offers.windowTitle(), QStringLiteral("Предварительный просмотр — Объекты на продажу"));
    dialogs.answerFile(data.dir.file("demands.rkp"));
    press(offers, QStringLiteral("Открыть"));
    EXPECT_EQ(offers.windowTitle(), QStringLiteral("Предварительный просмотр — Заявки на покупку"));
}

// Printing asks for the printer, and editing a text asks for the new one, through the dialogs.
TEST(Preview, PrintAndEditThroughTheDialogs)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(80);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    const QString printed = data.dir.file("printed.pdf");
    dialogs.answerPrinter([&printed](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // Printing pages 2 to 3 of the three offered gives a two-page PDF.
        printer.setFromTo(2, 3);
        return true;
    });
    press(window, QStringLiteral("Печать"));
    EXPECT_EQ(dialogs.calls().last().text, QStringLiteral("3"));   // pages offered
    EXPECT_EQ(pdfPages(printed), 2);

    dialogs.answerInput(true, QStringLiteral("Наш список"));
    // The signal is emitted directly, as a double-click on text 0 of page 0 would; the window then
    // asks for the new text.
    emit window.pageView()->textDoubleClicked(0, 0);
    EXPECT_EQ(dialogs.calls().last().what, QStringLiteral("text"));
    EXPECT_EQ(pageTexts(window.prepared(), 0).front(), QStringLiteral("Наш список"));
    EXPECT_TRUE(dialogs.allAnswered());
}

// "Экспорт" offers every format; JPEG asks its resolution until one it takes is typed.
TEST(Preview, ExportMenuOffersEveryFormatAndAsksTheResolution)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(60);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 2);
    QStringList offered;
    for (QAction *a : window.findChild<QToolBar *>("PreviewToolBar")->actions())
        if (a->menu())
            for (QAction *m : a->menu()->actions()) offered << m->text();
    // The formats are read from every submenu of the preview toolbar, in menu order.
    EXPECT_EQ(offered, QStringList({"Экспорт в PDF", "Экспорт в Excel", "Экспорт в RTF", "Экспорт в HTML", "Экспорт в JPEG"}));

    dialogs.answerFile(data.dir.file("pages"));   // the filter's extension is added
    // Dialog calls in order: file (0), resolution prompt (1), error message (2), resolution prompt
    // again (3). 1000 is above the 96–300 range, so it is refused and the question is asked again.
    dialogs.answerInput(true, "1000");
    dialogs.answerMessage(Dialogs::Ok);
    dialogs.answerInput(true, "200");
    press(window, QStringLiteral("Экспорт в JPEG"));
    ASSERT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(dialogs.calls().at(1).text, QStringLiteral("Разрешение, точек на дюйм (от 96 до 300):"));
    EXPECT_EQ(dialogs.calls().at(2).text, QStringLiteral("Разрешение — целое число от 96 до 300."));
    // Pages are numbered from 1 in the file names, one JPEG per page: two pages give `pages_1.jpg`
    // and `pages_2.jpg`.
    for (const char *page : {"pages_1.jpg", "pages_2.jpg"}) {
        const QImage image(data.dir.file(page));
        EXPECT_EQ(image.width(), 2339) << page;   // 297 mm at 200 dpi
        // 200 dpi is 200 / 0.0254 ≈ 7874 dots per metre.
        EXPECT_EQ(image.dotsPerMeterX(), 7874) << page;
    }
    EXPECT_FALSE(QFile::exists(data.dir.file("pages_3.jpg")));
}

// The quick export asks only the file name and writes in the format last used.
TEST(Preview, QuickExportUsesTheFormatLastUsed)
{
    ScopedScriptedDialogs dialogs;
    ReportData data;
    data.addOffers(3);
    PreviewWindow window(data.reports.saleListJob(data.sale()));
    // Quick export has to be switched on for this window; the sale list does not offer it.
    window.offerQuickExport();
    window.finishPreparing();
    dialogs.answerFile(data.dir.file("first.html"));
    // An HTML export sets the format that quick export reuses.
    press(window, QStringLiteral("Экспорт в HTML"));
    dialogs.clearCalls();
    dialogs.answerFile(data.dir.file("again"));
    press(window, QStringLiteral("Быстрый экспорт"));
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().at(0).what, QStringLiteral("save"));
    // The only dialog is the save dialog, and its filter is for HTML.
    EXPECT_TRUE(dialogs.calls().at(0).text.contains("*.html")) << dialogs.calls().at(0).text.toStdString();
    // The typed name "again" gets the ".html" extension from the remembered format.
    QFile again(data.dir.file("again.html"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("Всего предложений: 3"));
}

// The picture prints offer the quick export; the lists do not.
TEST(Preview, PicturePrintsOfferTheQuickExport)
{
    ReportData data;
    data.addOffers(3);
    auto commands = [](PreviewWindow *w) {
        QStringList texts;
        for (QAction *a : w->findChild<QToolBar *>("PreviewToolBar")->actions()) texts << a->text();
        // Each window is closed once its commands are read.
        w->close();
        return texts;
    };
    EXPECT_TRUE(commands(data.reports.PrintPicture(jpegPhoto(300, 200))).contains("Быстрый экспорт"));
    EXPECT_TRUE(commands(data.reports.PrintPictures({jpegPhoto(300, 200), jpegPhoto(200, 300)})).contains("Быстрый экспорт"));
    // The sale list opened through `ShowSaleList` lacks the command.
    EXPECT_FALSE(commands(data.reports.ShowSaleList(data.sale())).contains("Быстрый экспорт"));
}
