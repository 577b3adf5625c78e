#pragma once
#include "report/ReportModel.h"
#include "report/ReportSource.h"
#include <QStringList>
#include <vector>

// What a filled document would print without notice, found before it is
// prepared: a [variable] without a value (empty, or still its own name as the
// constructor left it) and a [name] that resolves to nothing. Each such bracket
// is highlighted on the page (its own run of a flowing text, else the whole box),
// showing "[name]" where it would print nothing; the returned notes name them
// for the preview's status.
namespace TemplateCheck {

QStringList mark(Report &report, const std::vector<ReportSource *> &sources);

} // namespace TemplateCheck
