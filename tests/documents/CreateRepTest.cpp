/*
 * Tests the template constructor window for the sale and purchase kinds by driving it through the
 * fixture's scripted dialogs. Each test queues answers in the order the window will ask for them,
 * then opens the window through inConstructor, whose callback acts on the window before the close
 * command is pressed. The commands are found by object name: N1 adds, N2 edits, N3 deletes and N4
 * closes. The checks read back the Data folder's template lists and .rkd files, or the dialog
 * calls that were recorded.
 */
#include "DocumentForms.h"
#include "data/Catalog.h"
#include "documents/CreateRep.h"
#include "report/ui/DesignerWindow.h"
#include "report/ReportFile.h"
#include "widgets/Lookups.h"
#include "widgets/NumberEdits.h"
#include <QAction>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The constructor of a kind, with `act` run in it before "Закрыть" is pressed.
void inConstructor(DocumentForms &f, TemplateKind kind, const std::function<void(TFCreateRep &)> &act)
{
    // The modal answer is queued before Execute because Execute shows the window modally and
    // blocks. Scripted answers are used in order, so this is the first one, and its return value
    // becomes the modal result.
    f.dialogs.answerModal([act](QWidget *w) {
        auto &window = *static_cast<TFCreateRep *>(w);
        act(window);
        // Closing comes last, after act, because closing is what writes the template list that
        // several tests read back afterwards.
        window.findChild<QAction *>("N4")->trigger();
        return window.result();
    });
    FCreateRep->Execute(kind);
}

void press(TFCreateRep &w, const char *command) { w.findChild<QAction *>(command)->trigger(); }

// The designer, when a template opens in it, closed at once (nothing changed: nothing asked).
void closeDesigner(DocumentForms &f)
{
    // Answers are used in order, so this must be queued after the constructor's own answer, which
    // is why tests call it inside act. Queued before inConstructor, it would be handed the
    // constructor window instead of the designer.
    f.dialogs.answerModal([](QWidget *w) {
        // Flags any other modal window that arrives where the designer was expected.
        EXPECT_TRUE(qobject_cast<DesignerWindow *>(w));
        w->close();
        return 0;
    });
}

QStringList listed(const TFCreateRep &w)
{
    QStringList names;
    for (int i = 0; i < w.ListBox1->count(); ++i) names << w.ListBox1->item(i)->text();
    return names;
}

QStringList names(const Variables &v)
{
    QStringList n;
    // Entries come back in stored order, including the category headings, whose names begin with a
    // space.
    for (const auto &e : v.entries()) n << e.name;
    return n;
}

QStringList descriptions(const QString &table)
{
    QStringList d;
    // The column descriptions of a table, read on the data module's connection, build the expected
    // agency and client variables.
    for (const auto &c : Catalog::columnDescriptions(DMDomlar->ADOConnection, table)) d << c.description;
    return d;
}

} // namespace

TEST(CreateRep, AMissingListIsEmptyEvenAfterTheOtherKindWasShown)
{
    DocumentForms f;
    // Only the sale list exists; the purchase list file is absent.
    f.write("dopdoc.sal", "\xC4\xEE\xE3\xEE\xE2\xEE\xF0\r\n");   // "Договор" in cp1251
    // Purchase starts non-empty, so an empty result shows the callback ran and listed nothing.
    QStringList sale, purchase{"(not shown)"};
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) { sale = listed(w); });
    inConstructor(f, TemplateKind::Purchase, [&](TFCreateRep &w) {
        purchase = listed(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Конструктор документов (Заявки на приобретение)"));
    });
    EXPECT_EQ(sale, QStringList({"Договор"}));
    EXPECT_TRUE(purchase.isEmpty());
    // read gives "(missing)" for an absent file, so an empty array shows that closing created the
    // purchase list with no lines.
    EXPECT_EQ(f.read("dopdoc.spr"), QByteArray()) << "closing writes the (empty) list";
}

TEST(CreateRep, ClosingWithoutChangesWritesTheSameBytesAndClosingAfterADeleteWritesTheList)
{
    DocumentForms f;
    const QByteArray list("\xC4\xEE\xE3\xEE\xE2\xEE\xF0\r\n\xC0\xEA\xF2\r\n");   // "Договор", "Акт"
    f.write("dopdoc.sal", list);
    // A callback that does nothing: closing alone must rewrite the list byte for byte.
    inConstructor(f, TemplateKind::Sale, [](TFCreateRep &) {});
    EXPECT_EQ(f.read("dopdoc.sal"), list);

    // The template file exists so the delete has a file to remove.
    f.write("Акт.rkd", "<report/>");
    // Yes answers the delete question.
    f.dialogs.answerMessage(Dialogs::Yes);
    inConstructor(f, TemplateKind::Sale, [](TFCreateRep &w) {
        // Row 1 is the second listed name, "Акт".
        w.ListBox1->setCurrentRow(1);
        press(w, "N3");
    });
    EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("Удалить документ Акт ?"));
    EXPECT_EQ(f.read("dopdoc.sal"), QByteArray("\xC4\xEE\xE3\xEE\xE2\xEE\xF0\r\n"));
    EXPECT_FALSE(QFile::exists(f.data("Акт.rkd")));
}

TEST(CreateRep, DeleteWithNothingSelectedAndEditWithNothingSelected)
{
    DocumentForms f;
    // The one queued Yes answers the edit's error message, because the delete asks nothing when no
    // row is selected.
    f.write("dopdoc.sal", "A\r\n");
    f.dialogs.answerMessage(Dialogs::Yes);
    inConstructor(f, TemplateKind::Sale, [](TFCreateRep &w) {
        w.ListBox1->setCurrentRow(0);
        // The window goes by the selection and not by the current row.
        w.ListBox1->clearSelection();   // a current row, but nothing selected
        press(w, "N3");   // nothing to delete: no question
        press(w, "N2");
    });
    // Two calls are recorded: the constructor window and the edit's error message.
    ASSERT_EQ(f.dialogs.calls().size(), 2);   // the window and the one message
    EXPECT_EQ(f.dialogs.calls()[1].text, QStringLiteral("Необходимо выбрать документ"));
    EXPECT_EQ(f.dialogs.calls()[1].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(f.dialogs.calls()[1].buttons, Dialogs::Buttons::Yes);
}

TEST(CreateRep, AddRefusesNamesThatCannotNameAFileAndRebuildsTheVariables)
{
    DocumentForms f;
    // Only two controls get a variable name; every other control of the sale card has no line.
    f.writeUtf8("Salecom.cgf", "IDBazaSale=Номер заявки\nPrice=Цена клиента, руб.\n");   // the other controls lack a line
    FKardSale->IDBazaSale->setValue(7);
    FKardSale->Price->setValue(Money::fromInteger(1250));
    FKardSale->PriceEURRealt->setValue(Money::fromInteger(3));   // the last control without a line
    // Each refused name costs one input answer and one Ok for its warning, which gives the three
    // warnings counted at the end.
    for (const char *refused : {"a/b", ".x", "a:b"}) {
        f.dialogs.answerInput(true, QString::fromUtf8(refused));
        f.dialogs.answerMessage(Dialogs::Ok);
    }
    // An empty name asks again without a warning, so it adds nothing to the count.
    f.dialogs.answerInput(true, QString());   // empty: asked again without a message
    // The surrounding spaces are dropped: the file is looked up below under the trimmed name.
    f.dialogs.answerInput(true, QStringLiteral("  Договор О'Брайена "));
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) {
        // The designer opens after the name is accepted, and closing it unchanged asks nothing.
        closeDesigner(f);
        press(w, "N1");
    });

    EXPECT_EQ(f.read("dopdoc.sal"), QByteArray("\xC4\xEE\xE3\xEE\xE2\xEE\xF0 \xCE'\xC1\xF0\xE0\xE9\xE5\xED\xE0\r\n"));
    const Report saved = ReportFile::load(f.data("Договор О'Брайена.rkd"));
    // A new template is a copy of the built-in RRegDocDop blank, with the same number of bands.
    EXPECT_EQ(saved.bands.size(), TFReport::builtIn("RRegDocDop").bands.size()) << "a copy of the built-in blank";
    // Headings start with a space. The entry with an empty name stands for the controls that have
    // no line, and the mapped names follow the sale heading.
    QStringList expected = {" ПеременныеЗаявкиНаПродажу", "", "Номер заявки", "Цена клиента, руб.",
                            " ПеременныеДанныеАгенства"};
    expected << descriptions("Firm") << " ПеременныеДанныеКлиента" << descriptions("SprKlient");
    EXPECT_EQ(names(saved.variables), expected);
    // Card values are turned into text: 7 becomes "7" and the price 1250 becomes "1250.00".
    EXPECT_EQ(saved.variables.find("Номер заявки")->value, "7");
    EXPECT_EQ(saved.variables.find("Цена клиента, руб.")->value, "1250.00");
    // The controls without a line all share the empty name, so it ends up holding the last one, 3
    // written as "3.00".
    EXPECT_EQ(saved.variables.entries()[1].value, "3.00") << "the empty name holds the last such control";
    // Agency and client variables hold their own name in single quotes, not a value.
    EXPECT_EQ(saved.variables.find("ИНН")->value, "'ИНН'");
    EXPECT_EQ(saved.variables.find("ФИО клиента")->value, "'ФИО клиента'");
    int warnings = 0;
    for (const auto &call : f.dialogs.calls()) warnings += call.title == QStringLiteral("Предупреждение");
    EXPECT_EQ(warnings, 3);
}

TEST(CreateRep, ASaleAndAPurchaseTemplateOfOneNameAreOneFile)
{
    DocumentForms f;
    // The first add is a sale template named "Общий".
    f.dialogs.answerInput(true, QStringLiteral("Общий"));
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) {
        closeDesigner(f);
        press(w, "N1");
    });
    Report changed = ReportFile::load(f.data("Общий.rkd"));
    // A changed band height stands in for the edits the designer would keep.
    changed.bands.front().height = 77;   // what the designer would keep
    ReportFile::save(changed, f.data("Общий.rkd"));

    // Adding the same name for the purchase kind reuses the file: the bands stay, and the
    // variables are rebuilt with the purchase heading first.
    f.dialogs.answerInput(true, QStringLiteral("Общий"));
    inConstructor(f, TemplateKind::Purchase, [&](TFCreateRep &w) {
        closeDesigner(f);
        press(w, "N1");
    });
    const Report shared = ReportFile::load(f.data("Общий.rkd"));
    EXPECT_EQ(shared.bands.front().height, 77) << "adding the name for the other kind keeps the file";
    EXPECT_EQ(shared.variables.entries().front().name, QStringLiteral(" ПеременныеЗаявкиНаПриобретение"));
}

// "Правка" on a template whose variables are current, written by hand, and closed
// without changes leaves its bytes as they were.
TEST(CreateRep, EditingAHandWrittenTemplateWithoutChangesKeepsItsBytes)
{
    DocumentForms f;
    f.dialogs.answerInput(true, QStringLiteral("Акт"));
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) {
        closeDesigner(f);
        press(w, "N1");
    });
    // Swapping the indents for tabs makes the file differ from what the serializer writes, so only
    // an edit that leaves the file alone keeps these bytes.
    const QByteArray handWritten = f.read("Акт.rkd").replace("\n  ", "\n\t");
    f.write("Акт.rkd", handWritten);
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) {
        closeDesigner(f);
        // Row 0 is the only name, the one just added.
        w.ListBox1->setCurrentRow(0);
        press(w, "N2");
    });
    EXPECT_TRUE(f.read("Акт.rkd") == handWritten);
}

TEST(CreateRep, ABrokenTemplateNamesItsLineAndColumnAndStaysAsItWas)
{
    DocumentForms f;
    f.write("dopdoc.sal", "Плохой\r\nХороший\r\n");
    f.write("Плохой.rkd", "<report>\n  <band kind=\"title\" height=\"x\">\n</report>\n");
    // Ok answers the error message.
    f.dialogs.answerMessage(Dialogs::Ok);
    inConstructor(f, TemplateKind::Sale, [](TFCreateRep &w) {
        w.ListBox1->setCurrentRow(0);
        press(w, "N2");
    });
    EXPECT_EQ(f.dialogs.calls().last().title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(f.dialogs.calls().last().text.contains(QStringLiteral("строка 2"))) << f.dialogs.calls().last().text.toStdString();
    EXPECT_EQ(f.read("Плохой.rkd"), QByteArray("<report>\n  <band kind=\"title\" height=\"x\">\n</report>\n"));
    // The list keeps both names, so a failed edit removes nothing.
    EXPECT_EQ(TemplateList::read(f.data("dopdoc.sal")), QStringList({"Плохой", "Хороший"}));
}

// "Добавить" opens the new template in the designer with its variables in their three
// categories and the datasets offered; what is designed there is saved into the template.
TEST(CreateRep, AddOpensTheDesignerOnTheTemplateWithItsVariablesAndDatasets)
{
    DocumentForms f;
    f.writeUtf8("Salecom.cgf", "IDBazaSale=Номер заявки\nPrice=Цена клиента, руб.\n");
    f.dialogs.answerInput(true, QStringLiteral("Договор"));
    QStringList headings, agency, organisation;
    inConstructor(f, TemplateKind::Sale, [&](TFCreateRep &w) {
        // Queued inside act, this answer follows the constructor's answer and receives the
        // designer.
        f.dialogs.answerModal([&](QWidget *window) {
            auto *designer = qobject_cast<DesignerWindow *>(window);
            EXPECT_TRUE(designer);
            // Returning early avoids dereferencing a null designer when some other window arrives.
            if (!designer) return 0;
            auto *tree = designer->findChild<QTreeWidget *>("VariablesTree");
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *top = tree->topLevelItem(i);
                headings << top->text(0);
                for (int c = 0; c < top->childCount(); ++c) {
                    // The agency category lists one child per Firm column description, and the
                    // organisation dataset lists its fields, which must include Name.
                    if (top->text(0) == QStringLiteral("ПеременныеДанныеАгенства")) agency << top->child(c)->text(0);
                    if (top->child(c)->text(0) == QStringLiteral("Справочник организации"))
                        for (int k = 0; k < top->child(c)->childCount(); ++k) organisation << top->child(c)->child(k)->text(0);
                }
            }
            // Adding a text object is a change, so closing asks whether to save it; the Yes is
            // queued before close because close asks at once.
            designer->findChild<QAction *>("AddText")->trigger();
            f.dialogs.answerMessage(Dialogs::Yes);   // "Сохранить изменения?"
            designer->close();
            return 0;
        });
        press(w, "N1");
    });
    // In the tree the headings have no leading space, unlike the variable names stored in the
    // file.
    EXPECT_EQ(headings, QStringList({"ПеременныеЗаявкиНаПродажу", "ПеременныеДанныеАгенства", "ПеременныеДанныеКлиента",
                                     "Наборы данных", "Системные"}));
    EXPECT_EQ(agency, descriptions("Firm"));
    EXPECT_TRUE(organisation.contains(QStringLiteral("Name"))) << organisation.join(", ").toStdString();
    const Report saved = ReportFile::load(f.data("Договор.rkd"));
    // The saved first band has one object more than the blank, the text added in the designer.
    EXPECT_EQ(saved.bands.front().objects.size(), TFReport::builtIn("RRegDocDop").bands.front().objects.size() + 1);
    // The report engine's own RRegDocDop document is left holding the template exactly as it was
    // saved.
    EXPECT_EQ(ReportFile::serialize(FReport->RRegDocDop), ReportFile::serialize(saved))
        << "the engine's document holds the template as designed";
}
