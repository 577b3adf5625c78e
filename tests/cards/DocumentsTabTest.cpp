/*
 * Tests the additional-documents tab shared by the offer and demand cards, and its document
 * dialog, by driving them through the register's buttons over a test database. The Documents
 * fixture stores offers 1 and 2, demand 5 and one picture document for offer 1. onCard opens a
 * card modally and runs the test's steps while it is shown. answerDialog and the scripted dialogs
 * queue answers before the click that shows the window they answer, and the answers are used in
 * the order queued, so that order must match the order in which the program asks. Results are read
 * back from the recorded dialog calls, the grid's dataset and direct SQL.
 */
#include "cards/DocumentsTab.h"
#include "cards/InsEditDopDoc.h"
#include "cards/KardSale.h"
#include "cards/KardSpros.h"
#include "cards/PictureView.h"
#include "data/Statement.h"
#include "register/Baza.h"
#include "report/PictureFile.h"
#include "report/ui/PreviewWindow.h"
#include "support/Photos.h"
#include "support/ProgramForms.h"
#include "widgets/DBGrid.h"
#include "widgets/DateEdit.h"
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Dataset behind the offer card's document grid; tests requery it and read its current row.
const QString Sale = QStringLiteral("ADOTDopDocSale");

// The file URLs the program asked the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registering this object for the "file" scheme makes QDesktopServices::openUrl hand file URLs
    // to open() instead of starting a program; the destructor removes the handler so later tests
    // are unaffected.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    // setUrlHandler names this slot by string, so Q_OBJECT and the moc include at the end of the
    // file are needed for it to be found.
    void open(const QUrl &url) { urls << url; }
};

// Offers 1 and 2 and demand 5 stored; offer 1 has a document with a picture of type "JPG".
struct Documents : ProgramForms {
    // Kept so tests can compare the database, the dataset and the dialog against the bytes first
    // stored.
    QByteArray stored = jpegPhoto(64, 48);
    Documents()
        : ProgramForms({"INSERT INTO BazaSale (IDBazaSale) VALUES (1), (2)", "INSERT INTO BazaSpros (IDBazaSpros) VALUES (5)"})
    {
        Connection &c = DMDomlar->ADOConnection;
        // The picture goes in through a bound parameter; the requery afterwards lets the grid's
        // dataset see a row inserted without it.
        Statement st(c, "INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DateDopDoc, TypeDopDoc, DataDopDoc) "
                        "VALUES (1, 'Фасад', '2026-03-01', 'JPG', ?)");
        st.bind(1, stored);
        st.step();
        DMDomlar->table(Sale).requery();
    }
    TFInsEditDopDoc &dialog() { return *FInsEditDopDoc; }
    // Kind 1 means the offer card; any other value means the demand card.
    DocumentsTab *tab(int kind) { return kind == 1 ? FKardSale->TabDopDoc : FKardSpros->TabDopDoc; }
    // Opens the stored request on its card from the register, runs `act` there, and discards the card.
    void onCard(int kind, int number, const std::function<void()> &act)
    {
        Table &requests = DMDomlar->table(kind == 1 ? "ADOTBazaSale" : "ADOTBazaSpros");
        // The register opens the card on its table's current row, so the row is located first; a
        // failed ASSERT returns from onCard before any card is opened.
        ASSERT_TRUE(requests.locate(kind == 1 ? "IDBazaSale" : "IDBazaSpros", number));
        // The card runs modally, so the handler has to be queued before the button that opens it,
        // and act therefore runs while the card is shown.
        answerModal([act](QDialog *card) {
            act();
            card->setResult(7);
        });
        // BitBtn7Click opens the current offer and BitBtn4Click the current demand.
        if (kind == 1) FBaza->BitBtn7Click();
        else FBaza->BitBtn4Click();
    }
    // The document dialog shown next: `act` runs in it, then it ends with `result`.
    void answerDialog(int result, const std::function<void(TFInsEditDopDoc &)> &act = {})
    {
        // result and act are copied into the handler because it runs later, when a click made
        // after answerDialog returns shows the dialog.
        answerModal([this, result, act](QDialog *d) {
            // Fails if the next modal window is anything other than the document dialog.
            EXPECT_EQ(d, &dialog());
            if (act) act(dialog());
            d->setResult(result);
        });
    }
    // Named differently so the fixture's field `stored` does not hide the base class's stored()
    // query.
    QVariant saleValue(const QString &sql) { return ProgramForms::stored(sql); }
    // The preview windows open now.
    static QList<PreviewWindow *> openPreviews()
    {
        QList<PreviewWindow *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewWindow *>(w)) found << p;
        return found;
    }
    int errors() const
    {
        int n = 0;
        // The comparison adds 1 for each recorded dialog with the error title and 0 for any other.
        for (const auto &call : dialogs.calls()) n += call.title == QStringLiteral("Ошибка");
        return n;
    }
};

} // namespace

TEST(DocumentsTab, DesignedTabAndDialog)
{
    Documents f;
    // Both cards are expected to carry the same tab at index 3 of their page control.
    for (RequestCard *card : {static_cast<RequestCard *>(FKardSale), static_cast<RequestCard *>(FKardSpros)}) {
        EXPECT_EQ(card->PageControl1->tabText(3), QStringLiteral("Доп. документы"));
        auto *tab = qobject_cast<DocumentsTab *>(card->PageControl1->widget(3));
        ASSERT_NE(tab, nullptr);
        QStringList texts;
        for (QToolButton *b : {tab->BitBtn24, tab->BitBtn25, tab->BitBtn26, tab->BitBtn27}) texts << b->text();
        EXPECT_EQ(texts, QStringList({"Добавить", "Изменить", "Удалить", "Печать всех изображений"}));
        DBGrid &grid = *tab->DBGridEh2;
        ASSERT_EQ(grid.columnCountTotal(), 2);
        EXPECT_EQ(grid.gridColumn(0).field, "NameDopDoc");
        EXPECT_EQ(grid.gridColumn(0).title, QStringLiteral("Наименование документа"));
        EXPECT_EQ(grid.width(0), 445);
        EXPECT_EQ(grid.gridColumn(1).field, "DateDopDoc");
        EXPECT_EQ(grid.gridColumn(1).title, QStringLiteral("Дата"));
        EXPECT_EQ(grid.width(1), 159);
        EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    EXPECT_EQ(f.tab(1)->DBGridEh2->dataset(), &DMDomlar->table(Sale));
    EXPECT_EQ(f.tab(2)->DBGridEh2->dataset(), &DMDomlar->table("ADOTDopDocSpros"));

    TFInsEditDopDoc &d = f.dialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Дополнительный документ"));
    // A dialog not yet used shows the placeholder name "Edit1", no date and no type.
    EXPECT_EQ(d.Edit1->text(), "Edit1");
    EXPECT_EQ(d.DateEdit1->text(), "");
    EXPECT_TRUE(d.TecTypeDopDoc.isEmpty());
    QStringList tips;
    for (QToolButton *b : {d.SpeedButton4, d.SpeedButton1, d.SpeedButton2}) {
        tips << b->toolTip();
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(tips, QStringList({"Вставить фотографию", "Печать изображения", "Сопряженная программа"}));
    // Image2 holds the placeholder picture hidden; its header gives 100×120.
    EXPECT_TRUE(d.Image2->isHidden());
    EXPECT_TRUE(d.Image2->picture().startsWith("\xFF\xD8"));
    EXPECT_EQ(PictureFile::header(d.Image2->picture()).size, QSize(100, 120));
    EXPECT_TRUE(d.StatusBar1->currentMessage().isEmpty());
}

// On a request not stored yet "Добавить" asks to store it first and never opens the dialog;
// "Да" starts closing the card, whose own question follows.
TEST(DocumentsTab, NewRequestMustBeStoredFirst)
{
    for (int kind : {1, 2}) {
        Documents f;
        // Call 0 is the card itself, which is why the check below starts at index 1. The first
        // click gets "Отменить" and the dialog stays unopened; the second gets "Да", which starts
        // closing the card, whose question takes "Нет".
        f.dialogs.answerMessage(Dialogs::Cancel);   // "Отменить" to "Для добавления ..."
        f.dialogs.answerMessage(Dialogs::Yes);      // "Да": the card's own question comes
        f.dialogs.answerMessage(Dialogs::No);       // "Сохранить заявку?" — "Нет"
        f.answerModal([&f, kind](QDialog *) {
            f.tab(kind)->BitBtn24->click();
            f.tab(kind)->BitBtn24->click();
        });
        // These buttons open a new offer or a new demand, so the request is not stored yet when
        // "Добавить" is clicked.
        if (kind == 1) FBaza->BitBtn2Click();
        else FBaza->BitBtn3Click();
        QStringList shown;
        for (const auto &call : f.dialogs.calls()) shown << call.what + ": " + call.text;
        EXPECT_EQ(shown.mid(1), QStringList({"message: Для добавления необходимо сохранить документ.",
                                             "message: Для добавления необходимо сохранить документ.",
                                             "message: Сохранить заявку?"}));
        EXPECT_EQ(f.dialogs.calls()[1].buttons, Dialogs::Buttons::YesCancel);
        // Every queued answer was used, including the modal one, so no more windows were shown
        // than expected.
        EXPECT_TRUE(f.dialogs.allAnswered());
    }
}

// The first document ever shows "Edit1" and the placeholder; the next one shows the
// name and date the previous one was stored with. A document without a picture keeps
// TypeDopDoc and DataDopDoc empty and shows an empty picture when opened.
TEST(DocumentsTab, AddKeepsTheLastNameAndDate)
{
    for (int kind : {1, 2}) {
        Documents f;
        const QString table = kind == 1 ? "DopDocSale" : "DopDocSpros", owner = kind == 1 ? "IDBazaSale" : "IDBazaSpros";
        // Offer 2 and demand 5 start with no documents, so the first add shows the placeholder
        // name.
        const int number = kind == 1 ? 2 : 5;
        f.onCard(kind, number, [&] {
            // Queued before the click two steps down; "Да" stores the new document with the typed
            // name and date.
            f.answerDialog(Dialogs::Yes, [](TFInsEditDopDoc &d) {
                EXPECT_EQ(d.Edit1->text(), "Edit1");
                EXPECT_EQ(d.Image1->picture(), d.Image2->picture());
                d.Edit1->setText(QStringLiteral("Паспорт"));
                d.DateEdit1->setDate(QDate(2026, 5, 4));
            });
            f.tab(kind)->BitBtn24->click();
            f.answerDialog(Dialogs::Yes, [kind](TFInsEditDopDoc &d) {
                EXPECT_EQ(d.windowTitle(), kind == 1 ? QStringLiteral("Ввод документа для предложения...")
                                                     : QStringLiteral("Ввод документа для спроса..."));
                EXPECT_EQ(d.Edit1->text(), QStringLiteral("Паспорт"));
                EXPECT_EQ(d.DateEdit1->date(), QDate(2026, 5, 4));
                d.Edit1->setText(QStringLiteral("План"));
            });
            f.tab(kind)->BitBtn24->click();
            EXPECT_EQ(f.tab(kind)->DBGridEh2->model()->rowCount(), 2);
            // Makes "Паспорт" the current row so "Изменить" opens it; the "Нет" below leaves it
            // unchanged.
            f.tab(kind)->DBGridEh2->dataset()->locate("NameDopDoc", QStringLiteral("Паспорт"));
            f.answerDialog(Dialogs::No, [](TFInsEditDopDoc &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Документ Паспорт"));
                EXPECT_TRUE(d.Image1->picture().isEmpty());
                EXPECT_TRUE(d.Image1->shown().isNull());
            });
            f.tab(kind)->BitBtn25->click();
        });
        // Name, date and owner id are joined with no separator; for offer 2 the first item reads
        // "Паспорт2026-05-042".
        EXPECT_EQ(f.saleValue(QStringLiteral("SELECT group_concat(NameDopDoc || DateDopDoc || %1, ';') FROM %2 WHERE %1 = %3")
                                  .arg(owner, table).arg(number)).toString(),
                  QStringLiteral("Паспорт2026-05-04%1;План2026-05-04%1").arg(number));
        // coalesce treats a NULL type and an empty one alike; both documents were stored without a
        // picture.
        EXPECT_EQ(f.saleValue("SELECT count(*) FROM " + table + " WHERE coalesce(TypeDopDoc, '') = '' AND DataDopDoc IS NULL").toInt(), 2);
    }
}

// A loaded picture goes into the document on "Да" and nowhere on "Нет": a changed document
// keeps its picture, a new one is not stored.
TEST(DocumentsTab, LoadedPictureStoredOnlyOnYes)
{
    Documents f;
    const QByteArray photo = jpegPhoto(80, 60, 1, Qt::red);
    // Written under "Pict" so the folder in which the file dialog starts can be checked.
    const QString file = f.dir.write("Pict/кухня.jpg", photo);
    const auto load = [&](int result) {
        f.answerDialog(result, [&](TFInsEditDopDoc &d) {
            // The file answer must be queued before SpeedButton4 is clicked, since the click shows
            // the file dialog.
            f.dialogs.answerFile(file);
            d.SpeedButton4->click();
            EXPECT_EQ(d.Image1->picture(), photo);
            // The type comes from the file's extension, in the lowercase the file name has.
            EXPECT_EQ(d.TecTypeDopDoc, "jpg");
        });
    };
    // First run: "Нет" both on changing offer 1's stored document and on a new one.
    f.onCard(1, 1, [&] {
        load(Dialogs::No);
        f.tab(1)->BitBtn25->click();
        load(Dialogs::No);
        f.tab(1)->BitBtn24->click();
    });
    EXPECT_EQ(f.saleValue("SELECT count(*) FROM DopDocSale").toInt(), 1);
    EXPECT_EQ(f.saleValue("SELECT DataDopDoc FROM DopDocSale").toByteArray(), f.stored);
    EXPECT_EQ(f.saleValue("SELECT TypeDopDoc FROM DopDocSale").toString(), "JPG");
    // Call 0 is the card, 1 the document dialog, 2 the file dialog.
    EXPECT_EQ(f.dialogs.calls()[2].folder, f.dir.file("Pict"));
    EXPECT_EQ(f.dialogs.calls()[2].text, "jpg(*.jpg)|*.jpg");

    // Second run: "Да" on changing the document replaces its data and type but keeps its name.
    f.onCard(1, 1, [&] {
        load(Dialogs::Yes);
        f.tab(1)->BitBtn25->click();
    });
    EXPECT_EQ(f.saleValue("SELECT DataDopDoc FROM DopDocSale").toByteArray(), photo);
    EXPECT_EQ(f.saleValue("SELECT TypeDopDoc || NameDopDoc FROM DopDocSale").toString(), QStringLiteral("jpgФасад"));
}

// A file that is no whole JPEG, or one that would decode into more than 100 megapixels,
// is refused with a message: the picture shown and the document stay as they were.
TEST(DocumentsTab, UnusableFilesAreRefused)
{
    Documents f;
    QByteArray truncated = jpegPhoto(300, 200, 1, Qt::blue);
    // Keeps only the first half of the encoded photo, so the file starts like a JPEG but has no
    // end.
    truncated.chop(truncated.size() / 2);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    struct Case { const char *name; QByteArray bytes; const char *says; };
    const Case cases[] = {{"png.jpg", png, "не является изображением JPEG"},
                          {"cut.jpg", truncated, "не является изображением JPEG"},
                          {"empty.jpg", QByteArray(), "не является изображением JPEG"},
                          {"text.jpg", "просто текст", "не является изображением JPEG"},
                          {"bomb.jpg", jpegClaiming(12000, 9000), "12000 × 9000"}};
    f.onCard(1, 1, [&] {
        f.answerDialog(Dialogs::Yes, [&](TFInsEditDopDoc &d) {
            for (const Case &c : cases) {
                SCOPED_TRACE(c.name);
                f.dialogs.answerFile(f.dir.write(QString::fromLatin1(c.name), c.bytes));
                // Each refusal shows one error message, answered here; five cases give the five
                // errors counted after the card closes.
                f.dialogs.answerMessage(Dialogs::Ok);
                d.SpeedButton4->click();
                EXPECT_TRUE(f.dialogs.calls().last().text.contains(QString::fromUtf8(c.says)))
                    << f.dialogs.calls().last().text.toStdString();
                // After each refusal the dialog, its type and the dataset's current row still hold
                // the first picture.
                EXPECT_EQ(d.Image1->picture(), f.stored);
                EXPECT_EQ(d.TecTypeDopDoc, "JPG");
                EXPECT_EQ(DMDomlar->table(Sale).fieldByName("DataDopDoc").asBytes(), f.stored);
            }
        });
        f.tab(1)->BitBtn25->click();
    });
    EXPECT_EQ(f.errors(), 5);
    EXPECT_EQ(f.saleValue("SELECT DataDopDoc FROM DopDocSale").toByteArray(), f.stored);
    EXPECT_EQ(f.saleValue("SELECT TypeDopDoc FROM DopDocSale").toString(), "JPG");
}

// A picture over 20 MB makes the database that much larger: it is stored only when the user agrees.
// Without the folder "Pict" the file dialog opens in the program folder.
TEST(DocumentsTab, LargePictureAsksFirst)
{
    Documents f;
    // 21 × 1024 × 1024 zero bytes after a small JPEG go over the 20 MB limit. The message's "21,0
    // МБ" shows the size counted in units of 1024 × 1024 bytes: in millions of bytes it would read
    // 22,0.
    const QByteArray large = jpegPhoto(40, 30) + QByteArray(21 * 1024 * 1024, '\0');
    const QString file = f.dir.write("large.jpg", large);
    f.onCard(1, 1, [&] {
        f.answerDialog(Dialogs::Yes, [&](TFInsEditDopDoc &d) {
            // Refused first with "Нет", then accepted with "Да"; the picture is replaced only on
            // the second pass.
            for (int answer : {Dialogs::No, Dialogs::Yes}) {
                f.dialogs.answerFile(file);
                f.dialogs.answerMessage(answer);
                d.SpeedButton4->click();
                EXPECT_EQ(d.Image1->picture() == large, answer == Dialogs::Yes);
            }
        });
        f.tab(1)->BitBtn25->click();
    });
    const auto &calls = f.dialogs.calls();
    // There is no "Pict" folder here, so the file dialog (call 2) starts in the directory itself.
    EXPECT_EQ(calls[2].folder, f.dir.path());
    EXPECT_EQ(calls[3].text, QStringLiteral("Файл «large.jpg» занимает 21,0 МБ: база данных вырастет на столько же. Вставить его?"));
    // The whole file reached the database, because both the size question and the dialog were
    // answered "Да".
    EXPECT_EQ(f.saleValue("SELECT length(DataDopDoc) FROM DopDocSale").toInt(), large.size());
}

// "Сопряженная программа" writes the picture as "tmppict." + the stored type in the data folder
// and asks the desktop to open it; a file that cannot be written is told.
TEST(DocumentsTab, AssociatedProgramGetsTheStoredType)
{
    Documents f;
    OpenedUrls opened;
    // The stored type "JPG" keeps its case in the written file name.
    const QString written = QDir(DMDomlar->dataFolder()).filePath("tmppict.JPG");
    f.onCard(1, 1, [&] {
        f.answerDialog(Dialogs::No, [&](TFInsEditDopDoc &d) {
            d.SpeedButton2->click();
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), f.stored);
            // The handler caught exactly one URL, pointing to the file just written.
            EXPECT_EQ(opened.urls, QList<QUrl>({QUrl::fromLocalFile(written)}));

            QFile::remove(written);
            QDir(DMDomlar->dataFolder()).mkdir("tmppict.JPG");   // not writable as a file, even for root
            // The error message about the failed write is answered "Ok"; the URL list stays at
            // one, so nothing is opened after a failed write.
            f.dialogs.answerMessage(Dialogs::Ok);
            d.SpeedButton2->click();
            EXPECT_TRUE(f.dialogs.calls().last().text.startsWith(QStringLiteral("Не удалось записать файл")));
            EXPECT_EQ(opened.urls.size(), 1);
        });
        f.tab(1)->BitBtn25->click();
    });
    EXPECT_EQ(f.errors(), 1);
}

// "Печать изображения" previews the picture upright: a phone photo stored sideways prints on a portrait page.
TEST(DocumentsTab, PrintsThePictureShown)
{
    Documents f;
    // Per the test's comment, the photo is stored sideways, so shown upright it is taller than it
    // is wide.
    const QString file = f.dir.write("Pict/phone.jpg", jpegPhoto(400, 300, 6));
    f.onCard(1, 1, [&] {
        f.answerDialog(Dialogs::No, [&](TFInsEditDopDoc &d) {
            f.dialogs.answerFile(file);
            d.SpeedButton4->click();
            EXPECT_LT(d.Image1->pictureRect().width(), d.Image1->pictureRect().height());   // shown upright too
            d.SpeedButton1->click();
        });
        f.tab(1)->BitBtn25->click();
    });
    const QList<PreviewWindow *> previews = Documents::openPreviews();
    ASSERT_EQ(previews.size(), 1);
    PreviewWindow *preview = previews.front();
    // The preview's pages are prepared only after this call, so it has to come before pages are
    // counted.
    preview->finishPreparing();
    ASSERT_EQ(preview->prepared().pageCount(), 1);
    EXPECT_LT(preview->prepared().pages[0].width, preview->prepared().pages[0].height);
    // The preview is a top-level window with no owner, so the test deletes it.
    delete preview;
}

// "Печать всех изображений": every picture of the request, a page each, in one preview.
TEST(DocumentsTab, PrintsAllPicturesOfTheRequest)
{
    Documents f;
    // The document without a picture gives no page; the "Телефон" photo gives the upright second
    // page, and the fixture's 64×48 picture the wide first one.
    f.exec("INSERT INTO DopDocSale (IDBazaSale, NameDopDoc) VALUES (1, 'Без изображения')");
    Statement st(DMDomlar->ADOConnection, "INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DateDopDoc, TypeDopDoc, DataDopDoc) "
                                         "VALUES (1, 'Телефон', '2026-04-01', 'jpg', ?)");
    st.bind(1, jpegPhoto(400, 300, 6));
    st.step();
    // Belongs to offer 2 and holds only two bytes; the last part of the test shows that such data
    // counts as no picture.
    f.exec("INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, TypeDopDoc, DataDopDoc) VALUES (2, 'Не изображение', 'jpg', X'FFD8')", Sale);
    f.onCard(1, 1, [&] { f.tab(1)->BitBtn27->click(); });
    const QList<PreviewWindow *> previews = Documents::openPreviews();
    ASSERT_EQ(previews.size(), 1);
    const PreparedReport &r = previews.front()->prepared();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_GT(r.pages[0].width, r.pages[0].height);
    EXPECT_LT(r.pages[1].width, r.pages[1].height);
    delete previews.front();

    f.onCard(1, 2, [&] {   // an offer whose document holds no picture
        f.dialogs.answerMessage(Dialogs::Ok);
        f.tab(1)->BitBtn27->click();
    });
    EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("У документов этой заявки нет изображений."));
}

// A double click on an empty list opens nothing; "Нет" to "Удалить документ?" keeps the document, "Да" deletes it.
TEST(DocumentsTab, DoubleClickAndDelete)
{
    Documents f;
    f.onCard(1, 2, [&] {
        DBGrid &grid = *f.tab(1)->DBGridEh2;
        // The double click lands on the empty list, and BitBtn25Click runs with no current row; no
        // dialog answer is queued for either, so neither should show the document dialog.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        f.tab(1)->BitBtn25Click();
    });
    f.onCard(1, 1, [&] {
        f.dialogs.answerMessage(Dialogs::No);
        f.tab(1)->BitBtn26->click();
        EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("Удалить документ?"));
        EXPECT_EQ(f.dialogs.calls().last().buttons, Dialogs::Buttons::YesNo);
        // Queued for the double click on the first row below, which opens the document dialog;
        // "Нет" leaves it unchanged.
        f.answerDialog(Dialogs::No);
        DBGrid &grid = *f.tab(1)->DBGridEh2;
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
    });
    EXPECT_EQ(f.saleValue("SELECT count(*) FROM DopDocSale").toInt(), 1);
    f.onCard(1, 1, [&] {
        f.dialogs.answerMessage(Dialogs::Yes);
        f.tab(1)->BitBtn26->click();
    });
    EXPECT_EQ(f.saleValue("SELECT count(*) FROM DopDocSale").toInt(), 0);
    // All queued answers were used, including both answers to "Удалить документ?".
    EXPECT_TRUE(f.dialogs.allAnswered());
    EXPECT_EQ(f.errors(), 0);
}

// The dialog's closing question: "Отменить" keeps it open, "Да" gives 6, "Нет" 7.
TEST(DocumentsTab, ClosingQuestion)
{
    Documents f;
    TFInsEditDopDoc &d = f.dialog();
    struct Case { int answer; bool open; int result; };
    for (const Case &c : {Case{Dialogs::Cancel, true, 0}, Case{Dialogs::Yes, false, 6}, Case{Dialogs::No, false, 7}}) {
        // The result is reset each time, so a dialog kept open by "Отменить" still reports 0.
        d.setResult(0);
        d.show();
        f.dialogs.answerMessage(c.answer);
        // Closing asks "Сохранить?"; "Отменить" keeps the dialog visible, "Да" and "Нет" close it
        // with 6 or 7.
        d.close();
        EXPECT_EQ(f.dialogs.calls().last().text, QStringLiteral("Сохранить?"));
        EXPECT_EQ(f.dialogs.calls().last().buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(d.isVisible(), c.open);
        EXPECT_EQ(d.result(), c.result);
    }
    d.hide();
}

#include "DocumentsTabTest.moc"
