/*
 * Tries each span's top inside (from, limit] as a page end and keeps the greatest one that no span
 * forbids.
 */
#include "report/BandBreak.h"
#include <algorithm>

qint32 bandBreak(const std::vector<BandSpan> &spans, qint32 from, qint32 limit, bool relaxed)
{
    const auto allowed = [&](qint32 cut) {
        return std::none_of(spans.begin(), spans.end(), [&](const BandSpan &s) {
            // Outside relaxed mode a cut in (glueTop, top] is also refused, which keeps a glued
            // line with the one before it.
            return (s.top < cut && cut < s.bottom) || (!relaxed && s.glueTop < cut && cut <= s.top);
        });
    };
    qint32 best = from;
    for (const BandSpan &s : spans)   // a page ends where something starts
        if (s.top > best && s.top <= limit && allowed(s.top)) best = s.top;
    return best;
}
