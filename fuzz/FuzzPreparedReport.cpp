// Prepared reports (".rkp"): load, then paint every page offscreen as the preview would.
#include "FuzzSupport.h"
#include "report/PagePainter.h"
#include "report/PreparedReport.h"
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// Painting needs a QGuiApplication. The offscreen platform lets it start without a display, and it
// is made once for the whole fuzzing run.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer in;
    in.setData(fuzzBytes(data, size));
    in.open(QIODevice::ReadOnly);
    PreparedReport report;
    if (!refusedOrRead([&] { report = PreparedReport::load(in); })) return 0;
    PagePainter painter(report);
    QImage image(40, 60, QImage::Format_RGB32);
    // At most four pages are painted, at a scale of 0.2 onto a 40 by 60 image, so each input stays
    // quick but still goes through the painter.
    for (int page = 0; page < std::min(report.pageCount(), 4); ++page) {
        QPainter p(&image);
        painter.paint(p, page, 0.2);
    }
    return 0;
}
