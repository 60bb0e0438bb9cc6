#pragma once

#include "dxcc/DXEntity.h"

#include <QHash>
#include <QImage>

namespace quorvel {

// The program's one source of flag pictures, for the match table and the DXCC window: the
// operator's own picture of an entity when there is one (never cropped), else the shipped
// picture with its crop. Pictures are loaded once and kept; choosing or restoring an own
// picture forgets the entity so that every view shows the new one at once.
class FlagImages final {
public:
    // folder: where DXEntity::asset paths start (the DXCC store's resource folder).
    // customFolder: the folder of the own pictures, <id>.png (CustomFlags in the data folder).
    FlagImages(QString folder, QString customFolder);

    // A null image when the entity has no picture or it cannot be read.
    QImage flag(const DXEntity &entity);
    // Where the entity's own picture is (or would be) stored.
    QString customFlagPath(const DXEntity &entity) const;
    const QString &customFolder() const { return m_customFolder; }
    void forget(qint64 entityID) { m_images.remove(entityID); }
    void clear() { m_images.clear(); }

private:
    QImage shipped(const DXEntity &entity) const;

    QString m_folder;
    QString m_customFolder;
    QHash<qint64, QImage> m_images;
};

} // namespace quorvel
