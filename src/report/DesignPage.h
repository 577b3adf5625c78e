#pragma once
#include "report/PreparedReport.h"
#include "report/Preparer.h"
#include "report/ReportModel.h"
#include <vector>

// The bands of a report as the designer shows them, prepared by the engine
// itself so that a text looks on the design page as it prints.
namespace DesignPage {

// The fill of a variable's chip on the design page.
inline constexpr QRgb ChipFill = 0xffd6e6fb;

// Each band prepared alone on one page as wide as the report's, its objects at
// their places from the printable area's left edge and the band's top. Without
// values every [expression] shows as written, a variable as a chip, and every
// paragraph whatever its condition; with values the variables give their values.
// `places`, when given, gets where each band's objects were put, growth fitted.
std::vector<PreparedReport> prepareBands(const Report &report, bool values,
                                         std::vector<std::vector<PlacedObject>> *places = nullptr);

// The text with each [expression] turned into a constant holding itself.
QString literal(const QString &text);

} // namespace DesignPage
