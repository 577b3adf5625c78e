#include "report/HtmlExport.h"
#include "platform/AppError.h"
#include "report/ReportModel.h"
#include <QBuffer>
#include <QImageReader>
#include <QSaveFile>

namespace {

// Hundredths of a millimetre as "12.34mm".
void appendMm(QString &out, qint32 v)
{
    if (v < 0) {
        out += QLatin1Char('-');
        v = -v;
    }
    out += QString::number(v / 100);
    const int rest = v % 100;
    if (rest) {
        out += QLatin1Char('.');
        out += QLatin1Char(char('0' + rest / 10));
        if (rest % 10) out += QLatin1Char(char('0' + rest % 10));
    }
    out += QLatin1String("mm");
}

void appendBox(QString &out, qint32 x, qint32 y, qint32 w, qint32 h)
{
    out += QLatin1String("left:");
    appendMm(out, x);
    out += QLatin1String(";top:");
    appendMm(out, y);
    out += QLatin1String(";width:");
    appendMm(out, w);
    out += QLatin1String(";height:");
    appendMm(out, h);
}

void appendEscaped(QString &out, const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
}

QString quotedFamily(const QString &family)
{
    QString q = family;
    q.remove(QLatin1Char('"')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// One class per prepared style: font, alignment, wrapping, frame, fill.
QString styleSheet(const PreparedReport &report)
{
    static const char *justify[] = {"flex-start", "center", "flex-end"};
    static const char *textAlign[] = {"left", "center", "right"};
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
    for (size_t i = 0; i < report.styles.size(); ++i) {
        const TextStyle &s = report.styles[i];
        css += QStringLiteral(".s%1{font-family:%2,sans-serif;font-size:%3pt")
                   .arg(i)
                   .arg(quotedFamily(s.family))
                   .arg(s.size);
        if (s.bold) css += QLatin1String(";font-weight:bold");
        if (s.italic) css += QLatin1String(";font-style:italic");
        if (s.underline) css += QLatin1String(";text-decoration:underline");
        css += QStringLiteral(";justify-content:%1;text-align:%2;align-items:%3")
                   .arg(QLatin1String(justify[s.halign % 3]), QLatin1String(textAlign[s.halign % 3]),
                        QLatin1String(justify[s.valign % 3]));
        if (s.wrap) css += QLatin1String(";white-space:pre-wrap");
        if (s.fill) css += QStringLiteral(";background:%1").arg(QColor::fromRgba(s.fill).name());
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
std::vector<QString> pictureSources(const PreparedReport &report)
{
    std::vector<QString> out;
    for (const QByteArray &bytes : report.pictures) {
        QBuffer buffer;
        buffer.setData(bytes);
        QByteArray format = QImageReader::imageFormat(&buffer);
        if (format == "jpg") format = "jpeg";
        if (format.isEmpty()) format = "png";
        out.push_back(QStringLiteral("data:image/%1;base64,%2")
                          .arg(QString::fromLatin1(format), QString::fromLatin1(bytes.toBase64())));
    }
    return out;
}

void appendPage(QString &out, const PreparedReport &report, int index, const std::vector<QString> &pictures)
{
    const PreparedPage &page = report.pages[index];
    out += QLatin1String("<div class=\"page\" style=\"width:");
    appendMm(out, page.width);
    out += QLatin1String(";height:");
    appendMm(out, page.height);
    out += QLatin1String("\">\n");
    for (const PictureItem &p : page.pictures) {
        out += QLatin1String("<div class=\"pic\" style=\"");
        appendBox(out, p.cx, p.cy, p.cw, p.ch);
        out += QLatin1String("\"><img alt=\"\" style=\"");
        appendBox(out, p.x - p.cx, p.y - p.cy, p.w, p.h);
        out += QLatin1String("\" src=\"") + pictures[p.image] + QLatin1String("\"></div>\n");
    }
    for (const TextItem &t : page.texts) {
        out += QLatin1String("<div class=\"s") + QString::number(t.style) + QLatin1String("\" style=\"");
        appendBox(out, t.x, t.y, t.w, t.h);
        out += QLatin1String("\">");
        appendEscaped(out, report.displayText(index, t));
        out += QLatin1String("</div>\n");
    }
    if (!page.lines.empty()) {
        out += QStringLiteral("<svg style=\"width:%1mm;height:%2mm\" viewBox=\"0 0 %3 %4\">")
                   .arg(page.width / 100.0)
                   .arg(page.height / 100.0)
                   .arg(page.width)
                   .arg(page.height);
        for (const LineItem &l : page.lines)
            out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>")
                       .arg(l.x1)
                       .arg(l.y1)
                       .arg(l.x2)
                       .arg(l.y2)
                       .arg(l.width);
        out += QLatin1String("</svg>\n");
    }
    out += QLatin1String("</div>\n");
}

} // namespace

bool HtmlExport::write(const PreparedReport &report, const QString &path, const ExportSettings &,
                       const Progress &progress) const
{
    if (report.pages.empty()) exportFailed(path, QStringLiteral("в отчёте нет страниц"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) exportFailed(path, file.errorString());
    QString head = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    appendEscaped(head, report.title);
    head += QStringLiteral("</title>\n<style>\n@page{margin:0}\n") + styleSheet(report) +
            QStringLiteral("</style>\n</head>\n<body>\n");
    auto put = [&](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size()) exportFailed(path, file.errorString());
    };
    put(head);
    const std::vector<QString> pictures = pictureSources(report);
    QString page;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (!goOn(progress, i, report.pageCount())) {
            file.cancelWriting();
            return false;
        }
        page.clear();
        appendPage(page, report, i, pictures);
        put(page);
    }
    put(QStringLiteral("</body>\n</html>\n"));
    if (!file.commit()) exportFailed(path, file.errorString());
    return true;
}
