/*
 * Paints a picture with a thin black frame, for the flag preview and for the entity cells of the
 * matrix. FramedFlagView only holds the image and leaves the drawing to paintFramedFlag().
 */
#include "FramedFlag.h"

#include <QPainter>
#include <QPen>

namespace quorvel {

QRectF paintFramedFlag(QPainter &painter, const QRectF &area, const QImage &image, qreal ratio)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || area.isEmpty())
        return {};
    const QSizeF picture = QSizeF(image.size()) / image.devicePixelRatio();
    // The smaller factor makes both sides fit: a 200 x 100 picture in an area of 120 x 80 gets
    // min(0.8, 0.6) = 0.6, so 120 x 60 with 10 free above and below.
    const qreal scale = std::min(area.height() / picture.height(), area.width() / picture.width());
    QRectF target(QPointF(), picture * scale);
    target.moveCenter(area.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    const qreal pixel = 1.0 / (ratio > 0 ? ratio : 2.0);
    QPen pen(Qt::black);
    pen.setWidthF(pixel);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its line, so the rectangle is inset by half its width. At ratio 2 the
    // pen is 0.5 wide and the inset 0.25, which keeps the stroke within the picture.
    painter.drawRect(target.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2));
    painter.restore();
    return target;
}

FramedFlagView::FramedFlagView(QWidget *parent) : QWidget(parent)
{
    // The picture need not cover the whole widget, so Qt has to go on filling the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FramedFlagView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void FramedFlagView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a window the frame is drawn for a display of two device pixels per point.
    paintFramedFlag(painter, QRectF(rect()), m_image, window()->windowHandle() ? devicePixelRatioF() : 2.0);
}

} // namespace quorvel
