/*
 * Splits an HTML string into start-tag, end-tag and text tokens in one forward pass, keeping only
 * a position into the borrowed string between calls. next looks at the character under m_pos. At
 * '<', readMarkup decides whether it opens a tag (read by readTag and readAttributes), a comment
 * or declaration to skip, or a literal '<'. Text runs to the next '<' and is passed through
 * decodedEntities, which also decodes attribute values. After a <style> or <script> start tag,
 * m_rawEnd makes the following call jump straight to the matching end tag.
 */
#include "report/HtmlTokenizer.h"
#include <algorithm>
#include <array>

namespace {

// Only HTML's ASCII whitespace separates names and attributes, so a no-break space inside a tag is
// part of a name or value.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Only an ASCII letter after '<' or '</' opens a tag, so "a < b" or "<3" stays text.
bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Every listed value is a single UTF-16 unit, so decodeReference appends it as one QChar.
struct NamedEntity {
    const char *name;
    char16_t value;
};

// The entities clipboard HTML uses; others stay as written.
constexpr std::array<NamedEntity, 48> namedEntities{{
    {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", 0x00A0},
    {"shy", 0x00AD}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"minus", 0x2212}, {"laquo", 0x00AB},
    {"raquo", 0x00BB}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"hellip", 0x2026},
    {"bull", 0x2022}, {"middot", 0x00B7}, {"copy", 0x00A9}, {"reg", 0x00AE}, {"trade", 0x2122},
    {"sect", 0x00A7}, {"para", 0x00B6}, {"deg", 0x00B0}, {"plusmn", 0x00B1}, {"times", 0x00D7},
    {"divide", 0x00F7}, {"euro", 0x20AC}, {"cent", 0x00A2}, {"pound", 0x00A3}, {"yen", 0x00A5},
    {"sup1", 0x00B9}, {"sup2", 0x00B2}, {"sup3", 0x00B3}, {"frac12", 0x00BD}, {"frac14", 0x00BC},
    {"frac34", 0x00BE}, {"permil", 0x2030}, {"thinsp", 0x2009}, {"ensp", 0x2002}, {"emsp", 0x2003},
    {"zwnj", 0x200C}, {"zwj", 0x200D},
}};

// Caps how many characters one reference scan reads, so a long run of digits or letters after an
// '&' costs bounded work.
constexpr int longestEntity = 32;

// The character of a numeric reference; U+FFFD for what is no character.
char32_t numericCharacter(QStringView digits, int base)
{
    char32_t value = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() ? c.unicode() - u'0' : (c.toLower().unicode() - u'a' + 10);
        // Clamping at one past the last code point stops the 32-bit value from wrapping:
        // "&#99999999999;" stays at 0x110000 and becomes U+FFFD.
        value = std::min<char32_t>(value * char32_t(base) + char32_t(d), 0x110000);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value == 0 || surrogate || value > 0x10FFFF ? 0xFFFD : value;
}

// Decodes the reference at text[pos] == '&' into out; returns the length consumed (0: not one).
qsizetype decodeReference(QStringView text, qsizetype pos, QString &out)
{
    qsizetype end = pos + 1;
    if (end < text.size() && text[end] == u'#') {
        const bool hex = end + 1 < text.size() && (text[end + 1] == u'x' || text[end + 1] == u'X');
        const qsizetype first = end + (hex ? 2 : 1);
        end = first;
        while (end < text.size() && end - first < longestEntity
               && (text[end].isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(text[end]))))
            ++end;
        if (end == first) return 0;
        const char32_t c = numericCharacter(text.mid(first, end - first), hex ? 16 : 10);
        // fromUcs4 writes a surrogate pair for a character above U+FFFF.
        out += QString::fromUcs4(&c, 1);
    } else {
        while (end < text.size() && end - pos <= longestEntity && text[end].isLetterOrNumber()) ++end;
        // The name is matched case-sensitively against the table, so "&AMP;" stays as written.
        const QStringView name = text.mid(pos + 1, end - pos - 1);
        const auto known = std::find_if(namedEntities.begin(), namedEntities.end(),
                                        [&](const NamedEntity &e) { return name == QLatin1String(e.name); });
        if (known == namedEntities.end()) return 0;
        out += QChar(known->value);
    }
    // The semicolon is optional: "&amp" followed by a blank decodes, but "&ampx" reads the name
    // "ampx", finds nothing and stays literal.
    if (end < text.size() && text[end] == u';') ++end;
    return end - pos;
}

} // namespace

QString decodedEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype amp = text.indexOf(u'&', pos);
        if (amp < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, amp - pos);
        const qsizetype used = decodeReference(text, amp, out);
        // A failed '&' is copied and the scan resumes one character later, so "&&amp;" gives "&&".
        if (used == 0) out += u'&';
        pos = amp + std::max<qsizetype>(used, 1);
    }
    return out;
}

// With a duplicated attribute the first one wins; a missing attribute and an empty value both give
// an empty string. Stored names are lower case, so callers must ask in lower case.
QString HtmlToken::attribute(QStringView attributeName) const
{
    for (const auto &[n, v] : attributes)
        if (n == attributeName) return v;
    return {};
}

bool HtmlTokenizer::next(HtmlToken &token)
{
    // Resetting keeps attributes and the selfClosing flag of the previous token from leaking into
    // this one.
    token = HtmlToken();
    // Without a matching end tag the rest of the input is content and is skipped. Otherwise m_pos
    // stops on "</style", so the loop reads it as an ordinary end tag.
    if (!m_rawEnd.isEmpty()) {   // the end tag of <style> or <script>, after skipping its content
        const qsizetype end = m_html.indexOf(m_rawEnd, m_pos, Qt::CaseInsensitive);
        m_pos = end < 0 ? m_html.size() : end;
        m_rawEnd.clear();
    }
    while (m_pos < m_html.size()) {
        if (m_html[m_pos] == u'<') {
            const Markup markup = readMarkup(token);
            if (markup == Markup::Tag) return true;
            // Only a skipped comment loops back; a Text result falls through and the '<' starts a
            // text token.
            if (markup == Markup::Skipped) continue;
        }
        // Searching from m_pos + 1 puts a stray '<' into the text and guarantees progress.
        qsizetype end = m_html.indexOf(u'<', m_pos + 1);
        if (end < 0) end = m_html.size();
        token.kind = HtmlToken::Kind::Text;
        token.text = decodedEntities(QStringView(m_html).mid(m_pos, end - m_pos));
        m_pos = end;
        return true;
    }
    return false;
}

// At '<': a tag, a comment or declaration to skip, or a stray '<' that is text.
HtmlTokenizer::Markup HtmlTokenizer::readMarkup(HtmlToken &token)
{
    const QStringView rest = QStringView(m_html).mid(m_pos);
    // An unterminated comment swallows the rest of the input.
    if (rest.startsWith(u"<!--")) {
        m_pos += 4;
        skipPast(u"-->");
        return Markup::Skipped;
    }
    // Covers doctypes, "<?xml ...?>" and Word's "<![if ...]>", each up to its first '>'.
    if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
        skipPast(u">");
        return Markup::Skipped;
    }
    // A lone "</" at the very end has size 2, is not closing and fails the name test, so it stays
    // text.
    const bool closing = rest.size() > 2 && rest[1] == u'/';
    if (rest.size() < 2 || !isNameStart(rest[closing ? 2 : 1])) return Markup::Text;
    readTag(token);
    return Markup::Tag;
}

void HtmlTokenizer::readTag(HtmlToken &token)
{
    const bool closing = m_html[m_pos + 1] == u'/';
    m_pos += closing ? 2 : 1;
    const qsizetype start = m_pos;
    // The name ends only at a blank, '/' or '>', so "o:p" is kept whole.
    while (m_pos < m_html.size() && !isSpace(m_html[m_pos]) && m_html[m_pos] != u'/' && m_html[m_pos] != u'>')
        ++m_pos;
    token.kind = closing ? HtmlToken::Kind::End : HtmlToken::Kind::Start;
    token.name = m_html.mid(start, m_pos - start).toLower();
    // An end tag's attributes are still read so that m_pos gets past its '>', then they are
    // dropped.
    readAttributes(token);
    if (closing) token.attributes.clear();
    else if (!token.selfClosing && (token.name == u"style" || token.name == u"script"))
        m_rawEnd = QLatin1String("</") + token.name;
}

void HtmlTokenizer::readAttributes(HtmlToken &token)
{
    while (m_pos < m_html.size()) {
        skipSpaces();
        if (m_pos >= m_html.size()) return;
        const QChar c = m_html[m_pos];
        if (c == u'>') {
            ++m_pos;
            return;
        }
        // A '/' marks the tag self-closing only when '>' follows it directly.
        if (c == u'/') {
            ++m_pos;
            token.selfClosing = m_pos < m_html.size() && m_html[m_pos] == u'>';
            continue;
        }
        const qsizetype nameStart = m_pos;
        while (m_pos < m_html.size() && !isSpace(m_html[m_pos]) && m_html[m_pos] != u'=' && m_html[m_pos] != u'>'
               && (m_html[m_pos] != u'/' || m_pos == nameStart))
            ++m_pos;
        QString name = m_html.mid(nameStart, m_pos - nameStart).toLower();
        skipSpaces();
        QString value;
        // An attribute without '=' gets an empty value, as in "<td nowrap>".
        if (m_pos < m_html.size() && m_html[m_pos] == u'=') {
            ++m_pos;
            skipSpaces();
            qsizetype valueStart = m_pos, valueEnd;
            const QChar quote = m_pos < m_html.size() ? m_html[m_pos] : QChar();
            // A quoted value runs to the matching quote, so it may contain blanks and '>'; an
            // unterminated one runs to the end of the input.
            if (quote == u'"' || quote == u'\'') {
                valueStart = m_pos + 1;
                valueEnd = m_html.indexOf(quote, valueStart);
                if (valueEnd < 0) valueEnd = m_html.size();
                m_pos = std::min(valueEnd + 1, m_html.size());
            } else {
                while (m_pos < m_html.size() && !isSpace(m_html[m_pos]) && m_html[m_pos] != u'>') ++m_pos;
                // An unquoted value ends at a blank or '>'.
                valueEnd = m_pos;
            }
            value = decodedEntities(QStringView(m_html).mid(valueStart, valueEnd - valueStart));
        }
        token.attributes.emplace_back(std::move(name), std::move(value));
    }
}

// Without a match, everything left is skipped.
void HtmlTokenizer::skipPast(QStringView end)
{
    const qsizetype at = QStringView(m_html).indexOf(end, m_pos);
    m_pos = at < 0 ? m_html.size() : at + end.size();
}

void HtmlTokenizer::skipSpaces()
{
    while (m_pos < m_html.size() && isSpace(m_html[m_pos])) ++m_pos;
}
