#include "report/TextBlock.h"
#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>

TextBlock TextBlock::layOut(const QString &source, const QFont &font, const QPaintDevice *device, qreal wrapWidth,
                            qreal maxHeight)
{
    // As drawText: carriage returns and tabs (not expanded) are spaces, new lines break lines.
    QString text = source;
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n')) c = QChar::LineSeparator;
    }
    TextBlock block;
    block.leading = QFontMetricsF(font, device).leading();
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(device));
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    if (!wrapWidth) option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal height = -block.leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth ? wrapWidth : 0x01000000);
        height = qCeil(height + block.leading);   // lines start on whole units, as drawText puts them
        line.setPosition(QPointF(0, height));
        height += line.height();
        block.width = qMax(block.width, line.naturalTextWidth());
        if (height >= maxHeight) break;
    }
    layout.endLayout();
    block.height = qMax<qreal>(height, 0);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        block.lines.push_back({line.glyphRuns(), line.y(), line.horizontalAdvance(), line.naturalTextWidth(), line.height()});
    }
    return block;
}

QPointF TextBlock::origin(const QRectF &box, int flags) const
{
    const qreal y = flags & Qt::AlignBottom ? box.height() - height
                  : flags & Qt::AlignVCenter ? (box.height() - height) / 2 : 0;
    return QPointF(box.x(), box.y() + y);
}

qreal TextBlock::lineOffset(const Line &line, qreal boxWidth, int flags) const
{
    return flags & Qt::AlignRight ? boxWidth - line.advance : flags & Qt::AlignHCenter ? (boxWidth - line.advance) / 2 : 0;
}

bool TextBlock::overflows(const QRectF &box, int flags) const
{
    const qreal x = flags & Qt::AlignRight ? box.width() - width : flags & Qt::AlignHCenter ? (box.width() - width) / 2 : 0;
    const QPointF at = origin(box, flags);
    return !box.contains(QRectF(box.x() + x, at.y(), width, height));
}
