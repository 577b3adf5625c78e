#pragma once
#include "report/PreparedReport.h"
#include <vector>

// Drawn lines as borders of table cells, for exporters that write a page as
// table rows (RTF, XLSX) and have no shapes to draw them with.
// Closer than this a line lies on an edge: lines drawn by hand rarely meet the boxes exactly.
constexpr qint32 NearEdge = 50;

struct TableLine {
    bool horizontal;
    qint32 at;         // the height of a horizontal line, the place across of a vertical one
    qint32 from, to;   // its ends along itself, from <= to
    qint32 width;
};

// The lines a band part between top and bottom draws: a horizontal one by its height (on the
// edge between two parts it goes with the upper one, whose bottom it underlines; `first` takes
// one on the part's top too), a vertical one cut to the part. A slanting line has no border
// to become and is left out.
std::vector<TableLine> tableLines(const PreparedPage &page, qint32 top, qint32 bottom, bool first);

struct BoxEdges {
    qint32 top, bottom, left, right;
};

// The row edges the lines need beside those of the boxes: each horizontal line's height and
// each vertical line's ends, unless an edge is already that near, or the edge would cut through a box the line crosses
// (it stays off the table: a cell has no border across its middle). A box beside the line
// is cut into cells merged again.
void addLineEdges(std::vector<qint32> &edges, const std::vector<TableLine> &lines, const std::vector<BoxEdges> &boxes);

// The lines along each side of a cell, by their widths (0: none). A line lies on the side,
// within half a millimetre, and covers at least half of it; of two, the wider counts.
struct CellLines {
    qint32 left = 0, top = 0, right = 0, bottom = 0;

    bool any() const { return left || top || right || bottom; }
    // The given sides (FrameSide bits) of a frame of one width.
    static CellLines frame(quint8 sides, qint32 width);
    // These lines without the given sides.
    CellLines without(quint8 sides) const;
};
CellLines linesAround(const std::vector<TableLine> &lines, qint32 left, qint32 top, qint32 right, qint32 bottom);
