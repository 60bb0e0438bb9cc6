#pragma once

#include <QImage>
#include <QString>

namespace quorvel {

// A QR code of the text (error correction level M), black modules on white with the standard
// quiet zone of four modules, each module the given number of pixels; a null image when the
// text does not fit a QR code.
QImage qrCodeImage(const QString &text, int modulePixels);

} // namespace quorvel
