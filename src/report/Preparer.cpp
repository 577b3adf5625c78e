/*
 * Turns a compiled report into prepared pages, with every length in hundredths of a millimetre.
 * The constructor compiles each band once into CompiledBand and CompiledObject records: styles go
 * into the output, picture bytes are copied, and expressions are bound to sources. step() then
 * moves a small state machine from Start through Rows and Summary to Done, doing one band or data
 * row per call. Each band is first measured, which fits growing texts and lays out flowing text
 * into a Placement, and then put on the current page at m_y; bands with flowing text go through
 * placeSplitting, which parts them across pages. startPage and finishPage open and close pages,
 * and the footer goes into the space that m_bottom keeps free.
 */
#include "report/Preparer.h"
#include "report/BandBreak.h"
#include <QElapsedTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace {
// Rounds to the nearest unit, so 12.3 mm becomes 1230.
qint32 units(double mm) { return qint32(std::lround(mm * 100)); }
// Each field is rounded on its own, so the width does not come from the rounded right edge.
QRect unitsRect(const QRectF &r) { return QRect(units(r.x()), units(r.y()), units(r.width()), units(r.height())); }

// The band kind's display name, used in the note about a missing source; it is empty for a kind
// the switch does not list.
QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return QStringLiteral("заголовок");
    case BandKind::PageHeader: return QStringLiteral("верх страницы");
    case BandKind::ColumnHeader: return QStringLiteral("заголовки колонок");
    case BandKind::Data: return QStringLiteral("данные");
    case BandKind::Summary: return QStringLiteral("итоги");
    case BandKind::PageFooter: return QStringLiteral("низ страницы");
    }
    return {};
}

} // namespace

// A designed object reduced to what printing needs, placed relative to the band's top-left corner;
// which fields matter depends on kind.
struct Preparer::CompiledObject {
    enum class Kind { Text, Picture, Line, Flow } kind = Kind::Text;
    QRect rect;                 // in the band
    // For texts this indexes m_out.styles and m_metrics; for lines it holds the line width instead
    // (see compileLine).
    int style = 0;
    CompiledText text;
    bool grow = false;
    bool drawsEmpty = false;    // a frame or fill shows even without text
    bool typed = false;         // prints one number, amount or date: its value is kept
    QRect picture;              // drawn picture inside the band
    quint32 image = 0;
    int flow = -1;              // into m_flows
    int model = 0;              // its place among the band's objects as designed

    // Where the object starts and how far down it reaches (a line may be drawn upwards).
    qint32 top() const { return kind == Kind::Line ? std::min(rect.top(), rect.bottom()) : rect.top(); }
    qint32 height() const { return kind == Kind::Line ? std::abs(rect.height()) : rect.height(); }
};

struct Preparer::CompiledBand {
    BandKind kind = BandKind::Data;
    qint32 height = 0;
    // An index into m_sources, or -1 when the band names no source or its name did not resolve.
    int source = -1;
    bool sourceMissing = false;   // named a source the report was not given
    // Set by any growing text or flowing text; when it is false, measure returns only the designed
    // height and leaves the per-object vectors empty.
    bool grows = false;
    bool flows = false;         // holds flowing text: parts over pages
    std::vector<CompiledObject> objects;
};

// Where a band's objects land once growing texts are fitted.
struct Preparer::Placement {
    qint32 height = 0;               // the band's grown height
    std::vector<qint32> shift;       // per object: how far growth above moved it; empty when nothing grows
    std::vector<qint32> heights;     // per object, grown
    std::vector<LaidFlow> flows;     // per object: the laid-out flowing text, empty for others
    std::vector<quint32> serials;    // per object: the flowing text's number in the report
    std::vector<BandSpan> spans;     // for bands with flowing text: where pages may end
};

// m_state refers to m_sources and m_rows, so those two must be initialised first, which the
// class's member order ensures; the time of day is fixed once here.
Preparer::Preparer(const Report &report, std::vector<ReportSource *> sources, PreparedReport &out, QDate today)
    : m_out(out), m_sources(std::move(sources)), m_rows(m_sources.size(), 0),
      m_state{m_sources, m_rows, 0, today, QTime::currentTime()}
{
    const QSizeF size = report.page.sizeMm();
    m_pageWidth = units(size.width());
    m_pageHeight = units(size.height());
    m_area = unitsRect(report.page.printableMm());
    // Runs last because it uses m_sources and fills the band lists that step() walks.
    compile(report);
}

Preparer::~Preparer() = default;

int Preparer::rowsTotal() const
{
    int n = 0;
    for (const CompiledBand *b : m_data) n += rowCount(*b);
    return n;
}

// A data band without a source prints once; one whose source is missing prints nothing.
int Preparer::rowCount(const CompiledBand &band) const
{
    // A band with source 2 prints that source's rowCount() rows, an unsourced band prints 1 row,
    // and a band with an unresolved source prints 0 rows.
    if (band.source >= 0) return m_sources[band.source]->rowCount();
    return band.sourceMissing ? 0 : 1;
}

void Preparer::compile(const Report &report)
{
    // m_bands is complete before m_data stores pointers into it, so no reallocation can invalidate
    // them later.
    for (size_t i = 0; i < report.bands.size(); ++i) m_bands.push_back(compileBand(report, report.bands[i], int(i)));
    for (const CompiledBand &b : m_bands)
        if (b.kind == BandKind::Data) m_data.push_back(&b);
    // Built only after every band is compiled, because compiling registers the styles; entry i
    // here matches m_out.styles[i].
    for (const TextStyle &s : m_out.styles) m_metrics.emplace_back(s.font());
    // Several objects may report the same unknown name, and only one note is kept for it.
    m_out.notes.removeDuplicates();
    // Each source is told once which fields it will be asked for.
    std::vector<std::vector<int>> used(m_sources.size());
    for (const CompiledBand &b : m_bands)
        for (const CompiledObject &o : b.objects)
            if (o.kind == CompiledObject::Kind::Flow) m_flows[size_t(o.flow)].collectFields(used);
            else o.text.collectFields(used);
    // Field lists are sorted and deduplicated first, e.g. {3,1,3} becomes {1,3}, before each
    // source hears them through a single willRead call.
    for (size_t i = 0; i < m_sources.size(); ++i) {
        std::sort(used[i].begin(), used[i].end());
        used[i].erase(std::unique(used[i].begin(), used[i].end()), used[i].end());
        m_sources[i]->willRead(used[i]);
    }
}

Preparer::CompiledBand Preparer::compileBand(const Report &report, const Band &band, int number)
{
    CompiledBand c;
    c.kind = band.kind;
    c.height = units(band.height);
    if (!band.source.isEmpty()) c.source = sourceIndex(m_sources, band.source);
    c.sourceMissing = !band.source.isEmpty() && c.source < 0;
    // The note numbers bands from 1 and names the band kind and the missing source.
    if (c.sourceMissing)
        m_out.notes.append(QStringLiteral("Полоса %1 (%2): нет источника данных «%3»")
                               .arg(number + 1)
                               .arg(bandKindName(band.kind), band.source));
    // Expressions in this band resolve fields against its own source (or none) and the report's
    // variables.
    const ExpressionScope scope{m_sources, c.source, report.variables};
    for (size_t k = 0; k < band.objects.size(); ++k) {
        const ReportObject &o = band.objects[k];
        // A picture with no usable size adds nothing, so model is set only when an object was
        // added; it keeps the designer's index k even when earlier objects were dropped.
        const size_t compiled = c.objects.size();
        if (const auto *t = std::get_if<TextBox>(&o)) compileText(report, *t, scope, c);
        else if (const auto *p = std::get_if<PictureBox>(&o)) compilePicture(*p, c);
        else if (const auto *l = std::get_if<LineObject>(&o)) compileLine(*l, c);
        else if (const auto *f = std::get_if<FlowText>(&o)) compileFlow(report, *f, scope, c);
        if (c.objects.size() > compiled) c.objects.back().model = int(k);
    }
    return c;
}

// The object refers to its CompiledFlow by index into m_flows. Any flowing text marks the band as
// both growing and flowing, which sends it through placeSplitting.
void Preparer::compileFlow(const Report &report, const FlowText &f, const ExpressionScope &scope, CompiledBand &into)
{
    CompiledObject o;
    o.kind = CompiledObject::Kind::Flow;
    o.flow = int(m_flows.size());
    m_flows.push_back(CompiledFlow::compile(f, report.page, scope, m_out));
    o.rect = m_flows.back().rect();
    into.grows = into.flows = true;
    into.objects.push_back(std::move(o));
}

void Preparer::compileText(const Report &report, const TextBox &t, const ExpressionScope &scope, CompiledBand &into)
{
    TextStyle s;
    // An empty family or a size of zero or less falls back to the page's default font.
    s.family = t.family.isEmpty() ? report.page.font : t.family;
    s.size = t.size > 0 ? t.size : report.page.fontSize;
    s.bold = t.bold;
    s.italic = t.italic;
    s.underline = t.underline;
    s.halign = quint8(t.halign);
    s.valign = quint8(t.valign);
    // A growing box always wraps, because measure fits its height to the wrapped text.
    s.wrap = t.wrap || t.grow;
    s.frame = t.frame;
    s.frameWidth = units(t.frameWidth);
    // An invalid colour stores 0, which TextStyle reads as no fill.
    s.fill = t.fill.isValid() ? t.fill.rgba() : 0;
    CompiledObject o;
    o.rect = unitsRect(t.rect);
    o.style = m_out.styleIndex(s);
    o.text = CompiledText::compile(t.text, scope, DisplayFormat(t.format), &m_out.notes);
    o.grow = t.grow;
    // Only such texts are offered to typedValue when they are put.
    o.typed = o.text.singleValue();
    // A framed or filled box is still printed when its text comes out empty.
    o.drawsEmpty = t.frame != 0 || s.fill != 0;
    into.grows |= t.grow;
    into.objects.push_back(std::move(o));
}

void Preparer::compilePicture(const PictureBox &p, CompiledBand &into)
{
    // Pictures whose own size is empty are left out of the band entirely.
    const QSizeF ownMm = pictureOwnSizeMm(p.data);
    if (ownMm.isEmpty()) return;
    CompiledObject o;
    o.kind = CompiledObject::Kind::Picture;
    o.rect = unitsRect(p.rect);
    QSize size(units(ownMm.width()), units(ownMm.height()));
    // Example: own size 4000×2000 in a 3000×3000 box gives 3000×1500 with keepAspect and 3000×3000
    // without it; without stretch the picture keeps its own size.
    if (p.stretch) size = p.keepAspect ? size.scaled(o.rect.size(), Qt::KeepAspectRatio) : o.rect.size();
    // Centering splits the spare room evenly: 3000×1500 in a 3000×3000 box is offset by (0, 750).
    const QPoint at = o.rect.topLeft() + (p.center ? QPoint((o.rect.width() - size.width()) / 2,
                                                             (o.rect.height() - size.height()) / 2)
                                                   : QPoint());
    o.picture = QRect(at, size);
    // Each picture object adds its own copy of the bytes, and image is that copy's position.
    o.image = quint32(m_out.pictures.size());
    m_out.pictures.push_back(p.data);
    into.objects.push_back(std::move(o));
}

void Preparer::compileLine(const LineObject &l, CompiledBand &into)
{
    CompiledObject o;
    o.kind = CompiledObject::Kind::Line;
    // The corners stay as from and to, so a line keeps its direction; top() and height() normalise
    // it when measuring.
    o.rect = QRect(QPoint(units(l.from.x()), units(l.from.y())), QPoint(units(l.to.x()), units(l.to.y())));
    o.style = units(l.width);
    into.objects.push_back(std::move(o));
}

bool Preparer::prepareSome(int budgetMs)
{
    QElapsedTimer timer;
    timer.start();
    // The do-while performs at least one step even with a budget of 0.
    do
        step();
    while (m_stage != Stage::Done && timer.elapsed() < budgetMs);
    return m_stage == Stage::Done;
}

void Preparer::prepareAll()
{
    while (m_stage != Stage::Done) step();
}

// One band's worth of work: the first page, one data row, or the end.
void Preparer::step()
{
    switch (m_stage) {
    case Stage::Start:
        // The first page gets its page header from startPage; the title and column header are
        // placed once, after it.
        startPage(false);
        placeAll(BandKind::Title);
        placeAll(BandKind::ColumnHeader);
        m_stage = Stage::Rows;
        break;
    case Stage::Rows: {
        if (m_dataBand >= m_data.size()) {
            m_stage = Stage::Summary;
            break;
        }
        const CompiledBand &band = *m_data[m_dataBand];
        // When a band's rows run out, the next data band starts at row 0; a band with no rows just
        // moves on.
        if (m_row >= rowCount(band)) {
            ++m_dataBand;
            m_row = 0;
            break;
        }
        // The source's current row and the 1-based line number are set before placing, so the
        // band's expressions read this row.
        if (band.source >= 0) m_rows[band.source] = m_row;
        m_state.line = m_row + 1;
        place(band, true);
        ++m_row;
        break;
    }
    case Stage::Summary:
        // The summary is followed by the last page's footer.
        placeAll(BandKind::Summary);
        finishPage();
        m_stage = Stage::Done;
        break;
    case Stage::Done: break;
    }
}

void Preparer::placeAll(BandKind kind)
{
    // Bands are placed in design order; dataRow is false, so a page broken here starts without
    // column headers.
    for (const CompiledBand &b : m_bands)
        if (b.kind == kind) place(b, false);
}

// Designed heights only: space for the footer is reserved before any growth is known.
qint32 Preparer::heightOf(BandKind kind) const
{
    qint32 h = 0;
    for (const CompiledBand &b : m_bands)
        if (b.kind == kind) h += b.height;
    return h;
}

void Preparer::startPage(bool withColumnHeader)
{
    // emplace_back may reallocate pages, so m_page is taken from the new element each time.
    PreparedPage &page = m_out.pages.emplace_back();
    page.width = m_pageWidth;
    page.height = m_pageHeight;
    m_page = &page;
    m_y = m_area.top();
    // QRect::bottom is top+height-1, hence the +1. Example: area top 1000 and height 27700 give
    // bottom 28699 and a limit of 28700; a 1500 footer leaves m_bottom at 27200.
    m_bottom = m_area.bottom() + 1 - heightOf(BandKind::PageFooter);
    m_pageHasContent = false;
    placeAll(BandKind::PageHeader);
    if (withColumnHeader) placeAll(BandKind::ColumnHeader);
    // The header does not count as content, so an oversized first band is placed here instead of
    // opening endless pages.
    m_pageHasContent = false;
}

void Preparer::finishPage()
{
    // The footer goes just above the bottom of the area, wherever the content stopped.
    m_y = m_bottom;
    m_pageHasContent = true;   // a footer never moves to another page
    placeAll(BandKind::PageFooter);
    m_page->texts.shrink_to_fit();
    m_page->arena.squeeze();
}

void Preparer::place(const CompiledBand &band, bool dataRow)
{
    // Growth is measured once, before deciding where the band goes.
    const Placement at = measure(band);
    if (band.flows) {
        placeSplitting(band, at, dataRow);
        return;
    }
    // A page is only broken when it already holds something; a band taller than an empty page runs
    // over, and a footer never moves.
    if (m_y + at.height > m_bottom && m_pageHasContent && band.kind != BandKind::PageFooter) {
        finishPage();
        startPage(dataRow);
    }
    put(band, at, 0, INT_MAX);
    m_y += at.height;
    m_pageHasContent = true;
}

void Preparer::placeSplitting(const CompiledBand &band, const Placement &at, bool dataRow)
{
    qint32 contentBottom = 0;
    // Parting is decided on the lowest span, not on the band height.
    for (const BandSpan &s : at.spans) contentBottom = std::max(contentBottom, s.bottom);
    qint32 from = 0;
    for (;;) {
        // How far into the band fits on this page: with from 0, m_bottom 27200 and m_y 25000 the
        // limit is 2200; after a cut at 1800 on a page where m_y is 3000, it is 1800+24200=26000.
        const qint32 limit = from + m_bottom - m_y;
        // The rest fits; page headers and footers are never parted (parting them starts pages).
        if (contentBottom <= limit || band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter ||
            band.kind == BandKind::ColumnHeader)
            break;
        // A cut equal to from means no allowed break fits before the limit.
        qint32 cut = bandBreak(at.spans, from, limit, false);
        if (cut == from && m_pageHasContent) {   // nothing of it fits here: try on a fresh page
            finishPage();
            startPage(dataRow);
            continue;
        }
        // A page cannot hold what must stay together: part it between any lines.
        if (cut == from) cut = bandBreak(at.spans, from, limit, true);
        if (cut == from) break;   // not even one line fits: it runs over, as an unsplittable band does
        // The part [from, cut) goes on this page and the rest continues at the top of a new one.
        put(band, at, from, cut);
        finishPage();
        startPage(dataRow);
        from = cut;
    }
    put(band, at, from, INT_MAX);
    // Only the unplaced remainder advances m_y, because the last part starts at m_y.
    m_y += at.height - from;
    m_pageHasContent = true;
}

// The band with its growing texts fitted. Growth adds up from top to bottom: an
// object moves down by the growth of everything above it, and the band grows
// to its lowest object.
Preparer::Placement Preparer::measure(const CompiledBand &band)
{
    Placement at;
    at.height = band.height;
    // Non-growing bands return with empty vectors, which put and notePlaced test before indexing.
    if (!band.grows) return at;
    const size_t n = band.objects.size();
    std::vector<qint32> growth(n, 0);
    at.heights.resize(n);
    at.flows.resize(n);
    at.serials.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const CompiledObject &o = band.objects[i];
        at.heights[i] = o.height();
        if (o.kind == CompiledObject::Kind::Flow) {
            // Each flow is laid out with the current row and gets the next report-wide serial.
            at.flows[i] = m_flows[size_t(o.flow)].layout(m_state);
            at.serials[i] = m_flowSerial++;
            growth[i] = std::max(0, at.flows[i].height - o.rect.height());
        } else if (o.grow) {
            const QString text = o.text.evaluate(m_state);
            // The width leaves out padding on both sides; the huge height keeps the measurement
            // from clipping.
            const QRectF box(0, 0, o.rect.width() - 2 * TextPadding, 1e7);
            const qreal needed =
                m_metrics[o.style].boundingRect(box, m_out.styles[o.style].alignmentFlags(), text).height();
            // Example: a box 1000 tall whose text needs 1234.2 gets ceil 1235 plus 100 padding,
            // minus 1000, which is 335 of growth.
            growth[i] = std::max<qint32>(0, qint32(std::ceil(needed)) + 2 * TextPadding - o.rect.height());
        }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Objects are sorted by top; the stable sort keeps design order among equal tops.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return band.objects[a].top() < band.objects[b].top(); });
    at.shift.assign(n, 0);
    std::vector<bool> hasBelow(n, false);
    qint32 bandGrowth = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        const qint32 top = band.objects[i].top();
        for (size_t j = 0; j < k; ++j) {
            const size_t g = order[j];
            const CompiledObject &above = band.objects[g];
            // Only objects lying wholly above push this one down. A at 0 (height 500, growth 300)
            // shifts B at 500 by 300, while C at 200 overlaps A and stays put.
            if (above.top() < top && above.top() + above.height() <= top) {
                at.shift[i] = std::max(at.shift[i], at.shift[g] + growth[g]);
                hasBelow[g] = true;
            }
        }
        // The band grows by the most that any object's growth and shift add up to.
        bandGrowth = std::max(bandGrowth, at.shift[i] + growth[i]);
    }
    at.height = band.height + bandGrowth;
    for (size_t i = 0; i < n; ++i) {
        at.heights[i] += growth[i];
        // A growing box with nothing below it reaches down as far as the band grew (a row of framed cells).
        if (band.objects[i].grow && !hasBelow[i])
            at.heights[i] = band.objects[i].height() + bandGrowth - at.shift[i];
    }
    if (!band.flows) return at;
    for (size_t i = 0; i < n; ++i) {
        const CompiledObject &o = band.objects[i];
        const qint32 top = o.top() + at.shift[i];
        if (o.kind != CompiledObject::Kind::Flow) {
            // A non-flow object forms one span, using its own top as the third field.
            at.spans.push_back({top, top + at.heights[i], top});
            continue;
        }
        // Each laid line becomes a span, offset by the object's shifted top.
        for (const LaidLine &l : at.flows[i].lines) at.spans.push_back({top + l.y, top + l.y + l.h, top + l.glueTop});
    }
    return at;
}

void Preparer::put(const CompiledBand &band, const Placement &at, qint32 from, qint32 to)
{
    // notePlaced clears m_places, so only the first part of the first band placed is noted.
    if (m_places) notePlaced(band, at);
    PreparedPage &page = *m_page;
    // Band y maps to page y as origin + y: with from 1800 and m_y 3000, band y 1800 lands at page
    // y 3000.
    const qint32 left = m_area.left(), origin = m_y - from;
    // The part records where its texts begin and whether it continues a band parted before.
    page.bands.push_back({m_y, std::min(to, at.height) - from, quint32(page.texts.size()), quint8(band.kind),
                          quint8(from > 0 ? 1 : 0)});
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject &o = band.objects[i];
        const qint32 dy = at.shift.empty() ? 0 : at.shift[i];
        const qint32 top = o.top() + dy;
        if (o.kind == CompiledObject::Kind::Flow) {
            // Flows get the window relative to their own top and filter line by line.
            putFlow(at.flows[i], QPoint(left + o.rect.x(), origin + top), at.serials[i], from - top, to - top);
            continue;
        }
        // Objects above from were put with an earlier part and those at or below to go with a
        // later one; with from 0, even objects with a negative top are kept.
        if ((from > 0 && top < from) || top >= to) continue;
        switch (o.kind) {
        case CompiledObject::Kind::Text: {
            const quint32 offset = quint32(page.arena.size());
            o.text.appendTo(m_state, page.arena);
            const quint32 length = quint32(page.arena.size()) - offset;
            // An empty text without a frame or fill leaves the arena unchanged and adds no item.
            if (!length && !o.drawsEmpty) break;
            const qint32 h = at.heights.empty() ? o.rect.height() : at.heights[i];
            // The value names the index the text is about to take; because texts are only
            // appended, values stay ascending.
            TypedValue typed{quint32(page.texts.size()), 0, 0, 0, 0};
            if (length && o.typed && o.text.typedValue(m_state, typed)) page.values.push_back(typed);
            page.texts.push_back({left + o.rect.x(), origin + o.rect.y() + dy, o.rect.width(), h, offset, length,
                                  quint16(o.style), quint16(o.text.hasPageNumbers() ? TextItem::PageNumbers : 0)});
            break;
        }
        case CompiledObject::Kind::Picture:
            // The drawn picture and its clip box both move down with growth.
            page.pictures.push_back({left + o.picture.x(), origin + o.picture.y() + dy, o.picture.width(),
                                     o.picture.height(), left + o.rect.x(), origin + o.rect.y() + dy, o.rect.width(),
                                     o.rect.height(), o.image});
            break;
        case CompiledObject::Kind::Line:
            page.lines.push_back({left + o.rect.left(), origin + o.rect.top() + dy, left + o.rect.right(),
                                  origin + o.rect.bottom() + dy, o.style});
            break;
        case CompiledObject::Kind::Flow: break;
        }
    }
}

// The lines whose top lies in [from, to) of the flowing text, each kept whole
// with the pieces that draw it.
void Preparer::putFlow(const LaidFlow &flow, QPoint origin, quint32 serial, qint32 from, qint32 to)
{
    PreparedPage &page = *m_page;
    // look only moves forward, so this expects paragraph looks in the same order as the lines.
    auto look = flow.paragraphs.begin();
    int lastParagraph = -1;
    for (const LaidLine &l : flow.lines) {
        // Worked out before the window test, so a paragraph whose first line fell on an earlier
        // part is marked continued.
        const bool first = l.paragraph != lastParagraph;   // the paragraph's first line
        lastParagraph = l.paragraph;
        if ((from > 0 && l.y < from) || l.y >= to) continue;
        // One look is recorded per paragraph per page, the first time one of its lines lands
        // there.
        const bool newOnPage = page.paragraphs.empty() || page.paragraphs.back().flow != serial ||
                               page.paragraphs.back().paragraph != quint32(l.paragraph);
        if (newOnPage) {
            while (look != flow.paragraphs.end() && look->index != l.paragraph) ++look;
            if (look != flow.paragraphs.end())
                page.paragraphs.push_back({serial, quint32(l.paragraph), origin.x(), flow.width, look->indent, look->hang,
                                           qint16(look->before), qint16(look->after), quint8(look->align),
                                           quint8(first ? 0 : 1)});
        }
        // Piece offsets are relative to the line text, so they are added to this offset.
        const quint32 offset = quint32(page.arena.size());
        page.arena += l.text;
        const quint32 line = quint32(page.flowLines.size());
        page.flowLines.push_back({origin.x() + l.x, origin.y() + l.y, l.w, l.h, offset, quint32(l.text.size()), serial,
                                  quint32(l.paragraph)});
        for (const LaidLine::Piece &p : l.pieces) {
            page.flowPieces.push_back({line, quint32(page.texts.size()), quint32(p.run)});
            // Each piece is widened by the padding on both sides and moved left by it; p.x 200
            // with w 800 becomes x origin+150 with w 900.
            page.texts.push_back({origin.x() + p.x - TextPadding, origin.y() + p.y, p.w + 2 * TextPadding, p.h,
                                  offset + quint32(p.from), quint32(p.length), p.style,
                                  quint16(p.pageNumbers ? TextItem::PageNumbers : 0)});
        }
    }
}

void Preparer::notePlaced(const CompiledBand &band, const Placement &at)
{
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject &o = band.objects[i];
        // Objects beyond the caller's vector are skipped.
        if (o.model >= int(m_places->size())) continue;
        PlacedObject &p = (*m_places)[size_t(o.model)];
        // Units are converted to millimetres: a shift of 300 becomes 3.0. Objects that neither
        // flow nor grow keep the height the caller set.
        p.down = (at.shift.empty() ? 0 : at.shift[i]) / 100.0;
        if (o.kind == CompiledObject::Kind::Flow) p.height = std::max(o.rect.height(), at.flows[i].height) / 100.0;
        else if (o.grow) p.height = at.heights[i] / 100.0;
    }
    m_places = nullptr;   // the first placing only
}
