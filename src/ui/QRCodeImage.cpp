/*
 * Encodes a text with libqrencode and paints the resulting module grid into an image; a failed
 * encoding returns a null image before anything is painted.
 */
#include "QRCodeImage.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace quorvel {

namespace {

constexpr int kQuietZone = 4;

} // namespace

QImage qrCodeImage(const QString &text, int modulePixels)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes; the unique_ptr
    // frees it on both return paths.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return QImage();
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at 4 pixels give (21 + 8) * 4 = 116.
    const int side = (modules + 2 * kQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1) // the lowest bit: a dark module
                painter.fillRect((x + kQuietZone) * modulePixels, (y + kQuietZone) * modulePixels, modulePixels,
                                 modulePixels, Qt::black);
    return image;
}

} // namespace quorvel
