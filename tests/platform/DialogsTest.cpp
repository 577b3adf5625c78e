/*
 * Tests both sides of the Dialogs interface. QtDialogs shows real Qt dialogs with Russian titles
 * and buttons, and ScriptedDialogs answers from queues the test fills while recording each call.
 * The QtDialogs tests block in a modal call while a zero-delay single shot or a polling timer
 * finds the dialog shown and closes it, which lets the call return. Also checked are how file
 * filters are turned into Qt filters and extensions, and how scoped scripted dialogs install
 * themselves and restore the previous ones.
 */
#include "platform/AppError.h"
#include "platform/QtDialogs.h"
#include "support/QtPrinters.h"
#include "platform/ScriptedDialogs.h"
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// A saved file's name gets the filter's first extension when it has none.
TEST(Dialogs, WithExtensionAddsTheFiltersOne)
{
    // A path with no extension gets the first filter's extension, even when a dot in a folder name
    // comes earlier; any existing extension is kept; a mask with no extension or an empty path
    // adds nothing.
    const char *const cases[][3] = {
        {"/tmp/otchet1", "Подготовленный отчёт|*.rkp", "/tmp/otchet1.rkp"},
        {"/tmp/otchet1.rkp", "Подготовленный отчёт|*.rkp", "/tmp/otchet1.rkp"},
        {"/tmp/otchet1.pdf", "Подготовленный отчёт|*.rkp", "/tmp/otchet1.pdf"},
        {"/tmp/v1.2/otchet", "Файлы PDF|*.pdf|Все файлы|*.*", "/tmp/v1.2/otchet.pdf"},
        {"/tmp/otchet", "Все файлы|*", "/tmp/otchet"},
        {"", "Файлы PDF|*.pdf", ""},
    };
    for (const auto &[path, filter, expected] : cases)
        EXPECT_EQ(Dialogs::withExtension(QString::fromUtf8(path), QString::fromUtf8(filter)), QString::fromUtf8(expected))
            << path;
}

// The page-setup dialog opens showing the layout given, a landscape page with its margins
// included, and gives it back as it was when accepted unchanged.
TEST(QtDialogs, PageSetupOpensShowingTheLayoutGiven)
{
    QtDialogs dialogs;
    const QPageLayout given(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                            QPageLayout::Millimeter);
    QPageLayout layout = given;
    // The zero-delay shot runs once the dialog's own event loop has started, so the active modal
    // widget is the dialog under test.
    QTimer::singleShot(0, [] {
        auto *shown = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Параметры страницы"));
        shown->accept();
    });
    // Accepted unchanged, the dialog reports true and gives back the same page size, orientation
    // and margins.
    ASSERT_TRUE(dialogs.pageSetup(layout));
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
}

TEST(QtDialogs, ConvertsDelphiFiltersToQtFilters)
{
    // Label and mask pairs separated by "|" become "label (mask)" joined by ";;". Semicolons
    // between masks become spaces, a label without a mask gets (*), and an empty filter stays
    // empty.
    const QPair<QString, QString> cases[] = {
        {"Файлы данных (mde)|*.mde", "Файлы данных (mde) (*.mde)"},
        {"Текст|*.txt|Все файлы|*.*", "Текст (*.txt);;Все файлы (*.*)"},
        {"Картинки|*.bmp;*.jpg; *.png", "Картинки (*.bmp *.jpg *.png)"},
        {"Без маски", "Без маски (*)"},
        {"", ""},
    };
    for (const auto &[delphi, qt] : cases)
        EXPECT_EQ(QtDialogs::qtFilter(delphi), qt) << delphi.toStdString();
}

namespace {

// Runs action on the message box as soon as the dialogs under test show it.
void onMessageBox(const std::function<void(QMessageBox *)> &action)
{
    // The timer lives on the heap and polls every 10 ms, because the box appears only inside the
    // blocking message call.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Only a visible box counts.
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                // The timer is stopped before action runs, so the action runs once; deleteLater
                // defers the deletion because this code is running inside the timer's own slot.
                timer->deleteLater();
                timer->stop();
                action(box);
                return;
            }
        }
    });
    timer->start(10);
}

QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    // Buttons are found by their Russian label; the result is null when no button has that label.
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

} // namespace

TEST(QtDialogs, MessageBoxHasRussianButtonsAndMapsTheAnswer)
{
    using B = Dialogs::Buttons;
    struct Case { B buttons; QStringList labels; const char *press; int expected; };
    // Escape gives Cancel when a cancel button is offered and No for the Yes and No buttons.
    const Case cases[] = {
        {B::YesNoCancel, {"Да", "Нет", "Отменить"}, "Нет", Dialogs::No},
        {B::YesNoCancel, {"Да", "Нет", "Отменить"}, "Esc", Dialogs::Cancel},
        {B::YesNo, {"Да", "Нет"}, "Да", Dialogs::Yes},
        {B::YesNo, {"Да", "Нет"}, "Esc", Dialogs::No},
        {B::Ok, {"OK"}, "OK", Dialogs::Ok},
    };
    QtDialogs dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        QString title;
        QStringList labels;
        onMessageBox([&](QMessageBox *box) {
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                labels << b->text();
            if (QString(c.press) == "Esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QPushButton *b = buttonWithText(box, c.press))
                b->click();
            else
                box->done(0);   // let the test fail instead of hanging
        });
        EXPECT_EQ(dialogs.message(Dialogs::Kind::Confirmation, "Удалить?", c.buttons), c.expected);
        // The confirmation kind is titled "Подтвердить".
        EXPECT_EQ(title, "Подтвердить");
        // Both lists are sorted, so only the set of labels is compared and not their order.
        labels.sort();
        QStringList expectedLabels = c.labels;
        expectedLabels.sort();
        EXPECT_EQ(labels, expectedLabels);
    }
}

// A modal window opens over the window in front, not over its parent, and that
// window is in front again when it closes.
TEST(QtDialogs, ModalWindowLeavesItsOpenerInFront)
{
    QtDialogs dialogs;
    QWidget main;
    main.show();
    // The opener is a separate window owned by main, and it is made the active one.
    QWidget opener(&main, Qt::Window);
    opener.show();
    QApplication::setActiveWindow(&opener);
    // The card's parent is main, yet it must open over the opener.
    QDialog card(&main);
    bool overOpener = false;
    QTimer::singleShot(0, &card, [&] {
        overOpener = card.windowHandle()->transientParent() == opener.windowHandle();
        card.done(Dialogs::No);
    });
    EXPECT_EQ(dialogs.showModal(&card), Dialogs::No);
    // Processing events lets the activation that follows the close take effect before the active
    // window is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(overOpener);
    EXPECT_EQ(QApplication::activeWindow(), &opener);
}

// While a window that stays on top is shown, message boxes stay on top too.
TEST(QtDialogs, MessageBoxComesAboveAWindowThatStaysOnTop)
{
    QtDialogs dialogs;
    for (bool rates : {false, true}) {
        // For rates false the stay-on-top window is never shown, and the box must not stay on top;
        // for rates true it is shown, and the box must stay on top as well.
        QWidget window(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        if (rates) window.show();
        // onTop starts opposite to the expected value, so the check fails if the box never
        // appears.
        bool onTop = !rates;
        onMessageBox([&](QMessageBox *box) {
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->done(0);
        });
        dialogs.message(Dialogs::Kind::Confirmation, "Выйти из программы?", Dialogs::Buttons::YesNo);
        EXPECT_EQ(onTop, rates);
    }
}

TEST(QtDialogs, ShowModalOfAPlainWidgetReturnsItsModalResult)
{
    QtDialogs dialogs;
    // A valid modalResult property comes back as Yes, and closing without one gives Cancel; the
    // window must be shown application-modal.
    for (const QVariant &result : {QVariant(Dialogs::Yes), QVariant()}) {
        QWidget window;
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
            window.setProperty("modalResult", result);
            window.close();
        });
        EXPECT_EQ(dialogs.showModal(&window), result.isValid() ? Dialogs::Yes : Dialogs::Cancel);
    }
}

TEST(ScriptedDialogs, RecordsCallsAndAnswersInOrder)
{
    ScriptedDialogs d;
    // Answers of each kind go into their own queue and are used in order.
    d.answerMessage(Dialogs::Yes);
    d.answerMessage(Dialogs::Cancel);
    d.answerInput(true, "Новое");
    // An input answered false makes inputBox return false and leaves the value as it was.
    d.answerInput(false, "ignored");
    d.answerFile("/tmp/a.mde");
    d.answerFile("");
    QWidget *shown = nullptr;
    d.answerModal([&](QWidget *w) { shown = w; return int(Dialogs::Ok); });
    // allAnswered stays false while any queued answer is unused.
    EXPECT_FALSE(d.allAnswered());

    // confirm consumes the first message answer, Yes, and reports true.
    EXPECT_TRUE(d.confirm("Удалить?"));
    EXPECT_EQ(d.message(Dialogs::Kind::Warning, "Сохранить?", Dialogs::Buttons::YesNoCancel), Dialogs::Cancel);
    QString value = "старое";
    EXPECT_TRUE(d.inputBox("Имя", "Введите имя", value));
    EXPECT_EQ(value, "Новое");
    EXPECT_FALSE(d.inputBox("Имя", "Ещё раз", value));
    EXPECT_EQ(value, "Новое");
    EXPECT_EQ(d.openFile("Открыть", "/tmp", "Базы|*.mde"), "/tmp/a.mde");
    EXPECT_EQ(d.saveFile("Сохранить", "/tmp", "Текст|*.txt"), "");
    QWidget window;
    window.setObjectName("OrderForm");
    window.setWindowTitle("Заказ");
    EXPECT_EQ(d.showModal(&window), Dialogs::Ok);
    EXPECT_EQ(shown, &window);
    EXPECT_TRUE(d.allAnswered());

    // Each call records what was asked, a title and a text; for a modal window these are its
    // object name and its window title.
    const QList<QStringList> expected = {
        {"message", "Подтвердить", "Удалить?"}, {"message", "Предупреждение", "Сохранить?"},
        {"input", "Имя", "Введите имя"},         {"input", "Имя", "Ещё раз"},
        {"open", "Открыть", "Базы|*.mde"},       {"save", "Сохранить", "Текст|*.txt"},
        {"modal", "OrderForm", "Заказ"},
    };
    ASSERT_EQ(d.calls().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ScriptedDialogs::Call &c = d.calls()[i];
        EXPECT_EQ(QStringList({c.what, c.title, c.text}), expected[i]) << i;
    }
}

// Page setup and the printer run the test's handler on what the program hands them.
TEST(ScriptedDialogs, PageSetupPrinterAndTextEditing)
{
    ScriptedDialogs d;
    d.answerPageSetup([](QPageLayout &layout) {
        layout.setOrientation(QPageLayout::Landscape);
        return true;
    });
    // The second page setup refuses, so pageSetup returns false.
    d.answerPageSetup([](QPageLayout &) { return false; });
    d.answerPrinter([](QPrinter &printer) {
        printer.setFromTo(2, 3);
        return true;
    });
    // editText takes its answer from the input queue and is recorded as "text".
    d.answerInput(true, "две\nстроки");
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    EXPECT_TRUE(d.pageSetup(layout));
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_FALSE(d.pageSetup(layout));
    QPrinter printer;
    EXPECT_TRUE(d.choosePrinter(printer, 5));
    EXPECT_EQ(printer.fromPage(), 2);
    QString text = "одна";
    EXPECT_TRUE(d.editText("Изменить текст", "Текст:", text));
    EXPECT_EQ(text, "две\nстроки");
    // The third page setup has no answer and throws, but it is still recorded as the fifth call.
    EXPECT_THROW(d.pageSetup(layout), std::logic_error);
    QStringList whats;
    for (const ScriptedDialogs::Call &c : d.calls()) whats << c.what;
    EXPECT_EQ(whats, QStringList({"page", "page", "printer", "text", "page"}));
    // choosePrinter records the page count, 5, as its text.
    EXPECT_EQ(d.calls().at(2).text, "5");
}

TEST(ScriptedDialogs, UnansweredCallThrows)
{
    ScriptedDialogs d;
    // File answers serve open and save dialogs only, and modal answers serve showModal only;
    // message and input calls with nothing queued throw.
    d.answerFile("only for open");   // file and modal answers do not answer other dialogs
    d.answerModal([](QWidget *) { return 1; });
    EXPECT_THROW(d.information("Готово"), std::logic_error);
    QString value;
    EXPECT_THROW(d.inputBox("Имя", "Введите", value), std::logic_error);
    EXPECT_EQ(d.openFile("Открыть", "", ""), "only for open");
    EXPECT_THROW(d.saveFile("Сохранить", "", ""), std::logic_error);
    QWidget window;
    EXPECT_EQ(d.showModal(&window), 1);
    // The single modal answer is used up by the first showModal.
    EXPECT_THROW(d.showModal(&window), std::logic_error);
}

TEST(ScriptedDialogs, ScopedInstallationRestoresThePreviousDialogs)
{
    Dialogs *const original = Dialogs::installed();
    // With nothing installed, asking for the instance throws AppError.
    EXPECT_THROW(Dialogs::instance(), AppError);   // nothing installed: no dialog can pop up by accident
    {
        ScopedScriptedDialogs outer;
        EXPECT_EQ(&dialogs(), &outer);
        {
            // Scopes nest: each one installs itself and, on leaving, puts back the dialogs that
            // were installed before it.
            ScopedScriptedDialogs inner;
            EXPECT_EQ(&dialogs(), &inner);
        }
        EXPECT_EQ(&dialogs(), &outer);
    }
    EXPECT_EQ(Dialogs::installed(), original);
}

// An input box is wide enough for its whole title (with the title bar's buttons)
// and a name of some length in its field.
TEST(QtDialogs, InputBoxShowsItsWholeTitle)
{
    QtDialogs dialogs;
    const QString title = QStringLiteral("Добавление нового документа");
    int width = 0, titleWidth = 0, fieldWidth = 0;
    // The box must be at least the title's width plus 120 pixels for the title bar's buttons, and
    // its field at least as wide as the title.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(title);
        fieldWidth = box->findChild<QLineEdit *>()->width();
        box->reject();
    });
    QString value;
    EXPECT_FALSE(dialogs.inputBox(title, QStringLiteral("Наименование документа"), value));
    EXPECT_GE(width, titleWidth + 120);
    EXPECT_GE(fieldWidth, titleWidth);
}
