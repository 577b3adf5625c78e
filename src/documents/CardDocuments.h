#pragma once
#include "documents/TemplateFiles.h"
#include "report/ReportJob.h"
#include <memory>

class PreviewWindow;
class QMenu;
class QWidget;

// Documents from a card: the card's document menu lists the templates of its
// kind, and a command fills the chosen template from the card and shows it in
// the preview. The template file is never written here.
namespace CardDocuments {

// Each showing of a card: one command per template name, in the list's order.
void rebuildMenu(QMenu &menu, TemplateKind kind, QWidget &card);
// The template loaded into the engine's document and filled from the card; the
// job holds a copy with what would print without notice highlighted and named.
std::shared_ptr<ReportJob> documentJob(TemplateKind kind, const QString &name, const QWidget &card);
PreviewWindow *showDocument(TemplateKind kind, const QString &name, const QWidget &card);

} // namespace CardDocuments
