/*
 * Tests the register window FBaza, set up by the RegisterForms fixture (ProgramForms in the last
 * test) with an offers (sale) half and a demands (spros) half, each with its own grid and dataset.
 * The tests act as a user would: clicking header titles, focusing cells, ticking the filter check
 * boxes and pressing tool buttons. They then check the datasets behind the grids (sort, filter
 * text, row order through columnInts) and the messages recorded by the fixture's dialogs stub,
 * whose answer is queued before the click that asks. Other tests cover band colours, splitter
 * widths per view, the view surviving hide and show, and screen-reader actions and cell objects.
 */
#include "RegisterForms.h"
#include "support/ProgramForms.h"
#include "register/Baza.h"
#include "register/RegisterHalf.h"
#include "widgets/DBGrid.h"
#include "report/ui/PreviewWindow.h"
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

template <typename T>
T *child(const QString &name)
{
    // A missing widget records a failure naming it and still returns null to the caller.
    T *w = FBaza->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Clicks a column title the way the user does.
void clickTitle(DBGrid &grid, int logical)
{
    QHeaderView *header = grid.horizontalHeader();
    // Scrolling the column to the centre first makes its title visible, so the computed point
    // falls on it. With the section at viewport x 300 and 80 wide, the click lands at x 340, 4
    // pixels above the header's bottom.
    grid.scrollTo(grid.model()->index(0, logical), QAbstractItemView::PositionAtCenter);
    const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, header->height() - 4);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Puts the focused cell on the row holding key in the given column.
void focusCell(DBGrid &grid, const QString &keyField, int key, int logical)
{
    // ASSERT in a void helper only returns from the helper; the calling test carries on. The
    // located recNo() is used directly as the model row.
    ASSERT_TRUE(grid.dataset()->locate(keyField, key));
    grid.setCurrentIndex(grid.model()->index(grid.dataset()->recNo(), logical));
    ASSERT_EQ(grid.selectedColumn(), logical);
}

// Runs queued layout and resize events, so the widths read next come from the settled splitter.
void settle() { QCoreApplication::processEvents(); }

} // namespace

TEST(Baza, WindowBandsAndControls)
{
    RegisterForms f;
    EXPECT_EQ(FBaza->objectName(), "FBaza");
    EXPECT_EQ(FBaza->windowTitle(), "База учета заявок");
    EXPECT_EQ(FBaza->size(), QSize(828, 552));
    EXPECT_EQ(child<QLabel>("LShow")->text(), "ПОКАЗАТЬ ->");
    EXPECT_EQ(child<QLabel>("LShow")->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    struct Band { const char *name, *text; QColor back; };
    for (const Band &b : {Band{"LHeaderSale", " Продажа", QColor(255, 179, 102)},
                          Band{"LHeaderSpros", " Покупка", QColor(255, 179, 102)},
                          Band{"LSubHeaderSale", "Заявки на продажу (обмен) недвижимости", RegisterHalf::desktopColour()},
                          Band{"LSubHeaderSpros", "Заявки на приобретение недвижимости", RegisterHalf::desktopColour()}}) {
        QLabel *label = child<QLabel>(b.name);
        EXPECT_EQ(label->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(label->palette().color(QPalette::Window), b.back);
        EXPECT_TRUE(label->font().bold());
    }
    EXPECT_EQ(child<QCheckBox>("CBFilterSale")->text(), "Выбрать по значению в колонке \"ПРЕДЛОЖЕНИЙ\"");
    EXPECT_EQ(child<QCheckBox>("CBFilterSpros")->text(), "Выбрать по значению в колонке \"СПРОСА\"");
    QStringList texts;
    for (const char *name : {"BAddSale", "BOpenSale", "BDeleteSale", "BSelectColSale", "BSearchSale", "BDocumentSale"})
        texts << child<QToolButton>(name)->text();
    EXPECT_EQ(texts, QStringList({"Добавить", "Открыть", "Удалить", "Выбор", "Поиск", "Документ"}));
    // Both halves is the view the window starts in.
    EXPECT_TRUE(child<QToolButton>("SBSaleSpros")->isChecked());
    EXPECT_EQ(FBaza->saleGrid()->objectName(), "DBGridEh1");
    EXPECT_EQ(FBaza->sprosGrid()->objectName(), "DBGridEh2");
    EXPECT_EQ(FBaza->saleGrid()->dataset(), &f.sale());
    EXPECT_EQ(FBaza->sprosGrid()->dataset(), &f.spros());
}

TEST(Baza, ClosingHides)
{
    RegisterForms f;
    // QPointer turns null if the window is deleted; flushing deferred deletes after close() would
    // expose a deleteLater.
    const QPointer<TFBaza> window(FBaza);
    FBaza->showRegister();
    EXPECT_TRUE(FBaza->isVisible());
    EXPECT_TRUE(FBaza->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.isNull());   // hidden, never destroyed
    EXPECT_FALSE(window->isVisible());
}

TEST(Baza, SortingByPriceTwiceAndLookupTitlesNotClickable)
{
    RegisterForms f;
    FBaza->show();
    DBGrid &grid = *FBaza->saleGrid();
    clickTitle(grid, columnOf(grid, "Price"));
    EXPECT_EQ(f.sale().sort(), QStringList{"Price"});
    const QList<int> sorted = columnInts(f.sale(), "IDBazaSale");
    EXPECT_EQ(sorted.mid(0, 2), QList<int>({5, 2}));   // no price at all comes first
    QList<qint64> prices;
    // Starts at row 1, skipping the first row, which has no price.
    for (int r = 1; r < f.sale().recordCount(); ++r)
        prices << f.sale().value(r, f.sale().fieldIndex("Price")).value<Money>().units();
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
    // A second click on the same title keeps the ascending order instead of reversing it, and the
    // current record stays at 3.
    f.sale().setRecNo(3);
    clickTitle(grid, columnOf(grid, "Price"));
    EXPECT_EQ(columnInts(f.sale(), "IDBazaSale"), sorted);
    EXPECT_EQ(f.sale().recNo(), 3);

    // Clicking the NewNameTown title leaves the sort alone, while NameType replaces Price, so the
    // sort holds one field.
    clickTitle(grid, columnOf(grid, "NewNameTown"));
    EXPECT_EQ(f.sale().sort(), QStringList{"Price"});
    clickTitle(grid, columnOf(grid, "NameType"));
    EXPECT_EQ(f.sale().sort(), QStringList{"NameType"});
}

TEST(Baza, CellValueFilter)
{
    struct Case {
        const char *field;
        int row;                 // the offer whose cell is focused
        const char *expression;
        const char *title;
        QList<int> shown;
    };
    // The expression quotes the cell's stored text and doubles single quotes: offer 3's type Кв.
    // 'люкс' becomes 'Кв. ''люкс'''. An empty cell filters on '', Price uses the stored 900000.5,
    // and the last case matches no rows.
    const Case cases[] = {
        {"NameType", 1, "NameType='Квартира'", "Тип объекта", {1, 6}},
        {"NameType", 4, "NameType=''", "Тип объекта", {4}},
        {"NameType", 3, "NameType='Кв. ''люкс'''", "Тип объекта", {3}},
        {"Price", 1, "Price='1500000'", "Цена", {1, 4}},
        {"Price", 2, "Price='900000.5'", "Цена", {2}},
        {"Level", 6, "Level='3'", "Этаж|№", {1, 6}},
        {"NewNameTown", 2, "NewNameTown='Тверь'", "Город", {2, 4, 6}},
        {"NameMatHome", 5, "NameMatHome=''", "Мат.дом", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // A fresh fixture per case, so each filter starts from unfiltered data.
        RegisterForms f;
        FBaza->show();
        DBGrid &grid = *FBaza->saleGrid();
        focusCell(grid, "IDBazaSale", c.row, columnOf(grid, c.field));
        const QString cellText = grid.currentText(columnOf(grid, c.field));
        // Queued before the click, because the information message comes up during it.
        f.dialogs.answerMessage(Dialogs::Ok);
        child<QCheckBox>("CBFilterSale")->click();
        EXPECT_EQ(f.sale().filterText(), QString::fromUtf8(c.expression));
        EXPECT_TRUE(f.sale().filtered());
        ASSERT_EQ(f.dialogs.calls().size(), 1);
        EXPECT_EQ(f.dialogs.calls()[0].title, "Информация");
        EXPECT_EQ(f.dialogs.calls()[0].text,
                  "Выбрать только те заявки в предложениях у которых " + QString::fromUtf8(c.title) + " " + cellText);
        EXPECT_EQ(columnInts(f.sale(), "IDBazaSale"), c.shown);
    }
}

TEST(Baza, FilterShowsTheCellAsShownAndUntickingBringsAllRowsBackInSort)
{
    RegisterForms f;
    FBaza->show();
    DBGrid &grid = *FBaza->saleGrid();
    // Sorted first, so the rows after unticking can be checked against this order.
    clickTitle(grid, columnOf(grid, "KolRoom"));
    const QList<int> sorted = columnInts(f.sale(), "IDBazaSale");
    focusCell(grid, "IDBazaSale", 2, columnOf(grid, "Price"));
    f.dialogs.answerMessage(Dialogs::Ok);
    child<QCheckBox>("CBFilterSale")->click();
    EXPECT_EQ(f.dialogs.calls()[0].text.section("Цена ", 1), grid.currentText(columnOf(grid, "Price")));
    EXPECT_NE(grid.currentText(columnOf(grid, "Price")), "900000.5");   // the grid's own form, not the stored text

    // The filter is fixed when the box is ticked; moving the focus afterwards doesn't change it.
    focusCell(grid, "IDBazaSale", 2, columnOf(grid, "NameType"));   // moving changes nothing
    EXPECT_EQ(f.sale().filterText(), "Price='900000.5'");
    // Unticking removes the filter without another message and brings back every row in KolRoom
    // order.
    child<QCheckBox>("CBFilterSale")->click();
    EXPECT_FALSE(f.sale().filtered());
    EXPECT_EQ(columnInts(f.sale(), "IDBazaSale"), sorted);
    EXPECT_EQ(f.dialogs.calls().size(), 1);
}

TEST(Baza, DemandsFilterMessage)
{
    RegisterForms f;
    FBaza->show();
    DBGrid &grid = *FBaza->sprosGrid();
    // Column 2, whose field the expression shows is KolRoomMax. Demand 3's cell gives
    // KolRoomMax='3', which keeps only demand 3, and the offers stay unfiltered.
    focusCell(grid, "IDBazaSpros", 3, 2);
    f.dialogs.answerMessage(Dialogs::Ok);
    child<QCheckBox>("CBFilterSpros")->click();
    EXPECT_EQ(f.spros().filterText(), "KolRoomMax='3'");
    EXPECT_EQ(f.dialogs.calls()[0].text, "Выбрать только те заявки в спросе у которых Комнат|До 3");
    EXPECT_EQ(columnInts(f.spros(), "IDBazaSpros"), QList<int>{3});
    EXPECT_FALSE(f.sale().filtered());
}

TEST(Baza, ViewsAndTheWidthRule)
{
    RegisterForms f;
    FBaza->show();
    RegisterHalf *sale = FBaza->saleHalf();
    RegisterHalf *spros = FBaza->sprosHalf();
    auto *splitter = child<QSplitter>("Splitter1");
    settle();
    // Each half is half the window less 2: 828/2-2 = 412, and 498 at a width of 1000.
    EXPECT_EQ(sale->width(), 828 / 2 - 2);
    FBaza->resize(1000, 600);
    settle();
    EXPECT_EQ(sale->width(), 1000 / 2 - 2);
    EXPECT_TRUE(spros->isVisible());
    EXPECT_EQ(sale->width() + splitter->handleWidth() + spros->width(), splitter->width());

    child<QToolButton>("SBSpros")->click();
    EXPECT_EQ(FBaza->view(), TFBaza::View::SprosOnly);
    // Resized while the offers half is hidden; after going back to both, the offers half is
    // 1101/2-2 = 548 by integer division.
    FBaza->resize(1101, 600);
    settle();
    EXPECT_FALSE(sale->isVisible());
    EXPECT_EQ(spros->width(), splitter->width());

    child<QToolButton>("SBSale")->click();
    EXPECT_FALSE(spros->isVisible());
    EXPECT_EQ(sale->width(), splitter->width());

    // close() only hides the window, as ClosingHides shows, so the chosen view is kept.
    FBaza->close();   // the view survives hiding and showing
    FBaza->show();
    EXPECT_TRUE(child<QToolButton>("SBSale")->isChecked());
    EXPECT_FALSE(spros->isVisible());

    child<QToolButton>("SBSaleSpros")->click();
    settle();
    EXPECT_TRUE(spros->isVisible());
    EXPECT_EQ(sale->width(), 1101 / 2 - 2);
}

// A screen reader's action on a view button (it checks the button without a click) chooses the
// view just as a click does, and leaves one button down.
TEST(Baza, ViewButtonsChooseTheViewByActionAndByClick)
{
    RegisterForms f;
    FBaza->show();
    struct Case { const char *button; TFBaza::View view; bool saleShown, sprosShown; };
    const Case cases[] = {
        {"SBSale", TFBaza::View::SaleOnly, true, false},
        {"SBSpros", TFBaza::View::SprosOnly, false, true},
        {"SBSaleSpros", TFBaza::View::Both, true, true},
    };
    // Each case starts from the view the previous one left, so the three buttons in turn switch
    // into every view from another one, first by action, then by click.
    for (const bool byAction : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.button) + (byAction ? " by action" : " by click"));
            QToolButton *button = child<QToolButton>(c.button);
            if (byAction) {
                QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
                ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                // The toggle action checks the button without a click, so choosing the view has to
                // follow the checked state.
                actions->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                button->click();
            }
            EXPECT_EQ(FBaza->view(), c.view);
            EXPECT_EQ(FBaza->saleHalf()->isVisible(), c.saleShown);
            EXPECT_EQ(FBaza->sprosHalf()->isVisible(), c.sprosShown);
            int down = 0;
            for (const Case &other : cases) down += child<QToolButton>(other.button)->isChecked() ? 1 : 0;
            EXPECT_EQ(down, 1);
        }
}

// With a screen reader holding every cell of the offers grid, deleting an offer removes that one
// row from the grid's model (no reset that would drop and rebuild every cell), and the cells the
// reader holds below it move up with their rows.
TEST(Baza, DeletingAnOfferUnderAScreenReaderRemovesOneRow)
{
    RegisterForms f;
    FBaza->show();
    DBGrid &grid = *FBaza->saleGrid();
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    ASSERT_EQ(table->rowCount(), 6);
    // Every cell is asked for, so the accessibility layer holds an object for each cell, as a
    // reader over the whole table would; only column 0's are kept.
    std::vector<QAccessibleInterface *> firstCells;   // the number column, as the reader read it
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface *cell = table->cellAt(r, c);
            if (c == 0) firstCells.push_back(cell);
        }
    // Row 3 shows number 4; offer 3 sits in row 2, so deleting it should move this cell object up
    // to row 2 with its text unchanged.
    ASSERT_EQ(firstCells[3]->text(QAccessible::Name), "4");

    QSignalSpy removed(grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    focusCell(grid, "IDBazaSale", 3, 0);
    f.dialogs.answerMessage(Dialogs::Yes);
    child<QToolButton>("BDeleteSale")->click();
    EXPECT_EQ(f.dialogs.calls().at(0).text, "Удалить предложение?");
    ASSERT_EQ(removed.size(), 1);
    // The rowsRemoved arguments are parent, first and last: exactly one row, at index 2.
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(table->rowCount(), 5);
    EXPECT_EQ(firstCells[3]->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(firstCells[3]->text(QAccessible::Name), "4");
}

namespace {
PreviewWindow *shownPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<PreviewWindow *>(w); p && p->isVisible()) return p;
    return nullptr;
}
} // namespace

// "Документ" previews the list the grid shows; "Поиск" opens the half's search window modally.
TEST(Baza, DocumentButtonsPreviewTheirList)
{
    ProgramForms f;   // the program wires the buttons to the reports and the search windows
    for (const char *suffix : {"Sale", "Spros"}) {
        QString shown;
        // The stub is given the window instead of running it modally; its object name shows which
        // search window the button opened.
        f.dialogs.answerModal([&](QWidget *w) {
            shown = w->objectName();
            return 0;
        });
        child<QToolButton>(QStringLiteral("BSearch") + suffix)->click();
        EXPECT_EQ(shown, QStringLiteral("FSearchFor") + suffix);
        child<QToolButton>(QStringLiteral("BDocument") + suffix)->click();
        PreviewWindow *preview = shownPreview();
        ASSERT_NE(preview, nullptr) << suffix;
        EXPECT_TRUE(preview->windowTitle().startsWith(QStringLiteral("Предварительный просмотр"))) << suffix;
        // Closed so it isn't visible when the next half's preview is looked for; the flush deletes
        // it if closing scheduled a deletion.
        preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
