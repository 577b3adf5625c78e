// Clipboard HTML: any bytes give paragraphs whose runs are non-empty, each of its own
// look, with every [name] inside one run; as a flowing text they save to a report file
// that reads back to the same bytes.
#include "FuzzSupport.h"
#include "report/Expression.h"
#include "report/HtmlParagraphs.h"
#include "report/ReportFile.h"
#include <cmath>

namespace {

bool sameLook(const FlowRun &a, const FlowRun &b)
{
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline;
}

void checkParagraph(const FlowParagraph &p)
{
    for (double length : {p.indent, p.hang, p.before, p.after}) require(std::isfinite(length) && length >= 0);
    QString all;
    std::vector<size_t> runOf;
    for (size_t r = 0; r < p.runs.size(); ++r) {
        require(!p.runs[r].text.isEmpty() && (r == 0 || !sameLook(p.runs[r - 1], p.runs[r])));
        all += p.runs[r].text;
        runOf.resize(size_t(all.size()), r);
    }
    for (int pos = 0;;) {
        const int open = int(all.indexOf(u'[', pos)), close = open < 0 ? -1 : closingBracket(all, open);
        if (close < 0) break;
        require(runOf[size_t(open)] == runOf[size_t(close)]);
        pos = close + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    flow.paragraphs = paragraphsFromHtml(QString::fromUtf8(fuzzBytes(data, size)));
    for (const FlowParagraph &p : flow.paragraphs) checkParagraph(p);
    Band band;
    band.kind = BandKind::Title;
    band.objects.emplace_back(std::move(flow));
    Report report;
    report.bands.push_back(std::move(band));
    const QByteArray written = ReportFile::serialize(report);
    require(ReportFile::serialize(ReportFile::parse(written)) == written);
    return 0;
}
