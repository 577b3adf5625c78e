/*
 * Writes a PDF object by object while pages are drawn, acting as a PageSink. reserve hands out
 * object numbers and begin records each object's byte offset for the cross-reference table; the
 * pages tree, resources, information and catalog are numbered first but written only in finish. A
 * page's drawing gathers as content-stream operators in m_content and goes out with its page
 * object when the next page starts or finish runs. Fonts and pictures are shared by all pages
 * through one resources dictionary, and fonts are embedded in finish, once every glyph the
 * document drew is known. Output waits in a buffer and goes to the device about a mebibyte at a
 * time.
 */
#include "report/PdfWriter.h"
#include "platform/AppError.h"
#include "report/TextBlock.h"
#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainterPath>
#include <QtMath>
#include <charconv>
#include <zlib.h>

namespace {
// 72 points per inch over 2540 hundredths of a millimetre per inch: a page 21000 units wide
// becomes 595.28 points.
constexpr double PointsPerUnit = 72.0 / 2540.0;   // a hundredth of a millimetre
constexpr int Dpi = 600;                           // pictures are decoded as fine as a printer prints
constexpr qreal KernSlack = 0.5;                   // units a glyph may stand off its advance unmoved

QByteArray ref(int object) { return QByteArray::number(object) + " 0 R"; }

// A text string of the document information, in UTF-16 as PDF reads any language.
QByteArray textString(const QString &s)
{
    // A byte-order mark, then each UTF-16 unit as four hex digits: "Ab" gives <FEFF0041 0062>
    // without the space.
    QByteArray out("<FEFF");
    for (const QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return out + '>';
}

QByteArray deflated(std::string_view data)
{
    // compressBound is the worst-case size, so compress2 cannot run out of room; the buffer is
    // then cut to what was written.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    // The quickest level: deflating took most of a long list's time at the default one.
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
                  uLong(data.size()), Z_BEST_SPEED) != Z_OK)
        throw AppError(QStringLiteral("Не удалось сжать страницу PDF."));
    out.resize(qsizetype(size));
    return out;
}
} // namespace

// The first offset stands for object 0, the head of the free list, so objects number from 1.
PdfWriter::PdfWriter(QIODevice &device, const QString &title, const QString &creator)
    : m_device(device), m_offsets(1, 0), m_title(textString(title)), m_creator(textString(creator)),
      m_layoutDevice(1, 1, QImage::Format_Mono)
{
    // These four are numbered before anything is written, so each page can name its parent and its
    // resources before those exist in the file.
    m_pagesObject = reserve();
    m_resourcesObject = reserve();
    m_infoObject = reserve();
    m_catalogObject = reserve();
    // The second line holds high bytes, marking the file as binary.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Texts are shaped as for a 600 dpi printer, as QPdfWriter shaped them.
    m_layoutDevice.setDotsPerMeterX(qRound(Dpi / 0.0254));
    m_layoutDevice.setDotsPerMeterY(qRound(Dpi / 0.0254));
}

PdfWriter::~PdfWriter() = default;

// Only a number is given here; begin fills in the offset. Every number reserved must be begun
// before finish writes the table, or its entry stays at offset 0.
int PdfWriter::reserve()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfWriter::begin(int object)
{
    // The offset counts the bytes already sent to the device plus those waiting in m_out.
    m_offsets[object] = m_written + m_out.size();
    write(QByteArray::number(object) + " 0 obj\n");
}

void PdfWriter::write(const QByteArray &bytes)
{
    m_out += bytes;
    // Bytes wait until a mebibyte gathers; a short write throws AppError with the device's
    // message.
    if (m_out.size() < (1 << 20)) return;
    if (m_device.write(m_out) != m_out.size()) throw AppError(m_device.errorString());
    m_written += m_out.size();
    m_out.clear();
}

void PdfWriter::writeStream(int object, const QByteArray &dictionary, std::string_view data, bool compress)
{
    // Compressing comes first, so the length is known when the dictionary is written.
    const QByteArray body = compress ? deflated(data) : QByteArray(data.data(), qsizetype(data.size()));
    begin(object);
    write("<< " + dictionary + (compress ? " /Filter /FlateDecode" : "") + " /Length " + QByteArray::number(body.size()) +
          " >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

const QPaintDevice *PdfWriter::device() const
{
    // Texts are laid out against the 600 dpi one-bit image rather than a screen, so their shaping
    // does not depend on the display.
    return &m_layoutDevice;
}

double PdfWriter::pxPerMm() const
{
    // About 23.62 pixels per millimetre, the resolution pictures are decoded at.
    return Dpi / 25.4;
}

// A text line starts where the one before started, moved; the first one in a text object
// anew. Moves are measured from where the file puts the line, so roundings do not add up.
void PdfWriter::moveText(qreal x, qreal y)
{
    // Td moves from the last line start, and number returns the value as written, so m_lineX and
    // m_lineY follow what the file holds: from 100, x 150.006 writes 50.01 and keeps 150.01; then
    // x 200.003 writes 49.99 and keeps 200, so the error stays under 0.005.
    if (m_lineStarted) {
        m_lineX += number(x - m_lineX);
        // Text space has y flipped, so moving down to a larger y is written as m_lineY - y, a
        // negative number.
        m_lineY -= number(m_lineY - y);
        m_content += "Td ";
        return;
    }
    // 1 0 0 -1 undoes the page's flip of y for glyphs, so they stand upright in the top-down
    // coordinates.
    m_content += "1 0 0 -1 ";
    m_lineX = number(x);
    m_lineY = number(y);
    m_content += "Tm ";
    m_lineStarted = true;
}

double PdfWriter::number(double v)
{
    char buffer[32];
    const double rounded = std::round(v * 100) / 100;   // a ten-thousandth of a millimetre
    char *end = buffer;
    // Whole values are written as integers, others with up to two decimals and trailing zeros cut:
    // 12.50 gives "12.5", 3.0 gives "3".
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 1e15) {
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(rounded)).ptr;
    } else {
        end = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2).ptr;
        while (end[-1] == '0') --end;
    }
    m_content.append(buffer, end - buffer);
    m_content += ' ';
    // The rounded value is returned so callers can track exactly what the file says.
    return rounded;
}

void PdfWriter::newPage(int width, int height)
{
    // The page before is written out first.
    endPage();
    m_pageWidth = width;
    m_pageHeight = height;
    m_content.clear();
    // Everything below is in hundredths of a millimetre from the top-left corner; lines end square, as QPen's do.
    m_content += (QByteArray::number(PointsPerUnit, 'g', 12) + " 0 0 " + QByteArray::number(-PointsPerUnit, 'g', 12) +
                  " 0 " + QByteArray::number(height * PointsPerUnit, 'f', 4) + " cm 2 J\n").toStdString();
    // The new content stream has no font and no line width yet, so the first text and lines set
    // them again.
    m_textFont = -1;
    m_lineWidth = -1;
}

void PdfWriter::endText()
{
    if (!m_inText) return;
    m_content += "ET\n";
    m_inText = false;
}

void PdfWriter::endPage()
{
    // A zero width means no page is open: before the first newPage and after endPage.
    if (!m_pageWidth) return;
    endText();
    // The content stream is written first; the page object refers to it by number.
    const int content = reserve();
    writeStream(content, {}, m_content, true);
    const int page = reserve();
    begin(page);
    write("<< /Type /Page /Parent " + ref(m_pagesObject) + " /MediaBox [0 0 " +
          QByteArray::number(m_pageWidth * PointsPerUnit, 'f', 3) + ' ' +
          QByteArray::number(m_pageHeight * PointsPerUnit, 'f', 3) + "] /Resources " + ref(m_resourcesObject) +
          " /Contents " + ref(content) + " >>\nendobj\n");
    m_pageObjects.push_back(page);
    m_pageWidth = 0;
    m_content.clear();
}

void PdfWriter::fillRect(const QRect &box, QRgb color)
{
    endText();
    // Each channel becomes a fraction: 255 gives 1, 128 gives 0.5.
    for (const int c : {qRed(color), qGreen(color), qBlue(color)}) number(c / 255.0);
    m_content += "rg ";
    for (const int v : {box.x(), box.y(), box.width(), box.height()}) number(v);
    // re f fills the box; 0 g sets the fill back to black, which glyphs and underlines are filled
    // with.
    m_content += "re f 0 g\n";
}

// Lines along one another are written as one: the frames of a table's cells share
// their edges, and a page of a list would otherwise carry each edge twice, in pieces.
void PdfWriter::drawLines(const QLine *lines, int count, int width)
{
    endText();
    if (width != m_lineWidth) {
        number(width);
        m_content += "w\n";
        m_lineWidth = width;
    }
    // Horizontal and vertical lines are turned to run left to right or top to bottom; slanted ones
    // are written at once, unjoined.
    std::vector<QLine> across, down;
    for (int i = 0; i < count; ++i) {
        const QLine &l = lines[i];
        if (l.y1() == l.y2()) across.emplace_back(std::min(l.x1(), l.x2()), l.y1(), std::max(l.x1(), l.x2()), l.y1());
        else if (l.x1() == l.x2()) down.emplace_back(l.x1(), std::min(l.y1(), l.y2()), l.x1(), std::max(l.y1(), l.y2()));
        else strokeLine(l);
    }
    const auto joined = [this](std::vector<QLine> &parts, bool vertical) {
        const auto line = [vertical](const QLine &l) { return vertical ? l.x1() : l.y1(); };
        const auto from = [vertical](const QLine &l) { return vertical ? l.y1() : l.x1(); };
        const auto to = [vertical](const QLine &l) { return vertical ? l.y2() : l.x2(); };
        // Sorted by the line they lie on, then by where they start.
        std::sort(parts.begin(), parts.end(), [&](const QLine &a, const QLine &b) {
            return std::pair(line(a), from(a)) < std::pair(line(b), from(b));
        });
        for (size_t i = 0; i < parts.size();) {
            QLine whole = parts[i];
            // Parts on one line join while each starts no later than the joined end: 0–100,
            // 100–200 and 150–180 become 0–200; 0–100 and 101–200 stay two.
            for (++i; i < parts.size() && line(parts[i]) == line(whole) && from(parts[i]) <= to(whole); ++i)
                (vertical ? whole.setP2(QPoint(whole.x2(), std::max(whole.y2(), parts[i].y2())))
                          : whole.setP2(QPoint(std::max(whole.x2(), parts[i].x2()), whole.y2())));
            strokeLine(whole);
        }
    };
    joined(across, false);
    joined(down, true);
    // All segments of the call form one path, stroked once.
    m_content += "S\n";
}

// Only moves and lines: the caller strokes the path.
void PdfWriter::strokeLine(const QLine &l)
{
    number(l.x1());
    number(l.y1());
    m_content += "m ";
    number(l.x2());
    number(l.y2());
    m_content += "l\n";
}

void PdfWriter::drawImage(const QRect &target, const QRect &clip, const QImage &image)
{
    // A null picture draws nothing.
    if (image.isNull()) return;
    endText();
    const int object = imageObject(image);
    m_content += "q ";
    // The clip is set inside q … Q, so it ends with the picture.
    for (const int v : {clip.x(), clip.y(), clip.width(), clip.height()}) number(v);
    m_content += "re W n ";
    // The image fills a unit square with its first row at the top; scaling by width and -height
    // from the box's bottom edge puts that row at target.y() in these top-down coordinates.
    for (const int v : {target.width(), 0, 0, -target.height(), target.x(), target.y() + target.height()}) number(v);
    m_content += "cm /Im" + std::to_string(object) + " Do Q\n";
    // The tracked font and line width are forgotten, so the next text or lines set them afresh.
    m_textFont = -1;
    m_lineWidth = -1;
}

// A photograph goes in as a JPEG; a picture with transparency losslessly, with its mask.
int PdfWriter::imageObject(const QImage &image)
{
    // Pictures are shared by QImage cacheKey: the same image drawn on many pages is stored once.
    if (const auto found = m_images.constFind(image.cacheKey()); found != m_images.constEnd()) return *found;
    const int object = reserve();
    const QByteArray size = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height " +
                            QByteArray::number(image.height()) + " /BitsPerComponent 8";
    if (image.hasAlphaChannel()) {
        // Colour and alpha are split into an RGB stream and a gray soft mask that the image names.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        std::string rgb, alpha;
        rgb.reserve(qsizetype(argb.width()) * argb.height() * 3);
        alpha.reserve(qsizetype(argb.width()) * argb.height());
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                rgb += {char(qRed(line[x])), char(qGreen(line[x])), char(qBlue(line[x]))}, alpha += char(qAlpha(line[x]));
        }
        const int mask = reserve();
        writeStream(mask, size + " /ColorSpace /DeviceGray", alpha, true);
        writeStream(object, size + " /ColorSpace /DeviceRGB /SMask " + ref(mask), rgb, true);
    } else {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(94);
        if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
            throw AppError(QStringLiteral("Не удалось записать рисунок в PDF: %1").arg(writer.errorString()));
        writeStream(object, size + " /ColorSpace /DeviceRGB /Filter /DCTDecode",
                    std::string_view(jpeg.constData(), size_t(jpeg.size())), false);
    }
    m_images.insert(image.cacheKey(), object);
    return object;
}

int PdfWriter::fontIndex(const QRawFont &raw)
{
    // An exact raw-font match first; then the same face at another size shares its PdfFont. Each
    // raw font is remembered with its index, so the next lookup ends in the first loop.
    for (const Font &f : m_rawFonts)
        if (f.raw == raw) return f.index;
    int index = -1;
    for (const Font &f : m_rawFonts)   // the same face at another size
        if (f.raw.familyName() == raw.familyName() && f.raw.styleName() == raw.styleName() &&
            f.raw.weight() == raw.weight() && f.raw.style() == raw.style())
            index = f.index;
    if (index < 0) {
        index = int(m_fonts.size());
        m_fonts.push_back(std::make_unique<PdfFont>(raw));
        // A face that cannot be embedded gets no object number; drawGlyphs fills its glyphs as
        // shapes instead.
        m_fontObjects.push_back(m_fonts.back()->embeddable() ? reserve() : 0);
    }
    m_rawFonts.push_back({raw, index});
    return index;
}

void PdfWriter::drawGlyphs(const QGlyphRun &run, const QPointF &origin, QStringView text)
{
    const QRawFont raw = run.rawFont();
    const int index = fontIndex(raw);
    PdfFont &font = *m_fonts[index];
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (!font.embeddable()) return fillShapes(raw, glyphs, positions, origin);
    font.use(run, text);
    const qreal size = raw.pixelSize();
    // A text object opens only when glyphs come, and the first moveText in it writes a whole
    // matrix.
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        m_lineStarted = false;
    }
    // Tf is written only when the font or its size changes.
    if (index != m_textFont || size != m_textSize) {
        m_content += "/F" + std::to_string(index) + ' ';
        number(size);
        m_content += "Tf\n";
        m_textFont = index;
        m_textSize = size;
    }
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < glyphs.size();) {
        // One text line a baseline; the glyphs follow their advances, moved where the layout kerned them.
        const qreal y = positions[i].y();
        moveText(positions[i].x() + origin.x(), y + origin.y());
        qreal pen = m_lineX;
        m_content += "[<";
        // Glyphs on one baseline stay in one TJ array.
        for (; i < glyphs.size() && positions[i].y() == y; ++i) {
            const qreal x = positions[i].x() + origin.x();
            // The pen follows the /W advances; a glyph more than half a unit off gets a TJ number,
            // in thousandths of the size and taken from the pen: pen 1000, x 1010 and size 400
            // write -25, moving it 10 units right.
            if (qAbs(x - pen) > KernSlack) {
                m_content += '>';
                number((pen - x) * 1000 / size);
                m_content += '<';
                pen = x;
            }
            const quint32 g = glyphs[i];
            // Each glyph number is written as four hex digits, the two-byte code Identity-H reads
            // as the glyph number.
            const char four[4] = {hex[(g >> 12) & 15], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
            m_content.append(four, 4);
            pen += font.width(g) * size / 1000;
        }
        m_content += ">] TJ\n";
    }
}

// A face that cannot be embedded: its glyphs are filled as shapes.
void PdfWriter::fillShapes(const QRawFont &raw, const QList<quint32> &glyphs, const QList<QPointF> &positions,
                           const QPointF &origin)
{
    // Outlines are filled as one path with the nonzero rule: moves and lines as m and l, and each
    // cubic as its two control points and end point followed by one c.
    endText();
    QPainterPath path;
    for (qsizetype i = 0; i < glyphs.size(); ++i) path.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i] + origin));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        number(e.x);
        number(e.y);
        const bool curveEnds = e.type == QPainterPath::CurveToDataElement &&
                               (i + 1 == path.elementCount() || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
        if (e.isMoveTo()) m_content += "m ";
        else if (e.isLineTo()) m_content += "l ";
        else if (curveEnds) m_content += "c ";
    }
    m_content += "f\n";
}

// As QPainter::drawText draws a text: the lines that reach into its box, clipped to
// the box when they do not fit, underlined as wide as each line goes.
void PdfWriter::drawText(const QRect &box, int flags, const QString &text, const QFont &font, const TextBlock &block)
{
    const QRectF r(box);
    const bool clip = block.overflows(r, flags);
    // q and Q may not stand inside a text object, so the text is ended before the clip.
    if (clip) {
        endText();
        m_content += "q ";
        for (const int v : {box.x(), box.y(), box.width(), box.height()}) number(v);
        m_content += "re W n\n";
    }
    const QPointF origin = block.origin(r, flags);
    // Only the lines that reach into the box's height are drawn.
    const int shown = block.shownLines(r.height());
    for (int i = 0; i < shown; ++i) {
        const TextBlock::Line &line = block.lines[i];
        const QPointF at = origin + QPointF(block.lineOffset(line, r.width(), flags), 0);
        // Each run gets the whole text, so the font can learn which characters its glyphs stand
        // for.
        for (const QGlyphRun &run : line.runs) drawGlyphs(run, at, text);
        if (font.underline() && !line.runs.isEmpty() && !line.runs.front().positions().isEmpty())
            underline(font, at.x(), at.x() + line.advance, at.y() + line.runs.front().positions().front().y());
    }
    if (clip) {
        endText();
        m_content += "Q\n";
        // After Q the font and line width in force are forgotten, so the next text or lines set
        // them again.
        m_textFont = -1;
        m_lineWidth = -1;
    }
}

// Where Qt draws it: a unit or so below the font's underline position, within the descent.
void PdfWriter::underline(const QFont &font, qreal left, qreal right, qreal baseline)
{
    // Metrics come from the layout device, at the resolution the text was shaped at.
    const QFontMetricsF metrics(font, device());
    const qreal offset = metrics.underlinePos();
    // Half a unit below the rounded-up underline position, but kept half a unit inside the descent
    // when the position lies within it: position 2.3 and descent 10 give 3.5; 3.0 and 3.2 give
    // min(3.5, 2.7) = 2.7.
    qreal below = std::ceil(offset) + 0.5;
    if (offset <= metrics.descent()) below = qMin(below, metrics.descent() - 0.5);
    endText();
    number(qFloor(left));
    // A filled rectangle of the line's thickness, centred on that depth.
    number(baseline + below - metrics.lineWidth() / 2);
    number(qFloor(right) - qFloor(left));
    number(metrics.lineWidth());
    m_content += "re f\n";
}

void PdfWriter::writeFont(int index)
{
    const PdfFont &font = *m_fonts[index];
    QByteArray name = "AAAAAA+" + font.postScriptName();   // a subset's name begins with a tag of its own
    // The tag is the font's index in base 26, last letter least: 0 gives AAAAAA, 27 gives AAAABB.
    for (int i = 5, n = index; i >= 0; --i, n /= 26) name[i] = char('A' + n % 26);
    const int descendant = reserve(), descriptor = reserve(), program = reserve(), toUnicode = reserve();
    const QByteArray file = font.program();
    // Length1 gives the font program's size before compression.
    writeStream(program, "/Length1 " + QByteArray::number(file.size()),
                std::string_view(file.constData(), size_t(file.size())), true);
    const QByteArray cmap = font.toUnicode();
    writeStream(toUnicode, {}, std::string_view(cmap.constData(), size_t(cmap.size())), true);
    begin(descriptor);
    // Flag 32 marks a nonsymbolic face and 64 an italic one.
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(font.italic() ? 32 + 64 : 32) +
          " /FontBBox [" + font.boundingBox() + "] /ItalicAngle " + QByteArray::number(font.italicAngle(), 'f', 2) +
          " /Ascent " + QByteArray::number(font.ascent()) + " /Descent " + QByteArray::number(font.descent()) +
          " /CapHeight " + QByteArray::number(font.capHeight()) + " /StemV 80 /FontFile2 " + ref(program) +
          " >>\nendobj\n");
    begin(descendant);
    // CIDToGIDMap Identity makes each code written by drawGlyphs the glyph number itself, which is
    // why the subset keeps glyph numbers as they are.
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
          ref(descriptor) + " /CIDToGIDMap /Identity /W " + font.widths() + " >>\nendobj\n");
    begin(m_fontObjects[index]);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
          ref(descendant) + "] /ToUnicode " + ref(toUnicode) + " >>\nendobj\n");
}

void PdfWriter::finish()
{
    // Fonts are written only now, when every glyph the pages drew is marked; only embeddable faces
    // have objects.
    endPage();
    QByteArray fonts, images;
    for (int i = 0; i < int(m_fonts.size()); ++i) {
        if (!m_fonts[i]->embeddable()) continue;
        writeFont(i);
        fonts += " /F" + QByteArray::number(i) + ' ' + ref(m_fontObjects[i]);
    }
    for (const int object : std::as_const(m_images)) images += " /Im" + QByteArray::number(object) + ' ' + ref(object);
    begin(m_resourcesObject);
    write("<< /Font <<" + fonts + " >> /XObject <<" + images + " >> >>\nendobj\n");
    QByteArray kids;
    for (const int page : m_pageObjects) kids += ref(page) + ' ';
    begin(m_pagesObject);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(m_pageObjects.size())) +
          " >>\nendobj\n");
    begin(m_infoObject);
    write("<< /Title " + m_title + " /Creator " + m_creator + " /Producer " + m_creator + " /CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>\nendobj\n");
    begin(m_catalogObject);
    write("<< /Type /Catalog /Pages " + ref(m_pagesObject) + " >>\nendobj\n");
    // Where the cross-reference table starts, counting bytes still waiting.
    const qint64 xref = m_written + m_out.size();
    // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, a type and a
    // space-newline end.
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i)
        table += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    write(table + "trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root " +
          ref(m_catalogObject) + " /Info " + ref(m_infoObject) + " >>\nstartxref\n" + QByteArray::number(xref) +
          "\n%%EOF\n");
    // The rest goes out whatever its size.
    if (m_device.write(m_out) != m_out.size()) throw AppError(m_device.errorString());
    m_written += m_out.size();
    m_out.clear();
}
