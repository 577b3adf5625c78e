/*
 * Reads a raw font's sfnt tables to describe one face to a PDF and to rebuild a TrueType subset of
 * it. The constructor reads metrics and per-glyph advances once. use marks each glyph a run draws
 * and, when any of them has no text yet, learn maps glyphs back to the characters they came from.
 * After all pages, program, widths and toUnicode read these marks: unused glyphs keep their
 * numbers but lose their outlines, /W lists only used glyphs, and the CMap covers used glyphs
 * whose text was learned.
 */
#include "report/PdfFont.h"
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {
// Big-endian readers give 0 past the table's end, so a missing or short table reads as zeros
// instead of running past it.
quint16 u16(const QByteArray &t, int at) { return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0; }
qint16 s16(const QByteArray &t, int at) { return qint16(u16(t, at)); }
quint32 u32(const QByteArray &t, int at) { return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0; }
// The writers do not check bounds: the offset must lie inside t.
void put16(QByteArray &t, int at, quint16 v) { qToBigEndian<quint16>(v, t.data() + at); }
void put32(QByteArray &t, int at, quint32 v) { qToBigEndian<quint32>(v, t.data() + at); }
void append32(QByteArray &t, quint32 v) { t.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v)); }

// Sums the table as big-endian 32-bit words, zero-padded to a multiple of four, wrapping modulo
// 2^32 as the sfnt format defines.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append((4 - padded.size() % 4) % 4, '\0');
    for (int i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
    return sum;
}

// An sfnt file of the given tables, sorted by tag, with their checksums and the head's adjustment.
QByteArray sfnt(std::vector<std::pair<QByteArray, QByteArray>> tables, quint32 version)
{
    // Pairs compare by tag first, so the directory comes out ordered by tag, as the format
    // requires for its binary search.
    std::sort(tables.begin(), tables.end());
    const int n = int(tables.size());
    // power is the largest power of two not above n and log its exponent: with 11 tables, power 8
    // and log 3, so searchRange 128, entrySelector 3 and rangeShift (11 - 8) * 16 = 48.
    int power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    QByteArray out;
    append32(out, version);
    out.append(char(n >> 8)).append(char(n)).append(char(power * 16 >> 8)).append(char(power * 16));
    out.append(char(log >> 8)).append(char(log)).append(char((n - power) * 16 >> 8)).append(char((n - power) * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table; each table
    // starts on a four-byte boundary.
    int offset = 12 + 16 * n, head = -1;
    for (auto &[tag, data] : tables) {
        if (tag == "head") {
            // The head's checkSumAdjustment is zeroed before the head's checksum is taken, and
            // where it lands in the file is remembered.
            put32(data, 8, 0);
            head = offset;
        }
        out.append(tag);
        append32(out, checksum(data));
        append32(out, quint32(offset));
        append32(out, quint32(data.size()));
        offset += int((data.size() + 3) & ~3);
    }
    for (const auto &[tag, data] : tables) out.append(data).append((4 - data.size() % 4) % 4, '\0');
    // With the whole file built, the adjustment is set so the checksum of the file comes out to
    // the fixed value the sfnt format requires.
    if (head >= 0) put32(out, head + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

QByteArray hex4(quint32 v)
{
    // At least four lowercase hex digits; a larger value gives more.
    return QByteArray::number(v, 16).rightJustified(4, '0');
}
} // namespace

PdfFont::PdfFont(const QRawFont &font) : m_font(font)
{
    const QByteArray head = font.fontTable("head"), hhea = font.fontTable("hhea"), hmtx = font.fontTable("hmtx");
    const QByteArray os2 = font.fontTable("OS/2"), post = font.fontTable("post");
    m_trueType = !font.fontTable("glyf").isEmpty() && !font.fontTable("loca").isEmpty();
    // At least 16, so a missing head, read as 0, cannot divide by zero in width and scaled.
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    // The head's xMin, yMin, xMax and yMax, at bytes 36 to 43.
    for (int i = 0; i < 4; ++i) m_bbox[i] = s16(head, 36 + 2 * i);
    m_ascent = s16(hhea, 4);
    m_descent = s16(hhea, 6);
    // OS/2 holds sCapHeight only from table version 2; an older or missing table falls back to the
    // ascent.
    m_capHeight = u16(os2, 0) >= 2 ? s16(os2, 88) : m_ascent;
    // post's italicAngle is 16.16 fixed point: 0xFFF40000 reads as -12.0.
    m_italicAngle = qint32(u32(post, 4)) / 65536.0;
    m_italic = font.style() != QFont::StyleNormal;
    m_numGlyphs = u16(font.fontTable("maxp"), 4);
    // hhea's numberOfHMetrics, capped by the four-byte hmtx records actually present; glyphs past
    // it take the last record's advance, as hmtx defines, and with no records every advance is 0.
    const int metrics = std::min<int>(u16(hhea, 34), int(hmtx.size() / 4));
    m_advances.resize(m_numGlyphs);
    for (int g = 0; g < m_numGlyphs; ++g) m_advances[g] = metrics ? u16(hmtx, 4 * std::min(g, metrics - 1)) : 0;
    m_used.resize(m_numGlyphs);
    m_text.resize(m_numGlyphs);
    m_name = (font.familyName() + QLatin1Char('-') + font.styleName()).toLatin1();
    // Only ASCII letters, digits and hyphens stay in the PostScript name.
    m_name.removeIf([](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; });
}

double PdfFont::width(quint32 glyph) const
{
    // The advance in thousandths of an em: 1229 units at 2048 per em gives about 600.1; a glyph
    // past the table gives 0.
    return glyph < m_advances.size() ? m_advances[glyph] * 1000.0 / m_unitsPerEm : 0;
}

void PdfFont::use(const QGlyphRun &run, QStringView text)
{
    // Learning runs only when some in-range glyph of the run has no text yet; a run of known
    // glyphs costs only the marking.
    bool known = true;
    for (const quint32 g : run.glyphIndexes()) {
        if (g >= m_used.size()) continue;
        m_used[g] = true;
        known = known && !m_text[g].isEmpty();
    }
    if (!known) learn(run, text);
}

// A glyph found as a character's own glyph stands for that character; another one
// (a ligature) for the characters up to the one the next glyph stands for.
void PdfFont::learn(const QGlyphRun &run, QStringView text)
{
    std::vector<quint32> nominal(text.size());
    int count = int(nominal.size());
    m_font.glyphIndexesForChars(text.data(), int(text.size()), nominal.data(), &count);
    if (count != text.size()) return;   // surrogate pairs: left unread rather than misread
    // The first position at or after from whose own glyph is the given one, or -1.
    const auto find = [&](quint32 glyph, qsizetype from) {
        for (qsizetype k = from; k < text.size(); ++k)
            if (nominal[k] == glyph) return k;
        return qsizetype(-1);
    };
    const QList<quint32> glyphs = run.glyphIndexes();
    qsizetype at = 0;
    // Walks glyphs and text together, with at the first character not yet given to a glyph. For
    // "office" shaped as o, an ffi ligature, c, e: o is found at 0, so at becomes 1; the ligature
    // is no character's glyph, the next glyph c is found at 4, so the ligature learns "ffi" from
    // characters 1 to 3.
    for (qsizetype j = 0; j < glyphs.size() && at < text.size(); ++j) {
        const quint32 g = glyphs[j];
        if (g >= m_text.size()) continue;
        if (const qsizetype k = find(g, at); k >= 0) {
            // The first text a glyph learns stays; later runs do not replace it.
            if (m_text[g].isEmpty()) m_text[g] = text[k];
            at = k + 1;
            continue;
        }
        qsizetype next = j + 1 < glyphs.size() ? find(glyphs[j + 1], at) : text.size();
        // When the next glyph is not found ahead either, the unmatched glyph takes the rest of the
        // text.
        if (next < 0) next = text.size();
        // With next equal to at, no characters are left for this glyph and it stays unknown.
        if (m_text[g].isEmpty() && next > at) m_text[g] = text.mid(at, next - at).toString();
        at = next;
    }
}

QByteArray PdfFont::boundingBox() const
{
    return QByteArray::number(scaled(m_bbox[0])) + ' ' + QByteArray::number(scaled(m_bbox[1])) + ' ' +
           QByteArray::number(scaled(m_bbox[2])) + ' ' + QByteArray::number(scaled(m_bbox[3]));
}

// The glyph table with the outlines of the used glyphs and of the parts they are made of.
QByteArray PdfFont::subsetGlyphs(QByteArray &loca) const
{
    const QByteArray glyf = m_font.fontTable("glyf"), oldLoca = m_font.fontTable("loca");
    // The head's indexToLocFormat at byte 50: 0 means loca holds 16-bit offsets halved, anything
    // else 32-bit offsets.
    const bool longLoca = s16(m_font.fontTable("head"), 50) != 0;
    const auto where = [&](int g) -> std::pair<int, int> {
        // Glyph g spans loca[g] to loca[g + 1]; both ends are clamped into glyf, so an offset past
        // it cannot read outside it.
        const int a = longLoca ? int(u32(oldLoca, 4 * g)) : 2 * u16(oldLoca, 2 * g);
        const int b = longLoca ? int(u32(oldLoca, 4 * g + 4)) : 2 * u16(oldLoca, 2 * g + 2);
        return {std::clamp(a, 0, int(glyf.size())), std::clamp(b, 0, int(glyf.size()))};
    };
    std::vector<bool> keep = m_used;
    keep[0] = true;   // .notdef
    std::vector<int> pending;
    for (int g = 0; g < m_numGlyphs; ++g)
        if (keep[g]) pending.push_back(g);
    while (!pending.empty()) {   // composite glyphs name their parts
        const auto [a, b] = where(pending.back());
        pending.pop_back();
        // A glyph shorter than its 10-byte header or with a non-negative contour count has no
        // parts; a negative count marks a composite.
        if (b - a < 10 || s16(glyf, a) >= 0) continue;
        for (int at = a + 10; at + 4 <= b;) {
            const quint16 flags = u16(glyf, at), part = u16(glyf, at + 2);
            // A part newly kept is queued too, so the parts of a composite part are found as well.
            if (part < m_numGlyphs && !keep[part]) keep[part] = true, pending.push_back(part);
            // Each component is flags and a glyph index, then arguments of 4 bytes when flag 1 is
            // set or 2 otherwise, then a transform of 2, 4 or 8 bytes under flag 8, 0x40 or 0x80;
            // flag 0x20 says another component follows.
            at += 4 + (flags & 1 ? 4 : 2) + (flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
            if (!(flags & 0x20)) break;
        }
    }
    QByteArray out;
    loca.clear();
    // Every glyph keeps a loca entry so numbers do not shift; a dropped glyph gets an empty span,
    // its offset equal to the next one's. Offsets are 32-bit here, which is why program marks the
    // head as long.
    for (int g = 0; g < m_numGlyphs; ++g) {
        append32(loca, quint32(out.size()));
        if (!keep[g]) continue;
        const auto [a, b] = where(g);
        // Each kept outline is padded to four bytes, so every glyph starts aligned.
        if (b > a) out.append(glyf.constData() + a, b - a).append((4 - (b - a) % 4) % 4, '\0');
    }
    append32(loca, quint32(out.size()));
    return out;
}

QByteArray PdfFont::program() const
{
    // Only these tables are copied as they are; any other table of the face is left out.
    static const char *const kept[] = {"OS/2", "cmap", "cvt ", "fpgm", "hhea", "hmtx", "maxp", "name", "post", "prep"};
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char *tag : kept)
        if (QByteArray t = m_font.fontTable(tag); !t.isEmpty()) tables.emplace_back(tag, t);
    // The head is copied and sfnt recomputes its checksum adjustment.
    QByteArray loca, head = m_font.fontTable("head");
    tables.emplace_back("glyf", subsetGlyphs(loca));
    tables.emplace_back("loca", loca);
    put16(head, 50, 1);   // long offsets
    tables.emplace_back("head", head);
    return sfnt(tables, 0x00010000);
}

QByteArray PdfFont::widths() const
{
    QByteArray out("[");
    // /W groups runs of consecutive used glyphs as "first [w1 w2 …]": used glyphs 3, 4 and 7 give
    // [3 [w3 w4] 7 [w7]].
    for (int g = 0; g < m_numGlyphs; ++g) {
        if (!m_used[g]) continue;
        out += QByteArray::number(g) + " [";
        // This loop moves g past the run; the outer ++g then skips the unused glyph that ended it.
        for (; g < m_numGlyphs && m_used[g]; ++g) out += QByteArray::number(width(g), 'f', 2) + ' ';
        out.chop(1);
        out += "] ";
    }
    return out + ']';
}

QByteArray PdfFont::toUnicode() const
{
    std::vector<QByteArray> entries;
    // Only used glyphs with learned text get an entry, mapping a two-byte glyph code to the text's
    // UTF-16 units.
    for (int g = 0; g < m_numGlyphs; ++g)
        if (m_used[g] && !m_text[g].isEmpty()) {
            QByteArray units;
            // "ffi" gives <006600660069>.
            for (const QChar c : m_text[g]) units += hex4(c.unicode());
            entries.push_back('<' + hex4(g) + "> <" + units + ">\n");
        }
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    // 250 entries make sections of 100, 100 and 50.
    for (size_t i = 0; i < entries.size(); i += 100) {   // at most 100 a section
        const size_t n = std::min<size_t>(100, entries.size() - i);
        out += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) out += entries[k];
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}
