#pragma once
#include "report/PreparedReport.h"
#include "report/Progress.h"

class QPagedPaintDevice;

// Paints pages [first, last) onto a paged device (a printer, a PDF writer),
// changing its paper wherever a page's differs from the one before. False when
// progress stopped it: `abandon` runs first, while the device is still being
// painted (a printer drops its job there). A device that refuses a page throws AppError.
bool paintPages(const PreparedReport &report, QPagedPaintDevice &device, int first, int last,
                const Progress &progress, const std::function<void()> &abandon = {});
