/*
 * Tests the card's input widgets on their own: integer and money edits that show zero as empty,
 * the date edit's parsing and its refusal of impossible dates, lookups that show names for keys
 * and words from a table, and the calculator both as an engine and as a dialog.
 * ScopedScriptedDialogs answers and records the message box in the date test; Lookups reads from a
 * TestDatabase file.
 */
#include "widgets/Calculator.h"
#include "widgets/DateEdit.h"
#include "widgets/Lookups.h"
#include "widgets/NumberEdits.h"
#include "data/Dataset.h"
#include "support/TestDatabase.h"
#include "platform/ScriptedDialogs.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(CardControls, NumberEditsReadZeroForEmptyAndShowZeroEmpty)
{
    IntegerEdit i;
    i.setValue(0);
    // Zero shows as an empty field; any text that is not a whole number reads back as 0.
    EXPECT_EQ(i.text(), "");
    i.setValue(1985);
    EXPECT_EQ(i.value(), 1985);
    for (const char *unreadable : {"", " ", "12a", "--"}) {
        i.setText(unreadable);
        EXPECT_EQ(i.value(), 0) << unreadable;
    }

    struct Case { const char *put, *shown, *read; };
    const Case cases[] = {
        {"28.555", "28,56", "28.56"},        // a tie rounds to even: 2855.5 -> 2856
        {"28.565", "28,56", "28.56"},
        {"1234567.5", "1 234 567,50", "1234567.5"},
        {"-0.004", "", "0"},
        {"0", "", "0"},
    };
    // Money keeps two decimals: 28.565 is 2856.5 hundredths and rounds to even as well, to 2856;
    // it is shown with a comma and spaced thousands and read back with a point, and -0.004 rounds
    // to zero and shows empty.
    DecimalEdit d;
    for (const Case &c : cases) {
        d.setValue(*Money::parse(c.put));
        EXPECT_EQ(d.text(), QString::fromUtf8(c.shown)) << c.put;
        EXPECT_EQ(d.value().toString(), c.read) << c.put;
    }
    // Typed text uses the comma; 12,345 reads back as 12.34, and unreadable text reads as zero.
    d.setText("12,345");
    EXPECT_EQ(d.value().toString(), "12.34");
    d.setText("abc");
    EXPECT_TRUE(d.value().isZero());
}

TEST(CardControls, DateEditZeroDateIsEmpty)
{
    DateEdit e;
    // The schema's zero date stands for no date: it shows empty and reads back the same.
    e.setDate(Schema::zeroDate());
    EXPECT_EQ(e.text(), "");
    EXPECT_EQ(e.date(), Schema::zeroDate());
    e.setDate(QDate(2006, 1, 9));
    EXPECT_EQ(e.text(), "09.01.2006");
    EXPECT_EQ(e.date(), QDate(2006, 1, 9));
    // 31.02 does not exist, so the input is invalid and date() falls back to the zero date.
    e.setText("31.02.2006");
    EXPECT_FALSE(e.isValidInput());
    EXPECT_EQ(e.date(), Schema::zeroDate());
}

// Digits typed without separators fill day, month and year; the short forms read as dates.
TEST(CardControls, DateEditTypedDigitsAndShortForms)
{
    DateEdit typed;
    // Eight digits typed in a row get their separators as they arrive.
    QTest::keyClicks(&typed, "01062027");
    EXPECT_EQ(typed.text(), "01.06.2027");
    EXPECT_EQ(typed.date(), QDate(2027, 6, 1));

    // Editing inside the date puts no separator back.
    typed.setCursorPosition(6);
    QTest::keyClick(&typed, Qt::Key_Backspace);
    EXPECT_EQ(typed.text(), "01.062027");
    EXPECT_EQ(typed.cursorPosition(), 5);

    // Forms without a year take the current year, so those dates are computed at run time; 27
    // reads as 2027, incomplete or impossible forms give no date, and empty text gives the zero
    // date.
    const int thisYear = QDate::currentDate().year();
    struct Case { const char *text; QDate date; };
    const Case cases[] = {
        {"010627", QDate(2027, 6, 1)},      {"1.6.27", QDate(2027, 6, 1)},
        {"1.6.2027", QDate(2027, 6, 1)},    {"01.06.", QDate(thisYear, 6, 1)},
        {"1.6", QDate(thisYear, 6, 1)},     {"0106", QDate(thisYear, 6, 1)},
        {"", Schema::zeroDate()},           {"31.02.2027", QDate()},
        {"01.06.202", QDate()},             {"0106202", QDate()},
        {"13.13.2027", QDate()},            {"01", QDate()},
    };
    for (const Case &c : cases) {
        const std::optional<QDate> d = DateEdit::parse(c.text);
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
}

// Leaving a date edit with an impossible date says so and brings the focus back.
TEST(CardControls, DateEditRefusesAnImpossibleDateOnLeaving)
{
    // Message boxes are answered by script and recorded, so no dialog blocks the test.
    ScopedScriptedDialogs dialogs;
    QWidget window;
    auto *date = new DateEdit(&window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(date);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    date->setFocus();
    // 3102 becomes 31.02, a date that no year has.
    QTest::keyClicks(date, "3102");
    // The answer is set before the focus moves, because leaving the edit raises the message.
    dialogs.answerMessage(Dialogs::Ok);
    next->setFocus(Qt::TabFocusReason);
    // The focus events are delivered here; afterwards exactly one message names 31.02 and the
    // focus is back in the date edit.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.calls()[0].text.contains("31.02")) << dialogs.calls()[0].text.toStdString();
    EXPECT_TRUE(date->hasFocus());

    // A valid short form is accepted on leaving, written out in full, and raises no second
    // message.
    date->setText("1.6.27");
    next->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(date->text(), "01.06.2027");
    EXPECT_EQ(dialogs.calls().size(), 1);
}

// Where the column is a count, a floor or an area, a minus cannot be typed.
TEST(CardControls, NegativeRefusedWhereAsked)
{
    IntegerEdit count, year;
    count.refuseNegative();
    DecimalEdit area;
    area.refuseNegative();
    // The minus is dropped as it is typed, leaving 12; year never calls refuseNegative and keeps
    // -12.
    for (QLineEdit *e : {static_cast<QLineEdit *>(&count), static_cast<QLineEdit *>(&area)}) {
        QTest::keyClicks(e, "-12");
        EXPECT_EQ(e->text(), "12");
    }
    QTest::keyClicks(&year, "-12");
    EXPECT_EQ(year.value(), -12);
}

TEST(CardControls, Lookups)
{
    TestDatabase db;
    db.exec("INSERT INTO SprKlient (IDKlient, NameKlient) VALUES (1, 'Иванов'), (2, 'Петров')");
    db.exec("INSERT INTO SprType (NameType) VALUES ('Дом'), ('Квартира')");
    Table clients(db.connection, "SprKlient"), types(db.connection, "SprType");
    clients.open();
    types.open();

    // setKey shows the name of the row with that key; 0 and a key that no row has both show empty
    // text.
    IdLookup klient;
    klient.setSource(&clients, "IDKlient", "NameKlient");
    klient.setKey(2);
    EXPECT_EQ(klient.currentText(), QStringLiteral("Петров"));
    klient.setKey(0);
    EXPECT_EQ(klient.currentText(), "");
    klient.setKey(7);                       // a deleted or unknown client shows nothing
    EXPECT_EQ(klient.currentText(), "");

    WordLookup type;
    type.setSource(&types, "NameType");
    // The list starts with an empty entry before the table's words.
    EXPECT_EQ(type.count(), 3);             // the empty text and two words
    type.setWord(QStringLiteral("Квартира"));
    types.append();
    types.fieldByName("NameType").setString(QStringLiteral("Участок"));
    types.post();
    // After a word is added to the table, reloading picks it up (4 entries) and keeps the chosen
    // word selected.
    type.reloadWords();                     // what a drop-down does each time
    EXPECT_EQ(type.count(), 4);
    EXPECT_EQ(type.word(), QStringLiteral("Квартира"));
    // A word missing from the list is still shown, so an old record keeps its value.
    type.setWord(QStringLiteral("Дача"));    // a word since removed from the list still shows
    EXPECT_EQ(type.word(), QStringLiteral("Дача"));
}

TEST(CardControls, Calculator)
{
    struct Case { const char *keys, *shown; };
    const Case cases[] = {
        {"12+3=", "15"}, {"2*3+4=", "10"}, {"1,5*2=", "3"}, {"7/0=", "Ошибка"}, {"7/0=C", "0"},
        {"9-12=", "-3"}, {"5S", "5"}, {"100/8=", "12,5"}, {"3+=", "6"},
    };
    for (const Case &c : cases) {
        CalculatorEngine e;
        // Characters map to engine calls: digits, the comma as decimal point, = to equals, C to
        // clear, S to memory store, and anything else to an operation; for example 3+= gives 6,
        // and 100/8 shows 12,5.
        for (const QChar k : QString::fromUtf8(c.keys)) {
            if (k.isDigit()) e.digit(k.digitValue());
            else if (k == ',') e.point();
            else if (k == '=') e.equals();
            else if (k == 'C') e.clear();
            else if (k == 'S') e.memoryStore();
            else e.operation(k);
        }
        EXPECT_EQ(e.display(), QString::fromUtf8(c.shown)) << c.keys;
    }
    // Storing 4 and then adding 4 to memory makes 8; clear leaves the memory intact, and recall
    // shows it.
    CalculatorEngine m;
    m.digit(4);
    m.memoryStore();
    m.memoryAdd();
    m.clear();
    m.memoryRecall();
    EXPECT_EQ(m.display(), "8");
}

// Every key of the calculator window reaches the calculator under a mouse click,
// typing works the same, and Esc closes the window.
TEST(CardControls, CalculatorWindowKeys)
{
    struct Case { const char *clicks, *shown; };
    const Case cases[] = {
        {"1 2 + 3 =", "15"}, {"4 5 6 ← * 2 =", "90"}, {"7 8 9 / 3 =", "263"}, {"1 , 5 * 2 =", "3"},
        {"9 - 2 ± =", "11"}, {"7 / 0 =", "Ошибка"}, {"7 / 0 = C", "0"}, {"5 CE 8", "8"},
        {"4 MS", "M  4"}, {"4 MS M+ C MR", "M  8"}, {"4 MS MC", "4"},
    };
    for (const Case &c : cases) {
        CalculatorDialog calculator;
        calculator.show();
        for (const QString &key : QString::fromUtf8(c.clicks).split(' ')) {
            QPushButton *button = nullptr;
            // Buttons are found by caption; the last match wins, and a caption with no button
            // fails the case.
            for (QPushButton *b : calculator.findChildren<QPushButton *>())
                if (b->text() == key) button = b;
            ASSERT_TRUE(button) << key.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // The cases cover backspace (456← is 45), sign change (9 - -2 = 11) and memory: a stored
        // value shows an M before the number, and MC takes the M away.
        EXPECT_EQ(calculator.findChild<QLineEdit *>("Display")->text(), QString::fromUtf8(c.shown)) << c.clicks;
    }
    CalculatorDialog calculator;
    calculator.show();
    // Typing works like clicking: Backspace removes the 4, so 12,5*2 followed by Return gives 25.
    QTest::keyClicks(&calculator, "12,5*4");
    QTest::keyClick(&calculator, Qt::Key_Backspace);
    QTest::keyClick(&calculator, '2');
    QTest::keyClick(&calculator, Qt::Key_Return);
    EXPECT_EQ(calculator.findChild<QLineEdit *>("Display")->text(), "25");
    EXPECT_TRUE(calculator.isVisible());
    // Esc hides the dialog.
    QTest::keyClick(&calculator, Qt::Key_Escape);
    EXPECT_FALSE(calculator.isVisible());
}
