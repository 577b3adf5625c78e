/*
 * Writes a prepared report as one UTF-8 HTML file. The head sets @page to the first page's paper
 * size and holds a stylesheet with one class per prepared style. Each page follows as a positioned
 * div that holds picture boxes, text boxes and an SVG of its lines. Lengths in hundredths of a
 * millimetre become millimetre strings through appendMm, and text is escaped through
 * appendEscaped. The pictures are turned into data addresses once and reused by index on every
 * page. Because the output goes through QSaveFile, a cancelled or failed export does not replace
 * the file already at the path.
 */
#include "report/HtmlExport.h"
#include "platform/AppError.h"
#include "report/ReportModel.h"
#include <QBuffer>
#include <QImageReader>
#include <QSaveFile>

namespace {

// Writes decimal digits from the end of the buffer backwards; the magnitude is taken as unsigned,
// so the smallest qint64 is handled too, and 24 bytes hold its 19 digits and the sign.
void appendInt(QByteArray &out, qint64 v)
{
    char buf[24];
    char *end = buf + sizeof buf, *p = end;
    quint64 u = v < 0 ? 0 - quint64(v) : quint64(v);
    do *--p = char('0' + u % 10); while (u /= 10);
    if (v < 0) *--p = '-';
    out.append(p, end - p);
}

// Hundredths of a millimetre as "12.34mm".
void appendMm(QByteArray &out, qint32 v)
{
    if (v < 0) {
        out += '-';
        v = -v;
    }
    // Two decimals at most, with a trailing zero dropped: 1234 gives 12.34mm, 1250 gives 12.5mm,
    // 1205 gives 12.05mm and 1200 gives 12mm.
    appendInt(out, v / 100);
    const int rest = v % 100;
    if (rest) {
        out += '.';
        out += char('0' + rest / 10);
        if (rest % 10) out += char('0' + rest % 10);
    }
    out += "mm";
}

void appendBox(QByteArray &out, qint32 x, qint32 y, qint32 w, qint32 h)
{
    out += "left:";
    appendMm(out, x);
    out += ";top:";
    appendMm(out, y);
    out += ";width:";
    appendMm(out, w);
    out += ";height:";
    appendMm(out, h);
}

// UTF-8 with the characters HTML gives a meaning escaped.
void appendEscaped(QByteArray &out, QStringView text)
{
    // The escaping works on UTF-8 bytes. The four escaped characters are ASCII, and no multibyte
    // sequence contains an ASCII byte, so other characters pass through whole.
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

QString quotedFamily(const QString &family)
{
    // Quotes and angle brackets are removed, so a family can neither end its quoted string nor the
    // style element.
    QString q = family;
    q.remove(QLatin1Char('"')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// One class per prepared style: font, alignment, wrapping, frame, fill.
QString styleSheet(const PreparedReport &report)
{
    // Both tables are indexed by alignment modulo 3; index 0 gives the start, 1 the centre and 2
    // the end.
    static const char *justify[] = {"flex-start", "center", "flex-end"};
    static const char *textAlign[] = {"left", "center", "right"};
    // Every page after the first gets a page break before it when printed, and the outline is
    // drawn on screen only. Text boxes keep their blanks through white-space:pre, and picture
    // boxes clip.
    QString css = QStringLiteral(
        "body{margin:0;background:#fff}\n"
        ".page{position:relative;overflow:hidden;margin:0 auto 4mm auto;break-before:page;page-break-before:always}\n"
        ".page:first-child{break-before:auto;page-break-before:auto}\n"
        "@media screen{.page{outline:1px solid #bbb}}\n"
        "@media print{.page{margin:0}}\n"
        ".page>div{position:absolute;box-sizing:border-box;display:flex;padding:0 0.5mm;white-space:pre}\n"
        ".page>div.pic{padding:0;overflow:hidden}\n"
        ".page img{position:absolute}\n"
        ".page svg{position:absolute;left:0;top:0;overflow:visible}\n");
    // The class s0, s1 and so on follows the style's index in report.styles, which is the number
    // each text item carries.
    for (size_t i = 0; i < report.styles.size(); ++i) {
        const TextStyle &s = report.styles[i];
        // As specific as the boxes' common rule, which its wrapping must override.
        css += QStringLiteral(".page>.s%1{font-family:%2,sans-serif;font-size:%3pt")
                   .arg(i)
                   .arg(quotedFamily(s.family))
                   .arg(s.size);
        if (s.bold) css += QLatin1String(";font-weight:bold");
        if (s.italic) css += QLatin1String(";font-style:italic");
        if (s.underline) css += QLatin1String(";text-decoration:underline");
        // Vertical alignment reuses the justify table, since align-items takes the same keywords
        // in a flex row.
        css += QStringLiteral(";justify-content:%1;text-align:%2;align-items:%3")
                   .arg(QLatin1String(justify[s.halign % 3]), QLatin1String(textAlign[s.halign % 3]),
                        QLatin1String(justify[s.valign % 3]));
        if (s.wrap) css += QLatin1String(";white-space:pre-wrap");
        // A fill of 0 means none; name() writes #rrggbb, so any transparency is dropped.
        if (s.fill) css += QStringLiteral(";background:%1").arg(QColor::fromRgba(s.fill).name());
        // frameWidth is in hundredths of a millimetre: 25 gives 0.25mm.
        const QString border = QStringLiteral("%1mm solid #000").arg(s.frameWidth / 100.0);
        if (s.frame & FrameLeft) css += QLatin1String(";border-left:") + border;
        if (s.frame & FrameRight) css += QLatin1String(";border-right:") + border;
        if (s.frame & FrameTop) css += QLatin1String(";border-top:") + border;
        if (s.frame & FrameBottom) css += QLatin1String(";border-bottom:") + border;
        css += QLatin1String("}\n");
    }
    return css;
}

// The pictures as data addresses, in their stored bytes (their own resolution).
std::vector<QByteArray> pictureSources(const PreparedReport &report)
{
    std::vector<QByteArray> out;
    for (const QByteArray &bytes : report.pictures) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The format is detected from the bytes themselves; jpg becomes jpeg for the media type,
        // and an unrecognised format is labelled png.
        QByteArray format = QImageReader::imageFormat(&buffer);
        if (format == "jpg") format = "jpeg";
        if (format.isEmpty()) format = "png";
        out.push_back("data:image/" + format + ";base64," + bytes.toBase64());
    }
    return out;
}

void appendPage(QByteArray &out, const PreparedReport &report, int index, const std::vector<QByteArray> &pictures)
{
    const PreparedPage &page = report.pages[index];
    out += "<div class=\"page\" style=\"width:";
    appendMm(out, page.width);
    out += ";height:";
    appendMm(out, page.height);
    out += "\">\n";
    // The outer box is the picture's visible area (cx, cy, cw, ch), and the image inside is offset
    // from it, so whatever lies outside that area is hidden by overflow:hidden.
    for (const PictureItem &p : page.pictures) {
        out += "<div class=\"pic\" style=\"";
        appendBox(out, p.cx, p.cy, p.cw, p.ch);
        out += "\"><img alt=\"\" style=\"";
        appendBox(out, p.x - p.cx, p.y - p.cy, p.w, p.h);
        out += "\" src=\"" + pictures[p.image] + "\"></div>\n";
    }
    for (const TextItem &t : page.texts) {
        out += "<div class=\"s";
        appendInt(out, t.style);
        out += "\" style=\"";
        // A frame is drawn centred on the box's edge, as the page painter draws it, so the
        // frames of boxes side by side fall on one another instead of doubling.
        const TextStyle &s = report.styles[t.style];
        // The box grows by half the frame width on each framed side: with a width of 30 and left
        // and top frames, x and y move back by 15 and w and h grow by 15.
        const qint32 half = s.frame ? s.frameWidth / 2 : 0;
        const qint32 left = s.frame & FrameLeft ? half : 0, top = s.frame & FrameTop ? half : 0;
        appendBox(out, t.x - left, t.y - top, t.w + left + (s.frame & FrameRight ? half : 0),
                  t.h + top + (s.frame & FrameBottom ? half : 0));
        out += "\">";
        // Texts with page numbers are resolved per page through displayText; the others are slices
        // of the page's arena.
        if (t.flags & TextItem::PageNumbers) appendEscaped(out, report.displayText(index, t));
        else appendEscaped(out, QStringView(page.arena).mid(t.offset, t.length));
        out += "</div>\n";
    }
    // The viewBox is in hundredths of a millimetre at the page's size, so line coordinates and
    // widths are written unconverted.
    if (!page.lines.empty()) {
        out += "<svg style=\"width:";
        appendMm(out, page.width);
        out += ";height:";
        appendMm(out, page.height);
        out += "\" viewBox=\"0 0 ";
        appendInt(out, page.width);
        out += ' ';
        appendInt(out, page.height);
        out += "\">";
        for (const LineItem &l : page.lines) {
            const std::pair<const char *, qint32> attributes[] = {
                {" x1=\"", l.x1}, {" y1=\"", l.y1}, {" x2=\"", l.x2}, {" y2=\"", l.y2}, {" stroke-width=\"", l.width}};
            out += "<line stroke=\"#000\"";
            for (const auto &[name, value] : attributes) {
                out += name;
                appendInt(out, value);
                out += '"';
            }
            out += "/>";
        }
        out += "</svg>\n";
    }
    out += "</div>\n";
}

} // namespace

bool HtmlExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                       const Progress &progress) const
{
    // A report without pages fails, since the @page size is taken from the first page.
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) exportFailed(path, file.errorString());
    QByteArray head = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscaped(head, report.title);
    // Printed from the browser, a sheet of the report's paper for each page.
    head += "</title>\n<style>\n@page{margin:0;size:";
    appendMm(head, report.pages.front().width);
    head += ' ';
    appendMm(head, report.pages.front().height);
    head += "}\n" + styleSheet(report).toUtf8() + "</style>\n</head>\n<body>\n";
    // A short write counts as a failure, with the file's error text.
    auto put = [&](const QByteArray &bytes) {
        if (file.write(bytes) != bytes.size()) exportFailed(path, file.errorString());
    };
    put(head);
    const std::vector<QByteArray> pictures = pictureSources(report);
    // One buffer is reused, so only a single page's HTML is held at a time, besides the pictures.
    QByteArray page;
    for (int i = 0; i < report.pageCount(); ++i) {
        // Cancelling through progress discards the written data and returns false without touching
        // the file at the path.
        if (!goOn(progress, i, report.pageCount())) {
            file.cancelWriting();
            return false;
        }
        page.clear();
        appendPage(page, report, i, pictures);
        put(page);
    }
    put("</body>\n</html>\n");
    // The file at the path is replaced only here, once every page has been written.
    if (!file.commit()) exportFailed(path, file.errorString());
    return true;
}
