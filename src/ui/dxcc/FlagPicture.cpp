/*
 * Converts a picture file into a PNG of limited size and stores it at the target path. The whole
 * result is prepared in memory first, so a source that cannot be decoded or encoded leaves an
 * existing target untouched.
 */
#include "FlagPicture.h"

#include "common/AtomicFile.h"
#include "ui/UiLogging.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace quorvel {

std::optional<FlagPictureError> storeFlagPicture(const QString &source, const QString &target)
{
    QImageReader reader(source);
    // Both settings must precede format() and read(), which act on them.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // EXIF orientation: a portrait photo stays upright
    const QByteArray format = reader.format();
    // Other formats are refused even if Qt has a plugin for them; an unrecognised file gives an
    // empty format and ends here too.
    if (format != "png" && format != "jpeg") {
        qCInfo(lcUi) << "Flag picture refused, format" << format << reader.errorString();
        return FlagPictureError::unreadable;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcUi) << "Flag picture unreadable:" << reader.errorString();
        return FlagPictureError::unreadable;
    }
    // Only larger pictures are scaled: 2000 x 1000 becomes 512 x 256, while 300 x 200 stays as it
    // is.
    if (std::max(image.width(), image.height()) > kFlagPictureMaxSide)
        image = image.scaled(kFlagPictureMaxSide, kFlagPictureMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return FlagPictureError::unreadable;

    // An empty string means the file was written; otherwise it holds the reason, which goes to the
    // log only.
    if (const QString error = writeFileAtomically(target, png); !error.isEmpty()) {
        qCWarning(lcUi) << "Flag picture not saved:" << target << error;
        return FlagPictureError::unsaved;
    }
    return std::nullopt;
}

} // namespace quorvel
