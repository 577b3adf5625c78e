/*
 * Checks the documents made from a request card's template. The card's control values and the
 * agency's and client's data fill the bracketed names. Unknown or empty names stay visible,
 * highlighted and noted, and the template file stays unchanged. CardDocumentForms writes a
 * control-to-name map and a small template and fills the sale card. Each test changes the card,
 * prepares the document and reads its printed text, notes and styles. Other tests cover the card's
 * document menu, a delivered agreement exported to PDF, and the delivered maps.
 */
#include "DocumentForms.h"
#include "directories/SprFirm.h"
#include "documents/CardDocuments.h"
#include "documents/CreateRep.h"
#include "documents/TemplateVariables.h"
#include "data/Catalog.h"
#include "register/Baza.h"
#include "report/PdfExport.h"
#include "support/TypeText.h"
#include "widgets/DateEdit.h"
#include "widgets/Lookups.h"
#include <QAction>
#include <QToolBar>
#include "widgets/NumberEdits.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include "report/ui/DesignerWindow.h"
#include <gtest/gtest.h>

namespace {

// Brackets name variables. "Дата договора" and "ФИО клиента" have template defaults, [Нечто]
// matches nothing, and the second paragraph shows only when [Корпус] has a value.
const char *const Template = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page paper="A4" orientation="portrait" left="10" top="10" right="10" bottom="10" font="Arial" size="10"/>
  <variables>
    <variable name=" ПеременныеЗаявкиНаПродажу"/>
    <variable name="Дата договора" value="'«___» ______ 20__ г.'"/>
    <variable name=" ПеременныеДанныеКлиента"/>
    <variable name="ФИО клиента" value="'ФИО клиента'"/>
  </variables>
  <band kind="title" height="10">
    <flow x="0" y="0" w="190">
      <p><r>Дом: [Дом]; цена: [Цена клиента, руб.]; клиент: </r><r b="1">[ФИО клиента]</r><r>; агентство: [Наименование организации]; дата: [Дата договора]; [Нечто].</r></p>
      <p if="[Корпус]"><r>Корпус [Корпус].</r></p>
    </flow>
  </band>
</report>
)";

struct CardDocumentForms : DocumentForms {
    CardDocumentForms()
    {
        // Each line ties a card control to the bracketed name it fills; Korpus is in the map but
        // left empty on the card.
        writeUtf8("Salecom.cgf", "Home=Дом\nKorpus=Корпус\nPrice=Цена клиента, руб.\nKlient=Клиент\nDogBegin1=Дата договора\n");
        write("Договор.rkd", Template);
        // A quote in the value checks that it is printed as entered; 1250 comes out as "1 250,00".
        FKardSale->Home->setText(QStringLiteral("Ленина 'А'"));
        FKardSale->Price->setValue(Money::fromInteger(1250));
        FKardSale->Klient->setKey(3);
    }
    // Prepares the job built for the Sale kind from the template "Договор" and the sale card.
    PreparedReport document() { return prepared(*CardDocuments::documentJob(TemplateKind::Sale, "Договор", *FKardSale)); }
};

// The style of the drawn piece holding `text`, or nullptr when none holds it.
const TextStyle *styleOf(const PreparedReport &r, const QString &text)
{
    // Returns the first matching piece, page by page.
    for (const PreparedPage &page : r.pages)
        for (const TextItem &t : page.texts)
            if (page.text(t).contains(text)) return &r.styles[t.style];
    return nullptr;
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {path, "-"});
    // Waits up to 60000 ms; a failure gives a text that no expected phrase contains. simplified()
    // joins lines, so phrases split across them still match.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return "pdftotext failed";
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

TEST(CardDocuments, FillsTheCardsValuesAsTheyAreTheAgencyAndTheClient)
{
    CardDocumentForms f;
    const QByteArray before = f.read("Договор.rkd");
    const PreparedReport r = f.document();
    const QString text = printedText(r);
    EXPECT_TRUE(text.contains(QStringLiteral("Дом: Ленина 'А'; цена: 1\u00a0250,00; клиент: Борисов Илья Петрович; "
                                             "агентство: Агентство недвижимости \"Домлар\"; дата: «___» ______ 20__ г.;")))
        << text.toStdString();
    EXPECT_EQ(f.read("Договор.rkd"), before) << "the template file is never written";
    EXPECT_EQ(r.notes, QStringList({"Неизвестное имя «Нечто»"})) << "an empty [Корпус] only hides its paragraph";
    // An unknown name stays in the text in brackets and gets a fill to stand out, while a filled
    // value keeps its run's bold and has no fill.
    ASSERT_TRUE(styleOf(r, "[Нечто]"));
    EXPECT_NE(styleOf(r, "[Нечто]")->fill, 0u) << "highlighted";
    EXPECT_EQ(styleOf(r, "Борисов")->fill, 0u);
    EXPECT_TRUE(styleOf(r, "Борисов")->bold) << "the value takes its run's look";
}

TEST(CardDocuments, WithoutAClientItsVariablesShowTheirNamesMarked)
{
    CardDocumentForms f;
    // Key 0 leaves no client, so the client variable prints its template default and is noted and
    // highlighted.
    FKardSale->Klient->setKey(0);
    const PreparedReport r = f.document();
    EXPECT_TRUE(printedText(r).contains(QStringLiteral("клиент: ФИО клиента;")));
    EXPECT_TRUE(r.notes.contains(QStringLiteral("Не заполнено: ФИО клиента")));
    EXPECT_NE(styleOf(r, "ФИО клиента")->fill, 0u);
}

TEST(CardDocuments, AnEnteredDateReplacesTheTemplatesAndAnEmptyValueIsMarked)
{
    CardDocumentForms f;
    FKardSale->DogBegin1->setDate(QDate(2027, 3, 1));
    // An entered date wins over the template default; a cleared house leaves "[Дом]" in the text.
    FKardSale->Home->clear();
    const PreparedReport r = f.document();
    const QString text = printedText(r);
    EXPECT_TRUE(text.contains(QStringLiteral("Дом: [Дом]; цена: 1\u00a0250,00")) && text.contains(QStringLiteral("дата: 01.03.2027;")))
        << text.toStdString();
    EXPECT_TRUE(r.notes.contains(QStringLiteral("Не заполнено: Дом")));
    EXPECT_NE(styleOf(r, "[Дом]")->fill, 0u);
}

TEST(CardDocuments, TheAgencyAsSavedInTheOrganisationWindow)
{
    CardDocumentForms f;
    // Answers the organisation window when it opens modally: the name is retyped and Return stores
    // it.
    f.answerModal([](QDialog *) {
        FSprFirm->edit("Name")->selectAll();
        typeText(FSprFirm->edit("Name"), QStringLiteral("АН «Новый дом»"));
        QTest::keyClick(FSprFirm->edit("Name"), Qt::Key_Return);   // "Сохранить"
    });
    FSprFirm->Execute();
    EXPECT_TRUE(printedText(f.document()).contains(QStringLiteral("агентство: АН «Новый дом»;")));
}

TEST(CardDocuments, TheMenuListsTheKindsTemplatesAtEachShowing)
{
    CardDocumentForms f;
    // The list's lines end in CR LF. "&" shows as "&&" in the menu so it is not read as a
    // shortcut.
    f.write("dopdoc.sal", "\xC4\xEE\xE3\xEE\xE2\xEE\xF0\r\nA & B\r\n");   // "Договор"
    const auto menuOf = [](RequestCard *card) {
        // Showing the card rebuilds its document menu from the list for its kind.
        card->show();
        card->hide();
        QStringList texts;
        for (QAction *a : card->DopDoc->actions()) texts << a->text();
        return texts;
    };
    EXPECT_EQ(menuOf(FKardSale), QStringList({"Договор", "A && B"}));
    EXPECT_EQ(FKardSale->LMDButton1->text(), QStringLiteral("Оформление документов с продавцом недвижимости"));
    EXPECT_TRUE(menuOf(FKardSpros).isEmpty()) << "dopdoc.spr is missing";

    bool designed = false;
    // The outer answer drives the template constructor, and the inner one catches the window it
    // opens next, which must be the designer. answerInput gives the new template's name.
    f.dialogs.answerModal([&](QWidget *w) {
        f.dialogs.answerModal([&](QWidget *designer) {   // the new template opens in the designer
            designed = qobject_cast<DesignerWindow *>(designer) != nullptr;
            designer->close();
            return 0;
        });
        w->findChild<QAction *>("N1")->trigger();
        w->findChild<QAction *>("N4")->trigger();
        return 0;
    });
    f.dialogs.answerInput(true, QStringLiteral("Акт"));
    FCreateRep->Execute(TemplateKind::Purchase);
    EXPECT_EQ(menuOf(FKardSpros), QStringList({"Акт"})) << "added in the constructor: there at the next showing";
    EXPECT_TRUE(designed);

    // Triggering the sale card's first document opens its preview; the count runs over every
    // top-level window.
    FKardSale->show();
    FKardSale->DopDoc->actions().first()->trigger();
    FKardSale->hide();
    int previews = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) previews += qobject_cast<PreviewWindow *>(w) != nullptr;
    EXPECT_EQ(previews, 1) << "the card's: the constructor opens the designer";
}

// A new user's way: the stored offer on its card, the delivered agreement from the
// document menu, the preview exported to PDF and read back.
TEST(CardDocuments, TheDeliveredSaleAgreementFromAStoredOffer)
{
    DocumentForms f;
    // Each delivered data file replaces the one in the test's data folder.
    for (const QString &name : QDir(DOMLAR_DELIVERED_DATA).entryList(QDir::Files)) {
        QFile::remove(f.data(name));
        ASSERT_TRUE(QFile::copy(QDir(DOMLAR_DELIVERED_DATA).filePath(name), f.data(name)));
    }
    // Makes offer 7 the current row of the sale table before the card opens.
    ASSERT_TRUE(DMDomlar->table("ADOTBazaSale").locate("IDBazaSale", 7));
    PreviewWindow *preview = nullptr;
    // The card opens modally. The answer checks its two-entry menu, triggers the first document,
    // keeps the preview window it finds and closes the card with result 7.
    f.answerModal([&](QDialog *card) {
        card->show();
        auto *menu = static_cast<RequestCard *>(card)->DopDoc;
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Акт осмотра объекта"));
        menu->actions()[0]->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewWindow *>(w)) preview = p;
        card->hide();
        card->setResult(7);
    });
    FBaza->BitBtn7Click();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->exportTo(PdfExport(), f.dir.file("agreement.pdf")));
    EXPECT_GE(preview->prepared().pageCount(), 2);
    const QString text = pdfText(f.dir.file("agreement.pdf"));
    // Phrases from the prepared agreement: the amount with its words, the footer of page 2, and an
    // unfilled "[Улица]" kept as written.
    for (const char *expected : {"ДОГОВОР №", "на оказание услуг по продаже объекта недвижимости", "за № 7 от",
                                 "12 500 000,00 руб. (двенадцать миллионов пятьсот тысяч рублей 00 копеек)",
                                 "Борисов Илья Петрович", "Агентство недвижимости \"Домлар\"", "ул. [Улица], д. 12",
                                 "Страница 2 из"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(preview->prepared().notes.join(' ').contains(QStringLiteral("Не заполнено:")));
    QStringList commands;   // a document from a card is exported in one click too
    for (QAction *a : preview->findChild<QToolBar *>("PreviewToolBar")->actions()) commands << a->text();
    EXPECT_TRUE(commands.contains(QStringLiteral("Быстрый экспорт")));
}

// Every card control has its line in the delivered map, and no variable name is
// given twice among a card's, the agency's and the client's (one would hide the other).
TEST(CardDocuments, TheDeliveredMapsNameEveryControlOnce)
{
    DocumentForms f;
    const std::pair<TemplateKind, QWidget *> kinds[] = {{TemplateKind::Sale, FKardSale}, {TemplateKind::Purchase, FKardSpros}};
    for (const auto &[kind, card] : kinds) {
        const VariableMap map = VariableMap::read(QDir(DOMLAR_DELIVERED_DATA).filePath(filesOf(kind).map));
        // Names are case-folded, so two names that differ only in case count as one. The set's
        // size equals count only when no name repeats.
        QSet<QString> names;
        int count = 0;
        // Each control of the kind must exist on its card and have a variable in the delivered
        // map.
        for (const QString &control : TemplateVariables::controlsOf(kind)) {
            EXPECT_TRUE(card->findChild<QWidget *>(control)) << control.toStdString();
            EXPECT_FALSE(map.variableFor(control).isEmpty()) << control.toStdString();
            names.insert(map.variableFor(control).toCaseFolded());
            ++count;
        }
        // The agency's and the client's column descriptions join the card's names.
        for (const QString table : {"Firm", "SprKlient"})
            for (const auto &c : Catalog::columnDescriptions(DMDomlar->ADOConnection, table)) {
                names.insert(c.description.toCaseFolded());
                ++count;
            }
        EXPECT_EQ(names.size(), count);
    }
}

TEST(CardDocuments, AListedTemplateWithoutItsFileGivesAnEmptyDocument)
{
    CardDocumentForms f;
    // The name asked for has no .rkd file in the data folder.
    const auto job = CardDocuments::documentJob(TemplateKind::Sale, "Нет такого", *FKardSale);
    // The job comes back with no bands and prints no text.
    EXPECT_TRUE(job->report.bands.empty());
    EXPECT_TRUE(printedText(prepared(*job)).trimmed().isEmpty());
    EXPECT_FALSE(QFile::exists(f.data("Нет такого.rkd"))) << "generation writes no template";
}
