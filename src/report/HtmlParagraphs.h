#pragma once
#include "report/FlowText.h"
#include <QString>
#include <vector>

// Clipboard HTML (what LibreOffice Writer, Word or a browser put there) as the
// paragraphs and runs of a flowing text: bold, italic, underline, alignment,
// indents and spacing are kept; fonts, sizes and colours take the flowing text's.
// - Each <p>, <h1>..<h6> and <li> is a paragraph, even an empty one (a blank line
//   the user had); text directly in a <div>, <td> or <body> is one as well.
// - Blanks are collapsed as a browser does; a no-break space stays U+00A0 (it holds
//   words together in the print too), but a paragraph of nothing else is empty.
// - <br> breaks the line inside the paragraph (U+2028, which the layout honours).
// - Items of <ol> and <ul> get their number or bullet written in, standing out to the left.
// - A [name] split between looks is put in one run, with the look of its first letter.
// Malformed input gives sane output in linear time; nesting deeper than a limit is ignored.
std::vector<FlowParagraph> paragraphsFromHtml(const QString &html);

// The paragraphs as clipboard HTML that paragraphsFromHtml reads back: alignment,
// bold, italic, underline and line breaks (so words copied in the designer keep their looks).
QString htmlFromParagraphs(const std::vector<FlowParagraph> &paragraphs);
