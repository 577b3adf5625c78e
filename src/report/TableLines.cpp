/*
 * Turns a page's drawn lines into cell borders for exporters that write band parts as table rows.
 * tableLines picks the horizontal and vertical lines of one part, clipping vertical ones to it.
 * addLineEdges then adds the row edges those lines need beside the box edges. Once rows and cells
 * are fixed, linesAround finds which lines lie on each side of a cell and how wide they are.
 * CellLines::frame and without build or strip sides by FrameSide bits.
 */
#include "report/TableLines.h"
#include "report/ReportModel.h"
#include <algorithm>
#include <cstdlib>

namespace {

bool covers(const TableLine &l, qint32 a, qint32 b)
{
    return 2 * (std::min(l.to, b) - std::max(l.from, a)) >= b - a;
}

} // namespace

std::vector<TableLine> tableLines(const PreparedPage &page, qint32 top, qint32 bottom, bool first)
{
    std::vector<TableLine> out;
    for (const LineItem &l : page.lines) {
        if (l.y1 == l.y2) {
            // With parts 0–1000 and 1000–2000, a line at 1000 passes here for the first part (1000
            // <= bottom). The second part refuses it unless it is `first`, so a line on a shared
            // edge goes to one part.
            if ((l.y1 > top || (first && l.y1 == top)) && l.y1 <= bottom)
                out.push_back({true, l.y1, std::min(l.x1, l.x2), std::max(l.x1, l.x2), l.width});
        } else if (l.x1 == l.x2) {
            // A vertical line only touching the part, or outside it, leaves to <= from and is
            // dropped.
            const qint32 from = std::max(top, std::min(l.y1, l.y2)), to = std::min(bottom, std::max(l.y1, l.y2));
            if (to > from) out.push_back({false, l.x1, from, to, l.width});
        }
    }
    return out;
}

void addLineEdges(std::vector<qint32> &edges, const std::vector<TableLine> &lines, const std::vector<BoxEdges> &boxes)
{
    // Only the box edges are checked for nearness, so edges added by lines here are not tested
    // against each other.
    const size_t boxEdges = edges.size();
    auto add = [&](qint32 y, qint32 from, qint32 to) {
        const bool near = std::any_of(edges.begin(), edges.begin() + boxEdges,
                                      [y](qint32 e) { return std::abs(e - y) <= NearEdge; });
        const bool cuts = std::any_of(boxes.begin(), boxes.end(), [&](const BoxEdges &b) {
            // An edge cuts a box when it lies inside the box's height by more than NearEdge and
            // the line's span reaches into the box's width by more than NearEdge.
            return y > b.top + NearEdge && y < b.bottom - NearEdge && from < b.right - NearEdge && to > b.left + NearEdge;
        });
        if (!near && !cuts) edges.push_back(y);
    };
    for (const TableLine &l : lines) {
        if (l.horizontal) add(l.at, l.from, l.to);
        else {
            // A vertical line offers each end as a span of zero width at its place across, so only
            // a box it runs through refuses that end.
            add(l.from, l.at, l.at);
            add(l.to, l.at, l.at);
        }
    }
}

CellLines CellLines::frame(quint8 sides, qint32 width)
{
    // A width of 0 still marks the side, so any() is true for a framed cell.
    width = std::max(1, width);
    return {sides & FrameLeft ? width : 0, sides & FrameTop ? width : 0, sides & FrameRight ? width : 0,
            sides & FrameBottom ? width : 0};
}

CellLines CellLines::without(quint8 sides) const
{
    return {sides & FrameLeft ? 0 : left, sides & FrameTop ? 0 : top, sides & FrameRight ? 0 : right,
            sides & FrameBottom ? 0 : bottom};
}

CellLines linesAround(const std::vector<TableLine> &lines, qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    CellLines out;
    // Of several lines on one side the widest wins, and a zero-width line still counts as width 1.
    auto put = [](qint32 &side, qint32 width) { side = std::max(side, std::max(1, width)); };
    for (const TableLine &l : lines) {
        if (l.horizontal && covers(l, left, right)) {
            if (std::abs(l.at - top) <= NearEdge) put(out.top, l.width);
            if (std::abs(l.at - bottom) <= NearEdge) put(out.bottom, l.width);
        } else if (!l.horizontal && covers(l, top, bottom)) {
            if (std::abs(l.at - left) <= NearEdge) put(out.left, l.width);
            if (std::abs(l.at - right) <= NearEdge) put(out.right, l.width);
        }
    }
    return out;
}
