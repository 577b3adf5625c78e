/*
 * Tests the rate directory form and the current-rate window, each test on a fresh RateForms
 * fixture that builds both forms. Rows go straight into SprUE in their stored integer units, and
 * the one with the highest IDUE is read back. UpdatePeremenKurs sets the PeremenKursUSD and
 * PeremenKursEURO globals and the current-rate window's texts from the latest date. Message and
 * input answers are queued on the fixture's dialogs before the action that asks, and answerModal's
 * callback runs while a modal window is open. Tests that add through N1Click check dates with
 * stampedThatDay, since a click may run past midnight.
 */
#include "currency/CurrentRates.h"
#include "currency/SprUE.h"
#include "currency/TecKursUE.h"
#include "support/ProgramForms.h"
#include "widgets/DBGrid.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RateForms : ProgramForms {
    TFSprUE *w = make(FSprUE);
    TFTecKursUE *current = make(FTecKursUE);
    Table &rates() { return DMDomlar->table("ADOTSprUE"); }
    void addRow(const char *date, const char *dollar, const char *euro)
    {
        // Money::parse(...)->units() gives the stored integer with four decimal places, so "35.5"
        // becomes 355000 and "28.1234" becomes 281234; a null rate is written as SQL NULL.
        auto units = [](const char *rate) { return rate ? QString::number(Money::parse(rate)->units()) : QStringLiteral("NULL"); };
        exec(QStringLiteral("INSERT INTO SprUE (UEDate, Dollar, EURO) VALUES ('%1', %2, %3)").arg(date, units(dollar), units(euro)),
             "ADOTSprUE");
    }
    QString latestStored()
    {
        // Date and both rates are joined by spaces so a test can split them into three parts; the
        // order is by IDUE, not UEDate, so this is the last row entered rather than the latest
        // date.
        return stored("SELECT UEDate || ' ' || Dollar || ' ' || EURO FROM SprUE ORDER BY IDUE DESC").toString();
    }
};

// ISO form (yyyy-MM-dd), the same form addRow writes UEDate in and the SQL below compares it in.
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// An action stamps the day it ran: `before` (taken just before it) or, across midnight, today.
bool stampedThatDay(const QString &date, const QString &before) { return date == before || date == today(); }

} // namespace

TEST(SprUE, EmptyTableRefreshAndAdd)
{
    RateForms f;
    // Nonzero values are set first, so the checks below prove that a refresh on an empty table
    // resets both globals to an empty Money.
    PeremenKursUSD = PeremenKursEURO = Money::fromInteger(5);
    f.w->UpdatePeremenKurs();
    EXPECT_EQ(PeremenKursUSD, Money());
    EXPECT_EQ(PeremenKursEURO, Money());
    EXPECT_EQ(f.current->dateText(), QString());
    const QString before = today();
    f.w->N1Click();
    const QStringList latest = f.latestStored().split(' ');
    ASSERT_EQ(latest.size(), 3);
    EXPECT_TRUE(stampedThatDay(latest[0], before));
    // With no row to copy, both rates fall back to 1.0000, stored as 10000 units.
    EXPECT_EQ(latest.mid(1), QStringList({"10000", "10000"}));
}

// Each rate is copied when above zero, else 1.0000; two adds on a day give two rows.
TEST(SprUE, AddCopiesTheLatestRates)
{
    // Trace of the first case: dollar "0" is not above zero, so 10000 is stored, and euro 35.5 is
    // copied as 355000; "-1" also falls back to 10000.
    const struct { const char *dollar, *euro; long long storedDollar, storedEuro; } cases[] = {
        {"0", "35.5", 10000, 355000},
        {"28.1234", "0", 281234, 10000},
        {"-1", "36", 10000, 360000},
    };
    for (const auto &c : cases) {
        RateForms f;
        // The 2006 row is entered between two older ones, so the copy must follow the latest
        // UEDate, not the last entry.
        f.addRow("2005-01-10", "99", "99");
        f.addRow("2006-01-09", c.dollar, c.euro);
        f.addRow("2005-06-01", "77", "77");
        const QString before = today();
        f.w->N1Click();
        f.w->N1Click();
        const QStringList latest = f.latestStored().split(' ');
        ASSERT_EQ(latest.size(), 3);
        EXPECT_TRUE(stampedThatDay(latest[0], before)) << latest[0].toStdString();
        EXPECT_EQ(latest.mid(1), QStringList({QString::number(c.storedDollar), QString::number(c.storedEuro)}));
        // Counting the rows dated from `before` onward shows that each click added a row and
        // neither replaced the other.
        EXPECT_EQ(f.stored("SELECT Count(*) FROM SprUE WHERE UEDate >= '" + before + "'").toInt(), 2);
        EXPECT_TRUE(stampedThatDay(f.rates().fieldByName("UEDate").asDate().toString(Qt::ISODate), before));
    }
}

// The latest date gives the current rates whatever the order of entry; of
// several rows of that date the last entered.
TEST(SprUE, LatestDateWins)
{
    // The expected texts use a decimal comma and a no-break space between thousands (1234.5 is
    // shown as 1 234,5000); in the third case two rows share the latest date, and 29.25, entered
    // later, wins.
    const struct { std::vector<std::array<const char *, 3>> rows; const char *usd, *eur, *date; } cases[] = {
        {{{"2006-01-10", "28", "34"}, {"2006-01-09", "27", "33"}}, "28,0000", "34,0000", "10.01.2006"},
        {{{"2006-01-09", "27", "33"}, {"2006-01-11", "1234.5", "0"}, {"2006-01-10", "28", "34"}},
         "1\u00a0234,5000", "0,0000", "11.01.2006"},
        {{{"2006-01-11", "28", "34"}, {"2006-01-11", "29.25", "35.1"}, {"2006-01-02", "1", "1"}},
         "29,2500", "35,1000", "11.01.2006"},
        // a row without a rate (a download that did not get it) keeps the one before
        {{{"2006-01-10", "28", "34"}, {"2006-01-11", nullptr, "35"}}, "28,0000", "35,0000", "11.01.2006"},
    };
    for (const auto &c : cases) {
        RateForms f;
        for (const auto &r : c.rows) f.addRow(r[0], r[1], r[2]);
        f.w->UpdatePeremenKurs();
        EXPECT_EQ(f.current->usdText(), QString::fromUtf8(c.usd));
        EXPECT_EQ(f.current->eurText(), QString::fromUtf8(c.eur));
        EXPECT_EQ(f.current->dateText(), QString::fromUtf8(c.date));
        // Money::parse reads back the window's own formatted text, so the global and the display
        // must agree.
        EXPECT_EQ(PeremenKursUSD, *Money::parse(QString::fromUtf8(c.usd)));
    }
}

TEST(SprUE, DeleteAsksAndRefreshTakesTheNextLatest)
{
    RateForms f;
    f.addRow("2006-01-09", "27", "33");
    f.addRow("2006-01-10", "28", "34");
    f.w->UpdatePeremenKurs();
    f.dialogs.answerMessage(Dialogs::Yes);
    f.w->N3Click();
    EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("Удалить?"));
    // Deleting does not refresh: the global keeps the deleted row's rate until UpdatePeremenKurs
    // runs again.
    EXPECT_EQ(PeremenKursUSD, Money::fromInteger(28));   // until the next refresh
    f.w->UpdatePeremenKurs();
    EXPECT_EQ(PeremenKursUSD, Money::fromInteger(27));
    f.dialogs.answerMessage(Dialogs::Yes);
    f.w->N3Click();
    f.dialogs.clearCalls();
    f.dialogs.answerMessage(Dialogs::Ok);
    // Both rows are gone, so this delete finds nothing; clearCalls above leaves only this click's
    // calls to count.
    f.w->N3Click();   // an empty table: only a message
    ASSERT_EQ(f.dialogs.calls().size(), 1);
    EXPECT_EQ(f.dialogs.calls().at(0).title, QStringLiteral("Информация"));
}

// Enter changes the focused cell; text or a negative rate is refused and the row keeps its value.
TEST(SprUE, EnterEditsTheCurrentCell)
{
    RateForms f;
    f.addRow("2006-01-09", "27", "33");
    f.w->UpdatePeremenKurs();
    DBGrid *grid = f.w->grid();
    // The cases run in order on the same row, so each expected row carries the earlier accepted
    // edits; a refused entry, such as the nonexistent 31.02.2006, leaves the row as it was.
    const struct { int column; const char *typed; bool refused; const char *stored; } cases[] = {
        {1, "28,5", false, "2006-01-09 285000 330000"},
        {1, "много", true, "2006-01-09 285000 330000"},
        {2, "-3", true, "2006-01-09 285000 330000"},
        {2, "35.1234", false, "2006-01-09 285000 351234"},
        {0, "31.02.2006", true, "2006-01-09 285000 351234"},
        {0, "10.01.2006", false, "2006-01-10 285000 351234"},
    };
    for (const auto &c : cases) {
        grid->setCurrentIndex(grid->model()->index(0, c.column));
        f.dialogs.answerInput(true, QString::fromUtf8(c.typed));
        // A refused value shows a message, answered Ok; allAnswered then checks that every queued
        // answer was used.
        if (c.refused) f.dialogs.answerMessage(Dialogs::Ok);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_TRUE(f.dialogs.allAnswered()) << c.typed;
        EXPECT_EQ(f.latestStored(), QString::fromUtf8(c.stored)) << c.typed;
    }
}

TEST(SprUE, ArrowKeysNeverMakeARow)
{
    RateForms f;
    f.addRow("2006-01-09", "27", "33");
    f.addRow("2006-01-10", "28", "34");
    DBGrid *grid = f.w->grid();
    f.w->UpdatePeremenKurs();
    // Four moves down on two rows pass the last record; the record count, the Browse state and the
    // database count show that no append was started.
    for (int i = 0; i < 4; ++i) QTest::keyClick(grid, Qt::Key_Down);
    for (int i = 0; i < 4; ++i) QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(f.rates().recordCount(), 2);
    EXPECT_EQ(f.rates().state(), Dataset::State::Browse);
    EXPECT_EQ(f.stored("SELECT Count(*) FROM SprUE").toInt(), 2);
    EXPECT_EQ(f.rates().recNo(), 0);
}

TEST(SprUE, WindowTexts)
{
    RateForms f;
    f.w->UpdatePeremenKurs();
    const auto *model = f.w->grid()->datasetModel();
    QStringList titles;
    // Each column's title is followed by its display format after a space; the date column has no
    // format, hence the trailing space in "Дата ".
    for (const GridColumn &c : model->columns()) titles << c.title + " " + c.format;
    EXPECT_EQ(titles, QStringList({"Дата ", "КУРС|$ 0.0000", "КУРС|EUR 0.0000"}));
    EXPECT_EQ(f.w->windowTitle(), QStringLiteral("Справочник курсов валют"));
    QStringList menu;
    for (QAction *a : f.w->findChildren<QAction *>())
        if (!a->text().isEmpty()) menu << a->text() + (a->isEnabled() ? "" : "(-)");
    EXPECT_EQ(menu, QStringList({"Добавить", "Интернет", "Удалить"}));
}

// The current-rate window's button opens the directory and refreshes on its close.
TEST(TecKursUE, ButtonOpensDirectoryAndRefreshes)
{
    RateForms f;
    f.w->UpdatePeremenKurs();
    // The callback inserts the row while the directory is modal, so the refresh on its close must
    // pick it up.
    f.answerModal([&](QDialog *) { f.addRow("2006-01-09", "27", "33"); });
    f.current->BitBtn1Click();
    EXPECT_EQ(PeremenKursEURO, Money::fromInteger(33));
    EXPECT_EQ(f.current->dateText(), QStringLiteral("09.01.2006"));
    EXPECT_TRUE(f.current->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.current->windowTitle(), QStringLiteral("Курс валют"));
    f.current->ShowWindow();
    QApplication::setActiveWindow(f.current);
    // Focus given to the rate field ends on BitBtn1, so the field does not keep keyboard focus.
    f.current->findChild<QLineEdit *>("EditUSD")->setFocus();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
}

// A click on the shown window's button: the directory opens, and the rates it leaves
// are shown on its close. When the rates cannot be read (no open database) the
// failure is reported and the window keeps what it showed.
TEST(TecKursUE, ClickOpensDirectoryAndShowsItsRates)
{
    RateForms f;
    f.w->UpdatePeremenKurs();
    f.current->ShowWindow();
    auto *button = f.current->findChild<QPushButton *>("BitBtn1");
    f.answerModal([&](QDialog *) { f.addRow("2006-01-09", "27", "33"); });
    QTest::mouseClick(button, Qt::LeftButton);
    // The last recorded dialog is the modal directory itself, recorded with the title FSprUE.
    EXPECT_EQ(f.dialogs.calls().last().title, QStringLiteral("FSprUE"));
    EXPECT_EQ(f.current->dateText(), QStringLiteral("09.01.2006"));
    EXPECT_EQ(f.current->usdText(), QStringLiteral("27,0000"));
    EXPECT_EQ(f.current->eurText(), QStringLiteral("33,0000"));

    // Closing the rates table inside the modal makes the refresh on close fail; the Ok answer is
    // queued for the error box it shows.
    f.answerModal([&](QDialog *) { f.rates().close(); });
    f.dialogs.answerMessage(Dialogs::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.calls().last().title, QStringLiteral("Ошибка"));
    EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("База данных не открыта: данные недоступны."));
    EXPECT_EQ(f.current->dateText(), QStringLiteral("09.01.2006"));
    EXPECT_TRUE(f.current->isVisible());
    EXPECT_TRUE(f.dialogs.allAnswered());
    // ShowWindow left the window visible; hiding it ends the test with no window shown.
    f.current->hide();
}
