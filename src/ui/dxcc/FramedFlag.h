#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quorvel {

// Draws a flag picture scaled proportionally and centred in area, with a black frame of one
// device pixel lying inside the picture's edge. Gives the picture's rectangle (empty when there
// is no picture). ratio: the device pixels per logical pixel of the paint device.
QRectF paintFramedFlag(QPainter &painter, const QRectF &area, const QImage &image, qreal ratio);

// A picture view with that frame: the DXCC window's flag preview.
class FramedFlagView final : public QWidget {
    Q_OBJECT
public:
    explicit FramedFlagView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace quorvel
