/*
 * Fills a tree with the names a design may use and hands out their expressions: on double click,
 * through a drag, and as a flat list. Each leaf keeps its expression under ExpressionRole, which
 * the double-click handler, mimeData and expressions all read back. Headings and dataset rows
 * carry no expression and can be neither selected nor dragged.
 */
#include "report/ui/VariablesPanel.h"
#include <QMimeData>

namespace {
constexpr int ExpressionRole = Qt::UserRole;

QTreeWidgetItem *heading(QTreeWidget *tree, const QString &text)
{
    auto *item = new QTreeWidgetItem(tree, {text});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // Enabled only: a heading cannot be selected or dragged.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void leaf(QTreeWidgetItem *parent, const QString &text, const QString &expression, const QString &value = {})
{
    auto *item = new QTreeWidgetItem(parent, {text, value});
    item->setData(0, ExpressionRole, expression);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
}
} // namespace

VariablesPanel::VariablesPanel(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("VariablesTree"));
    setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Значение")});
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // A double click on a heading or dataset row finds no expression and requests nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString expression = item->data(0, ExpressionRole).toString();
        if (!expression.isEmpty()) emit insertRequested(expression);
    });
}

QString VariablesPanel::mimeType() { return QStringLiteral("application/x-domlar-variable"); }

void VariablesPanel::setContents(const Variables &variables, const std::vector<DesignDataset> &datasets)
{
    clear();
    QTreeWidgetItem *category = nullptr;
    for (const Variables::Entry &e : variables.entries()) {
        if (Variables::isCategory(e.name)) {
            category = heading(this, e.name.trimmed());
            continue;
        }
        // Variables listed before any category line go under a default heading, which is created
        // on first need.
        if (!category) category = heading(this, QStringLiteral("Переменные"));
        leaf(category, e.name, e.name, e.value);
    }
    QTreeWidgetItem *sources = heading(this, QStringLiteral("Наборы данных"));
    for (const DesignDataset &d : datasets) {
        auto *item = new QTreeWidgetItem(sources, {d.name});
        item->setFlags(Qt::ItemIsEnabled);
        // A field's expression is the dataset name, a dot and the quoted field; for example,
        // dataset Flats and field Price give Flats."Price".
        for (const QString &field : d.fields) leaf(item, field, d.name + QStringLiteral(".\"") + field + QLatin1Char('"'));
    }
    QTreeWidgetItem *system = heading(this, QStringLiteral("Системные"));
    const std::pair<const char *, const char *> values[] = {
        {"Дата", "Date"}, {"Время", "Time"}, {"Номер страницы", "Page#"}, {"Всего страниц", "TotalPages#"},
        {"Номер строки", "Line#"}, {"Номер абзаца", "#"}};
    for (const auto &[text, expression] : values) leaf(system, QString::fromUtf8(text), QLatin1String(expression));
    expandAll();
    resizeColumnToContents(0);
}

QStringList VariablesPanel::expressions() const
{
    QStringList out;
    // The iterator takes a non-const tree, hence the const_cast. The expressions come out in tree
    // order, top to bottom.
    for (QTreeWidgetItemIterator it(const_cast<VariablesPanel *>(this)); *it; ++it)
        if (const QString e = (*it)->data(0, ExpressionRole).toString(); !e.isEmpty()) out << e;
    return out;
}

QMimeData *VariablesPanel::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first dragged item counts; an item without an expression starts no drag.
    if (items.isEmpty() || items[0]->data(0, ExpressionRole).toString().isEmpty()) return nullptr;
    auto *data = new QMimeData;
    data->setData(mimeType(), items[0]->data(0, ExpressionRole).toString().toUtf8());
    return data;
}
