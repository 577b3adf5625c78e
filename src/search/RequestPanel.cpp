/*
 * Builds a read-only group box whose labelled tick boxes and line edits mirror fields of a
 * dataset's current row. addRows lays out one horizontal line per Row, and control records each
 * new widget with its field name in m_bindings. refresh walks those bindings and copies the
 * current values in. Dataset current-row, row and reset signals all call refresh, which only flags
 * a hidden panel as stale; showEvent then catches up. Sub-panels share the parent's dataset but
 * connect to it and keep their bindings on their own.
 */
#include "search/RequestPanel.h"
#include "data/Dataset.h"
#include "data/DisplayText.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Returns an empty string when the dataset has no current row (recNo below 0) or lacks the field,
// so a missing field shows blank; otherwise formats the value by the field's declared type.
QString shownText(Dataset &dataset, const QString &name)
{
    if (dataset.recNo() < 0 || dataset.fieldIndex(name) < 0) return {};
    const Field field = dataset.fieldByName(name);
    return displayText(field.info().type, field.value());
}

// Turns autofill on so the new colour role is actually painted as the background.
void paint(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = w->palette();
    palette.setColor(role, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

} // namespace

QColor RequestPanel::orange() { return QColor(255, 167, 79); }
QColor RequestPanel::blue() { return QColor(113, 136, 244); }

RequestPanel::RequestPanel(const QString &title, Dataset *dataset, QWidget *parent)
    : QGroupBox(title, parent), m_dataset(dataset), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(2, 2, 2, 2);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(3);
    // Without a dataset the panel stays static: nothing connects, and refresh returns at once.
    if (!dataset) return;
    // A lambda taking no parameters accepts either signal, whatever arguments it carries, and
    // routes both to refresh.
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowChanged})
        connect(dataset, signal, this, [this] { refresh(); });
    connect(dataset, &Dataset::resetDone, this, &RequestPanel::refresh);
}

QWidget *RequestPanel::control(const Item &item)
{
    QWidget *w;
    if (item.tick) {
        auto *box = new QCheckBox;
        box->setAttribute(Qt::WA_TransparentForMouseEvents);   // shows, never changes
        // No focus either, so no key can toggle the box.
        box->setFocusPolicy(Qt::NoFocus);
        w = box;
    } else {
        auto *edit = new QLineEdit;
        edit->setReadOnly(true);
        // Only line edits take the orange marking; a tick item ignores the orange flag.
        if (item.orange) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, orange());
            edit->setPalette(palette);
        }
        w = edit;
    }
    w->setObjectName(QString::fromLatin1(item.field));
    // A width of 0 or less leaves the widget free to stretch, and addRows then gives it stretch
    // factor 1.
    if (item.width > 0) w->setFixedWidth(item.width);
    // Every created control is bound, so each refresh fills it, in creation order.
    m_bindings.push_back({w, QString::fromLatin1(item.field)});
    return w;
}

void RequestPanel::addRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        for (const Item &item : row) {
            // Labels are decoded as UTF-8, while field names are read as Latin-1.
            auto *label = new QLabel(QString::fromUtf8(item.label));
            line->addWidget(label);
            QWidget *w = control(item);
            line->addWidget(w, item.width > 0 ? 0 : 1);
            label->setBuddy(w);
        }
        // Each line goes into a new grid row below everything added so far, sub-panels included.
        m_grid->addLayout(line, m_grid->rowCount(), 0);
    }
    refresh();
}

RequestPanel *RequestPanel::addSubPanel(const QString &title)
{
    // Created without a parent; adding it to the grid reparents it into this panel.
    auto *sub = new RequestPanel(title, m_dataset);
    sub->setObjectName(QStringLiteral("GroupBox2"));
    // Shaded with this panel's Button colour so the nested group stands apart from its parent.
    paint(sub, QPalette::Window, palette().color(QPalette::Button));
    m_grid->addWidget(sub, m_grid->rowCount(), 0);
    return sub;
}

// A hidden panel reads nothing while the register moves; it reads when shown.
void RequestPanel::refresh()
{
    if (!m_dataset) return;
    // Recomputed on every call: a hidden panel only sets the flag, and only a visible refresh
    // clears it.
    m_stale = !isVisible();
    if (m_stale) return;
    for (const Binding &b : m_bindings) {
        if (auto *box = qobject_cast<QCheckBox *>(b.control))
            box->setChecked(m_dataset->recNo() >= 0 && m_dataset->fieldByName(b.field).asBool());
        else if (auto *edit = static_cast<QLineEdit *>(b.control)) {
            edit->setText(shownText(*m_dataset, b.field));
            edit->setCursorPosition(0);   // a long text shows its beginning
        }
    }
}

void RequestPanel::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    // m_stale starts true, so the first show reads the values; later shows read only after skipped
    // updates.
    if (m_stale) refresh();
}
