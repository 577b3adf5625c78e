#pragma once
#include <QString>
#include <utility>
#include <vector>

// One piece of HTML: a start tag, an end tag or text (entities decoded).
struct HtmlToken {
    enum class Kind { Text, Start, End };
    Kind kind = Kind::Text;
    QString name;   // tag name in lower case ("p", "o:p")
    QString text;
    std::vector<std::pair<QString, QString>> attributes;   // names in lower case, values decoded
    bool selfClosing = false;

    QString attribute(QStringView attributeName) const;
};

// Splits HTML into tokens in one pass, tolerating anything: comments, doctypes,
// processing instructions and Word's <![if ...]> marks are skipped, the content of
// <script> and <style> is skipped unparsed, a stray '<' is text.
class HtmlTokenizer {
public:
    explicit HtmlTokenizer(const QString &html) : m_html(html) {}
    bool next(HtmlToken &token);   // false at the end

private:
    enum class Markup { Tag, Skipped, Text };
    Markup readMarkup(HtmlToken &token);
    void readTag(HtmlToken &token);
    void readAttributes(HtmlToken &token);
    void skipPast(QStringView end);
    void skipSpaces();

    const QString &m_html;
    qsizetype m_pos = 0;
    QString m_rawEnd;   // "</style" after <style>: its content is not HTML
};

// Text with &amp;, &nbsp;, &#171; and &#xAB; decoded; an unknown entity stays as written.
QString decodedEntities(QStringView text);
