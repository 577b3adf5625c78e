#include "report/PictureFile.h"
#include <QBuffer>
#include <QImageReader>

namespace PictureFile {

namespace {

int be16(const QByteArray &b, qsizetype at)
{
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

// The density of a JPEG's JFIF segment, converted as the JPEG reader does; 0 when it has none.
QSize jfifDotsPerMeter(const QByteArray &b)
{
    qsizetype at = 2;   // after the start marker
    while (at + 4 <= b.size() && quint8(b[at]) == 0xFF) {
        const int marker = quint8(b[at + 1]);
        if (marker == 0xDA) break;   // the scan starts: no more header segments
        const int length = be16(b, at + 2);
        if (marker == 0xE0 && length >= 16 && at + 16 <= b.size() && b.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const int units = quint8(b[at + 11]);
            const double x = be16(b, at + 12), y = be16(b, at + 14);
            if (units == 1) return QSize(int(100. * x / 2.54), int(100. * y / 2.54));
            if (units == 2) return QSize(int(100. * x), int(100. * y));
            return {};
        }
        at += 2 + length;
    }
    return {};
}

// Whether every chunk of a PNG fits in the bytes there are: the PNG library allocates
// what a chunk's length claims before it reads the chunk, gigabytes for a few bytes.
bool pngChunksFit(const QByteArray &b)
{
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const quint32 length = (quint32(be16(b, at)) << 16) | quint32(be16(b, at + 2));
        if (length > quint32(b.size() - at - 12)) return false;
        if (b.mid(at + 4, 4) == "IEND") return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

// The formats pictures come in (photos, scans, pictures of report files), checked
// before a decoder sees them; anything else is no picture here.
bool readable(QImageReader &reader, const QByteArray &bytes)
{
    const QByteArray format = reader.format();
    return format == "jpeg" || format == "bmp" || (format == "png" && pngChunksFit(bytes));
}

} // namespace

Header header(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Header h;
    if (!readable(reader, bytes)) return h;
    if (reader.format() != "jpeg") {
        // Other formats keep their resolution where only decoding finds it.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        h.size = image.size();
        h.dotsPerMeter = QSize(image.dotsPerMeterX(), image.dotsPerMeterY());
        return h;
    }
    const QSize stored = reader.size();
    if (stored.isEmpty()) return h;
    h.size = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    h.dotsPerMeter = jfifDotsPerMeter(bytes);
    return h;
}

QImage readUpright(const QByteArray &bytes, QSize atMost, bool *reduced)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (reduced) *reduced = false;
    if (!readable(reader, bytes)) return {};
    const QSize stored = reader.size();
    if (atMost.isValid() && reader.format() == "jpeg" && stored.isValid()) {
        // The reduced size is that of the picture as stored, before it is turned.
        const QSize bound = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? atMost.transposed() : atMost;
        const bool smaller = stored.width() > bound.width() || stored.height() > bound.height();
        if (smaller) reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        if (reduced) *reduced = smaller;
    }
    return reader.read();
}

bool jpegComplete(const QByteArray &bytes)
{
    // Inside a scan a 0xFF byte is always followed by 0x00 or a restart marker, so the
    // last start of scan and the end marker after it are where they seem.
    const qsizetype scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return scan >= 0 && bytes.lastIndexOf(QByteArray("\xFF\xD9", 2)) > scan;
}

} // namespace PictureFile
