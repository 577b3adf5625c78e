/*
 * Shows each band as it prints by preparing it alone with Preparer, as the only Title band of a
 * report whose sheet is as wide as the real page and 3000 high, with zero top and bottom margins.
 * Without values, each object's text is turned into literals first, so every expression shows its
 * own source text.
 */
#include "report/DesignPage.h"
#include "report/Expression.h"
#include "report/FlowEditing.h"

namespace DesignPage {

namespace {

// Tall enough for any band: nothing parts onto a second page.
constexpr double SheetHeight = 3000;

// A text box loses its format, so its constant is shown unformatted. Each flow paragraph loses its
// condition so that it always shows, and each variable run is given the chip fill.
void showAsWritten(ReportObject &object)
{
    if (auto *t = std::get_if<TextBox>(&object)) {
        t->text = literal(t->text);
        t->format.clear();
    } else if (auto *f = std::get_if<FlowText>(&object)) {
        for (FlowParagraph &p : f->paragraphs) {
            p.condition.clear();
            for (FlowRun &r : p.runs) {
                if (FlowEditing::isVariableRun(r)) r.fill = QColor::fromRgba(ChipFill);
                r.text = literal(r.text);
            }
        }
    }
}

} // namespace

QString literal(const QString &text)
{
    QString out;
    int from = 0;
    // After a match, open jumps to close, so the next search starts after the closing bracket. An
    // unclosed '[' is skipped and later copied as plain text.
    for (int open = int(text.indexOf(QLatin1Char('['))); open >= 0; open = int(text.indexOf(QLatin1Char('['), open + 1))) {
        const int close = closingBracket(text, open);
        if (close < 0) continue;
        const QString written = text.mid(open, close - open + 1);
        // The whole written bracket, including its brackets, is quoted and put inside a new pair
        // of brackets, which makes it resolve to a constant.
        out += text.mid(from, open - from) + QStringLiteral("[") + Variables::quoted(written) + QStringLiteral("]");
        from = close + 1;
        open = close;
    }
    return out + text.mid(from);
}

std::vector<PreparedReport> prepareBands(const Report &report, bool values, std::vector<std::vector<PlacedObject>> *places)
{
    if (places) places->clear();
    std::vector<PreparedReport> out;
    const QSizeF sheet = report.page.sizeMm();
    for (const Band &band : report.bands) {
        Report alone;
        alone.page = report.page;
        // Landscape is turned off so that the width written into paper stays the width.
        alone.page.landscape = false;
        alone.page.paper = QStringLiteral("%1x%2").arg(sheet.width()).arg(SheetHeight);
        // The top and bottom margins are zero so that objects sit at their offsets from the band's
        // top.
        alone.page.margins = QMarginsF(report.page.margins.left(), 0, report.page.margins.right(), 0);
        alone.variables = report.variables;
        Band &copy = alone.bands.emplace_back();
        copy.kind = BandKind::Title;
        copy.height = band.height;
        copy.objects = band.objects;
        if (!values)
            for (ReportObject &object : copy.objects) showAsWritten(object);
        PreparedReport &prepared = out.emplace_back();
        Preparer preparer(alone, {}, prepared);
        // Each band gets a vector with one entry per object, filled in by prepareAll.
        if (places) preparer.notePlaces(&places->emplace_back(band.objects.size()));
        preparer.prepareAll();
    }
    return out;
}

} // namespace DesignPage
