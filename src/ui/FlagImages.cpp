#include "FlagImages.h"

#include "UiLogging.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

// The picture formats an entity's asset may name; any other asset shows no flag.
bool usableAsset(const QString &asset)
{
    const QString suffix = QFileInfo(asset).suffix().toLower();
    return suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg" || suffix == u"webp";
}

} // namespace

FlagImages::FlagImages(QString folder, QString customFolder)
    : m_folder(std::move(folder)), m_customFolder(std::move(customFolder))
{
}

QString FlagImages::customFlagPath(const DXEntity &entity) const
{
    return m_customFolder + u'/' + QString::number(entity.id) + QStringLiteral(".png");
}

QImage FlagImages::flag(const DXEntity &entity)
{
    if (const auto found = m_images.constFind(entity.id); found != m_images.cend())
        return *found;
    QImage image;
    if (const QString own = customFlagPath(entity); QFile::exists(own) && !image.load(own))
        qCWarning(lcUi) << "Own flag picture unreadable:" << own;
    if (image.isNull())
        image = shipped(entity);
    // A missing picture is kept too: the table asks at every repaint, and a warning per paint
    // helps nobody. Own pictures come only through the DXCC window, which forgets the entity.
    return *m_images.insert(entity.id, image);
}

QImage FlagImages::shipped(const DXEntity &entity) const
{
    QImage image;
    if (!usableAsset(entity.asset))
        return image;
    if (!image.load(m_folder + entity.asset)) {
        qCWarning(lcUi) << "Flag picture unreadable:" << entity.asset;
        return image;
    }
    if (const auto crop = entity.cropRect())
        image = image.copy(crop->toAlignedRect().intersected(image.rect()));
    return image;
}

} // namespace quorvel
