#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// JPEG files as cameras make them, for tests: any size, and the rotation a
// phone stores in EXIF (orientation 6: turn 90° clockwise to show it upright).
inline QByteArray jpegPhoto(const QImage &image, int orientation = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    if (orientation == 1) return bytes;
    // An APP1 segment with one TIFF entry, 0x0112 Orientation, put after the JFIF segment.
    QByteArray exif("\xFF\xE1\x00\x22" "Exif\0\0" "MM\x00\x2A\x00\x00\x00\x08" "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00" "\x00\x00\x00\x00", 36);
    exif[29] = char(orientation);
    const int app0 = 4 + ((quint8(bytes[4]) << 8) | quint8(bytes[5]));
    return bytes.insert(app0, exif);
}

inline QByteArray jpegPhoto(int width, int height, int orientation = 1, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(3780);   // 96 dpi, whatever the screen's default
    image.setDotsPerMeterY(3780);
    return jpegPhoto(image, orientation);
}

// A JPEG whose header claims width × height points (the scan is that of a small picture):
// what a decompression bomb looks like to a reader.
inline QByteArray jpegClaiming(int width, int height)
{
    QByteArray bytes = jpegPhoto(16, 16);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width);
    return bytes;
}
