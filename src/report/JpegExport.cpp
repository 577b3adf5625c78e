/*
 * Writes each page of a prepared report as its own JPEG beside the chosen path. write draws every
 * page through one PagePainter with pageImage and streams it into a hidden ".part" file in the
 * target folder. Only after all pages are written are they renamed, in order, to the names
 * pageFile gives. PartFiles removes every part not yet renamed when write leaves its scope.
 */
#include "report/JpegExport.h"
#include "platform/AppError.h"
#include "report/PagePainter.h"
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The pages written so far under temporary names; those not yet renamed go when it goes.
struct PartFiles {
    std::vector<QString> names;
    // Counts the parts already renamed, always a prefix of names, so the destructor deletes only
    // the rest.
    size_t renamed = 0;
    ~PartFiles()
    {
        for (size_t i = renamed; i < names.size(); ++i) QFile::remove(names[i]);
    }
};
} // namespace

// completeBaseName keeps inner dots: "a.b.jpg", page 0 gives "a.b_1.jpg". A path without a suffix
// gets ".jpg".
QString JpegExport::pageFile(const QString &path, int page)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(suffix));
}

QImage JpegExport::pageImage(PagePainter &painter, const PreparedReport &report, int page, int dpi)
{
    const PreparedPage &p = report.pages[page];
    // Page sizes are in hundredths of a millimetre: 21000 wide at 300 dpi is 210 × 300 / 25.4 ≈
    // 2480.3, so 2480 px.
    const double pxPerMm = dpi / 25.4;
    QImage image(std::max(1, int(std::lround(p.width / 100.0 * pxPerMm))),
                 std::max(1, int(std::lround(p.height / 100.0 * pxPerMm))), QImage::Format_RGB32);
    image.fill(Qt::white);
    // 300 dpi is 300 / 0.0254 ≈ 11811 dots per metre, the resolution stored in the file.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter p2(&image);
    painter.paint(p2, page, pxPerMm);
    return image;
}

bool JpegExport::write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
                       const Progress &progress) const
{
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    const int dpi = std::clamp(settings.dpi, ExportSettings::MinDpi, ExportSettings::MaxDpi);
    const QString folder = QFileInfo(path).absolutePath();
    PagePainter painter(report);
    PartFiles parts;
    for (int i = 0; i < report.pageCount(); ++i) {
        // When cancelled, the parts written so far are deleted by PartFiles.
        if (!goOn(progress, i, report.pageCount())) return false;
        // A part in the target folder lies on the same file system, which std::rename needs.
        QTemporaryFile part(folder + QStringLiteral("/.domlar-XXXXXX.part"));
        // The part must outlive this QTemporaryFile, which is destroyed at the end of the
        // iteration; PartFiles decides its removal.
        part.setAutoRemove(false);
        if (!part.open()) exportFailed(path, part.errorString());
        // Temporary files are created readable by their owner only, and the renamed picture should
        // read like any other file.
        part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        parts.names.push_back(part.fileName());
        QImageWriter writer(&part, "jpeg");
        writer.setQuality(90);
        // The flush makes a write error surface here, against this page's file name.
        if (!writer.write(pageImage(painter, report, i, dpi)) || !part.flush())
            exportFailed(pageFile(path, i), writer.error() == QImageWriter::DeviceError ? part.errorString()
                                                                                         : writer.errorString());
    }
    // renamed grows with i, so when a rename fails at page i, that page and all later parts are
    // removed; earlier pages stay renamed.
    for (int i = 0; i < report.pageCount(); ++i, ++parts.renamed) {
        const QString target = pageFile(path, i);
        if (std::rename(QFile::encodeName(parts.names[i]).constData(), QFile::encodeName(target).constData()) != 0)
            exportFailed(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return true;
}
