#include "report/HtmlParagraphs.h"
#include "report/Expression.h"
#include "report/HtmlTokenizer.h"
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int maxDepth = 256;   // deeper elements are ignored: nothing real nests so deep
constexpr double listIndent = 25.4 * 40 / 96;   // a browser's 40 px before the items of a list
constexpr double longest = 1000;                 // mm: any length beyond a sheet of paper is a mistake
constexpr QChar lineBreak = QChar::LineSeparator;
constexpr QChar noBreakSpace = QChar::Nbsp;

struct Look {
    bool bold = false, italic = false, underline = false;
    bool operator==(const Look &o) const { return bold == o.bold && italic == o.italic && underline == o.underline; }
    bool operator!=(const Look &o) const { return !(*this == o); }
};

Look lookOf(const FlowRun &r) { return {r.bold, r.italic, r.underline}; }

// An open element and what it gives the text inside it.
struct Element {
    QString name;
    bool block = true;
    Look look;
    bool hidden = false;       // <head>, <style>, display: none
    bool listMarker = false;   // Word's typed list number ("1." and blanks to the tab)
    FlowAlign align = FlowAlign::Left;   // inherited, as text-align is
    double textIndent = 0;               // inherited, as text-indent is
    double marginLeft = 0;               // the sum of the enclosing blocks' margins
    double marginTop = 0, marginBottom = 0;
    int listItems = 0;                   // <ol>: the number of the last item
};

bool isOneOf(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names)
        if (name == QStringView(n)) return true;
    return false;
}

bool isHeading(const QString &name)
{
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// Elements that make a paragraph of their own, empty or not.
bool isParagraph(const QString &name) { return name == u"p" || name == u"li" || isHeading(name); }

bool isBlock(const QString &name)
{
    return isParagraph(name)
        || isOneOf(name, {u"div", u"body", u"html", u"ul", u"ol", u"dl", u"dt", u"dd", u"table", u"tbody", u"thead",
                          u"tfoot", u"tr", u"td", u"th", u"blockquote", u"pre", u"center", u"address", u"section",
                          u"article", u"header", u"footer", u"caption", u"form", u"figure", u"main", u"nav"});
}

bool isVoid(const QString &name)
{
    return isOneOf(name, {u"br", u"hr", u"img", u"meta", u"link", u"input", u"wbr", u"col", u"area", u"base",
                          u"param", u"source", u"embed", u"track"});
}

bool isHidden(const QString &name)
{
    return isOneOf(name, {u"head", u"title", u"style", u"script", u"xml", u"template", u"noscript", u"object"});
}

// A paragraph's indent or spacing: nothing negative, nothing beyond a sheet of paper.
double length(double mm) { return std::clamp(mm, 0.0, longest); }

// A CSS length in millimetres ("1.25cm", "18.0pt", "0"); nothing for what is not one.
std::optional<double> millimetres(QStringView value)
{
    static const std::pair<const char16_t *, double> units[] = {
        {u"mm", 1}, {u"cm", 10}, {u"in", 25.4}, {u"pt", 25.4 / 72}, {u"pc", 25.4 / 6}, {u"px", 25.4 / 96}};
    value = value.trimmed();
    for (const auto &[unit, factor] : units) {
        if (!value.endsWith(QStringView(unit))) continue;
        bool ok = false;
        const double n = value.chopped(2).trimmed().toDouble(&ok);
        return ok && std::isfinite(n) ? std::optional<double>(std::clamp(n * factor, -longest, longest)) : std::nullopt;
    }
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && n == 0 ? std::optional<double>(0) : std::nullopt;
}

std::optional<FlowAlign> alignmentOf(QStringView value)
{
    value = value.trimmed();
    if (value == u"left" || value == u"start") return FlowAlign::Left;
    if (value == u"center" || value == u"middle") return FlowAlign::Center;
    if (value == u"right" || value == u"end") return FlowAlign::Right;
    if (value == u"justify") return FlowAlign::Justify;
    return std::nullopt;
}

std::optional<bool> boldWeight(QStringView value)
{
    if (value == u"bold" || value == u"bolder") return true;
    if (value == u"normal" || value == u"lighter") return false;
    bool ok = false;
    const int weight = value.toInt(&ok);
    return ok ? std::optional<bool>(weight >= 600) : std::nullopt;
}

// "font: italic bold 12pt Arial": the shorthand sets both the weight and the style,
// to normal where it names none.
void applyFontShorthand(QStringView value, Look &look)
{
    look.bold = look.italic = false;
    for (QStringView word : value.split(u' ', Qt::SkipEmptyParts)) {
        if (word == u"italic" || word == u"oblique") look.italic = true;
        else if (const std::optional<bool> bold = boldWeight(word)) look.bold = *bold;
        else if (word[0].isDigit() || word[0] == u'.') break;   // the size: the family follows
    }
}

// "margin: 1cm 2cm": top, right, bottom, left as CSS spreads one to four values.
void applyMarginShorthand(QStringView value, Element &e, double parentLeft)
{
    const QList<QStringView> parts = value.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 4) return;
    const qsizetype bottom = parts.size() >= 3 ? 2 : 0, left = parts.size() == 4 ? 3 : parts.size() >= 2 ? 1 : 0;
    if (const auto v = millimetres(parts[0])) e.marginTop = *v;
    if (const auto v = millimetres(parts[bottom])) e.marginBottom = *v;
    if (const auto v = millimetres(parts[left])) e.marginLeft = parentLeft + *v;
}

void applyStyle(const QString &style, Element &e, double parentLeft)
{
    for (QStringView declaration : QStringView(style).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0) continue;
        const QString property = declaration.left(colon).trimmed().toString().toLower();
        const QString value = declaration.mid(colon + 1).trimmed().toString().toLower().remove(QStringLiteral("!important")).trimmed();
        if (property == u"font-weight") {
            if (const auto bold = boldWeight(value)) e.look.bold = *bold;
        } else if (property == u"font-style") {
            e.look.italic = value == u"italic" || value == u"oblique";
        } else if (property == u"font") {
            applyFontShorthand(value, e.look);
        } else if (property == u"text-decoration" || property == u"text-decoration-line") {
            if (value.contains(u"underline")) e.look.underline = true;
            else if (value.contains(u"none")) e.look.underline = false;
        } else if (property == u"text-align") {
            if (const auto a = alignmentOf(value)) e.align = *a;
        } else if (property == u"text-indent") {
            if (const auto v = millimetres(value)) e.textIndent = *v;
        } else if (property == u"margin-left") {
            if (const auto v = millimetres(value)) e.marginLeft = parentLeft + *v;
        } else if (property == u"margin-top") {
            if (const auto v = millimetres(value)) e.marginTop = *v;
        } else if (property == u"margin-bottom") {
            if (const auto v = millimetres(value)) e.marginBottom = *v;
        } else if (property == u"margin") {
            applyMarginShorthand(value, e, parentLeft);
        } else if ((property == u"display" && value == u"none") || (property == u"mso-hide" && value == u"all")) {
            e.hidden = true;
        } else if (property == u"mso-list" && value == u"ignore") {
            e.listMarker = true;
        }
    }
}

// The element a start tag opens, inside `parent`.
Element elementOf(const HtmlToken &tag, const Element &parent)
{
    Element e;
    e.name = tag.name;
    e.block = isBlock(tag.name);
    e.look = parent.look;
    e.hidden = parent.hidden || isHidden(tag.name);
    e.listMarker = parent.listMarker;
    e.align = parent.align;
    e.textIndent = parent.textIndent;
    e.marginLeft = parent.marginLeft;
    const QString &n = tag.name;
    if (n == u"b" || n == u"strong" || n == u"th" || isHeading(n)) e.look.bold = true;
    else if (n == u"i" || n == u"em" || n == u"cite" || n == u"var" || n == u"dfn") e.look.italic = true;
    else if (n == u"u" || n == u"ins") e.look.underline = true;
    else if (n == u"center") e.align = FlowAlign::Center;
    if (e.block) {
        if (const auto a = alignmentOf(tag.attribute(u"align").toLower())) e.align = *a;
    }
    if (n == u"ol") {
        bool ok = false;
        const int start = tag.attribute(u"start").toInt(&ok);
        e.listItems = (ok ? std::clamp(start, -999999, 999999) : 1) - 1;
    }
    applyStyle(tag.attribute(u"style"), e, parent.marginLeft);
    if (!e.block) e.marginLeft = parent.marginLeft;   // a margin beside words moves no paragraph
    if (n == u"ol" || n == u"ul") e.marginLeft += listIndent;
    return e;
}

// Builds paragraphs from the tokens as a browser would lay them out.
class ParagraphBuilder {
public:
    ParagraphBuilder() { m_open.push_back(Element()); }

    void start(const HtmlToken &tag);
    void end(const QString &name);
    void text(const QString &text);
    std::vector<FlowParagraph> finish();

private:
    void closeImplied(const QString &name);
    void popTo(size_t index);
    const Element &innermostBlock() const;
    void beginParagraph(const Element &block, bool ownParagraph);
    void setLayout(const Element &block, bool ownParagraph);
    void endParagraph();
    void put(QChar c, const Look &look);
    void addLineBreak();
    void startListItem();
    void hangNumber();

    std::vector<Element> m_open;   // the open elements, the document first
    std::vector<FlowParagraph> m_done;
    FlowParagraph m_paragraph;
    bool m_content = false;   // the paragraph has text (or a line break) in it
    bool m_own = false;       // it is a <p>: kept even empty
    bool m_item = false;         // it is a list item, numbered by the list
    bool m_markerOnly = false;   // it holds only its list number so far
    bool m_space = false;        // a blank to write before the next character
    Look m_spaceLook;
};

const Element &ParagraphBuilder::innermostBlock() const
{
    for (auto e = m_open.rbegin(); e != m_open.rend(); ++e)
        if (e->block) return *e;
    return m_open.front();
}

void ParagraphBuilder::start(const HtmlToken &tag)
{
    const QString &name = tag.name;
    if (name == u"br" || name == u"hr") {
        if (m_open.back().hidden) return;
        if (name == u"br") addLineBreak();
        else beginParagraph(innermostBlock(), false);
        return;
    }
    if (isVoid(name)) return;
    closeImplied(name);
    if (m_open.size() >= size_t(maxDepth)) return;
    m_open.push_back(elementOf(tag, m_open.back()));
    const Element &e = m_open.back();
    if (e.block && !e.hidden) {
        if (m_markerOnly && isParagraph(name)) setLayout(e, true);   // <li><p>: the item's paragraph goes on
        else beginParagraph(e, isParagraph(name));
        if (name == u"li") startListItem();
    }
    if (tag.selfClosing) end(name);
}

// A block ends an open <p> (and a heading an open heading, an <li> the open item,
// <body> the <head> left open), as browsers do.
void ParagraphBuilder::closeImplied(const QString &name)
{
    if (!isBlock(name)) return;
    for (size_t i = m_open.size(); i-- > 1;) {
        const QString &open = m_open[i].name;
        if (open == u"head") return popTo(i);
        if (!m_open[i].block) continue;
        if (open == u"p" || (isHeading(open) && isHeading(name))) {
            popTo(i);
            if (name != u"li") return;
        } else {
            if (open == u"li" && name == u"li") popTo(i);
            return;
        }
    }
}

void ParagraphBuilder::end(const QString &name)
{
    for (size_t i = m_open.size(); i-- > 1;)
        if (m_open[i].name == name) return popTo(i);
}

void ParagraphBuilder::popTo(size_t index)
{
    bool block = false;
    while (m_open.size() > index) {
        block |= m_open.back().block && !m_open.back().hidden;
        m_open.pop_back();
    }
    if (block) beginParagraph(innermostBlock(), false);
}

void ParagraphBuilder::beginParagraph(const Element &block, bool ownParagraph)
{
    endParagraph();
    setLayout(block, ownParagraph);
}

void ParagraphBuilder::setLayout(const Element &block, bool ownParagraph)
{
    m_own = ownParagraph;
    m_paragraph.align = block.align;
    m_paragraph.indent = length(block.marginLeft + block.textIndent);
    m_paragraph.hang = length(block.marginLeft);
    m_paragraph.before = ownParagraph ? length(block.marginTop) : 0;
    m_paragraph.after = ownParagraph ? length(block.marginBottom) : 0;
    if (m_item) hangNumber();
}

// A list item's number stands out to the left of its lines, at the list's edge.
void ParagraphBuilder::hangNumber()
{
    m_paragraph.indent = std::max(0.0, m_paragraph.hang - listIndent);
}

void ParagraphBuilder::startListItem()
{
    const auto list = std::find_if(m_open.rbegin(), m_open.rend(),
                                   [](const Element &e) { return e.name == u"ol" || e.name == u"ul"; });
    if (list == m_open.rend()) return;
    const QString marker = list->name == u"ol" ? QString::number(++list->listItems) + u'.' : QStringLiteral("•");
    for (QChar c : marker) put(c, Look());
    m_space = true;
    m_spaceLook = Look();
    m_markerOnly = m_item = true;
    hangNumber();
}

void ParagraphBuilder::text(const QString &text)
{
    const Element &e = m_open.back();
    if (e.hidden) return;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (e.listMarker && c == noBreakSpace) c = u' ';   // Word pads its list numbers to the tab
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            if (m_content && !m_paragraph.runs.empty() && !m_paragraph.runs.back().text.endsWith(lineBreak)) {
                if (!m_space) m_spaceLook = e.look;
                m_space = true;
            }
            continue;
        }
        // Control characters mean nothing in a pasted text; half a surrogate pair would
        // make the report file unreadable.
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        m_markerOnly = false;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            put(c, e.look);
            c = text[++i];
        } else if (c.isSurrogate()) {
            c = QChar::ReplacementCharacter;
        }
        put(c, e.look);
    }
}

void ParagraphBuilder::addLineBreak()
{
    m_space = false;   // blanks at the end of a line are not shown
    put(lineBreak, m_open.back().look);
}

void ParagraphBuilder::put(QChar c, const Look &look)
{
    if (m_space) {
        m_space = false;
        put(u' ', m_spaceLook);
    }
    m_content = true;
    std::vector<FlowRun> &runs = m_paragraph.runs;
    if (runs.empty() || lookOf(runs.back()) != look) {
        FlowRun &r = runs.emplace_back();
        r.bold = look.bold;
        r.italic = look.italic;
        r.underline = look.underline;
    }
    runs.back().text += c;
}

// Trailing line breaks show nothing; a paragraph of blanks alone is an empty one.
void trimEnd(FlowParagraph &p)
{
    while (!p.runs.empty()) {
        QString &t = p.runs.back().text;
        while (!t.isEmpty() && (t.back() == lineBreak || t.back() == u' ')) t.chop(1);
        if (!t.isEmpty()) break;
        p.runs.pop_back();
    }
    for (const FlowRun &r : p.runs)
        for (QChar c : r.text)
            if (c != u' ' && c != noBreakSpace && c != lineBreak) return;
    p.runs.clear();
}

// Puts each [name] in one run, with the look of its first letter, as the report's
// texts require; then joins neighbouring runs of one look.
void joinBracketedNames(FlowParagraph &p)
{
    QString all;
    std::vector<size_t> runOf;   // the run each character came from
    for (size_t r = 0; r < p.runs.size(); ++r) {
        all += p.runs[r].text;
        runOf.resize(size_t(all.size()), r);
    }
    for (int pos = 0;;) {
        const int open = int(all.indexOf(u'[', pos));
        const int close = open < 0 ? -1 : closingBracket(all, open);
        if (close < 0) break;
        const size_t look = runOf[size_t(open + 1 < close ? open + 1 : open)];
        std::fill(runOf.begin() + open, runOf.begin() + close + 1, look);
        pos = close + 1;
    }
    std::vector<FlowRun> runs;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const FlowRun &from = p.runs[runOf[size_t(i)]];
        if (runs.empty() || lookOf(runs.back()) != lookOf(from)) {
            FlowRun &r = runs.emplace_back(from);
            r.text.clear();
        }
        runs.back().text += all[i];
    }
    p.runs = std::move(runs);
}

void ParagraphBuilder::endParagraph()
{
    if (m_content || m_own) {
        trimEnd(m_paragraph);
        joinBracketedNames(m_paragraph);
        m_done.push_back(std::move(m_paragraph));
    }
    m_paragraph = FlowParagraph();
    m_content = m_own = m_markerOnly = m_item = m_space = false;
}

std::vector<FlowParagraph> ParagraphBuilder::finish()
{
    endParagraph();
    return std::move(m_done);
}

// Windows puts a "Version:0.9 StartHTML:…" header before the HTML itself.
QStringView withoutClipboardHeader(const QString &html)
{
    if (!html.startsWith(u"Version:")) return html;
    const qsizetype first = html.indexOf(u'<');
    return QStringView(html).mid(first < 0 ? html.size() : first);
}

} // namespace

std::vector<FlowParagraph> paragraphsFromHtml(const QString &html)
{
    const QString source = withoutClipboardHeader(html).toString();
    HtmlTokenizer tokens(source);
    ParagraphBuilder builder;
    HtmlToken token;
    while (tokens.next(token)) {
        switch (token.kind) {
        case HtmlToken::Kind::Start: builder.start(token); break;
        case HtmlToken::Kind::End: builder.end(token.name); break;
        case HtmlToken::Kind::Text: builder.text(token.text); break;
        }
    }
    return builder.finish();
}

QString htmlFromParagraphs(const std::vector<FlowParagraph> &paragraphs)
{
    static const char *const aligns[] = {"", " align=\"center\"", " align=\"right\"", " align=\"justify\""};
    QString out = QStringLiteral("<html><body>");
    for (const FlowParagraph &p : paragraphs) {
        out += QStringLiteral("<p") + QLatin1String(aligns[int(p.align)]) + QLatin1Char('>');
        for (const FlowRun &r : p.runs) {
            QString text = r.text.toHtmlEscaped().replace(QChar(0x2028), QStringLiteral("<br>"));
            if (r.underline) text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
            if (r.italic) text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
            if (r.bold) text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            out += text;
        }
        out += QStringLiteral("</p>");
    }
    return out + QStringLiteral("</body></html>");
}
