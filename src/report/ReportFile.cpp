/*
 * Reads and writes report files as XML. Parsing first scans the raw bytes for elements with too
 * many attributes. A Reader then walks a QXmlStreamReader element by element, taking known
 * attributes by name and keeping the rest, along with unknown elements, so that a Writer can put
 * them back. The Writer emits known attributes in a fixed order and leaves out most values equal
 * to what the reader assumes when absent, then writes the kept attributes and elements. Failures
 * are thrown as AppError with line and column where known, and file writes go through QSaveFile.
 */
#include "report/ReportFile.h"
#include "platform/AppError.h"
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <optional>
#include <QXmlStreamWriter>

namespace {

// Both tables are indexed by enum value: readBand turns a position here into a BandKind, and
// writeBand indexes by int(kind). Their order has to match the enums.
const char *const BandNames[] = {"title", "pageHeader", "columnHeader", "data", "summary", "pageFooter"};
const char *const FlowAlignNames[] = {"left", "center", "right", "justify"};

QString mm(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Frame sides are written as letters in the fixed order l, r, t, b. frameBits accepts them in any
// order, ignores other characters, and sets a bit once for a repeated letter.
QString frameText(quint8 f)
{
    QString s;
    if (f & FrameLeft) s += 'l';
    if (f & FrameRight) s += 'r';
    if (f & FrameTop) s += 't';
    if (f & FrameBottom) s += 'b';
    return s;
}

quint8 frameBits(const QString &s)
{
    quint8 f = 0;
    for (QChar c : s) {
        switch (c.toLatin1()) {
        case 'l': f |= FrameLeft; break;
        case 'r': f |= FrameRight; break;
        case 't': f |= FrameTop; break;
        case 'b': f |= FrameBottom; break;
        default: break;
        }
    }
    return f;
}

// Bounds no program-written file comes near.
constexpr int MaxDepth = 64;
// MaxDepth bounds readNode's recursion, and MaxAttributes bounds the per-element count checked by
// crowdedElement.
constexpr int MaxAttributes = 1000;

// Lines count from 1 and columns from 0. The scan advances the column before looking at each
// character, so the first character is column 1.
struct Position { qint64 line = 1, column = 0; };

// Where the first element with more than MaxAttributes attributes starts, if any.
// QXmlStreamReader checks an element's attributes against each other, in time that
// grows with the square of their number, so such a file is refused before it reads.
// Attributes are counted by their "=" outside quoted values; comments, CDATA
// sections and declarations are skipped.
std::optional<Position> crowdedElement(const QByteArray &xml)
{
    // Text is outside markup, Tag is inside a tag, and Quote is inside an attribute value, where =
    // and > do not count. Skip is inside a comment, CDATA section or declaration until skipEnd.
    enum class In { Text, Tag, Quote, Skip } in = In::Text;
    QByteArray skipEnd;
    char quote = 0;
    int count = 0;
    Position at, tag;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const char c = xml[i];
        // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) do not advance
        // the column.
        if (c == '\n') at = {at.line + 1, 0};
        else if ((c & 0xC0) != 0x80) ++at.column;
        switch (in) {
        case In::Text:
            if (c != '<') break;
        {
            // The longer openings are tested first, since <!-- and <![CDATA[ also start with <!.
            // An ordinary tag leaves skipEnd empty.
            const QByteArrayView here = QByteArrayView(xml).sliced(i);
            skipEnd = here.startsWith("<!--") ? "-->" : here.startsWith("<![CDATA[") ? "]]>"
                    : here.startsWith("<?") ? "?>" : here.startsWith("<!") ? ">" : "";
        }
            in = skipEnd.isEmpty() ? In::Tag : In::Skip;
            // The reported position is that of the tag's opening <.
            tag = at;
            count = 0;
            break;
        case In::Tag:
            if (c == '"' || c == '\'') { quote = c; in = In::Quote; }
            else if (c == '>') in = In::Text;
            else if (c == '=' && ++count > MaxAttributes) return tag;
            break;
        case In::Quote:
            if (c == quote) in = In::Tag;
            break;
        case In::Skip:
            // The last character is checked first, so the suffix comparison runs only at likely
            // ends.
            if (c == skipEnd.back() && QByteArrayView(xml).first(i + 1).endsWith(skipEnd)) in = In::Text;
            break;
        }
    }
    return std::nullopt;
}

// Reading: the reader walks one element at a time; attributes are taken by name
// and whatever is left is kept as extra.
class Reader {
public:
    // The pre-scan runs in the constructor, so a crowded file throws before any element is parsed.
    explicit Reader(const QByteArray &xml) : m_xml(xml)
    {
        if (const auto at = crowdedElement(xml))
            failAt(*at, QStringLiteral("у элемента больше %1 атрибутов").arg(MaxAttributes));
    }

    // The root must be report, and all its attributes go to extra. Unknown children are stored
    // with the number of bands read so far, which is where the writer puts them back: an element
    // between the first and second band gets 1.
    Report read()
    {
        Report r;
        if (!nextElement() || m_xml.name() != QLatin1String("report")) fail(QStringLiteral("нет элемента report"));
        r.extra = takeAll(m_xml.attributes());
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("page")) r.page = readPage();
            else if (name == QLatin1String("variables")) readVariables(r.variables);
            else if (name == QLatin1String("band")) r.bands.push_back(readBand());
            else r.unknown.emplace_back(int(r.bands.size()), readNode());
        }
        if (m_xml.hasError()) fail(m_xml.errorString());
        return r;
    }

private:
    // Uses the reader's current position. failAt is static so the constructor's pre-scan can
    // report its own position.
    [[noreturn]] void fail(const QString &what) { failAt({m_xml.lineNumber(), m_xml.columnNumber()}, what); }
    [[noreturn]] static void failAt(Position at, const QString &what)
    {
        throw AppError(QStringLiteral("Ошибка в файле отчёта (строка %1, столбец %2): %3").arg(at.line).arg(at.column).arg(what));
    }
    // Skips the prolog, comments and other tokens up to the first start element; returns false
    // when the input holds none.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) return true;
        }
        if (m_xml.hasError()) fail(m_xml.errorString());
        return false;
    }
    // The next child element of the current one; false at its end.
    bool nextChild()
    {
        const bool ok = m_xml.readNextStartElement();
        if (m_xml.hasError()) fail(m_xml.errorString());
        return ok;
    }
    // Keeps qualified names, so prefixed attributes are written back with their prefix.
    static ExtraAttributes takeAll(const QXmlStreamAttributes &a)
    {
        ExtraAttributes out;
        for (const QXmlStreamAttribute &x : a) out.emplace_back(x.qualifiedName().toString(), x.value().toString());
        return out;
    }
    // Removes a known attribute from the list; returns its value or the default.
    static QString take(ExtraAttributes &a, const char *name, const QString &def = {})
    {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it->first == QLatin1String(name)) {
                QString v = it->second;
                a.erase(it);
                return v;
            }
        return def;
    }
    // An absent or empty attribute gives the default. Text that is not a number throws with the
    // attribute's name and value.
    double number(ExtraAttributes &a, const char *name, double def = 0)
    {
        const QString s = take(a, name);
        if (s.isEmpty()) return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok) fail(QStringLiteral("не число в атрибуте %1: «%2»").arg(QLatin1String(name), s));
        return v;
    }
    // Only 1 is true; any other present value is false, and an absent one gives def.
    static bool flag(ExtraAttributes &a, const char *name, bool def)
    {
        const QString s = take(a, name);
        return s.isEmpty() ? def : s == QLatin1String("1");
    }
    QRectF rect(ExtraAttributes &a)
    {
        const double x = number(a, "x"), y = number(a, "y"), w = number(a, "w"), h = number(a, "h");
        return QRectF(x, y, w, h);
    }
    // Margins default to 10 when absent. Orientation is landscape only for that exact word.
    // Children of page are skipped unread.
    PageSetup readPage()
    {
        PageSetup p;
        ExtraAttributes a = takeAll(m_xml.attributes());
        p.paper = take(a, "paper", p.paper);
        p.landscape = take(a, "orientation") == QLatin1String("landscape");
        const double l = number(a, "left", 10), t = number(a, "top", 10), r = number(a, "right", 10),
                     b = number(a, "bottom", 10);
        p.margins = QMarginsF(l, t, r, b);
        p.font = take(a, "font", p.font);
        p.fontSize = number(a, "size", p.fontSize);
        p.extra = a;
        m_xml.skipCurrentElement();
        return p;
    }
    void readVariables(Variables &v)
    {
        // Every child must be a variable element; its own children are skipped.
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("variable")) fail(QStringLiteral("ожидался элемент variable"));
            ExtraAttributes a = takeAll(m_xml.attributes());
            const QString name = take(a, "name");
            v.set(name, take(a, "value"));
            m_xml.skipCurrentElement();
        }
    }
    Band readBand()
    {
        Band b;
        ExtraAttributes a = takeAll(m_xml.attributes());
        // A band without a kind is data; an unknown kind throws.
        const QString kind = take(a, "kind", QStringLiteral("data"));
        const auto it = std::find_if(std::begin(BandNames), std::end(BandNames),
                                     [&](const char *n) { return kind == QLatin1String(n); });
        if (it == std::end(BandNames)) fail(QStringLiteral("неизвестный вид полосы «%1»").arg(kind));
        b.kind = BandKind(it - std::begin(BandNames));
        b.source = take(a, "source");
        b.height = number(a, "height");
        b.extra = a;
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("text")) b.objects.emplace_back(readText());
            else if (name == QLatin1String("picture")) b.objects.emplace_back(readPicture());
            else if (name == QLatin1String("line")) b.objects.emplace_back(readLine());
            else if (name == QLatin1String("flow")) b.objects.emplace_back(readFlow());
            else b.objects.emplace_back(readNode());
        }
        return b;
    }
    TextBox readText()
    {
        TextBox t;
        ExtraAttributes a = takeAll(m_xml.attributes());
        t.name = take(a, "name");
        t.rect = rect(a);
        t.family = take(a, "font");
        t.size = number(a, "size");
        t.bold = flag(a, "bold", false);
        t.italic = flag(a, "italic", false);
        t.underline = flag(a, "underline", false);
        const QString h = take(a, "align"), v = take(a, "valign");
        // Alignment words other than the known ones fall back to left and top, the same values the
        // writer leaves out.
        t.halign = h == QLatin1String("center") ? HAlign::Center : h == QLatin1String("right") ? HAlign::Right : HAlign::Left;
        t.valign = v == QLatin1String("center") ? VAlign::Center : v == QLatin1String("bottom") ? VAlign::Bottom : VAlign::Top;
        t.wrap = flag(a, "wrap", false);
        t.grow = flag(a, "grow", false);
        t.frame = frameBits(take(a, "frame"));
        // 0.2 is also the width the writer omits, so the default round-trips.
        t.frameWidth = number(a, "framewidth", 0.2);
        const QString fill = take(a, "fill");
        if (!fill.isEmpty()) t.fill = QColor(fill);
        t.format = take(a, "format");
        t.extra = a;
        // IncludeChildElements gathers the text of nested elements too, so their markup is dropped
        // and only their text is kept.
        t.text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (m_xml.hasError()) fail(m_xml.errorString());
        return t;
    }
    PictureBox readPicture()
    {
        PictureBox p;
        ExtraAttributes a = takeAll(m_xml.attributes());
        p.name = take(a, "name");
        p.rect = rect(a);
        // The three flags default to true, and the writer writes them only when false, as 0.
        p.stretch = flag(a, "stretch", true);
        p.keepAspect = flag(a, "keepaspect", true);
        p.center = flag(a, "center", true);
        p.extra = a;
        // The element text is base64. readElementText in its default mode fails on a child
        // element, which then throws below.
        p.data = QByteArray::fromBase64(m_xml.readElementText().toLatin1());
        if (m_xml.hasError()) fail(m_xml.errorString());
        return p;
    }
    LineObject readLine()
    {
        LineObject l;
        ExtraAttributes a = takeAll(m_xml.attributes());
        l.name = take(a, "name");
        const double x1 = number(a, "x1"), y1 = number(a, "y1"), x2 = number(a, "x2"), y2 = number(a, "y2");
        l.from = QPointF(x1, y1);
        l.to = QPointF(x2, y2);
        // Lines have two ends instead of a rect; the width defaults to 0.2, matching the writer.
        l.width = number(a, "width", 0.2);
        l.extra = a;
        m_xml.skipCurrentElement();
        return l;
    }
    // <flow> holds <p> paragraphs of <r> runs.
    FlowText readFlow()
    {
        FlowText f;
        ExtraAttributes a = takeAll(m_xml.attributes());
        f.name = take(a, "name");
        f.rect = rect(a);
        f.family = take(a, "font");
        f.size = number(a, "size");
        f.extra = a;
        // Children other than p are kept in unknown, and the writer puts them after all
        // paragraphs.
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("p")) f.paragraphs.push_back(readParagraph());
            else f.unknown.push_back(readNode());
        }
        return f;
    }
    FlowParagraph readParagraph()
    {
        FlowParagraph p;
        ExtraAttributes a = takeAll(m_xml.attributes());
        const QString align = take(a, "align", QStringLiteral("left"));
        const auto it = std::find_if(std::begin(FlowAlignNames), std::end(FlowAlignNames),
                                     [&](const char *n) { return align == QLatin1String(n); });
        // An unknown align falls back to left instead of failing, unlike a band's kind.
        p.align = it == std::end(FlowAlignNames) ? FlowAlign::Left : FlowAlign(it - std::begin(FlowAlignNames));
        p.indent = number(a, "indent");
        p.hang = number(a, "hang");
        p.before = number(a, "before");
        p.after = number(a, "after");
        p.keepWithNext = flag(a, "keepnext", false);
        p.keepTogether = flag(a, "keep", false);
        p.condition = take(a, "if");
        p.extra = a;
        // Runs; words written straight into <p> are a run of the paragraph's look.
        while (!m_xml.atEnd()) {
            // The loop stops at the end tag of p. readRun and readNode consume their own end tags,
            // so any end element seen here belongs to p.
            m_xml.readNext();
            // Whitespace-only text between runs is dropped. Other bare text becomes a run with
            // default formatting, which the writer then wraps in r.
            if (m_xml.isCharacters() && !m_xml.isWhitespace()) p.runs.emplace_back().text = m_xml.text().toString();
            else if (m_xml.isStartElement() && m_xml.name() == QLatin1String("r")) p.runs.push_back(readRun());
            else if (m_xml.isStartElement()) p.unknown.push_back(readNode());
            else if (m_xml.isEndElement()) break;
        }
        if (m_xml.hasError()) fail(m_xml.errorString());
        return p;
    }
    FlowRun readRun()
    {
        FlowRun r;
        ExtraAttributes a = takeAll(m_xml.attributes());
        r.bold = flag(a, "b", false);
        r.italic = flag(a, "i", false);
        r.underline = flag(a, "u", false);
        r.size = number(a, "size");
        const QString fill = take(a, "fill");
        if (!fill.isEmpty()) r.fill = QColor(fill);
        r.extra = a;
        r.text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (m_xml.hasError()) fail(m_xml.errorString());
        return r;
    }
    // An element this program does not know, kept whole. The nesting is limited:
    // each level is a call here, and a file may not run the reader out of stack.
    XmlNode readNode(int depth = 1)
    {
        // Depth 1 is the unknown element itself, so at most MaxDepth nested levels are read before
        // throwing.
        if (depth > MaxDepth) fail(QStringLiteral("вложенность элементов глубже %1").arg(MaxDepth));
        XmlNode n;
        n.name = m_xml.qualifiedName().toString();
        n.attributes = takeAll(m_xml.attributes());
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            // All text chunks are joined into one string and whitespace-only chunks are dropped,
            // so how text interleaved with the children is not kept; the writer puts the text
            // before them.
            if (m_xml.isCharacters() && !m_xml.isWhitespace()) n.text += m_xml.text();
            else if (m_xml.isStartElement()) n.children.push_back(readNode(depth + 1));
            else if (m_xml.isEndElement()) break;
        }
        if (m_xml.hasError()) fail(m_xml.errorString());
        return n;
    }

    QXmlStreamReader m_xml;
};

// Writing: known attributes in a fixed order, defaults left out, then the kept ones.
class Writer {
public:
    explicit Writer(QByteArray *out) : m_xml(out)
    {
        // Auto-formatting puts nested elements on their own lines, indented two spaces per level.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const Report &r)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        attrs(r.extra);
        writePage(r.page);
        writeVariables(r.variables);
        size_t u = 0;
        // Each unknown element is written before the band whose count of preceding bands it
        // carries. With two bands and an element at 1, the output is band, element, band. The
        // inner loop relies on the list being ascending by count.
        for (size_t b = 0; b <= r.bands.size(); ++b) {
            for (; u < r.unknown.size() && size_t(r.unknown[u].first) == b; ++u) writeNode(r.unknown[u].second);
            if (b < r.bands.size()) writeBand(r.bands[b]);
        }
        // Elements whose count is past the last band are written after all bands.
        for (; u < r.unknown.size(); ++u) writeNode(r.unknown[u].second);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void attr(const char *name, const QString &v) { m_xml.writeAttribute(QLatin1String(name), v); }
    void attrIf(bool cond, const char *name, const QString &v) { if (cond) attr(name, v); }
    void attrs(const ExtraAttributes &a) { for (const auto &[n, v] : a) m_xml.writeAttribute(n, v); }

    void writePage(const PageSetup &p)
    {
        // Page attributes are written even at their default values, followed by the kept ones.
        m_xml.writeEmptyElement(QStringLiteral("page"));
        attr("paper", p.paper);
        attr("orientation", p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        attr("left", mm(p.margins.left()));
        attr("top", mm(p.margins.top()));
        attr("right", mm(p.margins.right()));
        attr("bottom", mm(p.margins.bottom()));
        attr("font", p.font);
        attr("size", mm(p.fontSize));
        attrs(p.extra);
    }
    void writeVariables(const Variables &v)
    {
        // Writes no variables element when there are none. An empty value is left out and reads
        // back as empty.
        if (v.isEmpty()) return;
        m_xml.writeStartElement(QStringLiteral("variables"));
        for (const Variables::Entry &e : v.entries()) {
            m_xml.writeEmptyElement(QStringLiteral("variable"));
            attr("name", e.name);
            attrIf(!e.value.isEmpty(), "value", e.value);
        }
        m_xml.writeEndElement();
    }
    void writeBand(const Band &b)
    {
        m_xml.writeStartElement(QStringLiteral("band"));
        attr("kind", QLatin1String(BandNames[int(b.kind)]));
        attrIf(!b.source.isEmpty(), "source", b.source);
        attr("height", mm(b.height));
        attrs(b.extra);
        for (const ReportObject &o : b.objects)
            std::visit([this](const auto &x) { writeObject(x); }, o);
        m_xml.writeEndElement();
    }
    void rect(const QRectF &r)
    {
        attr("x", mm(r.x()));
        attr("y", mm(r.y()));
        attr("w", mm(r.width()));
        attr("h", mm(r.height()));
    }
    void writeObject(const TextBox &t)
    {
        // Each attribute is written only when it differs from what readText assumes when it is
        // absent.
        m_xml.writeStartElement(QStringLiteral("text"));
        attrIf(!t.name.isEmpty(), "name", t.name);
        rect(t.rect);
        attrIf(!t.family.isEmpty(), "font", t.family);
        attrIf(t.size > 0, "size", mm(t.size));
        attrIf(t.bold, "bold", QStringLiteral("1"));
        attrIf(t.italic, "italic", QStringLiteral("1"));
        attrIf(t.underline, "underline", QStringLiteral("1"));
        attrIf(t.halign != HAlign::Left, "align", t.halign == HAlign::Center ? QStringLiteral("center") : QStringLiteral("right"));
        attrIf(t.valign != VAlign::Top, "valign", t.valign == VAlign::Center ? QStringLiteral("center") : QStringLiteral("bottom"));
        attrIf(t.wrap, "wrap", QStringLiteral("1"));
        attrIf(t.grow, "grow", QStringLiteral("1"));
        attrIf(t.frame != 0, "frame", frameText(t.frame));
        // framewidth is written only with a frame, and only when it differs from the reader's 0.2.
        attrIf(t.frame != 0 && t.frameWidth != 0.2, "framewidth", mm(t.frameWidth));
        attrIf(t.fill.isValid(), "fill", t.fill.name());
        attrIf(!t.format.isEmpty(), "format", t.format);
        attrs(t.extra);
        // Empty text writes no character data, so the element closes empty.
        if (!t.text.isEmpty()) m_xml.writeCharacters(t.text);
        m_xml.writeEndElement();
    }
    void writeObject(const PictureBox &p)
    {
        m_xml.writeStartElement(QStringLiteral("picture"));
        attrIf(!p.name.isEmpty(), "name", p.name);
        rect(p.rect);
        attrIf(!p.stretch, "stretch", QStringLiteral("0"));
        attrIf(!p.keepAspect, "keepaspect", QStringLiteral("0"));
        attrIf(!p.center, "center", QStringLiteral("0"));
        attrs(p.extra);
        if (!p.data.isEmpty()) m_xml.writeCharacters(QString::fromLatin1(p.data.toBase64()));
        m_xml.writeEndElement();
    }
    void writeObject(const LineObject &l)
    {
        m_xml.writeEmptyElement(QStringLiteral("line"));
        attrIf(!l.name.isEmpty(), "name", l.name);
        attr("x1", mm(l.from.x()));
        attr("y1", mm(l.from.y()));
        attr("x2", mm(l.to.x()));
        attr("y2", mm(l.to.y()));
        attrIf(l.width != 0.2, "width", mm(l.width));
        attrs(l.extra);
    }
    void writeObject(const FlowText &f)
    {
        m_xml.writeStartElement(QStringLiteral("flow"));
        attrIf(!f.name.isEmpty(), "name", f.name);
        attr("x", mm(f.rect.x()));
        attr("y", mm(f.rect.y()));
        attr("w", mm(f.rect.width()));
        // h is left out when the height is not positive, and then reads back as 0.
        attrIf(f.rect.height() > 0, "h", mm(f.rect.height()));
        attrIf(!f.family.isEmpty(), "font", f.family);
        attrIf(f.size > 0, "size", mm(f.size));
        attrs(f.extra);
        // Kept unknown children follow all paragraphs, whatever place they had when read.
        for (const FlowParagraph &p : f.paragraphs) writeParagraph(p);
        for (const XmlNode &n : f.unknown) writeNode(n);
        m_xml.writeEndElement();
    }
    void writeParagraph(const FlowParagraph &p)
    {
        m_xml.writeStartElement(QStringLiteral("p"));
        attrIf(p.align != FlowAlign::Left, "align", QLatin1String(FlowAlignNames[int(p.align)]));
        attrIf(p.indent != 0, "indent", mm(p.indent));
        attrIf(p.hang != 0, "hang", mm(p.hang));
        attrIf(p.before != 0, "before", mm(p.before));
        attrIf(p.after != 0, "after", mm(p.after));
        attrIf(p.keepWithNext, "keepnext", QStringLiteral("1"));
        attrIf(p.keepTogether, "keep", QStringLiteral("1"));
        attrIf(!p.condition.isEmpty(), "if", p.condition);
        attrs(p.extra);
        // Runs are always written as r elements, even those read as bare text inside p.
        for (const FlowRun &r : p.runs) {
            m_xml.writeStartElement(QStringLiteral("r"));
            attrIf(r.bold, "b", QStringLiteral("1"));
            attrIf(r.italic, "i", QStringLiteral("1"));
            attrIf(r.underline, "u", QStringLiteral("1"));
            attrIf(r.size > 0, "size", mm(r.size));
            attrIf(r.fill.isValid(), "fill", r.fill.name());
            attrs(r.extra);
            m_xml.writeCharacters(r.text);
            m_xml.writeEndElement();
        }
        for (const XmlNode &n : p.unknown) writeNode(n);
        m_xml.writeEndElement();
    }
    void writeObject(const XmlNode &n) { writeNode(n); }
    void writeNode(const XmlNode &n)
    {
        // Text goes before the children, since readNode keeps it joined into one string.
        m_xml.writeStartElement(n.name);
        attrs(n.attributes);
        if (!n.text.isEmpty()) m_xml.writeCharacters(n.text);
        for (const XmlNode &c : n.children) writeNode(c);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// Parsing throws AppError on the first problem, so no partial report is returned.
Report ReportFile::parse(const QByteArray &xml) { return Reader(xml).read(); }

QByteArray ReportFile::serialize(const Report &report)
{
    QByteArray out;
    Writer(&out).write(report);
    return out;
}

Report ReportFile::load(const QString &path) { return parse(read(path)); }

QByteArray ReportFile::read(const QString &path)
{
    // A file that cannot be opened throws AppError naming the path and Qt's error text.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл отчёта «%1»: %2").arg(path, f.errorString()));
    return f.readAll();
}

void ReportFile::save(const Report &report, const QString &path) { write(serialize(report), path); }

void ReportFile::write(const QByteArray &bytes, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // write or commit throws AppError, and the old file stays in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        throw AppError(QStringLiteral("Не удалось записать файл отчёта «%1»: %2").arg(path, f.errorString()));
}
