#include "report/PdfExport.h"
#include "platform/AppError.h"
#include "report/PagedOutput.h"
#include <QPdfWriter>
#include <QSaveFile>

bool PdfExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                      const Progress &progress) const
{
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) exportFailed(path, file.errorString());
    try {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Домлар"));
        pdf.setTitle(report.title);
        if (!paintPages(report, pdf, 0, report.pageCount(), progress)) {
            file.cancelWriting();
            return false;
        }
    } catch (const AppError &e) {
        exportFailed(path, e.text());
    }
    if (!file.commit()) exportFailed(path, file.errorString());
    return true;
}
