#include "FlagImages.h"

#include "UiLogging.h"

namespace quorvel {

FlagImages::FlagImages(QString folder) : m_folder(std::move(folder)) {}

QImage FlagImages::flag(const DXEntity &entity)
{
    if (const auto found = m_images.constFind(entity.id); found != m_images.cend())
        return *found;
    QImage image;
    if (!entity.asset.isEmpty()) {
        if (!image.load(m_folder + entity.asset))
            qCWarning(lcUi) << "Flag picture unreadable:" << entity.asset;
        else if (const auto crop = entity.cropRect())
            image = image.copy(crop->toAlignedRect().intersected(image.rect()));
    }
    return *m_images.insert(entity.id, image);
}

} // namespace quorvel
