// Pictures of documents: the header read without decoding, and the upright decoding
// at a reduced size, as the dialog and the print use them.
#include "FuzzSupport.h"
#include "report/PictureFile.h"
#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const PictureFile::Header header = PictureFile::header(bytes);
    if (header.size.isEmpty() || qint64(header.size.width()) * header.size.height() > 4'000'000) return 0;
    PictureFile::jpegComplete(bytes);
    PictureFile::readUpright(bytes, QSize(64, 64));
    return 0;
}
