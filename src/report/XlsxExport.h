#pragma once
#include "report/Exporter.h"

// An Excel workbook, written a row at a time (libxlsxwriter in constant-memory
// mode, so a long list is never held whole). One report column is one sheet
// column: the columns come from the left and right edges of the text boxes over
// all pages. Numbers, amounts and dates are typed cells with their printed
// format; framed boxes and drawn lines become borders; a box over several
// columns or rows is merged. Page headers and the column headings are written
// once (the headings printed at the top of each page) and the page footer at
// the end; each later page starts after a manual page break; the paper, its
// orientation and margins become the sheet's. A sheet holds 1024 pages (1023
// breaks): longer reports go on over "Лист2" and further sheets, each beginning
// with the column headings.
class XlsxExport : public Exporter {
public:
    QString name() const override { return QStringLiteral("Excel"); }
    QString filter() const override { return QStringLiteral("Книги Excel|*.xlsx"); }
    bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
               const Progress &progress = {}) const override;
};
