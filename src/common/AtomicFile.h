#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvel {

// Replaces the file at path by bytes atomically: afterwards it holds the old content or the new
// one, never a part, also when the program is killed or the disk fills up in the middle. The
// folder is created when missing. Returns the system's reason when the file could not be
// written; the old file is then untouched.
QString writeFileAtomically(const QString &path, QByteArrayView bytes);

} // namespace quorvel
