#pragma once
#include "report/Exporter.h"
#include <QImage>

class PagePainter;

// One JPEG picture per page, "name_1.jpg", "name_2.jpg" …, at the chosen
// resolution (written into the files) on white. All pages are written under
// temporary names first and renamed only when every one is written.
class JpegExport : public Exporter {
public:
    QString name() const override { return QStringLiteral("JPEG"); }
    QString filter() const override { return QStringLiteral("Изображения JPEG|*.jpg"); }
    bool usesResolution() const override { return true; }
    bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
               const Progress &progress = {}) const override;

    // The file of page `page` (from 0) for the chosen name: "list.jpg" → "list_3.jpg".
    static QString pageFile(const QString &path, int page);
    // A page drawn at dpi on white, with its resolution set.
    static QImage pageImage(PagePainter &painter, const PreparedReport &report, int page, int dpi);
};
