/*
 * Builds a card's template menu and turns a chosen template into a report job shown in the
 * preview. Each command calls showDocument, and documentJob loads the template into the engine's
 * shared document and fills its variables from the card before building the job.
 */
#include "documents/CardDocuments.h"
#include "data/DataModule.h"
#include "documents/Report.h"
#include "documents/TemplateCheck.h"
#include "documents/TemplateVariables.h"
#include "platform/ErrorReport.h"
#include "report/ui/PreviewWindow.h"
#include <QDir>
#include <QMenu>

namespace CardDocuments {

void rebuildMenu(QMenu &menu, TemplateKind kind, QWidget &card)
{
    menu.clear();
    const QStringList names = TemplateList::read(QDir(DMDomlar->dataFolder()).filePath(filesOf(kind).list));
    for (const QString &name : names) {
        // A literal ampersand is doubled so the menu shows it rather than reading it as a shortcut
        // mark.
        QAction *command = menu.addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QObject::connect(command, &QAction::triggered, &menu,
                         guarded([kind, name, &card] { showDocument(kind, name, card); }));
    }
}

std::shared_ptr<ReportJob> documentJob(TemplateKind kind, const QString &name, const QWidget &card)
{
    if (const QString problem = TemplateName::problem(name); !problem.isEmpty()) throw AppError(problem);
    const QString folder = DMDomlar->dataFolder();
    FReport->LoadDocument(TemplateName::path(folder, name));
    const VariableMap map = VariableMap::read(QDir(folder).filePath(filesOf(kind).map));
    TemplateVariables::fill(FReport->RRegDocDop.variables, kind, card, map);
    // The job is made from the engine's document, so the load and fill above must come first.
    auto job = FReport->documentJob(name);
    job->notes = TemplateCheck::mark(job->report, job->sourceList());
    return job;
}

// A document from a card offers the quick export beside printing, as picture prints do.
PreviewWindow *showDocument(TemplateKind kind, const QString &name, const QWidget &card)
{
    PreviewWindow *w = FReport->preview(documentJob(kind, name, card));
    w->offerQuickExport();
    return w;
}

} // namespace CardDocuments
