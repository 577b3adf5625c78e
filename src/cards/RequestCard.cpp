/*
 * Builds and runs the parts every request card shares. The constructor makes the contract, price
 * and note fields, buildFrame lays out the numbered top strip, the tabs and the note, and
 * buildAttributes and personRow add lookups with pick and clear buttons. The lookups are bound to
 * the data module's datasets later, in bindSources, because the card may be built before the
 * module exists. Closing by the window button, by Esc or through storedOrAskToStore all runs
 * FormCloseQuery, which ends the dialog with Yes only after the column check and NotAllSelect
 * pass. An event filter on each attribute lookup tints the one that has the focus.
 */
#include "cards/RequestCard.h"
#include "platform/ErrorReport.h"
#include "cards/PriceGroup.h"
#include "currency/CurrentRates.h"
#include "data/DataModule.h"
#include "data/Keys.h"
#include "directories/SprAll.h"
#include "directories/SprKlient.h"
#include "directories/SprSotrud.h"
#include "platform/Dialogs.h"
#include "widgets/DateEdit.h"
#include "widgets/Lookups.h"
#include "widgets/NumberEdits.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

using namespace CardParts;

namespace {

// The attribute lookups: label, lookup (and its list's column), list table, picker, editor caption, clear button.
struct Attribute { const char *label, *lookup, *list, *picker, *caption, *clear; };
// buildAttributes walks this table in its own order, so the rows follow this order whatever the
// order of the names passed in. Each lookup name is also the object name, the column passed to the
// picker and the column given in bindSources, and the list table is used both by the picker and,
// prefixed with "DS", as the source name.
const Attribute Attributes[] = {
    {"Тип объекта:", "NameType", "SprType", "TypeBtn", "Типы объектов", "BitBtn3"},
    {"Состояние объекта:", "NameValueKV", "SprValueKV", "ValueKVBtn", "Состояние", "BitBtn4"},
    {"Балкон:", "NameBalkon", "SprBalkon", "BalkonBtn", "Балкон", "BitBtn5"},
    {"Двери:", "NameDoor", "SprDoor", "DoorBtn", "Двери", "BitBtn6"},
    {"Материал дома:", "NameMatHome", "SprMatHome", "NameMatHomeBtn", "Материал дома", "BitBtn7"},
    {"Материал пола:", "NameMatPol", "SprMatPol", "NameMatPolBtn", "Материал пола", "BitBtn8"},
    {"Отопление:", "NameOtoplen", "SprOtoplen", "OtoplenBtn", "Отопление", "BitBtn9"},
    {"Планировка дома:", "NamePlanHome", "SprPlanHome", "NamePlanHomeBtn", "Планировка дома", "BitBtn10"},
    {"Планировка комнат:", "NamePlanRoom", "SprPlanRoom", "NamePlanRoomBtn", "Планировка комнат", "BitBtn11"},
    {"Телефон:", "NameTel", "SprTel", "NameTelBtn", "Телефоны", "BitBtn12"},
    {"Окна:", "NameWindow", "SprWindow", "NameWindowBtn", "Окна", "BitBtn13"},
    {"Водоснабжение:", "NameWater", "SprWater", "NameWaterBtn", "Водоснабжение", "BitBtn14"},
    {"Сан.узел:", "NameBathRoom", "SprBathRoom", "NameBathRoomBtn", "Сан.узел", "BitBtn15"},
};

// The background of the focused attribute lookup; every other lookup is painted white.
const QColor FocusColour(192, 220, 192);

// Null when the data module does not exist yet or has no source of that name; the lookup is then
// given a null dataset.
Dataset *source(const QString &name)
{
    DataSource *s = DMDomlar ? DMDomlar->dataSource(name) : nullptr;
    return s ? s->dataset() : nullptr;
}

} // namespace

namespace CardParts {

// The label names the widget too, so that messages about its value can name it.
void addRow(QGridLayout *g, const QString &label, QWidget *w)
{
    // An accessible name set beforehand, as the constructor does for the contract and note fields,
    // is kept; otherwise "Балкон:" becomes "Балкон".
    if (w->accessibleName().isEmpty()) w->setAccessibleName(QString(label).remove(QLatin1Char(':')).trimmed());
    // Each call appends below the rows the grid already uses, so rows appear in call order.
    const int row = g->rowCount();
    g->addWidget(new QLabel(label), row, 0);
    g->addWidget(w, row, 1);
}

QWidget *lookupRow(QWidget *lookup, QWidget *pick, QWidget *clear)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    // No margins, so the row lines up with plain edits in the same grid column; stretch 1 gives
    // the lookup all the spare width while the buttons keep their fixed 26 pixels.
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(lookup, 1);
    if (pick) h->addWidget(pick);
    if (clear) h->addWidget(clear);
    return row;
}

QPushButton *smallButton(const char *name, const QString &text)
{
    auto *b = named(new QPushButton(text), name);
    // ClickFocus keeps the button out of the Tab order, and with autoDefault off Enter in a field
    // never presses it.
    b->setFocusPolicy(Qt::ClickFocus);
    b->setAutoDefault(false);
    b->setFixedWidth(26);
    return b;
}

} // namespace CardParts

int currentKey(const QString &dataset, const QString &field)
{
    // Used after a directory dialog returns 1, to take the row the user left current there.
    return Keys::currentKey(DMDomlar->table(dataset), field);
}

RequestCard::RequestCard(const QString &name, QWidget *parent) : QDialog(parent)
{
    setObjectName(name);
    // Null until personRow fills them; bindSources dereferences both, so a derived card must call
    // personRow for each before bindSources runs.
    Klient = Sotrud = nullptr;
    DogNo1 = named(new QLineEdit, "DogNo1");
    DogBegin1 = named(new DateEdit, "DogBegin1");
    DogEnd1 = named(new DateEdit, "DogEnd1");
    Price = named(new DecimalEdit, "Price");
    PriceUSD = named(new DecimalEdit, "PriceUSD");
    PriceEUR = named(new DecimalEdit, "PriceEUR");
    // The group is parented to the card and lives as long as it; the returned pointer is not kept.
    makePriceGroup(Price, PriceUSD, PriceEUR);
    Info = named(new QPlainTextEdit, "Info");
    Info->setTabChangesFocus(true);   // Tab goes on to the next field; no tab characters in the notes
    const std::pair<QWidget *, const char *> names[] = {
        {DogNo1, "Договор №"}, {DogBegin1, "Начало договора"}, {DogEnd1, "Окончание договора"}, {Info, "Доп. инфо."}};
    for (const auto &[w, label] : names) w->setAccessibleName(QString::fromUtf8(label));
}

void RequestCard::buildFrame(IntegerEdit *number, const char *numberName, DateEdit *date, const char *dateName,
                             const QString &documentCaption, const QString &documentHint,
                             const QList<QPair<QWidget *, QString>> &tabs)
{
    // The number edit is kept in m_number, which requestStored, requestNumber and showEvent read,
    // so buildFrame must run before the card is shown or asked about its request.
    m_number = named(number, numberName);
    named(date, dateName)->setAccessibleName(QStringLiteral("Дата заявки"));
    auto *v = new QVBoxLayout(this);
    auto *strip = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Заявка №"));
    // Read-only: the number is only ever set by code, never typed.
    number->setReadOnly(true);
    number->setFixedWidth(80);
    date->setFixedWidth(120);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(number), static_cast<QWidget *>(date)}) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
    LMDButton1 = named(new QToolButton, "LMDButton1");
    LMDButton1->setText(documentCaption);
    LMDButton1->setToolTip(documentHint);
    LMDButton1->setPopupMode(QToolButton::InstantPopup);
    // The menu belongs to the button and is left empty here; a receiver of documentMenuRequested
    // fills it on each showing.
    DopDoc = named(new QMenu(LMDButton1), "DopDoc");
    LMDButton1->setMenu(DopDoc);
    LMDButton1->setMinimumWidth(LMDButton1->sizeHint().width() + 16);   // the caption clear of the menu arrow
    strip->addWidget(label);
    strip->addWidget(number);
    strip->addWidget(new QLabel(QStringLiteral("от")));
    strip->addWidget(date);
    strip->addStretch();
    strip->addWidget(LMDButton1);
    v->addLayout(strip);

    PageControl1 = named(new QTabWidget, "PageControl1");
    // Tabs appear in the order given; showEvent always opens the first.
    for (const auto &[page, title] : tabs) PageControl1->addTab(page, title);
    v->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Доп. инфо.:")), 0, Qt::AlignTop);
    Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Info->setFixedHeight(60);
    bottom->addWidget(Info, 1);
    v->addLayout(bottom);
    v->addWidget(named(new QStatusBar, "StatusBar1"));
    // Enter in a field presses no button of the card.
    for (QPushButton *b : findChildren<QPushButton *>()) b->setAutoDefault(false);
}

// For each table entry whose lookup name is listed, adds a row and pushes the lookup and its list
// table onto m_words and m_wordLists at the same index, the pairing bindSources relies on; listed
// names that are not in the table are ignored.
QWidget *RequestCard::buildAttributes(const QStringList &lookups)
{
    auto *box = new QGroupBox(QStringLiteral("Дополнительные характеристики"));
    auto *g = new QGridLayout(box);
    for (const Attribute &a : Attributes) {
        if (!lookups.contains(QString::fromLatin1(a.lookup))) continue;
        auto *lookup = named(new WordLookup, a.lookup);
        lookup->setMinimumWidth(150);
        // The card watches the lookup's focus events to tint it; see eventFilter.
        lookup->installEventFilter(this);
        m_words.push_back(lookup);
        m_wordLists.push_back(QString::fromLatin1(a.list));
        QPushButton *pick = smallButton(a.picker, QStringLiteral("..."));
        QPushButton *clear = smallButton(a.clear, QStringLiteral("Х"));
        const QString table = QString::fromLatin1(a.list), caption = QString::fromUtf8(a.caption),
                      column = QString::fromLatin1(a.lookup);
        // Copies of the three strings are captured, so the handler needs nothing from the loop
        // once it ends.
        connect(pick, &QPushButton::clicked, this, guarded([table, caption, column] {
            FSprAll->OpenForm(table, caption, column);
        }));
        // The lookup is the connection's context, so the connection ends with the lookup.
        connect(clear, &QPushButton::clicked, lookup, [lookup] { lookup->setWord(QString()); });
        addRow(g, QString::fromUtf8(a.label), lookupRow(lookup, pick, clear));
    }
    // A stretch row under the last lookup keeps the rows packed at the top of the box.
    g->setRowStretch(g->rowCount(), 1);
    return box;
}

QWidget *RequestCard::personRow(IdLookup *&lookup, const char *name, const char *pickName, const char *clearName)
{
    // Writes the new lookup through the reference, so this call is what sets the caller's Klient
    // or Sotrud member.
    lookup = named(new IdLookup, name);
    QPushButton *pick = smallButton(pickName, QStringLiteral("..."));
    QPushButton *clear = smallButton(clearName, QStringLiteral("Х"));
    IdLookup *l = lookup;
    // Only the name "Klient" selects the client directory; any other name uses the employee
    // directory.
    const bool client = QByteArray(name) == "Klient";
    connect(clear, &QPushButton::clicked, l, [l] { l->setKey(0); });
    connect(pick, &QPushButton::clicked, this, guarded([l, client] {
        const int result = client ? FSprKlient->Execute() : FSprSotrud->Execute();
        // Only a result of 1 takes the directory's current key; any other result leaves the lookup
        // as it was.
        if (result == 1)
            l->setKey(client ? currentKey("ADOTSprKlient", "IDKlient") : currentKey("ADOTSprSotrud", "IDSotrud"));
    }));
    return lookupRow(lookup, pick, clear);
}

PriceGroup *RequestCard::makePriceGroup(DecimalEdit *rub, DecimalEdit *usd, DecimalEdit *eur)
{
    // The lambdas read the shared rates at each conversion, so a rate that UpdatePeremenKurs
    // changes after the card is built takes effect at once.
    return new PriceGroup(rub, usd, eur, [] { return PeremenKursUSD; }, [] { return PeremenKursEURO; }, this);
}

void RequestCard::bindSources()
{
    // Runs once the data module exists; a missing source yields null here rather than an error.
    Klient->setSource(source("DSSprKlient"), "IDKlient", "NameKlient");
    Sotrud->setSource(source("DSSprSotrud"), "IDSotrud", "NameSotrud");
    for (size_t i = 0; i < m_words.size(); ++i)
        m_words[i]->setSource(source("DS" + m_wordLists[i]), m_words[i]->objectName());
    CardFields::limitWidths(fieldMapping(), tableName());
}

WordLookup *RequestCard::wordLookup(const QString &name) const
{
    // Linear search by object name; null when this card built no attribute lookup of that name.
    for (WordLookup *w : m_words)
        if (w->objectName() == name) return w;
    return nullptr;
}

void RequestCard::FormCloseQuery()
{
    const int answer = dialogs().message(Dialogs::Kind::Confirmation, QStringLiteral("Сохранить заявку?"),
                                         Dialogs::Buttons::YesNoCancel);
    // No ends the dialog with that code, and the caller stores nothing.
    if (answer == Dialogs::No) { done(Dialogs::No); return; }
    // Any other answer, such as Cancel, leaves the card open.
    if (answer != Dialogs::Yes) return;
    // A value its column would refuse is told before anything is stored, and the card stays open.
    const CardFields::Refusal refused = CardFields::refusal(fieldMapping(), tableName());
    if (refused.control) {
        dialogs().warning(refused.text);
        showControl(refused.control);
        return;
    }
    const QString missing = NotAllSelect();
    // Only the literal "OK" passes; any other text names what is missing, goes into the warning,
    // and the card stays open.
    if (missing == "OK") { done(Dialogs::Yes); return; }
    dialogs().message(Dialogs::Kind::Warning, QStringLiteral("Внимение! Необходимо выбрать ") + missing, Dialogs::Buttons::Yes);
}

void RequestCard::showControl(QWidget *control)
{
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(control)) PageControl1->setCurrentIndex(i);
    control->setFocus();
}

void RequestCard::closeEvent(QCloseEvent *event)
{
    // The close is always refused here; the dialog ends only through done in FormCloseQuery, so
    // the window button asks the same question as Esc.
    event->ignore();
    reportErrors([this] { FormCloseQuery(); });
}

void RequestCard::reject()
{
    // QDialog::reject is never called, so Esc cannot end the card without the closing dialogue.
    reportErrors([this] { FormCloseQuery(); });
}

void RequestCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit documentMenuRequested(DopDoc);
    // Reset on every showing, because the same card object is shown again for each request.
    PageControl1->setCurrentIndex(0);
    m_number->setFocus();
}

void RequestCard::paintWordLookups(WordLookup *focused)
{
    for (WordLookup *w : m_words) {
        QPalette p = w->palette();
        for (auto role : {QPalette::Button, QPalette::Base})
            p.setColor(role, w == focused ? FocusColour : QColor(Qt::white));
        w->setPalette(p);
    }
}

bool RequestCard::eventFilter(QObject *watched, QEvent *event)
{
    // qobject_cast gives null for anything that is not a WordLookup, which paints all white.
    // Focus-out always whitens all, so no tint remains once the focus leaves. The event is never
    // consumed.
    if (event->type() == QEvent::FocusIn) paintWordLookups(qobject_cast<WordLookup *>(watched));
    else if (event->type() == QEvent::FocusOut) paintWordLookups(nullptr);
    return QDialog::eventFilter(watched, event);
}

bool RequestCard::requestStored() const
{
    // An empty number is never stored. Otherwise the number is looked up in the column "ID" plus
    // the table name, so for a table named BazaSale the column is IDBazaSale.
    return !m_number->text().trimmed().isEmpty()
        && Keys::stored(DMDomlar->ADOConnection, tableName(), QStringLiteral("ID") + tableName(), m_number->value());
}

int RequestCard::requestNumber() const
{
    return m_number->value();
}

bool RequestCard::storedOrAskToStore()
{
    if (requestStored()) return true;
    // close() goes through closeEvent, so the closing dialogue offers to store the card; false is
    // returned either way, and the caller adds nothing now.
    if (dialogs().message(Dialogs::Kind::Warning, QStringLiteral("Для добавления необходимо сохранить документ."),
                          Dialogs::Buttons::YesCancel) == Dialogs::Yes)
        close();
    return false;
}
