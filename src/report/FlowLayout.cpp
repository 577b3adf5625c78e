/*
 * Compiles a designed flowing text once and then lays it out for each evaluation state as lines
 * and drawable pieces. compile converts millimetre lengths to hundredths of a millimetre and
 * compiles each paragraph's condition and each run's text. It registers each run's style with the
 * prepared report and measures its font. layout skips paragraphs whose condition comes out blank,
 * numbers those holding [#], and passes each to layoutParagraph. layoutParagraph shapes the text
 * with QTextLayout and marks where a page may end, and addPieces cuts each line into stretches by
 * run, or by word when the line is justified.
 */
#include "report/FlowLayout.h"
#include "report/ReportModel.h"
#include <QFontMetricsF>
#include <cmath>

namespace {
// Millimetres to hundredths of a millimetre, the unit of every laid-out length: 12.5 mm gives
// 1250.
qreal units(double mm) { return mm * 100; }

// Left has no case of its own and takes the AlignLeft after the switch.
Qt::Alignment alignment(FlowAlign a)
{
    switch (a) {
    case FlowAlign::Center: return Qt::AlignHCenter;
    case FlowAlign::Right: return Qt::AlignRight;
    case FlowAlign::Justify: return Qt::AlignJustify;
    case FlowAlign::Left: break;
    }
    return Qt::AlignLeft;
}
} // namespace

CompiledFlow CompiledFlow::compile(const FlowText &flow, const PageSetup &page, const ExpressionScope &scope,
                                   PreparedReport &out)
{
    CompiledFlow c;
    // Each edge is converted first and then rounded, so 10.004 mm becomes 1000.
    c.m_rect = QRect(qRound(units(flow.rect.x())), qRound(units(flow.rect.y())), qRound(units(flow.rect.width())),
                     qRound(units(flow.rect.height())));
    TextStyle base;
    // An empty family or a size of zero or less falls back to the page's font and size.
    base.family = flow.family.isEmpty() ? page.font : flow.family;
    base.size = flow.size > 0 ? flow.size : page.fontSize;
    c.m_font = base.font();
    for (size_t i = 0; i < flow.paragraphs.size(); ++i) {
        const FlowParagraph &fp = flow.paragraphs[i];
        Paragraph p;
        p.index = int(i);
        p.align = fp.align;
        p.indent = units(fp.indent);
        p.hang = units(fp.hang);
        p.before = units(fp.before);
        p.after = units(fp.after);
        p.keepWithNext = fp.keepWithNext;
        p.keepTogether = fp.keepTogether;
        // A condition of blanks alone counts as none, so the paragraph always prints.
        if (!fp.condition.trimmed().isEmpty())
            p.condition = CompiledText::compile(fp.condition, scope, DisplayFormat(), &out.notes);
        for (const FlowRun &fr : fp.runs) {
            TextStyle s = base;
            // A run keeps the flow's family and, unless it sets a positive size, its size; bold,
            // italic and underline come from the run alone.
            s.size = fr.size > 0 ? fr.size : base.size;
            s.bold = fr.bold;
            s.italic = fr.italic;
            s.underline = fr.underline;
            // An invalid colour gives a fill of 0, which the HTML styles treat as no background.
            s.fill = fr.fill.isValid() ? fr.fill.rgba() : 0;
            Run r;
            r.text = CompiledText::compile(fr.text, scope, DisplayFormat::amounts(), &out.notes);
            // The index the prepared report gives this style is narrowed to 16 bits and carried by
            // every piece of this run.
            r.style = quint16(out.styleIndex(s));
            r.font = s.font();
            // Ascent and height are measured once here, so addPieces can place each run's baseline
            // without measuring on every layout.
            const QFontMetricsF metrics(r.font);
            r.ascent = metrics.ascent();
            r.height = metrics.height();
            // One run holding [#] is enough to number the whole paragraph.
            p.numbered |= r.text.numbersParagraph();
            p.runs.push_back(std::move(r));
        }
        c.m_paragraphs.push_back(std::move(p));
    }
    return c;
}

void CompiledFlow::collectFields(std::vector<std::vector<int>> &perSource) const
{
    for (const Paragraph &p : m_paragraphs) {
        if (p.condition) p.condition->collectFields(perSource);
        for (const Run &r : p.runs) r.text.collectFields(perSource);
    }
}

// The state is a copy because the paragraph number is written into it as the loop goes.
LaidFlow CompiledFlow::layout(EvaluationState state) const
{
    LaidFlow out;
    out.width = m_rect.width();
    qreal y = 0;
    int number = 0;
    bool glued = false;   // the paragraph before keeps with this one
    for (const Paragraph &p : m_paragraphs) {
        // A skipped paragraph changes neither the number nor glued, so a keep-with-next paragraph
        // stays glued to the next one that prints.
        if (p.condition && p.condition->evaluate(state).trimmed().isEmpty()) continue;
        // Only printed numbered paragraphs count: with three numbered paragraphs and the second's
        // condition blank, the third gets 2.
        if (p.numbered) state.paragraph = ++number;
        layoutParagraph(p, state, glued, y, out);
        glued = p.keepWithNext;
    }
    // The height is rounded up so the last line is never cut: a y of 1234.2 gives 1235.
    out.height = qint32(std::ceil(y));
    return out;
}

void CompiledFlow::layoutParagraph(const Paragraph &p, const EvaluationState &state, bool gluedToPrevious, qreal &y,
                                   LaidFlow &out) const
{
    QString text;
    std::vector<int> runStarts;
    QList<QTextLayout::FormatRange> formats;
    for (const Run &r : p.runs) {
        // runStarts records where each run begins in the joined paragraph text, which addPieces
        // needs to split the lines by run.
        runStarts.push_back(int(text.size()));
        r.text.appendTo(state, text);
        QTextCharFormat format;
        format.setFont(r.font);
        // The range covers exactly what appendTo added, so a run whose value is empty gets a range
        // of length zero.
        formats.append({runStarts.back(), int(text.size()) - runStarts.back(), format});
    }
    QTextLayout layout(text, m_font);
    QTextOption option(alignment(p.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);   // a word wider than the text is cut, never clipped
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    out.paragraphs.push_back({p.index, p.align, qRound(p.indent), qRound(p.hang), qRound(p.before), qRound(p.after)});
    y += p.before;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The first line starts at the indent and the later lines at the hang. The width shrinks
        // by that offset, but never below 1: a width of 17000 with a hang of 500 gives 16500.
        const qreal left = line.lineNumber() == 0 ? p.indent : p.hang;
        line.setLineWidth(std::max<qreal>(1, m_rect.width() - left));
        line.setPosition(QPointF(left, y));
        y += line.height();
    }
    layout.endLayout();

    // Page-break rules are applied in a second pass because they need the paragraph's full line
    // count.
    const int count = layout.lineCount();
    for (int k = 0; k < count; ++k) {
        const QTextLine line = layout.lineAt(k);
        const qint32 top = qRound(line.y()), bottom = qRound(line.y() + line.height());
        // Two lines at least on each side of a break; none inside a paragraph kept together.
        const bool breakable = k == 0 ? !gluedToPrevious : !p.keepTogether && k >= 2 && count - k >= 2;
        // A line that may not start a page takes the previous line's top as its glueTop. With five
        // lines and nothing glued or kept, only the lines at k 0, 2 and 3 are breakable.
        const qint32 previousTop = out.lines.empty() ? top : out.lines.back().y;
        LaidLine laid{qRound(line.x()), top, qRound(line.width()), bottom - top, p.index,
                      text.mid(line.textStart(), line.textLength()), breakable ? top : previousTop, {}};
        // Only the lines of a justified paragraph before its last are cut into words.
        addPieces(p, runStarts, line, top, p.align == FlowAlign::Justify && k < count - 1, laid);
        out.lines.push_back(std::move(laid));
    }
    y += p.after;
}

// The line's stretches by run; a justified line's words one by one, since the
// justification widened the blanks between them.
void CompiledFlow::addPieces(const Paragraph &p, const std::vector<int> &runStarts, const QTextLine &line, qint32 top,
                             bool justified, LaidLine &out)
{
    // The line's own text begins at lineStart in the paragraph, so every index into it subtracts
    // lineStart.
    const int lineStart = line.textStart(), lineEnd = lineStart + line.textLength();
    const QString &text = out.text;
    const auto isBlank = [&](int i) { return text[i - lineStart].isSpace(); };
    for (size_t r = 0; r < p.runs.size(); ++r) {
        // A run ends where the next one starts, and the last one ends at the line's end; both ends
        // are clipped to this line.
        const int runEnd = r + 1 < runStarts.size() ? runStarts[r + 1] : lineEnd;
        int a = std::max(runStarts[r], lineStart);
        const int end = std::min(runEnd, lineEnd);
        while (a < end) {
            while (a < end && justified && isBlank(a)) ++a;
            int b = a;
            while (b < end && !(justified && isBlank(b))) ++b;
            int last = b;
            while (last > a && isBlank(last - 1)) --last;   // trailing blanks draw nothing
            if (last > a) {
                const Run &run = p.runs[r];
                // cursorToX includes the widening that justification gives the blanks; the width
                // is the difference of the rounded ends, so neighbouring pieces meet.
                const qreal x = line.cursorToX(a), x2 = line.cursorToX(last);
                // The run's baseline is set on the line's baseline: a run with a smaller ascent
                // sits lower by the difference.
                const qint32 y = qRound(top + line.ascent() - run.ascent);
                out.pieces.push_back({qRound(x), y, qRound(x2) - qRound(x), qRound(run.height), a - lineStart, last - a,
                                      int(r), run.style, run.text.hasPageNumbers()});
            }
            a = b;
        }
    }
}
