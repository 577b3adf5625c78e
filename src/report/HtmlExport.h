#pragma once
#include "report/Exporter.h"

// One UTF-8 HTML file: the pages one after another at their paper size, each
// text box absolutely positioned as laid out, lines drawn in SVG, pictures
// embedded as they are stored; a page break before each page when printed.
class HtmlExport : public Exporter {
public:
    QString name() const override { return QStringLiteral("HTML"); }
    QString filter() const override { return QStringLiteral("Страницы HTML|*.html"); }
    bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
               const Progress &progress = {}) const override;
};
