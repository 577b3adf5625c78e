#pragma once
#include "ReportData.h"
#include <QProcess>

// The list of offers over ten offers on a low page: title, column headings and
// eight rows on page 1, two rows and the summary on page 2.
struct ExportData : ReportData {
    PreparedReport prepared;

    ExportData()
    {
        addOffers(10);
        auto job = reports.saleListJob(sale());
        job->report.page.paper = QStringLiteral("297x80");
        job->report.page.landscape = false;
        prepared = prepare(*job);
    }
};

// Runs a reading program and gives its output, or "failed: …".
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}
