/*
 * A widget that keeps a picture file's bytes unchanged, takes its full upright size from the file
 * header, and holds an image decoded only as large as it is drawn. setPicture decodes only when no
 * image is given with it; a resize decodes again once the drawn area grows past that image.
 */
#include "cards/PictureView.h"
#include "report/PictureFile.h"
#include <QPainter>

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureView::setPicture(const QByteArray &bytes, const QImage &decoded)
{
    m_bytes = bytes;
    m_fullSize = PictureFile::header(bytes).size;
    m_image = decoded;
    if (m_image.isNull()) decode();
    update();
}

void PictureView::decode()
{
    m_image = m_bytes.isEmpty() ? QImage() : PictureFile::readUpright(m_bytes, size());
}

QRect PictureView::pictureRect() const
{
    if (m_fullSize.isEmpty()) return {};
    QSize drawn = m_fullSize;
    // A 4000×3000 picture in a 400×400 widget is drawn at 400×300, starting at (0, 50); a 200×100
    // picture is drawn unscaled and centred.
    if (drawn.width() > width() || drawn.height() > height()) drawn.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Shown larger than it was decoded: decode it again from the bytes.
    const QRect r = pictureRect();
    if (!m_image.isNull() && (r.width() > m_image.width() || r.height() > m_image.height())) decode();
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_image);
}
