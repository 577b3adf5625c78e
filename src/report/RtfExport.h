#pragma once
#include "report/Exporter.h"

// RTF that Word and LibreOffice Writer open as laid out: each prepared page one
// page of its paper, orientation and margins; the boxes of each band as table
// rows of the band's height, with cells where the boxes stand and borders where
// they are framed (table rows open fast, unlike positioned frames); flowing
// texts as real paragraphs with their runs, indents and alignment, to be edited.
// Every character beyond ASCII is written as \uN with a Windows-1251 byte for
// older readers; page numbers are written as the text they print.
class RtfExport : public Exporter {
public:
    QString name() const override { return QStringLiteral("RTF"); }
    QString filter() const override { return QStringLiteral("Документы RTF|*.rtf"); }
    bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
               const Progress &progress = {}) const override;
};
