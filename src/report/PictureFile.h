#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures as the program shows and prints them: upright, turned by the rotation
// a camera stores in the picture (EXIF orientation), while the bytes stay as they are.
namespace PictureFile {

// What the header of a picture tells without decoding it.
struct Header {
    QSize size;            // upright; empty for bytes that are no picture
    QSize dotsPerMeter;    // the resolution stored in the file; empty when it stores none
};
Header header(const QByteArray &bytes);

// The picture decoded and turned upright; `atMost` (when given) lets a large JPEG be
// decoded at a reduced scale no smaller than it (`reduced` tells whether it was).
// Null for bytes that are no picture.
QImage readUpright(const QByteArray &bytes, QSize atMost = {}, bool *reduced = nullptr);

// Whether a JPEG ends as it should (its last scan is followed by the end marker):
// a file cut short still decodes, with grey where its end is missing.
bool jpegComplete(const QByteArray &bytes);

} // namespace PictureFile
