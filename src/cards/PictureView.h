#pragma once
#include <QByteArray>
#include <QImage>
#include <QWidget>

// A picture file shown upright, centred, and shrunk with its proportions kept
// when it is larger than the widget (never enlarged). It keeps the file's bytes
// as they are and decodes them no larger than they are shown.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    // Empty bytes show nothing. `decoded`, when given, is the picture already
    // decoded for this widget's size, so it is not decoded twice.
    void setPicture(const QByteArray &bytes, const QImage &decoded = {});
    const QByteArray &picture() const { return m_bytes; }
    // What is shown now (null when nothing is), as decoded.
    const QImage &shown() const { return m_image; }
    // Where the picture is drawn in the widget.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void decode();

    QByteArray m_bytes;
    QImage m_image;
    QSize m_fullSize;   // upright, in pixels
};
