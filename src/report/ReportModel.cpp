/*
 * Works out page geometry from the page setup, finds named text and picture objects across all
 * bands, and measures a picture's own size in millimetres from its file header. The sheet size
 * comes from the named paper and is turned for landscape.
 */
#include "report/ReportModel.h"
#include "report/Paper.h"
#include "report/PictureFile.h"
#include <QImage>

QSizeF PageSetup::sizeMm() const
{
    const QSizeF s = paperSize(paper).size(QPageSize::Millimeter);
    return landscape ? s.transposed() : s;
}

QRectF PageSetup::printableMm() const
{
    const QSizeF s = sizeMm();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

// Returns the first T whose name matches, ignoring case, searching bands in order and each band's
// objects in order; nullptr when none matches.
template <typename T>
static T *findObject(std::vector<Band> &bands, const QString &name)
{
    for (Band &b : bands)
        for (ReportObject &o : b.objects)
            if (T *t = std::get_if<T>(&o); t && t->name.compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

TextBox *Report::findText(const QString &name) { return findObject<TextBox>(bands, name); }
PictureBox *Report::findPicture(const QString &name) { return findObject<PictureBox>(bands, name); }

QSizeF pictureOwnSizeMm(const QByteArray &data)
{
    const PictureFile::Header picture = PictureFile::header(data);
    if (picture.size.isEmpty()) return {};
    static const int defaultDpm = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    // A resolution that is missing, or equal to what a fresh QImage reports, counts as 96 dpi: 960
    // px at 96/0.0254 ≈ 3779.5 dots per metre gives 960 / 3779.5 × 1000 = 254 mm.
    const auto dpm = [](int stored) { return stored <= 0 || stored == defaultDpm ? 96 / 0.0254 : double(stored); };
    return QSizeF(picture.size.width() / dpm(picture.dotsPerMeter.width()) * 1000,
                  picture.size.height() / dpm(picture.dotsPerMeter.height()) * 1000);
}
