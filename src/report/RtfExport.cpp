/*
 * Writes a prepared report as RTF, page by page, through a QSaveFile, so a cancelled export leaves
 * the target file as it was. RtfWriter builds the font list and the per-style character and cell
 * formats once. head() emits the font, colour and info tables, and page() lays out each page. Each
 * band part becomes table rows of positioned boxes and pictures. A part holding flowing text
 * becomes rows above it, paragraphs, and rows below it. Drawn lines become cell or paragraph
 * borders. Page lengths are hundredths of a millimetre and are turned into twips on output.
 */
#include "report/RtfExport.h"
#include "platform/AppError.h"
#include "report/Expression.h"
#include "report/FlowText.h"
#include "report/ReportModel.h"
#include "report/TableLines.h"
#include <QBuffer>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>

namespace {

// Hundredths of a millimetre to twips (1440 per inch, 2540 units per inch), rounded to nearest:
// 1000 units (10 mm) gives 567 twips.
int twips(qint32 units) { return int(std::lround(units * 1440.0 / 2540.0)); }

// The Windows-1251 byte of a character, or '?' (what old readers show instead of \uN).
char cp1251(char16_t c)
{
    // Cyrillic U+0410..U+044F map in order onto 0xC0..0xFF (U+0416 gives 0xC6); the switch covers
    // the few other characters the code page holds.
    if (c >= 0x0410 && c <= 0x044F) return char(0xC0 + (c - 0x0410));
    switch (c) {
    case 0x0401: return char(0xA8);
    case 0x0451: return char(0xB8);
    case 0x2116: return char(0xB9);
    case 0x00AB: return char(0xAB);
    case 0x00BB: return char(0xBB);
    case 0x00A0: return char(0xA0);
    case 0x2013: return char(0x96);
    case 0x2014: return char(0x97);
    case 0x2026: return char(0x85);
    case 0x00A7: return char(0xA7);
    case 0x00B0: return char(0xB0);
    default: return '?';
    }
}

// Writes the digits backwards from the end of a local buffer. The negation goes through unsigned,
// so INT_MIN does not overflow. Example: -305 gives u = 305, then '5', '0', '3' and finally '-'.
void appendInt(QByteArray &out, int v)
{
    char buf[16];
    char *end = buf + sizeof buf, *p = end;
    unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
    do *--p = char('0' + u % 10); while (u /= 10);
    if (v < 0) *--p = '-';
    out.append(p, end - p);
}

void appendText(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\n' || c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u";
            appendInt(out, qint16(c));
            const uchar b = uchar(cp1251(c));
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
}

// The text as printed: page marks replaced.
QString printed(QString text, int page, int pages)
{
    // page is zero-based, so the first page prints as 1; pages is the total count.
    text.replace(QChar(PageNumberMark), QString::number(page + 1));
    text.replace(QChar(TotalPagesMark), QString::number(pages));
    return text;
}

class RtfWriter {
public:
    explicit RtfWriter(const PreparedReport &report) : m_report(report)
    {
        // Each distinct family is added once, in style order, so its position in m_fonts is its
        // \fN number. Arial stands in when the report has no styles.
        for (const TextStyle &s : report.styles)
            if (!m_fonts.contains(s.family)) m_fonts << s.family;
        if (m_fonts.isEmpty()) m_fonts << QStringLiteral("Arial");
        // Formats are built once per style and later picked by style index in rows and paragraphs.
        for (size_t i = 0; i < report.styles.size(); ++i) {
            m_charFormats.push_back(charFormat(int(i)));
            m_cellFormats.push_back(cellFormat(int(i)));
        }
    }
    QByteArray head() const;
    QByteArray page(int index);

private:
    // A box in page units. style indexes m_report.styles; for a picture it is -1, and picture
    // indexes m_report.pictures.
    struct Box {
        qint32 top, bottom, left, right;
        int style;           // -1: a picture
        QString text;
        quint32 picture = 0;
    };
    struct Margins { qint32 left, top, right, bottom; };
    Margins marginsOf(const PreparedPage &p) const;
    QByteArray sectionOf(const PreparedPage &p, const Margins &m) const;
    QByteArray charFormat(int style) const;
    QByteArray cellFormat(int style) const;   // vertical alignment and borders
    void writeRows(QByteArray &out, std::vector<Box> boxes, const std::vector<TableLine> &lines, qint32 top,
                   qint32 bottom, qint32 left) const;
    void writeParagraphs(QByteArray &out, int page, const std::vector<size_t> &lines,
                         const std::vector<TableLine> &rules, const Margins &m) const;
    void writeFlowing(QByteArray &out, int index, const std::vector<Box> &boxes, const std::vector<size_t> &lines,
                      const std::vector<TableLine> &rules, const BandPart &part, const Margins &m) const;
    void writeSpace(QByteArray &out, qint32 height) const;
    void writePicture(QByteArray &out, const Box &box) const;

    const PreparedReport &m_report;
    QStringList m_fonts;
    std::vector<QByteArray> m_charFormats, m_cellFormats;   // by style
};

QByteArray RtfWriter::head() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0\\deflang1049\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset204 ";
        appendText(out, m_fonts[i]);
        out += ";}";
    }
    // Colour 1 is black; after it comes one entry per style that has a fill, in style order.
    out += "}\n{\\colortbl;\\red0\\green0\\blue0;";
    for (const TextStyle &s : m_report.styles)
        if (s.fill)
            out += "\\red" + QByteArray::number(qRed(s.fill)) + "\\green" + QByteArray::number(qGreen(s.fill)) +
                   "\\blue" + QByteArray::number(qBlue(s.fill)) + ";";
    out += "}\n{\\info{\\title ";
    appendText(out, m_report.title);
    out += "}}\n";
    return out;
}

// The margins hold what the page prints: the boxes (a flowing text by its edges, not
// its words), the band parts and the pictures.
RtfWriter::Margins RtfWriter::marginsOf(const PreparedPage &p) const
{
    // Extents start inverted (left at the page width, right at 0), so the first item sets both
    // sides. Texts that are flow pieces are skipped, because the paragraph looks give the flowing
    // text's edges.
    qint32 left = p.width, right = 0, top = p.height, bottom = 0;
    std::vector<bool> piece(p.texts.size(), false);
    for (const FlowPiece &f : p.flowPieces) piece[f.text] = true;
    auto across = [&](qint32 x, qint32 w) {
        left = std::min(left, x);
        right = std::max(right, x + w);
    };
    for (size_t i = 0; i < p.texts.size(); ++i)
        if (!piece[i]) across(p.texts[i].x, p.texts[i].w);
    for (const ParagraphLook &a : p.paragraphs) across(a.left, a.width);
    for (const PictureItem &i : p.pictures) across(i.cx, i.cw);
    for (const LineItem &l : p.lines) across(std::min(l.x1, l.x2), std::abs(l.x2 - l.x1));
    for (const BandPart &b : p.bands) {
        top = std::min(top, b.y);
        bottom = std::max(bottom, b.y + b.h);
    }
    for (const PictureItem &i : p.pictures) {
        top = std::min(top, i.cy);
        bottom = std::max(bottom, i.cy + i.ch);
    }
    // Nothing on the page gives a width or height: 10 mm (1000 units) is used on each side.
    if (left >= right) left = 1000, right = p.width - 1000;
    if (top >= bottom) top = 1000, bottom = p.height - 1000;
    // Below: no more than the top margin (a short page is not a short paper), and room under
    // the last row for the paragraph that ends the page and for a reader's rounding of row heights.
    const qint32 below = std::min(p.height - bottom, top) - 500;
    // Example: height 29700, top 1500, last bottom 27000 gives below = min(2700, 1500) - 500 =
    // 1000. Any negative margin is clamped to 0.
    return {std::max(0, left), std::max(0, top), std::max(0, p.width - right), std::max(0, below)};
}

QByteArray RtfWriter::sectionOf(const PreparedPage &p, const Margins &m) const
{
    // A4 width 21000 units gives 11906 twips. Landscape is inferred from width exceeding height,
    // and both the document size (\paperw) and the section size (\pgwsxn) are written.
    const QByteArray w = QByteArray::number(twips(p.width)), h = QByteArray::number(twips(p.height));
    const bool landscape = p.width > p.height;
    QByteArray out = "\\paperw" + w + "\\paperh" + h + (landscape ? "\\landscape" : "") + "\\sectd\\sbkpage\\pgwsxn" + w +
                     "\\pghsxn" + h + "\\marglsxn" + QByteArray::number(twips(m.left)) + "\\margrsxn" +
                     QByteArray::number(twips(m.right)) + "\\margtsxn" + QByteArray::number(twips(m.top)) +
                     "\\margbsxn" + QByteArray::number(twips(m.bottom));
    if (landscape) out += "\\lndscpsxn";
    return out + "\n";
}

QByteArray RtfWriter::charFormat(int style) const
{
    const TextStyle &s = m_report.styles[style];
    // indexOf gives -1 for a family missing from the table, which falls back to font 0. \fs counts
    // half-points, so 10.5 pt becomes \fs21.
    QByteArray out = "\\plain\\f" + QByteArray::number(std::max(0, int(m_fonts.indexOf(s.family)))) + "\\fs" +
                     QByteArray::number(qRound(s.size * 2));
    if (s.bold) out += "\\b";
    if (s.italic) out += "\\i";
    if (s.underline) out += "\\ul";
    return out + " ";
}

// A cell's borders, as wide as the frame or the lines drawn there.
QByteArray cellBorders(const CellLines &lines)
{
    // Only nonzero sides get a single-line border. The width is at least 1 twip, so a thin line
    // that rounds to 0 still shows; 20 units (0.2 mm) give 11 twips.
    QByteArray out;
    for (auto [width, side] : {std::pair{lines.left, "\\clbrdrl"}, std::pair{lines.top, "\\clbrdrt"},
                               std::pair{lines.right, "\\clbrdrr"}, std::pair{lines.bottom, "\\clbrdrb"}})
        if (width) out += side + QByteArray("\\brdrs\\brdrw") + QByteArray::number(std::max(1, twips(width)));
    return out;
}

QByteArray RtfWriter::cellFormat(int style) const
{
    const TextStyle &s = m_report.styles[style];
    static const char *v[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb"};
    // valign picks top, centre or bottom alignment; % 3 keeps any stored value within the three
    // entries.
    return v[s.valign % 3] + cellBorders(CellLines::frame(s.frame, s.frameWidth));
}

void RtfWriter::writeSpace(QByteArray &out, qint32 height) const
{
    // A gap becomes an empty 1-pt paragraph (\fs2) with a negative \sl, which fixes its line
    // height exactly. Heights of zero or less write nothing.
    if (height <= 0) return;
    out += "\\pard\\plain\\fs2\\sl-" + QByteArray::number(std::max(1, twips(height))) + "\\slmult0\\par\n";
}

void RtfWriter::writePicture(QByteArray &out, const Box &box) const
{
    const QByteArray &bytes = m_report.pictures[box.picture];
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is sniffed from the bytes themselves. PNG and JPEG go in unchanged, and anything
    // else is decoded and re-encoded as PNG. The goal size is the box in twips, and the data is
    // written as hex.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    QByteArray data = bytes, blip = "\\jpegblip";
    if (format == "png") blip = "\\pngblip";
    else if (format != "jpeg" && format != "jpg") {   // other kinds go over as PNG
        QImage image;
        image.loadFromData(bytes);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        data = png.data();
        blip = "\\pngblip";
    }
    out += "{\\pict" + blip + "\\picwgoal" + QByteArray::number(twips(box.right - box.left)) + "\\pichgoal" +
           QByteArray::number(twips(box.bottom - box.top)) + "\n" + data.toHex() + "}";
}

// Boxes as table rows: the rows run between the boxes' tops and bottoms, a box
// over several rows is merged down, and empty cells fill the gaps between boxes.
// Drawn lines along a row's edges become borders of the cells they run along;
// empty cells are cut where such lines end, so a border goes as far as its line.
void RtfWriter::writeRows(QByteArray &out, std::vector<Box> boxes, const std::vector<TableLine> &lines, qint32 top,
                          qint32 bottom, qint32 left) const
{
    // Rows start from the part's top and bottom. Each box is clamped into that range, so no row
    // lies outside the part, and each box adds its top and bottom as edges.
    std::vector<qint32> edges{top, bottom};
    std::vector<BoxEdges> spans;
    for (Box &b : boxes) {
        b.top = std::clamp(b.top, top, bottom);
        b.bottom = std::clamp(b.bottom, b.top, bottom);
        edges.push_back(b.top);
        edges.push_back(b.bottom);
        spans.push_back({b.top, b.bottom, b.left, b.right});
    }
    addLineEdges(edges, lines, spans);
    for (qint32 &e : edges) e = std::clamp(e, top, bottom);
    // After sorting and deduplication, neighbouring edges bound the rows. For example, boxes 0–500
    // and 300–800 in a part 0–1000 give rows 0–300, 300–500, 500–800 and 800–1000.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Left-to-right order lets cells be emitted in sequence, each \cellx giving the cell's right
    // edge measured from left.
    std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.left < b.left; });
    for (size_t r = 0; r + 1 < edges.size(); ++r) {
        const qint32 y0 = edges[r], y1 = edges[r + 1];
        // Where the lines along this row end or stand: empty cells are cut there.
        std::vector<qint32> stops;
        for (const TableLine &l : lines) {
            // A horizontal line within NearEdge of the row's top or bottom stops cells at both of
            // its ends. A vertical line spanning the row stops them at its x.
            const bool along = std::abs(l.at - y0) <= NearEdge || std::abs(l.at - y1) <= NearEdge;
            if (l.horizontal && along) stops.insert(stops.end(), {l.from, l.to});
            if (!l.horizontal && l.from <= y0 + NearEdge && l.to >= y1 - NearEdge) stops.push_back(l.at);
        }
        std::sort(stops.begin(), stops.end());
        QByteArray cells, texts;
        qint32 x = left;
        // Each empty cell runs to the next stop past x, or to end, so a border taken from
        // linesAround ends where its line ends. For x = 0, end = 1000 and stops {400}, the cells
        // are 0–400 and 400–1000.
        auto empty = [&](qint32 end) {   // empty cells from x to end
            while (x < end) {
                const auto s = std::upper_bound(stops.begin(), stops.end(), x);
                const qint32 to = s != stops.end() && *s < end ? *s : end;
                const CellLines l = linesAround(lines, x, y0, to, y1);
                cells += cellBorders(l) + "\\cellx";
                appendInt(cells, twips(to - left));
                texts += "\\pard\\intbl\\plain\\fs2\\cell";
                x = to;
            }
        };
        for (const Box &b : boxes) {
            // Only boxes covering the row's top count. Zero-height boxes never get a cell.
            if (b.top > y0 || b.bottom <= y0 || b.bottom == b.top) continue;
            if (b.left < x) continue;   // overlaps the box before: a row holds one of them
            empty(b.left);
            const TextStyle *s = b.style >= 0 ? &m_report.styles[b.style] : nullptr;
            // A box taller than its row opens a vertical merge (\clvmgf) in its first row and
            // continues it (\clvmrg) in the later rows. Those later cells only get an empty 1-pt
            // paragraph, so the text appears once.
            if (b.bottom > y1) cells += b.top == y0 ? "\\clvmgf" : "\\clvmrg";
            else if (b.top < y0) cells += "\\clvmrg";
            if (s) cells += m_cellFormats[size_t(b.style)];
            const CellLines l = linesAround(lines, b.left, y0, b.right, y1);
            cells += cellBorders(l.without(s ? s->frame : 0)) + "\\cellx";
            appendInt(cells, twips(b.right - left));
            x = b.right;
            texts += "\\pard\\intbl";
            if (b.top < y0) {
                texts += "\\plain\\fs2\\cell";
                continue;
            }
            // A box without a style is a picture, written inside the cell.
            if (!s) {
                texts += "\\plain ";
                writePicture(texts, b);
                texts += "\\cell";
                continue;
            }
            static const char *h[] = {"\\ql", "\\qc", "\\qr"};
            texts += h[s->halign % 3];
            texts += m_charFormats[size_t(b.style)];
            appendText(texts, b.text);
            texts += "\\cell";
        }
        // Empty cells are added up to the last stop, so lines reaching right of every box still
        // get bordered cells.
        if (!stops.empty()) empty(stops.back());   // lines beyond the last box
        if (cells.isEmpty()) {   // no box here: a row without cells would end the table for a reader
            writeSpace(out, y1 - y0);
            continue;
        }
        // A negative \trrh fixes the row height exactly. \trleft0 puts the row at the left margin,
        // which is why \cellx values are measured from m.left.
        out += "\\trowd\\trgaph0\\trleft0\\trrh-" + QByteArray::number(std::max(1, twips(y1 - y0))) +
               "\\trpaddl28\\trpaddr28\\trpaddfl3\\trpaddfr3\\trpaddt0\\trpaddb0\\trpaddft3\\trpaddfb3" + cells +
               "\n" + texts + "\\row\n";
    }
}

// The flow lines of one band part as paragraphs: each paragraph's lines joined
// back into its text, in runs of one look. A horizontal line drawn between two
// paragraphs underlines the one above as its border, which moves with it when the
// text is edited; other lines among the paragraphs have nothing to become (a word
// processor reflows the text, a drawn line would not follow) and are left out.
void RtfWriter::writeParagraphs(QByteArray &out, int pageIndex, const std::vector<size_t> &lines,
                                const std::vector<TableLine> &rules, const Margins &m) const
{
    // Consecutive indexes with the same flow and paragraph form one RTF paragraph, so the lines
    // must arrive grouped in that order.
    const PreparedPage &page = m_report.pages[pageIndex];
    std::vector<int> styleAt;   // per character of the line
    size_t k = 0;
    while (k < lines.size()) {
        const FlowLine &first = page.flowLines[lines[k]];
        size_t end = k;
        while (end < lines.size() && page.flowLines[lines[end]].flow == first.flow &&
               page.flowLines[lines[end]].paragraph == first.paragraph)
            ++end;
        const auto look = std::find_if(page.paragraphs.begin(), page.paragraphs.end(), [&](const ParagraphLook &a) {
            return a.flow == first.flow && a.paragraph == first.paragraph;
        });
        out += "\\pard\\plain";
        if (look != page.paragraphs.end()) {
            static const char *align[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
            // \li is the hanging position from the left margin, and \fi is the first line's offset
            // from it. A continued paragraph uses the hang for its first line and gets no space
            // before. For left 2000, m.left 1000, hang 500 and indent 1000: \li = twips(1500) =
            // 850 and \fi = twips(500) = 283.
            const qint32 indent = look->continued ? look->hang : look->indent;
            const qint32 right = page.width - m.right - (look->left + look->width);
            out += QByteArray(align[look->align % 4]) + "\\li" + QByteArray::number(twips(look->left - m.left + look->hang)) +
                   "\\fi" + QByteArray::number(twips(indent - look->hang)) + "\\ri" +
                   QByteArray::number(twips(std::max(0, right)));
            if (!look->continued) out += "\\sb" + QByteArray::number(twips(look->before));
            out += "\\sa" + QByteArray::number(twips(look->after));
        }
        const FlowLine &last = page.flowLines[lines[end - 1]];
        // The last paragraph's window reaches NearEdge below its own bottom; otherwise it ends at
        // the next paragraph's top. Only the first matching rule becomes the border.
        const qint32 bottom = last.y + last.h,
                     nextTop = end < lines.size() ? page.flowLines[lines[end]].y : bottom + NearEdge;
        for (const TableLine &l : rules)
            if (l.horizontal && l.at >= bottom - NearEdge && l.at <= nextTop + NearEdge) {
                out += "\\brdrb\\brdrs\\brdrw" + QByteArray::number(std::max(1, twips(l.width)));
                break;
            }
        out += ' ';
        int current = -1;
        for (size_t i = k; i < end; ++i) {
            const FlowLine &line = page.flowLines[lines[i]];
            // Each character takes the style of the text piece covering it. Characters covered by
            // no piece keep the style in force, or style 0 at the start.
            styleAt.assign(line.length, -1);
            for (const FlowPiece &f : page.flowPieces) {
                if (f.line != lines[i]) continue;
                const TextItem &t = page.texts[f.text];
                for (quint32 c = t.offset - line.offset; c < t.offset - line.offset + t.length && c < line.length; ++c)
                    styleAt[c] = t.style;
            }
            const QString text = printed(page.arena.mid(line.offset, line.length), pageIndex, m_report.pageCount());
            for (quint32 c = 0; c < line.length; ++c) {
                const int style = styleAt[c] >= 0 ? styleAt[c] : std::max(current, 0);
                // A new brace group opens only when the style changes, so runs of one look share
                // one format.
                if (style != current) {
                    if (current >= 0) out += '}';
                    out += '{' + m_charFormats[size_t(style)];
                    current = style;
                }
                appendText(out, text.mid(c, 1));
            }
        }
        if (current >= 0) out += '}';
        out += "\\par\n";
        k = end;
    }
}

// A band part holding flowing text: its boxes above the text as rows, the text as
// paragraphs, the boxes below it as rows. Lines go with the rows above or below, or
// between the paragraphs.
void RtfWriter::writeFlowing(QByteArray &out, int index, const std::vector<Box> &boxes, const std::vector<size_t> &lines,
                             const std::vector<TableLine> &rules, const BandPart &part, const Margins &m) const
{
    const PreparedPage &p = m_report.pages[index];
    const qint32 partBottom = part.y + part.h;
    const FlowLine &last = p.flowLines[lines.back()];
    const qint32 textTop = p.flowLines[lines.front()].y, textBottom = last.y + last.h;
    std::vector<Box> above, below;
    // Boxes that start above the first flow line go into the rows above; every other box goes
    // below.
    for (const Box &b : boxes) (b.top < textTop ? above : below).push_back(b);
    std::vector<TableLine> over, among, under;
    qint32 belowTop = partBottom;
    for (const Box &b : below) belowTop = std::min(belowTop, b.top);
    // Rules are sorted by their top: above the text, among the lines (more than NearEdge before
    // the text's bottom), or under it. The lower rows start at the highest box or rule under the
    // text.
    for (const TableLine &l : rules) {
        const qint32 at = l.horizontal ? l.at : l.from;
        if (at < textTop) over.push_back(l);
        else if (at < textBottom - NearEdge) among.push_back(l);
        else {
            under.push_back(l);
            belowTop = std::min(belowTop, at);
        }
    }
    // Each table is written only when it holds a box or a line.
    if (!above.empty() || !over.empty()) writeRows(out, above, over, part.y, textTop, m.left);
    writeParagraphs(out, index, lines, among, m);
    if (!below.empty() || !under.empty()) writeRows(out, below, under, belowTop, partBottom, m.left);
}

QByteArray RtfWriter::page(int index)
{
    const PreparedPage &p = m_report.pages[index];
    const Margins m = marginsOf(p);
    // Only the first page writes its section here; later sections are opened by the break at the
    // end of the page before them.
    QByteArray out = index == 0 ? sectionOf(p, m) : QByteArray();
    // Texts that belong to flowing text are printed by writeParagraphs, so they are kept out of
    // the boxes.
    std::vector<bool> piece(p.texts.size(), false);
    for (const FlowPiece &f : p.flowPieces) piece[f.text] = true;
    std::vector<BandPart> parts = p.bands;
    // A page without band parts is treated as one data part filling the height between the
    // margins.
    if (parts.empty()) parts.push_back({m.top, p.height - m.top - m.bottom, 0, quint8(BandKind::Data), 0});
    qint32 y = m.top;
    for (size_t i = 0; i < parts.size(); ++i) {
        const BandPart &part = parts[i];
        const qint32 partBottom = part.y + part.h;
        // A part owns the texts from its first index up to the next part's first index. Pictures
        // belong to the part holding their cy.
        const size_t end = i + 1 < parts.size() ? parts[i + 1].texts : p.texts.size();
        std::vector<Box> boxes;
        for (size_t t = part.texts; t < end; ++t)
            if (!piece[t]) {
                const TextItem &item = p.texts[t];
                boxes.push_back({item.y, item.y + item.h, item.x, item.x + item.w, item.style,
                                 m_report.displayText(index, item)});
            }
        for (const PictureItem &pic : p.pictures)
            if (pic.cy >= part.y && pic.cy < partBottom)
                boxes.push_back({pic.y, pic.y + pic.h, pic.x, pic.x + pic.w, -1, QString(), pic.image});
        std::vector<size_t> lines;
        for (size_t l = 0; l < p.flowLines.size(); ++l)
            if (p.flowLines[l].y >= part.y && p.flowLines[l].y < partBottom) lines.push_back(l);
        const std::vector<TableLine> rules = tableLines(p, part.y, partBottom, i == 0);
        // The space fills the gap between the previous part's end and this part's top, which keeps
        // each part at its own height. y only moves down, so overlapping parts add no space.
        writeSpace(out, part.y - y);
        if (!lines.empty()) writeFlowing(out, index, boxes, lines, rules, part, m);
        else if (boxes.empty() && rules.empty()) writeSpace(out, part.h);
        else writeRows(out, boxes, rules, part.y, partBottom, m.left);
        y = std::max(y, partBottom);
    }
    // Pages of equal size are separated by a tiny \pagebb paragraph. When the size changes, \sect
    // opens a new section with the next page's own size and margins.
    if (index + 1 < m_report.pageCount()) {
        const PreparedPage &next = m_report.pages[index + 1];
        // The next page begins with a paragraph too small to push anything down, which starts
        // the page (LibreOffice lets a page break in a paragraph between two tables slip).
        if (next.width == p.width && next.height == p.height) out += "\\pard\\plain\\pagebb\\fs2\\sl-20\\slmult0\\par\n";
        else out += "\\pard\\plain\\fs2\\sl-20\\slmult0\\sect" + sectionOf(next, marginsOf(next));
    }
    return out;
}

} // namespace

bool RtfExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                      const Progress &progress) const
{
    // A report without pages fails before any file is opened.
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) exportFailed(path, file.errorString());
    auto put = [&](const QByteArray &bytes) {
        if (file.write(bytes) != bytes.size()) exportFailed(path, file.errorString());
    };
    RtfWriter writer(report);
    put(writer.head());
    for (int i = 0; i < report.pageCount(); ++i) {
        // Progress is asked before each page. A refusal discards everything written through
        // cancelWriting and returns false.
        if (!goOn(progress, i, report.pageCount())) {
            file.cancelWriting();
            return false;
        }
        put(writer.page(i));
    }
    // A last tiny paragraph ends the final page, and the brace closes the group that head()
    // opened. commit then replaces the target file.
    put("\\pard\\plain\\fs2\\par}\n");
    if (!file.commit()) exportFailed(path, file.errorString());
    return true;
}
