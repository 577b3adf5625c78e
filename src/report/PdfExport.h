#pragma once
#include "report/Exporter.h"

// PDF through our own writer, every page drawn by the painter the preview uses.
class PdfExport : public Exporter {
public:
    QString name() const override { return QStringLiteral("PDF"); }
    QString filter() const override { return QStringLiteral("Файлы PDF|*.pdf"); }
    bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
               const Progress &progress = {}) const override;
};
