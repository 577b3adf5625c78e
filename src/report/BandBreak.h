#pragma once
#include <QtGlobal>
#include <vector>

// Something laid out in a band, for finding where a page may end inside it:
// an object, or one line of a flowing text. Hundredths of a millimetre from the band's top.
struct BandSpan {
    qint32 top, bottom;
    // The page may not end between glueTop and top (a line kept with the one
    // before it); glueTop == top for anything that may start a page.
    qint32 glueTop;
};

// The lowest position in (from, limit] where the band may be cut: no span
// crosses it, and unless `relaxed`, it ends the page between lines that may be
// parted. Returns `from` when there is none.
qint32 bandBreak(const std::vector<BandSpan> &spans, qint32 from, qint32 limit, bool relaxed);
