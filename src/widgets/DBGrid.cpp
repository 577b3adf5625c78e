/*
 * Implements a read-only table view over a Dataset through a DatasetModel. A second view laid over
 * the left edge keeps the first visual column in place while the rest scroll. Both views share the
 * model, the selection model and the vertical scroll position, and updateFrozenGeometry refits the
 * overlay after each resize, scroll, column move, width or visibility change. The dataset's
 * current row and the view's current index follow each other through followDataset and
 * currentChanged, with m_following stopping the loop. Keys add incremental search, a confirmed
 * record delete and an Enter signal, and a title click sorts the dataset by that column's field.
 */
#include "widgets/DBGrid.h"
#include "widgets/TwoLevelHeader.h"
#include "data/Dataset.h"
#include "platform/ErrorReport.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

constexpr int SearchPauseMs = 1500;   // typing after a longer pause starts a new search

// Keeps the selection visible in the same colours when the grid has no focus.
void keepHighlight(QWidget *w)
{
    QPalette p = w->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    w->setPalette(p);
}

void setUpView(QTableView *v)
{
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setShowGrid(true);
    v->setWordWrap(false);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    v->verticalHeader()->setMinimumSectionSize(8);
    // A narrow fixed row header; updateFrozenGeometry places the overlay just right of it.
    v->verticalHeader()->setFixedWidth(12);
    keepHighlight(v);
}

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DatasetModel(this)), m_header(new TwoLevelHeader(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setUpView(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The first column stays in place: an overlay view over the same model and selection.
    m_frozen = new QTableView(this);
    auto *frozenHeader = new TwoLevelHeader(m_frozen);
    frozenHeader->setSectionsMovable(false);
    m_frozen->setHorizontalHeader(frozenHeader);
    m_frozen->setModel(m_model);
    // Sharing the selection model highlights a row selected in either view in both.
    m_frozen->setSelectionModel(selectionModel());
    setUpView(m_frozen);
    // The overlay never takes focus, so keys always reach the main view and its moveCursor.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette fp = m_frozen->palette();
    fp.setColor(QPalette::Base, palette().color(QPalette::Button));
    fp.setColor(QPalette::Text, DatasetModel::frozenText());
    fp.setColor(QPalette::ButtonText, DatasetModel::frozenText());
    m_frozen->setPalette(fp);
    keepHighlight(m_frozen);
    frozenHeader->setPalette(fp);
    m_frozen->setFrameShape(QFrame::NoFrame);
    // Puts the scrolling viewport below the overlay so the frozen column paints on top.
    viewport()->stackUnder(m_frozen);

    m_header->setMinimumSectionSize(8);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A hidden column reports size 0, so only positive sizes are stored; the kept width lets
        // width() answer for a hidden column.
        if (size > 0 && logical < columnCountTotal()) gridColumn(logical).width = size;   // kept while hidden
        // Only the column shown first exists in the overlay, so only its width is copied there.
        if (logical == m_header->logicalIndex(0)) m_frozen->setColumnWidth(logical, size);
        updateFrozenGeometry();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { updateFrozenGeometry(); });
    // setRowHeight blocks this header's signals, so this only carries single rows the user drags.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        m_frozen->setRowHeight(row, size);   // one row resized by the user
    });
    // Each scroll bar drives the other; setValue with an unchanged value emits nothing, so the
    // pair settles instead of looping.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(m_header, &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
    connect(frozenHeader, &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
    // Double clicks on the overlay never reach mouseDoubleClickEvent, so its own signal is
    // forwarded.
    connect(m_frozen, &QTableView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
    // After a reset the row count may differ, so the overlay is refitted and the selection moved
    // back to the dataset's row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateFrozenGeometry(); followDataset(); });
    setRowHeight(15);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataset(Dataset *dataset)
{
    // Drops only the old dataset's connections to this grid, so repeated calls don't stack
    // currentChanged handlers.
    if (Dataset *old = m_model->dataset()) disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset) connect(dataset, &Dataset::currentChanged, this, [this] { followDataset(); });
    followDataset();
}

Dataset *DBGrid::dataset() const { return m_model->dataset(); }

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
    const QFontMetrics fm(font());
    // A positive column width is used as is; otherwise text and lookup fields use their declared
    // width in characters, money 13, other types 8, unknown fields 10, clamped to 6..18. A text
    // field 40 characters wide with a 7px average character gets 7*18+8 = 134 pixels.
    for (int c = 0; c < columnCountTotal(); ++c) {
        GridColumn &col = gridColumn(c);
        int w = col.width;
        if (w <= 0) {
            const Dataset *ds = dataset();
            const int f = ds ? ds->fieldIndex(col.field) : -1;
            const FieldType type = f >= 0 ? ds->fieldInfo(f).type : FieldType::Text;
            const int chars = f < 0 ? 10
                            : type == FieldType::Text || type == FieldType::Lookup ? ds->fieldInfo(f).width
                            : type == FieldType::Money ? 13 : 8;
            w = fm.averageCharWidth() * std::clamp(chars, 6, 18) + 8;
        }
        setColumnWidth(c, w);
        setColumnHidden(c, !col.visible);
    }
    updateFrozenGeometry();
}

int DBGrid::columnCountTotal() const { return m_model->columnCount(); }
GridColumn &DBGrid::gridColumn(int logical) { return m_model->column(logical); }
int DBGrid::position(int logical) const { return m_header->visualIndex(logical); }

void DBGrid::moveToPosition(int logical, int position)
{
    // The target is clamped to the valid range; moving a column to 0 makes it the frozen one.
    m_header->moveSection(m_header->visualIndex(logical), std::clamp(position, 0, columnCountTotal() - 1));
    updateFrozenGeometry();
}

int DBGrid::width(int logical) const
{
    // A hidden column's view width is 0, so the width stored in its definition is returned
    // instead.
    return isColumnHidden(logical) ? m_model->columns().at(size_t(logical)).width : columnWidth(logical);
}

int DBGrid::logicalAt(int position) const { return m_header->logicalIndex(position); }

std::vector<int> DBGrid::columnsInOrder() const
{
    std::vector<int> order;
    // Position p maps to the logical column shown there, so the vector lists logical indexes left
    // to right.
    for (int p = 0; p < columnCountTotal(); ++p) order.push_back(logicalAt(p));
    return order;
}
void DBGrid::setWidth(int logical, int pixels) { setColumnWidth(logical, pixels); }
bool DBGrid::isVisibleColumn(int logical) const { return !isColumnHidden(logical); }

void DBGrid::setVisibleColumn(int logical, bool visible)
{
    // The column definition is updated too, so its visible flag matches the view.
    gridColumn(logical).visible = visible;
    setColumnHidden(logical, !visible);
    updateFrozenGeometry();
}

int DBGrid::rowHeight() const { return verticalHeader()->defaultSectionSize(); }

void DBGrid::setRowHeight(int pixels)
{
    // The header would report every row's new height, one signal a row: a large
    // register would wait for them. The views are told once instead.
    for (QTableView *v : {m_frozen, static_cast<QTableView *>(this)}) {
        {
            const QSignalBlocker quiet(v->verticalHeader());
            v->verticalHeader()->setDefaultSectionSize(pixels);
        }
        // updateGeometries is a protected slot, reached by name through the meta-object, and
        // relayouts each view once after the silent change.
        QMetaObject::invokeMethod(v, "updateGeometries");
        v->verticalHeader()->viewport()->update();
        v->viewport()->update();
    }
}

int DBGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

QString DBGrid::currentText(int logical) const
{
    const Dataset *ds = dataset();
    // Empty without a dataset or a current row; otherwise the model's display text for that row
    // and column.
    return ds && ds->recNo() >= 0 ? m_model->displayText(ds->recNo(), logical) : QString();
}

// The frozen column is the one shown first; the overlay shows it alone.
void DBGrid::updateFrozenGeometry()
{
    // logicalIndex(0) is -1 when there are no columns; the overlay then hides and gets zero width.
    const int frozen = m_header->logicalIndex(0);
    for (int c = 0; c < columnCountTotal(); ++c) {
        m_frozen->setColumnHidden(c, c != frozen);
        // Every overlay section mirrors the main width, hidden ones too, so a column moved to the
        // front already has its width.
        m_frozen->horizontalHeader()->resizeSection(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(m_header->height());
    // Shown only when freezing is on and the first visual column exists and is visible.
    m_frozen->setVisible(m_frozenOn && frozen >= 0 && !isColumnHidden(frozen));
    // Sits right of the row header inside the frame, as tall as header plus viewport, so its
    // header lines up with the main one.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(),
                          frozen >= 0 ? columnWidth(frozen) : 0, viewport()->height() + m_header->height());
}

void DBGrid::setFrozenFirstColumn(bool on)
{
    m_frozenOn = on;
    updateFrozenGeometry();
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    updateFrozenGeometry();
}

// Keyboard moves to the left must not end under the frozen column.
QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    const int frozen = m_header->logicalIndex(0);
    if (action == MoveLeft && current.column() != frozen
        && visualRect(current).topLeft().x() < m_frozen->columnWidth(frozen)) {
        // Scrolls back by the overlap: a cell starting at x=30 under an 80px frozen column lowers
        // the value by 50, so the cell starts at the overlay's edge.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_frozen->columnWidth(frozen);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void DBGrid::onTitleClicked(int logical)
{
    // Bad indexes, unsortable columns or a grid without a dataset do nothing and emit no
    // titleClicked.
    if (logical < 0 || logical >= columnCountTotal() || !gridColumn(logical).sortable || !dataset()) return;
    const QString field = gridColumn(logical).field;
    reportErrors([&] {
        // A repeated click on the column already sorted makes no setSort call.
        if (dataset()->sort() != QStringList{field}) dataset()->setSort({field});
    });
    emit titleClicked(logical);
}

// The grid's current row follows the dataset's current row.
void DBGrid::followDataset()
{
    const Dataset *ds = dataset();
    // m_following blocks re-entry: the selection change below calls currentChanged, which would
    // otherwise move the dataset again.
    if (!ds || m_following) return;
    const int row = ds->recNo();
    m_following = true;
    // A dataset row outside the model, such as no current row, clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        // Keeps the user's column; without a current index it takes the first visual column, and
        // max covers the -1 of an empty header.
        const int column = currentIndex().isValid() ? currentIndex().column() : m_header->logicalIndex(0);
        const QModelIndex index = m_model->index(row, std::max(column, 0));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_following = false;
}

// ... and the dataset follows the row the user selects.
void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Dataset *ds = dataset();
    // While the model changes shape the view moves its current index by itself;
    // that must not move the dataset (it would store a row being inserted).
    if (m_following || m_model->changing() || !ds || !current.isValid() || current.row() == ds->recNo()) return;
    m_following = true;
    reportErrors([&] { ds->setRecNo(current.row()); });
    m_following = false;
    if (ds->recNo() != current.row()) followDataset();   // the move was refused
}

void DBGrid::incrementalSearch(const QString &typed)
{
    // Keys within 1500 ms of the last one extend the prefix; a longer pause or the first key
    // starts over, so "a" then "b" typed quickly searches "ab".
    if (!m_searchTimer.isValid() || m_searchTimer.elapsed() > SearchPauseMs) m_searchText.clear();
    m_searchTimer.restart();
    m_searchText += typed;
    const int column = selectedColumn() >= 0 ? selectedColumn() : m_header->logicalIndex(0);
    // Scans from the top: the first row whose shown text starts with the prefix, ignoring case,
    // becomes the dataset's current row, and the grid follows. No match leaves the position alone.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->displayText(r, column).startsWith(m_searchText, Qt::CaseInsensitive)) {
            reportErrors([&] { dataset()->setRecNo(r); });
            return;
        }
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Delete is consumed even when deletion is off or the dataset is empty, so the view never
    // handles it.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        Dataset *ds = dataset();
        if (m_keyboardDelete && ds && !ds->isEmpty() && dialogs().confirm(QStringLiteral("Delete record?")))
            reportErrors([&] { ds->deleteRecord(); });
        return;
    }
    // Enter never reaches the view; owners react to enterPressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    const QString text = event->text();
    // Printable text without Ctrl or Alt goes to this search rather than the view's own keyboard
    // search.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && dataset()) {
        incrementalSearch(text);
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Fires only over a cell, so a double click on empty space below the last row does nothing.
    if (indexAt(event->position().toPoint()).isValid()) emit rowDoubleClicked();
}
