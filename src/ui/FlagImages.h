#pragma once

#include "dxcc/DXEntity.h"

#include <QHash>
#include <QImage>

namespace quorvel {

// The flag picture of each DXCC entity: the shipped picture (with its crop), loaded once and
// kept. An entity without a picture has none; the table shows a globe then.
class FlagImages final {
public:
    // folder: where DXEntity::asset paths start (the DXCC store's resource folder).
    explicit FlagImages(QString folder);

    // A null image when the entity has no picture or it cannot be read.
    QImage flag(const DXEntity &entity);
    void clear() { m_images.clear(); }

private:
    QString m_folder;
    QHash<qint64, QImage> m_images;
};

} // namespace quorvel
