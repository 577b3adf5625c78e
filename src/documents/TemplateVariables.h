#pragma once
#include "documents/TemplateFiles.h"
#include "report/Variables.h"

class QWidget;

// The variables of a template: the card's controls by their names (through the
// kind's variable map), the agency row of Firm and the request's client in
// SprKlient, named by the column descriptions the database keeps. Values are
// the engine's expressions: texts quoted (a quote doubled), numbers as numbers.
namespace TemplateVariables {

// The card controls that yield variables, in the card's order.
const QStringList &controlsOf(TemplateKind kind);

// The constructor's list: the request category and the card's present contents,
// then the agency and client categories with each variable holding its own name.
Variables rebuilt(TemplateKind kind, const QWidget &card, const VariableMap &map);

// A document from the card: the card's values as they are now (saved or not; an
// empty date leaves the template's value), the agency row, and the client when
// the card names a stored one (else the template's values stay).
void fill(Variables &variables, TemplateKind kind, const QWidget &card, const VariableMap &map);

} // namespace TemplateVariables
