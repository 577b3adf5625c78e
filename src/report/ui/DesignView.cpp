/*
 * Draws the report design sheet and turns mouse and keyboard input into edits of the
 * ReportDocument. On every document change, rebuild prepares one PreparedReport per band and a
 * PagePainter for it. Then relayout stacks the bands down from the top margin, each as tall as its
 * designed height or its prepared content, whichever is larger. Positions are kept in sheet
 * millimetres and converted to pixels through the zoom and the screen DPI. A drag only changes
 * preview state (m_dragShift, m_resizeTo, m_bandHeight, m_rubber) while it lasts. finishDrag
 * writes the result to the document in a single call, and guides come from snap.
 */
#include "report/ui/DesignView.h"
#include "report/DesignPage.h"
#include "report/ui/TextEditor.h"
#include "report/ui/VariablesPanel.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int CaptionWidth = 120;   // the band captions left of the sheet
constexpr int RulerSize = 22;
constexpr int Gap = 12;
constexpr int HandleSize = 7;
// Snapping distance in screen pixels; it is converted to millimetres at the current zoom, so it
// feels the same at every zoom.
constexpr double SnapPixels = 6;

bool hasEdge(int handle, int edge)   // handles clockwise from the top-left; edges left, top, right, bottom
{
    // Bit 0 is left, 1 top, 2 right, 3 bottom. Handle 0 (top-left) is 0b0011, which moves the left
    // and top edges, and handle 1 (top-middle) moves the top only.
    static const int edges[8] = {0b0011, 0b0010, 0b0110, 0b0100, 0b1100, 0b1000, 0b1001, 0b0001};
    return edges[handle] & (1 << edge);
}

QPointF handlePoint(const QRectF &r, int handle)
{
    const double xs[3] = {r.left(), r.center().x(), r.right()}, ys[3] = {r.top(), r.center().y(), r.bottom()};
    // Index 0 is top-left, 1 top-middle, 2 top-right, 3 right-middle, 4 bottom-right, 5
    // bottom-middle, 6 bottom-left, 7 left-middle; this matches the bit table above and the cursor
    // table in mouseMoveEvent.
    static const int cols[8] = {0, 1, 2, 2, 2, 1, 0, 0}, rows[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    return {xs[cols[handle]], ys[rows[handle]]};
}

} // namespace

DesignView::DesignView(ReportDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("DesignView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd8, 0xdc, 0xe2));
    setPalette(pal);
    connect(&m_document, &ReportDocument::changed, this, &DesignView::rebuild);
    // The selection holds band and index pairs, so it is dropped whenever the document's structure
    // changes.
    connect(&m_document, &ReportDocument::structureChanged, this, [this] { setSelection({}); });
    rebuild();
}

DesignView::~DesignView() = default;

void DesignView::rebuild()
{
    m_painters.clear();
    // This fills m_places with each object's placement (its shift down and its shown height),
    // which objectRect reads. relayout below needs one prepared entry per band.
    m_prepared = DesignPage::prepareBands(m_document.report(), m_showValues, &m_places);
    for (const PreparedReport &r : m_prepared) m_painters.push_back(std::make_unique<PagePainter>(r));
    relayout();
}

void DesignView::relayout()
{
    const Report &r = m_document.report();
    m_tops.clear();
    m_heights.clear();
    double top = r.page.margins.top();
    for (size_t i = 0; i < r.bands.size(); ++i) {
        double bottom = r.bands[i].height;
        if (!m_prepared[i].pages.empty()) {
            const PreparedPage &page = m_prepared[i].pages[0];
            // Prepared item coordinates are divided by 100 to get millimetres. For example, a 20
            // mm band holding a text at y 1500 with h 800 is shown 23 mm tall.
            for (const TextItem &t : page.texts) bottom = std::max(bottom, (t.y + t.h) / 100.0);
            for (const LineItem &l : page.lines) bottom = std::max(bottom, std::max(l.y1, l.y2) / 100.0);
            for (const PictureItem &pic : page.pictures) bottom = std::max(bottom, (pic.cy + pic.ch) / 100.0);
        }
        m_tops.push_back(top);
        m_heights.push_back(bottom);
        top += bottom;
    }
    updateGeometry();
    // The widget sizes itself, so an enclosing scroll area follows zoom and band growth.
    resize(sizeHint());
    update();
}

// At 96 DPI and zoom 1, this is about 3.78 pixels per millimetre.
double DesignView::pxPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

QPointF DesignView::toPixels(QPointF mm) const
{
    // Sheet (0,0) lies past the caption strip, the ruler and the gap: 154 px across and 34 px
    // down. toSheet below is the exact inverse.
    return QPointF(CaptionWidth + RulerSize + Gap, RulerSize + Gap) + mm * pxPerMm();
}

QPointF DesignView::toSheet(QPointF px) const
{
    return (px - QPointF(CaptionWidth + RulerSize + Gap, RulerSize + Gap)) / pxPerMm();
}

QSize DesignView::sizeHint() const
{
    const Report &r = m_document.report();
    const QSizeF sheet = r.page.sizeMm();
    // The sheet is drawn longer than the paper when the bands plus the bottom margin overflow it.
    const double used = m_tops.empty() ? 0 : m_tops.back() + m_heights.back() + r.page.margins.bottom();
    const QPointF corner = toPixels(QPointF(sheet.width(), std::max(sheet.height(), used)));
    return QSize(int(corner.x()) + Gap, int(corner.y()) + Gap);
}

void DesignView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.25, 4.0);
    // An unchanged zoom skips the relayout and the signal.
    if (qFuzzyCompare(zoom, m_zoom)) return;
    m_zoom = zoom;
    relayout();
    emit zoomChanged(m_zoom);
}

double DesignView::zoomForWidth(int width) const
{
    const double sheet = m_document.report().page.sizeMm().width() * logicalDpiX() / 25.4;
    // The zoom at which the sheet fills the width, not clamped here. For a 1000 px width and 210
    // mm paper at 96 DPI, (1000 − 120 − 22 − 24) / 793.7 ≈ 1.05.
    return (width - CaptionWidth - RulerSize - 2 * Gap) / sheet;
}

void DesignView::setShowValues(bool show)
{
    m_showValues = show;
    rebuild();
}

void DesignView::setSelection(std::vector<ObjectRef> selection)
{
    std::sort(selection.begin(), selection.end());
    // After sorting and removing duplicates, the front entry is the least ref under ObjectRef's
    // ordering, and the current band follows it.
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    m_selection = std::move(selection);
    if (!m_selection.empty() && m_selection.front().band != m_band) {
        m_band = m_selection.front().band;
        emit currentBandChanged(m_band);
    }
    update();
    emit selectionChanged();
}

int DesignView::currentBand() const
{
    if (!m_selection.empty()) return m_selection.front().band;
    const int bands = int(m_document.report().bands.size());
    // With nothing selected, a stale band index falls back to band 0, or to −1 when the report has
    // no bands.
    return m_band >= 0 && m_band < bands ? m_band : (bands ? 0 : -1);
}

std::optional<std::pair<int, QPointF>> DesignView::mouseInBand() const
{
    if (!m_mouseOver) return std::nullopt;
    const QPointF sheet = toSheet(m_mouse);
    const int band = bandAt(sheet.y());
    if (band < 0) return std::nullopt;
    // The position relative to the band's own origin: its left margin and its top.
    return std::make_pair(band, sheet - QPointF(m_document.report().page.margins.left(), m_tops[band]));
}

double DesignView::bandTop(int band) const { return m_tops.at(band); }
double DesignView::bandShownHeight(int band) const { return m_heights.at(band); }

int DesignView::bandAt(double y) const
{
    for (int i = 0; i < int(m_tops.size()); ++i)
        if (y >= m_tops[i] && y < m_tops[i] + m_heights[i]) return i;
    return -1;
}

QRectF DesignView::objectRect(ObjectRef ref) const
{
    const ReportObject &object = m_document.object(ref);
    QRectF r = ReportDocument::rectOf(object);
    const PlacedObject placed = m_places.at(ref.band).at(ref.index);
    // The designed rect is shifted down by the growth of what lies above it. Its height is
    // replaced by the prepared height when that is not negative, and the result is moved into
    // sheet coordinates.
    r.translate(0, placed.down);
    if (placed.height >= 0) r.setHeight(placed.height);
    if (std::holds_alternative<FlowText>(object)) r.setHeight(std::max(r.height(), 5.0));   // an empty one can still be found
    return r.translated(m_document.report().page.margins.left(), m_tops.at(ref.band));
}

QRectF DesignView::shownRect(ObjectRef ref) const
{
    // During a single-object resize, the preview rect is shown; during a move, each rect is offset
    // by the snapped drag shift.
    if (m_drag == Drag::Resize && m_selection.size() == 1) return m_resizeTo;
    const QRectF r = objectRect(ref);
    return m_drag == Drag::Move ? r.translated(m_dragShift) : r;
}

std::optional<ObjectRef> DesignView::objectAt(QPointF sheet) const
{
    const double reach = 3 / pxPerMm();   // a line is hit within a few pixels
    const auto &bands = m_document.report().bands;
    // The last band and the last object in it are tried first. XmlNode objects are never hit.
    for (int b = int(bands.size()) - 1; b >= 0; --b)
        for (int i = int(bands[b].objects.size()) - 1; i >= 0; --i) {
            if (std::holds_alternative<XmlNode>(bands[b].objects[i])) continue;
            if (objectRect({b, i}).adjusted(-reach, -reach, reach, reach).contains(sheet)) return ObjectRef{b, i};
        }
    return std::nullopt;
}

int DesignView::handleAt(QPointF px) const
{
    if (m_selection.size() != 1) return -1;
    // Handles are tested in pixels, so their reach does not change with zoom.
    const QRectF r(toPixels(objectRect(m_selection[0]).topLeft()), toPixels(objectRect(m_selection[0]).bottomRight()));
    for (int h = 0; h < 8; ++h)
        if (QLineF(handlePoint(r, h), px).length() <= HandleSize) return h;
    return -1;
}

std::optional<int> DesignView::bandEdgeAt(QPointF px) const
{
    const QSizeF sheet = m_document.report().page.sizeMm();
    // A band's bottom edge can be grabbed only over the sheet's width, within 3 px of it.
    if (px.x() < toPixels({0, 0}).x() || px.x() > toPixels({sheet.width(), 0}).x()) return std::nullopt;
    for (int i = 0; i < int(m_tops.size()); ++i)
        if (std::abs(toPixels({0, m_tops[i] + m_heights[i]}).y() - px.y()) <= 3) return i;
    return std::nullopt;
}

// Guides: the margins and the edges and centres of the objects not being moved.
QPointF DesignView::snap(const QRectF &rect, bool snapX, bool snapY, bool free)
{
    // Each call replaces the guides, so only the latest snap's guides are painted. With Alt held
    // (free), there is no shift and no guide.
    m_guides.clear();
    if (free) return {};
    const Report &r = m_document.report();
    const QSizeF sheet = r.page.sizeMm();
    std::vector<double> xs = {r.page.margins.left(), sheet.width() - r.page.margins.right(),
                              (r.page.margins.left() + sheet.width() - r.page.margins.right()) / 2};
    std::vector<double> ys = {r.page.margins.top()};
    for (int b = 0; b < int(r.bands.size()); ++b) {
        ys.push_back(m_tops[b] + m_heights[b]);
        for (int i = 0; i < int(r.bands[b].objects.size()); ++i) {
            if (std::find(m_selection.begin(), m_selection.end(), ObjectRef{b, i}) != m_selection.end()) continue;
            const QRectF o = objectRect({b, i});
            xs.insert(xs.end(), {o.left(), o.center().x(), o.right()});
            ys.insert(ys.end(), {o.top(), o.center().y(), o.bottom()});
        }
    }
    const double reach = SnapPixels / pxPerMm();
    const auto best = [&](std::initializer_list<double> values, const std::vector<double> &lines, bool vertical,
                          double gridOrigin) {
        double shift = 0, distance = reach;
        double guide = 0;
        for (double v : values)
            for (double line : lines)
                if (std::abs(line - v) < distance) {
                    distance = std::abs(line - v);
                    shift = line - v;
                    guide = line;
                }
        if (distance < reach) {
            m_guides.push_back({vertical, guide});
            return shift;
        }
        const double first = *values.begin();   // else the first edge goes onto the 1 mm grid
        // For example, with a 20 mm left margin, a left edge at 30.4 mm is shifted by −0.4 to 30
        // mm.
        return std::round(first - gridOrigin) + gridOrigin - first;
    };
    QPointF shift;
    if (snapX) shift.setX(best({rect.left(), rect.center().x(), rect.right()}, xs, true, r.page.margins.left()));
    // A rect above every band uses band 0's grid.
    const int band = std::max(0, bandAt(rect.top()));
    // The grid holds the designed places: one moved down by growth above it is drawn off the grid by as much.
    const double down = m_selection.empty() ? 0 : m_places.at(m_selection[0].band).at(m_selection[0].index).down;
    if (snapY && !m_tops.empty())
        shift.setY(best({rect.top(), rect.center().y(), rect.bottom()}, ys, false, m_tops[band] + down));
    return shift;
}

QRectF DesignView::resized(const QRectF &from, QPointF delta, bool free)
{
    QRectF r = from;
    std::vector<Guide> guides;
    const auto edge = [&](int e, double value) {
        const bool x = e % 2 == 0;
        const QRectF probe = x ? QRectF(value, r.top(), 0, 0) : QRectF(r.left(), value, 0, 0);
        // Each moving edge is snapped on its own axis, using a zero-size probe at that edge.
        const QPointF s = snap(probe, x, !x, free);
        // snap clears m_guides on every call, so the guides for every edge are collected here.
        guides.insert(guides.end(), m_guides.begin(), m_guides.end());
        return value + (x ? s.x() : s.y());
    };
    if (hasEdge(m_handle, 0)) r.setLeft(edge(0, from.left() + delta.x()));
    if (hasEdge(m_handle, 2)) r.setRight(edge(2, from.right() + delta.x()));
    if (hasEdge(m_handle, 1)) r.setTop(edge(1, from.top() + delta.y()));
    if (hasEdge(m_handle, 3)) r.setBottom(edge(3, from.bottom() + delta.y()));
    m_guides = guides;
    // Dragging an edge past the opposite one flips the rect instead of making its size negative.
    return r.normalized();
}

void DesignView::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    const QPointF sheet = toSheet(e->position());
    m_pressSheet = sheet;
    // A click inside an active text editor belongs to the editor and starts no other drag.
    if (m_editor && m_editor->mousePress(sheet, e->modifiers() & Qt::ShiftModifier)) {
        m_drag = Drag::Text;
        return;
    }
    if (const int b = bandAt(sheet.y()); b >= 0 && b != m_band) {
        m_band = b;
        emit currentBandChanged(b);
    }
    // A resize handle takes priority over a band edge, which takes priority over an object; an
    // empty spot starts a rubber band.
    if (const int h = handleAt(e->position()); h >= 0) {
        m_drag = Drag::Resize;
        m_handle = h;
        m_resizeFrom = m_resizeTo = objectRect(m_selection[0]);
    } else if (const auto edge = bandEdgeAt(e->position())) {
        m_drag = Drag::BandHeight;
        m_dragBand = *edge;
        m_bandHeight = m_heights[*edge];
    } else if (const auto hit = objectAt(sheet)) {
        const bool selected = std::find(m_selection.begin(), m_selection.end(), *hit) != m_selection.end();
        if (e->modifiers() & Qt::ShiftModifier) {
            std::vector<ObjectRef> s = m_selection;
            // A Shift-click toggles the object and starts no drag.
            if (selected) std::erase(s, *hit);
            else s.push_back(*hit);
            setSelection(s);
            return;
        }
        // Clicking an object that is already selected keeps the whole selection, so the whole
        // group moves.
        if (!selected) setSelection({*hit});
        m_drag = Drag::Move;
        m_dragShift = {};
    } else {
        if (!(e->modifiers() & Qt::ShiftModifier)) setSelection({});
        m_drag = Drag::Rubber;
        m_rubber = QRectF(sheet, sheet);
    }
}

void DesignView::mouseMoveEvent(QMouseEvent *e)
{
    m_mouse = e->position();
    m_mouseOver = true;
    const QPointF sheet = toSheet(e->position());
    const bool free = e->modifiers() & Qt::AltModifier;
    switch (m_drag) {
    case Drag::Move: {
        QRectF bounds;
        for (ObjectRef ref : m_selection) bounds |= objectRect(ref);
        const QPointF raw = sheet - m_pressSheet;
        // The union of the selected rects is snapped as one, so the group keeps its own spacing.
        m_dragShift = raw + snap(bounds.translated(raw), true, true, free);
        break;
    }
    case Drag::Resize: m_resizeTo = resized(m_resizeFrom, sheet - m_pressSheet, free); break;
    case Drag::BandHeight: {
        const double h = std::max(0.0, m_document.report().bands[m_dragBand].height + (sheet - m_pressSheet).y());
        // The height is measured from the document's band height, not the shown one. Without Alt,
        // it is kept to whole millimetres.
        m_bandHeight = free ? ReportDocument::rounded(h) : std::round(h);
        break;
    }
    case Drag::Rubber: m_rubber = QRectF(m_pressSheet, sheet).normalized(); break;
    // Returns before update; the editor repaints itself as needed.
    case Drag::Text: m_editor->mouseMove(sheet); return;
    case Drag::None: {
        const int h = handleAt(e->position());
        static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        if (h >= 0) setCursor(shapes[h]);
        else if (bandEdgeAt(e->position())) setCursor(Qt::SplitVCursor);
        else if (objectAt(sheet)) setCursor(Qt::SizeAllCursor);
        else unsetCursor();
        return;
    }
    }
    update();
}

void DesignView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) finishDrag();
}

void DesignView::finishDrag()
{
    // Resetting m_drag first means that any repaint triggered by the commit uses plain,
    // unpreviewed rects.
    const Drag drag = std::exchange(m_drag, Drag::None);
    const Report &r = m_document.report();
    switch (drag) {
    case Drag::Move:
        if (!m_dragShift.isNull()) m_document.moveObjects(m_selection, m_dragShift);
        break;
    case Drag::Resize: {
        const ObjectRef ref = m_selection[0];
        const ReportObject &object = m_document.object(ref);
        const QRectF designed = ReportDocument::rectOf(object);
        // Back from where it is drawn to where it is designed.
        QRectF to = m_resizeTo.translated(-r.page.margins.left(), -m_tops[ref.band] - (m_resizeFrom.top() - m_tops[ref.band] - designed.top()));
        // Only the left-middle and right-middle handles (3 and 7) get here.
        if (!hasEdge(m_handle, 1) && !hasEdge(m_handle, 3)) {   // a growing text keeps growing from its designed height
            to.setTop(designed.top());
            to.setHeight(designed.height());
        }
        if (to != designed) m_document.setObjectRect(ref, to);
        break;
    }
    case Drag::BandHeight:
        if (m_bandHeight != r.bands[m_dragBand].height)
            m_document.setBand(m_dragBand, m_bandHeight, r.bands[m_dragBand].source);
        break;
    case Drag::Rubber: {
        // Shift held at release adds to the current selection; duplicates are removed by
        // setSelection.
        std::vector<ObjectRef> s = (QApplication::keyboardModifiers() & Qt::ShiftModifier) ? m_selection : std::vector<ObjectRef>{};
        for (int b = 0; b < int(r.bands.size()); ++b)
            for (int i = 0; i < int(r.bands[b].objects.size()); ++i)
                if (!std::holds_alternative<XmlNode>(r.bands[b].objects[i]) && m_rubber.intersects(objectRect({b, i}).adjusted(0, 0, 0.01, 0.01)))
                    s.push_back({b, i});
        setSelection(s);
        break;
    }
    case Drag::Text:
    case Drag::None: break;
    }
    m_guides.clear();
    update();
}

void DesignView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPointF sheet = toSheet(e->position());
    // While the text editor is active, a double-click is left to it.
    if (m_editor && m_editor->active()) return;
    if (const auto hit = objectAt(sheet)) {
        setSelection({*hit});
        emit editRequested(*hit, sheet);
    }
}

void DesignView::leaveEvent(QEvent *e)
{
    m_mouseOver = false;   // a paste then goes below the original, not to where the mouse left
    QWidget::leaveEvent(e);
}

void DesignView::nudge(QPointF by, bool resize)
{
    if (m_selection.empty()) return;
    if (!resize) {
        // Moves go straight to the document; only resizing needs per-object work.
        m_document.moveObjects(m_selection, by, ReportDocument::MergeNudge);
        return;
    }
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef ref : m_selection) {
        ReportObject object = m_document.object(ref);
        QRectF r = ReportDocument::rectOf(object);
        if (std::holds_alternative<FlowText>(object) && r.height() <= 0 && by.y() != 0)
            r.setHeight(objectRect(ref).height());   // a flowing text takes a fixed height from here
        r.setWidth(std::max(0.0, r.width() + by.x()));
        // Sizes are clamped at zero, so shrinking never goes negative.
        r.setHeight(std::max(0.0, r.height() + by.y()));
        ReportDocument::setRect(object, r);
        changes.emplace_back(ref, std::move(object));
    }
    m_document.changeObjects(std::move(changes), QStringLiteral("Размер"), ReportDocument::MergeNudge);
}

void DesignView::keyPressEvent(QKeyEvent *e)
{
    if (m_editor && m_editor->keyPress(e)) {
        e->accept();
        return;
    }
    // Arrows step 1 mm, or 0.1 mm with Ctrl; Shift resizes instead of moving.
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : 1;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: nudge({-step, 0}, resize); break;
    case Qt::Key_Right: nudge({step, 0}, resize); break;
    case Qt::Key_Up: nudge({0, -step}, resize); break;
    case Qt::Key_Down: nudge({0, step}, resize); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The edit is requested at the object's bottom-right corner, as if it had been clicked
        // there.
        if (m_selection.size() == 1) emit editRequested(m_selection[0], objectRect(m_selection[0]).bottomRight());
        break;
    case Qt::Key_Escape: setSelection({}); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

bool DesignView::event(QEvent *e)
{
    // While typing, the editing keys are the text's, not the window's commands.
    if (e->type() == QEvent::ShortcutOverride && m_editor && m_editor->active()) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Accepting the override stops window shortcuts from taking plain keys and Select All, so
        // they reach keyPressEvent and the editor.
        if (plain || k->matches(QKeySequence::SelectAll)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void DesignView::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        // The event is ignored so that an enclosing scroll area can scroll.
        e->ignore();
        return;
    }
    // Each 120-unit wheel notch scales the zoom by 1.1; two notches give 1.21.
    setZoom(m_zoom * std::pow(1.1, e->angleDelta().y() / 120.0));
    e->accept();
}

void DesignView::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasFormat(VariablesPanel::mimeType())) e->acceptProposedAction();
}

void DesignView::dropEvent(QDropEvent *e)
{
    const QPointF sheet = toSheet(e->position());
    const int band = bandAt(sheet.y());
    if (band < 0) return;
    // The variable name arrives as UTF-8 and is emitted with the band and the drop point relative
    // to that band.
    emit variableDropped(QString::fromUtf8(e->mimeData()->data(VariablesPanel::mimeType())), band,
                         sheet - QPointF(m_document.report().page.margins.left(), m_tops[band]));
    e->acceptProposedAction();
}

void DesignView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF sheet = m_document.report().page.sizeMm();
    const double shownHeight = std::max(sheet.height(), m_tops.empty() ? 0 : m_tops.back() + m_heights.back()
                                                                                + m_document.report().page.margins.bottom());
    const QRectF page(toPixels({0, 0}), toPixels({sheet.width(), shownHeight}));
    // Drawing order matters: the shadow and the white sheet come first, and the rulers come last
    // so that they overlay everything.
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 40));
    p.fillRect(page, Qt::white);
    paintGrid(p);
    paintBands(p);
    paintSelection(p);
    if (m_editor) m_editor->paint(p);
    paintRulers(p);
}

void DesignView::paintGrid(QPainter &p)
{
    const Report &r = m_document.report();
    const QRectF area = r.page.printableMm();
    const double px = pxPerMm();
    // One dot per millimetre, drawn only at 3 px/mm or more so that the grid does not turn into a
    // solid fill.
    if (px >= 3) {
        std::vector<QPointF> dots;
        for (double x = 0; x <= area.width(); ++x)
            for (double y = 0; y <= area.height(); ++y) dots.push_back(toPixels(area.topLeft() + QPointF(x, y)));
        p.setPen(QPen(QColor(0xc8, 0xd0, 0xdc), 1));
        p.drawPoints(dots.data(), int(dots.size()));
    }
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 1, Qt::DashLine));
    p.drawRect(QRectF(toPixels(area.topLeft()), toPixels(area.bottomRight())));
}

void DesignView::paintBands(QPainter &p)
{
    const Report &r = m_document.report();
    const double sheetWidth = r.page.sizeMm().width();
    static const QColor tints[] = {QColor(0x5b, 0x8d, 0xd6), QColor(0x4f, 0xa8, 0x6b), QColor(0xc9, 0x8a, 0x3a),
                                   QColor(0x8a, 0x6b, 0xc9), QColor(0xc9, 0x5b, 0x6b), QColor(0x5b, 0xa8, 0xa8)};
    QFont captionFont = font();
    captionFont.setPointSizeF(8);
    for (int b = 0; b < int(r.bands.size()); ++b) {
        const Band &band = r.bands[b];
        p.save();
        p.translate(toPixels({0, m_tops[b]}));
        m_painters[b]->paint(p, 0, pxPerMm());
        p.restore();
        // A band whose height is being dragged shows the preview height.
        const double bottom = m_tops[b] + (m_drag == Drag::BandHeight && m_dragBand == b ? m_bandHeight : m_heights[b]);
        // The tint is chosen by band kind, cycling through six colours.
        const QColor tint = tints[int(band.kind) % 6];
        // The labelled strip beside the sheet.
        const QRectF strip(QPointF(4, toPixels({0, m_tops[b]}).y() + 1), QPointF(CaptionWidth - 4, toPixels({0, bottom}).y() - 1));
        p.fillRect(strip, tint.lighter(170));
        p.fillRect(QRectF(strip.right() - 4, strip.top(), 4, strip.height()), tint);
        p.setPen(tint.darker(160));
        p.setFont(captionFont);
        QString caption = ReportDocument::bandCaption(band.kind);
        if (!band.source.isEmpty()) caption += QStringLiteral(": ") + band.source;
        p.drawText(strip.adjusted(4, 1, -8, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
        p.setPen(QPen(tint, 1, Qt::DashLine));
        p.drawLine(toPixels({0, bottom}), toPixels({sheetWidth, bottom}));
        // Objects show their boxes faintly, so an empty one can be found.
        p.setPen(QPen(QColor(0xb0, 0xb8, 0xc4), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < int(band.objects.size()); ++i)
            if (!std::holds_alternative<XmlNode>(band.objects[i]) && !std::holds_alternative<LineObject>(band.objects[i]))
                p.drawRect(QRectF(toPixels(objectRect({b, i}).topLeft()), toPixels(objectRect({b, i}).bottomRight())));
    }
}

void DesignView::paintSelection(QPainter &p)
{
    const QColor blue(0x1e, 0x6f, 0xe0);
    p.setBrush(Qt::NoBrush);
    for (ObjectRef ref : m_selection) {
        const QRectF r(toPixels(shownRect(ref).topLeft()), toPixels(shownRect(ref).bottomRight()));
        p.setPen(QPen(blue, 1.5));
        p.drawRect(r);
        // Handles are drawn only for a single selection, matching handleAt.
        if (m_selection.size() == 1)
            for (int h = 0; h < 8; ++h) {
                const QPointF c = handlePoint(r, h);
                p.fillRect(QRectF(c - QPointF(3, 3), QSizeF(6, 6)), Qt::white);
                p.setPen(blue);
                p.drawRect(QRectF(c - QPointF(3, 3), QSizeF(6, 6)));
            }
    }
    const QSizeF sheet = m_document.report().page.sizeMm();
    p.setPen(QPen(QColor(0xe0, 0x1e, 0x9a), 1));
    for (const Guide &g : m_guides)
        g.vertical ? p.drawLine(toPixels({g.at, 0}), toPixels({g.at, sheet.height()}))
                   : p.drawLine(toPixels({0, g.at}), toPixels({sheet.width(), g.at}));
    if (m_drag == Drag::Rubber) {
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.setBrush(QColor(0x1e, 0x6f, 0xe0, 30));
        p.drawRect(QRectF(toPixels(m_rubber.topLeft()), toPixels(m_rubber.bottomRight())));
    }
}

// Millimetres from the printable area's left and top edges.
void DesignView::paintRulers(QPainter &p)
{
    const Report &r = m_document.report();
    const QSizeF sheet = r.page.sizeMm();
    const double px = pxPerMm();
    const QPointF origin = toPixels({0, 0});
    const QRectF top(origin.x(), 0, sheet.width() * px, RulerSize);
    const QRectF left(CaptionWidth, origin.y(), RulerSize, height() - origin.y());
    p.fillRect(top, QColor(0xf4, 0xf5, 0xf7));
    p.fillRect(left, QColor(0xf4, 0xf5, 0xf7));
    QFont small = font();
    small.setPointSizeF(7);
    p.setFont(small);
    p.setPen(QColor(0x50, 0x58, 0x64));
    // The tick spacing is 1, 5 or 10 mm, depending on the pixel density.
    const int step = px >= 3 ? 1 : px >= 1 ? 5 : 10;
    const double ml = r.page.margins.left(), mt = r.page.margins.top();
    // The ruler starts at the paper edge, rounded to the step, so the margin shows negative marks.
    // With a 22.5 mm margin and step 5, it starts at −22 / 5 × 5 = −20.
    for (int mm = -int(ml) / step * step; ml + mm <= sheet.width(); mm += step) {
        const double x = toPixels({ml + mm, 0}).x();
        const int length = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(x, RulerSize), QPointF(x, RulerSize - length));
        // Labels are in centimetres, one every 10 mm, or every 20 mm below 2 px/mm.
        if (mm % 10 == 0 && (px >= 2 || mm % 20 == 0)) p.drawText(QPointF(x + 2, 9), QString::number(mm / 10));
    }
    // The vertical ruler runs to the bottom of the widget, not of the paper.
    const double shown = height() / px;
    for (int mm = -int(mt) / step * step; mt + mm <= shown; mm += step) {
        const double y = toPixels({0, mt + mm}).y();
        const int length = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(CaptionWidth + RulerSize, y), QPointF(CaptionWidth + RulerSize - length, y));
        if (mm % 10 == 0 && (px >= 2 || mm % 20 == 0)) p.drawText(QPointF(CaptionWidth + 2, y + 10), QString::number(mm / 10));
    }
}
