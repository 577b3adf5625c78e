#pragma once
#include "report/Variables.h"
#include <QStringList>
#include <QTreeWidget>
#include <vector>

// A data source the program offers to designs, with its fields.
struct DesignDataset {
    QString name;
    QStringList fields;
};

// The names a design may use: the template's variables under their categories,
// the datasets with their fields, and the system values. A double click asks
// to insert one; dragging one onto the page makes a text of it.
class VariablesPanel : public QTreeWidget {
    Q_OBJECT
public:
    explicit VariablesPanel(QWidget *parent = nullptr);

    void setContents(const Variables &variables, const std::vector<DesignDataset> &datasets);
    // Every expression offered, as written between brackets.
    QStringList expressions() const;

    static QString mimeType();

signals:
    void insertRequested(const QString &expression);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override { return {mimeType()}; }
};
