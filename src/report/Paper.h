#pragma once
#include "report/ReportModel.h"
#include <QPageLayout>
#include <QPageSize>

// A page setup's paper is a page-size key ("A4", "Legal", "B5", …) or, for a sheet
// without a standard name, its portrait size in millimetres ("200x300").

// The sheet a paper name means; A4 for a name it does not know.
QPageSize paperSize(const QString &paper);
// The name that paperSize reads back as the same sheet.
QString paperName(const QPageSize &size);

// The page setup as a printer or a page-setup dialog takes it: paper, orientation and
// margins in millimetres.
QPageLayout pageLayout(const PageSetup &page);
// The page setup with the paper, orientation and margins of a layout.
PageSetup withLayout(PageSetup page, const QPageLayout &layout);
