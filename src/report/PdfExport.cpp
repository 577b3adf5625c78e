/*
 * Writes a report to PDF through a QSaveFile, so the target file is replaced only when commit
 * succeeds. Each page opens a page in the writer and is painted by one PagePainter. Stopping the
 * progress cancels the file and returns false; an AppError from the writer or a file failure goes
 * to exportFailed with the path.
 */
#include "report/PdfExport.h"
#include "platform/AppError.h"
#include "report/PagePainter.h"
#include "report/PdfWriter.h"
#include <QSaveFile>

bool PdfExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                      const Progress &progress) const
{
    // An empty report is refused before any file is opened.
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) exportFailed(path, file.errorString());
    try {
        PdfWriter pdf(file, report.title, QStringLiteral("Домлар"));
        PagePainter painter(report);
        for (int i = 0; i < report.pageCount(); ++i) {
            if (!goOn(progress, i, report.pageCount())) {
                file.cancelWriting();
                return false;
            }
            pdf.newPage(report.pages[i].width, report.pages[i].height);
            painter.paint(pdf, i);
        }
        pdf.finish();
    } catch (const AppError &e) {
        exportFailed(path, e.text());
    }
    if (!file.commit()) exportFailed(path, file.errorString());
    return true;
}
