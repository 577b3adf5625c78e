/*
 * Builds the additional documents tab for either card: a toolbar of four buttons over a grid bound
 * to the document table for the card's kind, with each click and a double click passed through
 * guarded handlers. Add and change put the table into insert or edit and fill the shared dialog,
 * and runDialog then stores or cancels the row by the answer. ownDocuments decides whether the
 * list belongs to the card's request, and updateButtons enables change, delete and print from it
 * whenever the table or the card's number changes. bindSource must run once the data module
 * exists.
 */
#include "cards/DocumentsTab.h"
#include "cards/InsEditDopDoc.h"
#include "cards/RequestCard.h"
#include "data/DataModule.h"
#include "data/Keys.h"
#include "documents/Report.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "report/PictureFile.h"
#include "widgets/DBGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/NumberEdits.h"
#include "widgets/RowStore.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

GridColumn column(const char *field, const char *title, int width)
{
    GridColumn c = GridColumn::of(QString::fromLatin1(field), QString::fromUtf8(title), width);
    c.sortable = false;   // the order the database gives
    return c;
}

QToolButton *button(const char *name, const QString &text)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

DocumentsTab::DocumentsTab(RequestCard *card, int kind) : m_card(card), m_kind(kind)
{
    setObjectName(QStringLiteral("TabDopDoc"));
    DBGridEh2 = new DBGrid;
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // With keyboard delete off, a row goes only through BitBtn26Click and its confirmation.
    DBGridEh2->setKeyboardDelete(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(DBGridEh2, 1);
    layout->addStretch();   // keeps the toolbar at the top while the list is hidden
    // A double click runs the change handler, so it passes the same ownership check as the button.
    connect(DBGridEh2, &DBGrid::rowDoubleClicked, this, guarded([this] { BitBtn25Click(); }));
}

QWidget *DocumentsTab::buildToolbar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("ToolBar4"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 6, 1);
    row->setSpacing(2);
    row->addWidget(BitBtn24 = button("BitBtn24", QStringLiteral("Добавить")));
    row->addWidget(BitBtn25 = button("BitBtn25", QStringLiteral("Изменить")));
    row->addWidget(BitBtn26 = button("BitBtn26", QStringLiteral("Удалить")));
    row->addStretch(1);
    row->addWidget(BitBtn27 = button("BitBtn27", QStringLiteral("Печать всех изображений")));
    connect(BitBtn24, &QToolButton::clicked, this, guarded([this] { BitBtn24Click(); }));
    connect(BitBtn25, &QToolButton::clicked, this, guarded([this] { BitBtn25Click(); }));
    connect(BitBtn26, &QToolButton::clicked, this, guarded([this] { BitBtn26Click(); }));
    connect(BitBtn27, &QToolButton::clicked, this, guarded([this] { BitBtn27Click(); }));
    return bar;
}

Table &DocumentsTab::documents() const
{
    return DMDomlar->table(m_kind == TFInsEditDopDoc::Demand ? QStringLiteral("ADOTDopDocSpros")
                                                             : QStringLiteral("ADOTDopDocSale"));
}

void DocumentsTab::bindSource()
{
    Table &docs = documents();
    DBGridEh2->setDataset(&docs);
    DBGridEh2->setColumns({column("NameDopDoc", "Наименование документа", 445), column("DateDopDoc", "Дата", 159)});
    // Cursor moves, inserts, removals and a reset can each change whether the list is the card's
    // own, and so can a new card number.
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowInserted, &Dataset::rowRemoved})
        connect(&docs, signal, this, [this] { updateButtons(); });
    connect(&docs, &Dataset::resetDone, this, [this] { updateButtons(); });
    connect(m_card->numberEdit(), &QLineEdit::textChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void DocumentsTab::setListVisible(bool visible)
{
    DBGridEh2->setVisible(visible);
    // setListVisible can run before the data module exists; updateButtons reaches the table
    // through DMDomlar, so it is skipped until then.
    if (DMDomlar) updateButtons();
}

Table *DocumentsTab::ownDocuments() const
{
    // The list follows the register's current request, which is the card's only for a stored request that was opened.
    Table &docs = documents();
    const QString key = m_kind == TFInsEditDopDoc::Demand ? QStringLiteral("IDBazaSpros") : QStringLiteral("IDBazaSale");
    // A hidden list never counts. Otherwise the master's current IDBazaSpros or IDBazaSale, by
    // kind, must equal the card's request number: master on 17 with card 17 makes the list its
    // own, and card 18 does not.
    const bool own = !DBGridEh2->isHidden() && docs.master()
        && Keys::currentKey(*docs.master(), key) == m_card->requestNumber();
    // An own but empty list also gives nullptr, which disables change, delete and print.
    return own && !docs.isEmpty() ? &docs : nullptr;
}

void DocumentsTab::updateButtons()
{
    const bool any = ownDocuments() != nullptr;
    for (QToolButton *b : {BitBtn25, BitBtn26, BitBtn27}) b->setEnabled(any);
}

void DocumentsTab::runDialog(Table &docs)
{
    int result = Dialogs::No;
    // If showing the dialog throws, the pending insert or edit is cancelled before the error goes
    // on, so the table is not left in that state.
    try {
        result = dialogs().showModal(FInsEditDopDoc);
    } catch (...) {
        docs.cancel();
        throw;
    }
    if (result != Dialogs::Yes) {
        docs.cancel();   // a picture loaded meanwhile goes with the row
        return;
    }
    const QString owner = m_kind == TFInsEditDopDoc::Demand ? QStringLiteral("IDBazaSpros") : QStringLiteral("IDBazaSale");
    // The owner key is written from the card's number on a change too, so the stored row stays
    // tied to the card's request.
    storeRow(docs, [&] {
        docs.fieldByName(owner).setInteger(m_card->requestNumber());
        docs.fieldByName(QStringLiteral("NameDopDoc")).setString(FInsEditDopDoc->Edit1->text());
        docs.fieldByName(QStringLiteral("DateDopDoc")).setDate(FInsEditDopDoc->DateEdit1->date());
    });
}

void DocumentsTab::BitBtn24Click()
{
    if (!m_card->storedOrAskToStore()) return;
    FInsEditDopDoc->startNew(m_kind, m_kind == TFInsEditDopDoc::Demand ? QStringLiteral("Ввод документа для спроса...")
                                                                       : QStringLiteral("Ввод документа для предложения..."));
    Table &docs = documents();
    // append leaves a pending new row, which runDialog either stores or cancels.
    docs.append();
    runDialog(docs);
}

void DocumentsTab::BitBtn25Click()
{
    Table *docs = ownDocuments();
    if (!docs) return;
    FInsEditDopDoc->startChange(m_kind, *docs);
    docs->edit();
    runDialog(*docs);
}

void DocumentsTab::BitBtn26Click()
{
    Table *docs = ownDocuments();
    // With no own row there is nothing to confirm, so only the message is shown.
    if (!docs) dialogs().information(nothingToDeleteText());
    else if (dialogs().confirm(QStringLiteral("Удалить документ?"))) docs->deleteRecord();
}

void DocumentsTab::BitBtn27Click()
{
    std::vector<QByteArray> pictures;
    if (Table *docs = ownDocuments()) {
        // Every row is scanned by index, not just the current one. A value whose header gives no
        // size, such as an empty value or one that is not a picture, is left out.
        const int data = docs->fieldIndex(QStringLiteral("DataDopDoc"));
        for (int row = 0; row < docs->recordCount(); ++row)
            if (QByteArray bytes = docs->value(row, data).toByteArray(); !PictureFile::header(bytes).size.isEmpty())
                pictures.push_back(std::move(bytes));
    }
    if (pictures.empty()) {
        dialogs().information(QStringLiteral("У документов этой заявки нет изображений."));
        return;
    }
    FReport->PrintPictures(pictures);
}
