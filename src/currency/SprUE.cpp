/*
 * A dialog over the rates table ADOTSprUE: a grid of date, dollar and euro rows, menu actions to
 * add, download and delete rows, and Enter to edit the current cell through input boxes. The
 * window exists before the data module, so the grid is bound lazily: rates() binds it on every use
 * and throws when there is no module. UpdatePeremenKurs takes for each currency the latest row
 * that holds it, puts the values into the shared rate variables and shows them in the current-rate
 * window when that window exists. FSprUE points at the live window.
 */
#include "currency/SprUE.h"
#include "platform/ErrorReport.h"
#include "currency/CurrentRates.h"
#include "currency/RateText.h"
#include "currency/TecKursUE.h"
#include "currency/UploadUE.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "widgets/DBGrid.h"
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TFSprUE *FSprUE = nullptr;

namespace {

const char *const DateFormat = "dd.MM.yyyy";

// A rate not above Money() becomes 1, so a new row never starts with a zero or negative rate.
Money positiveOrOne(Money rate) { return rate > Money() ? rate : Money::fromInteger(1); }

} // namespace

TFSprUE::TFSprUE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSprUE"));
    setWindowTitle(QStringLiteral("Справочник курсов валют"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *menu = new QMenuBar(this);
    QAction *add = menu->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("N1"));
    QAction *internet = menu->addAction(QStringLiteral("Интернет"));
    internet->setObjectName(QStringLiteral("N2"));
    QAction *remove = menu->addAction(QStringLiteral("Удалить"));
    remove->setObjectName(QStringLiteral("N3"));
    connect(add, &QAction::triggered, this, guarded([this] { N1Click(); }));
    connect(internet, &QAction::triggered, this, guarded([this] { N2Click(); }));
    connect(remove, &QAction::triggered, this, guarded([this] { N3Click(); }));
    layout->setMenuBar(menu);

    auto *strip = new QLabel(QStringLiteral(" Курсы валют к рублю"), this);
    strip->setObjectName(QStringLiteral("Panel1"));
    QFont bold = strip->font();
    bold.setBold(true);
    strip->setFont(bold);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(QStringLiteral("background-color: #3a6ea5; color: white; padding: 4px;"));
    layout->addWidget(strip);

    m_grid = new DBGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid's Delete key is off; rows are removed only through the menu after confirmation.
    m_grid->setKeyboardDelete(false);
    // The filter turns Enter into cell editing.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->addWidget(new QLabel(QStringLiteral("Enter - изменить"), status));
    layout->addWidget(status);
    resize(360, 420);
    FSprUE = this;
}

TFSprUE::~TFSprUE()
{
    if (FSprUE == this) FSprUE = nullptr;
}

Dataset &TFSprUE::rates()
{
    // Every handler reaches the table through here, so without a module they fail with this error.
    if (!DMDomlar) throw AppError(QStringLiteral("Нет модуля данных."));
    bindGrid();
    return DMDomlar->table(QStringLiteral("ADOTSprUE"));
}

// The window is made before the data module, so the grid is bound on first use.
void TFSprUE::bindGrid()
{
    // Binds only once; with no module yet it does nothing and a later call binds.
    if (m_bound || !DMDomlar) return;
    m_grid->setDataset(&DMDomlar->table(QStringLiteral("ADOTSprUE")));
    const QString fourDecimals = QStringLiteral("0.0000");
    GridColumn date = GridColumn::of(QStringLiteral("UEDate"), QStringLiteral("Дата"), 90);
    date.alignment = Qt::AlignHCenter;
    m_grid->setColumns({date,
                        GridColumn::of(QStringLiteral("Dollar"), QStringLiteral("КУРС|$"), 100, fourDecimals),
                        GridColumn::of(QStringLiteral("EURO"), QStringLiteral("КУРС|EUR"), 100, fourDecimals)});
    m_bound = true;
}

void TFSprUE::showEvent(QShowEvent *event)
{
    bindGrid();
    QDialog::showEvent(event);
}

int TFSprUE::Execute()
{
    bindGrid();
    m_grid->setFocus();
    return dialogs().showModal(this);
}

int TFSprUE::latestRow(const Dataset &rates, const QString &rateField)
{
    const int date = rates.fieldIndex(QStringLiteral("UEDate"));
    const int id = rates.fieldIndex(QStringLiteral("IDUE"));
    // An empty rateField checks no column, so any row counts.
    const int rate = rateField.isEmpty() ? -1 : rates.fieldIndex(rateField);
    int best = -1;
    QDate bestDate;
    qlonglong bestId = 0;
    for (int row = 0; row < rates.recordCount(); ++row) {
        if (rate >= 0 && rates.value(row, rate).isNull()) continue;
        const QDate d = rates.value(row, date).toDate();
        const qlonglong i = rates.value(row, id).toLongLong();
        // The latest UEDate wins, and on equal dates the greater IDUE. For example, with rows
        // (10.01, id 5, Dollar null) and (09.01, id 4, Dollar 28.1), asking for Dollar skips the
        // first and returns the second; no row at all gives -1.
        if (best < 0 || d > bestDate || (d == bestDate && i > bestId)) {
            best = row;
            bestDate = d;
            bestId = i;
        }
    }
    return best;
}

void TFSprUE::moveToLatest()
{
    Dataset &ds = rates();
    ds.last();   // requires an open dataset and stores a pending change
    const int row = latestRow(ds);
    // On an empty table no row is chosen and the position after last() stays.
    if (row >= 0) ds.setRecNo(row);
}

// The latest rate of a currency: a row without it (a download that got no rate)
// leaves the rate before it in force.
Money TFSprUE::latestRate(const Dataset &rates, const QString &field)
{
    const int row = latestRow(rates, field);
    // No row holding the currency gives Money().
    return row < 0 ? Money() : rates.value(row, rates.fieldIndex(field)).value<Money>();
}

void TFSprUE::UpdatePeremenKurs()
{
    moveToLatest();
    Dataset &ds = rates();
    const bool empty = ds.isEmpty();
    PeremenKursUSD = latestRate(ds, QStringLiteral("Dollar"));
    PeremenKursEURO = latestRate(ds, QStringLiteral("EURO"));
    // The date shown is the current row's, which moveToLatest set to the latest row of any
    // currency; an empty table or the schema's zero date shows no date.
    const QDate latest = ds.fieldByName(QStringLiteral("UEDate")).asDate();
    const QString date = empty || latest == Schema::zeroDate() ? QString() : latest.toString(DateFormat);
    if (FTecKursUE) FTecKursUE->ShowRates(date, PeremenKursUSD, PeremenKursEURO);
}

void TFSprUE::N1Click()
{
    moveToLatest();
    Dataset &ds = rates();
    // The new row copies the latest row's rates, dated today, for the user to correct with Enter.
    const Money dollar = positiveOrOne(ds.fieldByName(QStringLiteral("Dollar")).asMoney());
    const Money euro = positiveOrOne(ds.fieldByName(QStringLiteral("EURO")).asMoney());
    appendRates(QDate::currentDate(), dollar, euro);
    moveToLatest();
    m_grid->setFocus();
}

void TFSprUE::N2Click()
{
    // Nothing happens when the download window does not exist.
    if (FUploadUE) FUploadUE->Execute();
}

void TFSprUE::appendRates(const QDate &date, std::optional<Money> dollar, std::optional<Money> euro)
{
    Dataset &ds = rates();
    ds.append();
    try {
        ds.fieldByName(QStringLiteral("UEDate")).setDate(date);
        if (dollar) ds.fieldByName(QStringLiteral("Dollar")).setMoney(*dollar);
        if (euro) ds.fieldByName(QStringLiteral("EURO")).setMoney(*euro);
        ds.post();
    } catch (const AppError &) {
        // An AppError cancels the new row so the table is not left with a half-filled insert, then
        // the error is rethrown.
        ds.cancel();
        throw;
    }
}

void TFSprUE::N3Click()
{
    Dataset &ds = rates();
    if (ds.isEmpty()) {
        dialogs().information(QStringLiteral("Список пуст: удалять нечего."));
        return;
    }
    // The current row is deleted only after the user confirms.
    if (dialogs().confirm(QStringLiteral("Удалить?"))) ds.deleteRecord();
}

void TFSprUE::EditCurrentCell()
{
    if (rates().isEmpty()) return;
    // Column 0 edits the date and column 2 the euro; any other column, including 1, edits the
    // dollar.
    switch (m_grid->selectedColumn()) {
    case 0: editDate(); break;
    case 2: editRate(QStringLiteral("EURO"), QStringLiteral("КУРС EUR")); break;
    default: editRate(QStringLiteral("Dollar"), QStringLiteral("КУРС $")); break;
    }
}

void TFSprUE::editDate()
{
    Dataset &ds = rates();
    QString text = ds.fieldByName(QStringLiteral("UEDate")).asDate().toString(DateFormat);
    if (!dialogs().inputBox(QStringLiteral("Изменение даты"), QStringLiteral("Дата"), text)) return;
    // Only dd.MM.yyyy is accepted, after trimming; an invalid date warns and changes nothing.
    const QDate date = QDate::fromString(text.trimmed(), DateFormat);
    if (!date.isValid()) {
        dialogs().warning(QStringLiteral("Дата должна быть в виде ДД.ММ.ГГГГ, например 09.01.2006."));
        return;
    }
    ds.edit();
    ds.fieldByName(QStringLiteral("UEDate")).setDate(date);
    ds.post();
}

void TFSprUE::editRate(const QString &field, const QString &title)
{
    Dataset &ds = rates();
    // The input box starts with the current rate at four decimals.
    QString text = ds.fieldByName(field).asMoney().toFixed(4);
    if (!dialogs().inputBox(QStringLiteral("Изменение курса"), title, text)) return;
    Money rate;
    // parseRate decides which texts are accepted; a refused text warns and leaves the row
    // unchanged.
    if (!parseRate(text, rate)) {
        dialogs().warning(QStringLiteral("Курс должен быть числом не меньше нуля, например 28,5000."));
        return;
    }
    ds.edit();
    ds.fieldByName(field).setMoney(rate);
    ds.post();
}

// Enter changes the current cell. The grid itself is read-only, so the arrow
// keys only move through the rows and never start a new one.
bool TFSprUE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter edit the cell; the event is consumed so
        // the grid never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            reportErrors([this] { EditCurrentCell(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
