#include "report/XlsxExport.h"
#include "platform/AppError.h"
#include "report/ReportModel.h"
#include "report/TableLines.h"
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <xlsxwriter.h>

namespace {

// Edges closer than half a millimetre are one edge: boxes laid out by hand rarely meet exactly.
constexpr qint32 Snap = 50;
constexpr size_t MaxPageBreaks = LXW_BREAKS_MAX;   // what a sheet holds
constexpr quint32 NoValue = UINT32_MAX;

// Sorted edges with those closer than Snap to the one before dropped.
std::vector<qint32> snapped(std::vector<qint32> edges)
{
    std::sort(edges.begin(), edges.end());
    std::vector<qint32> out;
    for (qint32 e : edges)
        if (out.empty() || e - out.back() >= Snap) out.push_back(e);
    return out;
}

// The index of the snapped edge nearest to x.
int edgeAt(const std::vector<qint32> &edges, qint32 x)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), x);
    if (it == edges.end()) return std::max(0, int(edges.size()) - 1);
    if (it != edges.begin() && x - *(it - 1) < *it - x) return int(it - edges.begin()) - 1;
    return int(it - edges.begin());
}

// The parts of a page that go into the sheet: page headers and column headings
// of the first page that has them and of the first page of each later sheet,
// page footers of the last page only.
struct KeptParts {
    int headerPage = -1, columnHeaderPage = -1;
    int sheetPage = 0;   // the first page of the sheet being written

    static BandKind kindOf(const BandPart &b) { return BandKind(b.kind); }
    void look(const PreparedReport &r)
    {
        for (int i = 0; i < r.pageCount() && (headerPage < 0 || columnHeaderPage < 0); ++i)
            for (const BandPart &b : r.pages[i].bands) {
                if (kindOf(b) == BandKind::PageHeader && headerPage < 0) headerPage = i;
                if (kindOf(b) == BandKind::ColumnHeader && columnHeaderPage < 0) columnHeaderPage = i;
            }
    }
    bool kept(const PreparedReport &r, int page, const BandPart &b) const
    {
        switch (kindOf(b)) {
        case BandKind::PageHeader: return page == headerPage || page == sheetPage;
        case BandKind::ColumnHeader: return page == columnHeaderPage || page == sheetPage;
        case BandKind::PageFooter: return page == r.pageCount() - 1;
        default: return true;
        }
    }
};

// The band parts of a page; a page of an older file has none, and is one part.
std::vector<BandPart> partsOf(const PreparedPage &p)
{
    if (!p.bands.empty()) return p.bands;
    return {BandPart{0, p.height, 0, quint8(BandKind::Data), 0}};
}

// What goes into one cell or merged range.
struct Cell {
    qint32 top, bottom, left, right;   // in hundredths of a millimetre
    QString text;
    int style;
    const TypedValue *value;           // null: text
    int align = -1;                    // a flowing line's alignment (HAlign), -1: the style's
    int indent = 0;                    // a flowing line's indent, in the sheet's indent steps
    std::vector<std::pair<int, QString>> runs;   // a flowing line of several looks: style and text of each
};

class SheetWriter {
public:
    SheetWriter(const PreparedReport &report, const QString &file)
        : m_report(report)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!m_book) throw AppError(QStringLiteral("не удалось начать книгу"));
        m_parts.look(report);
        setColumns();
        startSheet(0);
    }
    ~SheetWriter()
    {
        if (m_book) lxw_workbook_free(m_book);
    }

    void writePage(int page);
    // Writes the file; throws with the reason when it cannot.
    void close();

private:
    void setColumns();
    // A new sheet, "Лист1", "Лист2" …, beginning with the given page.
    void startSheet(int page);
    void setPrinting(int page);
    void writePart(const BandPart &part, const std::vector<Cell> &cells, const std::vector<TableLine> &lines);
    // The part's texts, but for the pieces of flowing lines, which go whole by their lines.
    std::vector<Cell> cellsOf(int page, const BandPart &part, size_t textsEnd, const std::vector<bool> &piece) const;
    // A cell's format: its box's style (-1: none) and value, the borders lines draw around it,
    // and for a flowing line its paragraph's alignment and indent.
    lxw_format *format(int style, const TypedValue *value, CellLines lines, int align = -1, int indent = 0);
    void writeRich(lxw_row_t row, lxw_col_t col, const Cell &cell, lxw_format *format);
    void check(lxw_error e);

    const PreparedReport &m_report;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    KeptParts m_parts;
    struct Breaks { lxw_worksheet *sheet; std::vector<lxw_row_t> rows; };
    std::vector<Breaks> m_breaks;   // of each sheet, set when the book is closed
    std::vector<qint32> m_columns;   // column edges
    lxw_row_t m_row = 0;             // the next sheet row
    std::map<std::tuple<int, int, int, int, int, int>, lxw_format *> m_formats;
};

void SheetWriter::check(lxw_error e)
{
    if (e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw AppError(QStringLiteral("в листе Excel не может быть больше 1 048 576 строк"));
    if (e != LXW_NO_ERROR) throw AppError(QStringLiteral("ошибка записи листа (%1)").arg(QString::fromUtf8(lxw_strerror(e))));
}

// The columns come from the boxes of the list itself (data rows and column headings);
// a title, a summary or a page header takes the nearest of those edges rather than
// cutting a column in two. A report without data rows takes every box's edges.
void SheetWriter::setColumns()
{
    bool list = false;
    for (const PreparedPage &page : m_report.pages)
        for (const BandPart &b : page.bands) list |= BandKind(b.kind) == BandKind::Data && b.texts < page.texts.size();
    std::vector<qint32> edges;
    for (const PreparedPage &page : m_report.pages) {
        std::vector<qint32> own;
        const std::vector<BandPart> parts = partsOf(page);
        std::vector<bool> piece(page.texts.size(), false);   // the words of flowing lines make no columns
        for (const FlowPiece &f : page.flowPieces) piece[f.text] = true;
        for (size_t i = 0; i < parts.size(); ++i) {
            const BandKind kind = BandKind(parts[i].kind);
            if (list && kind != BandKind::Data && kind != BandKind::ColumnHeader) continue;
            const size_t end = i + 1 < parts.size() ? parts[i + 1].texts : page.texts.size();
            for (size_t t = parts[i].texts; t < end; ++t) {
                if (piece[t]) continue;
                own.push_back(page.texts[t].x);
                own.push_back(page.texts[t].x + page.texts[t].w);
            }
            for (const TableLine &l : tableLines(page, parts[i].y, parts[i].y + parts[i].h, i == 0)) {
                if (!l.horizontal) own.push_back(l.at);
                else own.insert(own.end(), {l.from, l.to});
            }
        }
        for (const ParagraphLook &a : page.paragraphs) {   // a flowing text's lines span its width
            own.push_back(a.left);
            own.push_back(a.left + a.width);
        }
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        edges.insert(edges.end(), own.begin(), own.end());
    }
    m_columns = snapped(std::move(edges));
}

// A sheet holds 1023 manual page breaks: a longer report goes on over further sheets,
// each starting with the column headings again, so every page prints as in the report.
void SheetWriter::startSheet(int page)
{
    const QByteArray name = QStringLiteral("Лист%1").arg(m_breaks.size() + 1).toUtf8();
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    if (!m_sheet) throw AppError(QStringLiteral("не удалось добавить лист"));
    m_breaks.push_back({m_sheet, {}});
    m_row = 0;
    m_parts.sheetPage = page;
    for (size_t c = 0; c + 1 < m_columns.size(); ++c) {
        // Excel's width unit is a digit of its default font: about 7 pixels at 96 dpi, plus 5 of padding.
        const double px = (m_columns[c + 1] - m_columns[c]) / 2540.0 * 96;
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::max(0.0, (px - 5) / 7), nullptr));
    }
    setPrinting(page);
}

void SheetWriter::setPrinting(int page)
{
    const PreparedPage &first = m_report.pages[size_t(page)];
    const bool landscape = first.width > first.height;
    if (landscape) worksheet_set_landscape(m_sheet);
    else worksheet_set_portrait(m_sheet);
    // Spreadsheet programs draw columns a little wider than their widths say in millimetres
    // (LibreOffice Calc by some 8 %): at 90 % a page's columns stay on one sheet of paper.
    worksheet_set_print_scale(m_sheet, 90);
    const qint32 shortSide = std::min(first.width, first.height), longSide = std::max(first.width, first.height);
    struct Paper { qint32 w, h; uint8_t code; };
    for (const Paper &p : {Paper{21000, 29700, 9}, Paper{29700, 42000, 8}, Paper{14800, 21000, 11},
                           Paper{21590, 27940, 1}, Paper{21590, 35560, 5}})
        if (std::abs(p.w - shortSide) < 100 && std::abs(p.h - longSide) < 100) worksheet_set_paper(m_sheet, p.code);
    // The sheet begins at the first column and the first band: the margins put it where the page has it.
    qint32 top = first.height, bottom = 0;
    for (const BandPart &b : partsOf(first))
        if (m_parts.kept(m_report, page, b)) {
            top = std::min(top, b.y);
            bottom = std::max(bottom, b.y + b.h);
        }
    const auto inches = [](qint32 units) { return std::max(0, units) / 2540.0; };
    const qint32 left = m_columns.empty() ? 1000 : m_columns.front();
    const qint32 right = m_columns.empty() ? 1000 : first.width - m_columns.back();
    worksheet_set_margins(m_sheet, inches(left), inches(right), inches(top < bottom ? top : 1000),
                          inches(top < bottom ? first.height - bottom : 1000));
}

// The border a line of this width (hundredths of a millimetre) draws.
uint8_t borderOf(qint32 width)
{
    return width < 50 ? LXW_BORDER_THIN : width < 100 ? LXW_BORDER_MEDIUM : LXW_BORDER_THICK;
}

lxw_format *SheetWriter::format(int style, const TypedValue *value, CellLines lines, int align, int indent)
{
    const int kind = value ? value->kind + 1 : 0, decimals = value ? value->decimals : 0;
    auto border = [](qint32 width) { return width ? borderOf(width) : uint8_t(0); };
    const int borders = border(lines.left) | border(lines.top) << 4 | border(lines.right) << 8 | border(lines.bottom) << 12;
    lxw_format *&f = m_formats[{style, kind, decimals, borders, align, indent}];
    if (f) return f;
    f = workbook_add_format(m_book);
    if (lines.left) format_set_left(f, borderOf(lines.left));
    if (lines.top) format_set_top(f, borderOf(lines.top));
    if (lines.right) format_set_right(f, borderOf(lines.right));
    if (lines.bottom) format_set_bottom(f, borderOf(lines.bottom));
    if (style < 0) return f;
    const TextStyle &s = m_report.styles[style];
    format_set_font_name(f, s.family.toUtf8().constData());
    format_set_font_size(f, s.size);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    static const uint8_t h[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    static const uint8_t v[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM};
    format_set_align(f, h[(align >= 0 ? align : s.halign) % 3]);
    if (indent) format_set_indent(f, uint8_t(indent));
    format_set_align(f, v[s.valign % 3]);
    if (s.wrap) format_set_text_wrap(f);
    // A frame side a line already draws keeps the line's weight.
    if (s.frame & FrameLeft && !lines.left) format_set_left(f, LXW_BORDER_THIN);
    if (s.frame & FrameRight && !lines.right) format_set_right(f, LXW_BORDER_THIN);
    if (s.frame & FrameTop && !lines.top) format_set_top(f, LXW_BORDER_THIN);
    if (s.frame & FrameBottom && !lines.bottom) format_set_bottom(f, LXW_BORDER_THIN);
    if (s.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, s.fill & 0xFFFFFF);
    }
    if (value) {
        QByteArray number = "General";
        if (value->kind == TypedValue::Date) number = "dd.mm.yyyy";
        else if (value->decimals == 0) number = "0";
        else if (value->decimals > 0) number = "0." + QByteArray(value->decimals, '0');
        format_set_num_format(f, number.constData());
    }
    return f;
}

std::vector<Cell> SheetWriter::cellsOf(int page, const BandPart &part, size_t textsEnd,
                                       const std::vector<bool> &piece) const
{
    const PreparedPage &p = m_report.pages[page];
    std::vector<Cell> cells;
    const qint32 partBottom = part.y + part.h;
    auto valueAt = p.values.begin();
    for (size_t i = part.texts; i < textsEnd; ++i) {
        const TextItem &t = p.texts[i];
        if (piece[i]) continue;
        valueAt = std::lower_bound(valueAt, p.values.end(), quint32(i),
                                   [](const TypedValue &v, quint32 text) { return v.text < text; });
        const TypedValue *value = valueAt != p.values.end() && valueAt->text == i ? &*valueAt : nullptr;
        // A typed cell is written from its value: its text is not needed.
        cells.push_back({t.y, std::min(t.y + t.h, partBottom), t.x, t.x + t.w,
                         value ? QString() : m_report.displayText(page, t), t.style, value, -1, 0, {}});
    }
    // A flowing text's line is one cell across the text's width, aligned as its paragraph
    // (a justified one to the left), a first line indented, its runs kept as a rich string.
    std::vector<int> styleAt;   // per character of the line
    for (size_t l = 0; l < p.flowLines.size(); ++l) {
        const FlowLine &line = p.flowLines[l];
        if (line.y < part.y || line.y >= partBottom) continue;
        QString text = p.arena.mid(line.offset, line.length);
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        styleAt.assign(size_t(text.size()), -1);
        for (const FlowPiece &f : p.flowPieces) {
            if (f.line != l) continue;
            const TextItem &t = p.texts[f.text];
            for (qsizetype c = t.offset - line.offset; c < qsizetype(t.offset - line.offset + t.length) && c < text.size(); ++c)
                styleAt[size_t(c)] = t.style;
        }
        const auto first = std::find_if(styleAt.begin(), styleAt.end(), [](int s) { return s >= 0; });
        if (first == styleAt.end()) continue;
        Cell cell{line.y, line.y + line.h, line.x, line.x + line.w, text, *first, nullptr, -1, 0, {}};
        for (qsizetype c = 0, style = *first; c < text.size(); ++c) {   // a blank between pieces goes with the run before
            style = styleAt[size_t(c)] >= 0 ? styleAt[size_t(c)] : style;
            if (cell.runs.empty() || cell.runs.back().first != style) cell.runs.emplace_back(int(style), QString());
            cell.runs.back().second += text[c];
        }
        if (cell.runs.size() == 1) cell.runs.clear();
        const auto look = std::find_if(p.paragraphs.begin(), p.paragraphs.end(), [&](const ParagraphLook &a) {
            return a.flow == line.flow && a.paragraph == line.paragraph;
        });
        if (look != p.paragraphs.end()) {
            cell.left = look->left;
            cell.right = look->left + look->width;
            cell.align = FlowAlign(look->align) == FlowAlign::Justify ? 0 : look->align % 3;
            // An indent step is three blanks of the sheet's font: some 2.5 mm.
            if (cell.align == 0) cell.indent = std::clamp(int(std::lround((line.x - look->left) / 250.0)), 0, 15);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

void SheetWriter::writePage(int page)
{
    const PreparedPage &p = m_report.pages[page];
    const std::vector<BandPart> parts = partsOf(p);
    std::vector<bool> piece(p.texts.size(), false);
    for (const FlowPiece &f : p.flowPieces) piece[f.text] = true;
    if (m_row > 0 && m_breaks.back().rows.size() == MaxPageBreaks) startSheet(page);
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const BandPart &part = parts[i];
        if (!m_parts.kept(m_report, page, part) || part.h <= 0) continue;
        if (first && page > 0 && m_row > 0) m_breaks.back().rows.push_back(m_row);
        first = false;
        const size_t end = i + 1 < parts.size() ? parts[i + 1].texts : p.texts.size();
        const lxw_row_t top = m_row;
        writePart(part, cellsOf(page, part, end, piece), tableLines(p, part.y, part.y + part.h, i == 0));
        // The headings print at the top of every page of the sheet, as on the report's pages.
        if (BandKind(part.kind) == BandKind::ColumnHeader) check(worksheet_repeat_rows(m_sheet, top, m_row - 1));
    }
}

// The part's rows run between the tops and bottoms of its boxes (and the lines' ends). A
// box covering several cells is merged: the value goes into its first cell, formatted blanks
// into the others as their rows come, and the merge is made on its last row (rows can only be
// written in order). Lines along the cells' sides become their borders; empty cells a line
// runs along are written blank with the border alone.
void SheetWriter::writePart(const BandPart &part, const std::vector<Cell> &cells, const std::vector<TableLine> &lines)
{
    std::vector<qint32> edges{part.y, part.y + part.h};
    std::vector<BoxEdges> spans;
    for (const Cell &c : cells) {
        spans.push_back({std::clamp(c.top, part.y, part.y + part.h), std::clamp(c.bottom, part.y, part.y + part.h),
                         c.left, c.right});
        edges.push_back(spans.back().top);
        edges.push_back(spans.back().bottom);
    }
    addLineEdges(edges, lines, spans);
    const std::vector<qint32> rows = snapped(std::move(edges));
    const int rowCount = std::max(1, int(rows.size()) - 1);
    const int columns = std::max(1, int(m_columns.size()) - 1);
    // The edges of cell r, k: a sheet without columns or a part without rows still has one cell.
    auto rowEdge = [&](int r) { return rows.size() > 1 ? rows[size_t(r)] : part.y + (r ? part.h : 0); };
    auto columnEdge = [&](int k) { return m_columns.size() > 1 ? m_columns[size_t(k)] : 0; };
    auto around = [&](int r0, int r1, int c0, int c1) {
        return lines.empty() ? CellLines{}
                             : linesAround(lines, columnEdge(c0), rowEdge(r0), columnEdge(c1 + 1), rowEdge(r1 + 1));
    };
    struct Placed { int r0, r1, c0, c1; const Cell *cell; lxw_format *format; };
    std::vector<Placed> placed;
    std::vector<bool> taken(size_t(rowCount) * size_t(columns), false);
    for (const Cell &c : cells) {
        const int r0 = std::min(edgeAt(rows, c.top), rowCount - 1);
        const int r1 = std::max(r0, std::min(edgeAt(rows, c.bottom) - 1, rowCount - 1));
        const int c0 = std::min(edgeAt(m_columns, c.left), columns - 1);
        const int c1 = std::max(c0, std::min(edgeAt(m_columns, c.right) - 1, columns - 1));
        bool free = true;
        for (int r = r0; r <= r1 && free; ++r)
            for (int k = c0; k <= c1 && free; ++k) free = !taken[size_t(r) * columns + k];
        if (!free) continue;   // overlaps a box already placed: a sheet cannot hold both
        for (int r = r0; r <= r1; ++r)
            for (int k = c0; k <= c1; ++k) taken[size_t(r) * columns + k] = true;
        placed.push_back({r0, r1, c0, c1, &c, format(c.style, c.value, around(r0, r1, c0, c1), c.align, c.indent)});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.r0 < b.r0; });
    auto next = placed.begin();
    for (int r = 0; r < rowCount; ++r) {
        const lxw_row_t row = m_row + lxw_row_t(r);
        const double points = (rowEdge(r + 1) - rowEdge(r)) / 2540.0 * 72;
        check(worksheet_set_row(m_sheet, row, points, nullptr));
        for (; next != placed.end() && next->r0 == r; ++next) {
            const Cell &c = *next->cell;
            const lxw_col_t col = lxw_col_t(next->c0);
            if (next->r1 == r && next->c1 > next->c0)
                check(worksheet_merge_range(m_sheet, row, col, row, lxw_col_t(next->c1), "", next->format));
            if (c.value && c.value->kind == TypedValue::Date)
                check(worksheet_write_number(m_sheet, row, col, double(c.value->value - QDate(1899, 12, 30).toJulianDay()),
                                             next->format));
            else if (c.value)
                check(worksheet_write_number(m_sheet, row, col,
                                             c.value->kind == TypedValue::Decimal ? c.value->value / 10000.0
                                                                                  : double(c.value->value),
                                             next->format));
            else if (!c.runs.empty()) writeRich(row, col, c, next->format);
            else if (c.text.isEmpty()) check(worksheet_write_blank(m_sheet, row, col, next->format));
            else check(worksheet_write_string(m_sheet, row, col, c.text.toUtf8().constData(), next->format));
        }
        for (const Placed &p : placed) {
            if (p.r0 >= r || p.r1 < r) continue;
            for (int k = p.c0; k <= p.c1; ++k) check(worksheet_write_blank(m_sheet, row, lxw_col_t(k), p.format));
        }
        for (const Placed &p : placed)
            if (p.r1 == r && p.r0 < r)   // its first row is written: only the merge itself is recorded now
                check(worksheet_merge_range(m_sheet, m_row + lxw_row_t(p.r0), lxw_col_t(p.c0), row, lxw_col_t(p.c1),
                                            "", p.format));
        if (lines.empty()) continue;
        for (int k = 0; k < columns; ++k)
            if (!taken[size_t(r) * columns + k])
                if (const CellLines l = around(r, r, k, k); l.any())
                    check(worksheet_write_blank(m_sheet, row, lxw_col_t(k), format(-1, nullptr, l)));
    }
    m_row += lxw_row_t(rowCount);
}

// A text in several looks: each run in its style's font.
void SheetWriter::writeRich(lxw_row_t row, lxw_col_t col, const Cell &cell, lxw_format *format)
{
    std::vector<QByteArray> texts;
    std::vector<lxw_rich_string_tuple> runs;
    for (const auto &[style, text] : cell.runs) {
        texts.push_back(text.toUtf8());
        runs.push_back({this->format(style, nullptr, {}), nullptr});
    }
    std::vector<lxw_rich_string_tuple *> list;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].string = texts[i].data();
        list.push_back(&runs[i]);
    }
    list.push_back(nullptr);
    check(worksheet_write_rich_string(m_sheet, row, col, list.data(), format));
}

void SheetWriter::close()
{
    for (Breaks &breaks : m_breaks) {
        breaks.rows.push_back(0);   // the list ends with a zero
        if (breaks.rows.size() > 1) check(worksheet_set_h_pagebreaks(breaks.sheet, breaks.rows.data()));
    }
    const lxw_error e = workbook_close(m_book);
    m_book = nullptr;   // closing frees it, written or not
    if (e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE || e == LXW_ERROR_ZIP_FILE_OPERATION ||
        e == LXW_ERROR_ZIP_FILE_ADD || e == LXW_ERROR_ZIP_CLOSE || e == LXW_ERROR_READING_TMPFILE)
        throw AppError(QStringLiteral("файл не записан: нет доступа к папке или нет места на диске"));
    check(e);
}

// The temporary file the book is written into; removed unless it was renamed.
struct PartFile {
    QString name;
    bool renamed = false;
    ~PartFile()
    {
        if (!renamed && !name.isEmpty()) QFile::remove(name);
    }
};

} // namespace

bool XlsxExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                       const Progress &progress) const
{
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    PartFile part;
    {
        QTemporaryFile reserved(QFileInfo(path).absolutePath() + QStringLiteral("/.domlar-XXXXXX.part"));
        reserved.setAutoRemove(false);
        if (!reserved.open()) exportFailed(path, reserved.errorString());
        reserved.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        part.name = reserved.fileName();
    }
    try {
        SheetWriter sheet(report, part.name);
        for (int i = 0; i < report.pageCount(); ++i) {
            if (!goOn(progress, i, report.pageCount())) return false;
            sheet.writePage(i);
        }
        sheet.close();
    } catch (const AppError &e) {
        exportFailed(path, e.text());
    }
    if (std::rename(QFile::encodeName(part.name).constData(), QFile::encodeName(path).constData()) != 0)
        exportFailed(path, QString::fromLocal8Bit(std::strerror(errno)));
    part.renamed = true;
    return true;
}
