#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvel {

QString writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Unbuffered, and written until a call fails: a short write (the disk filled up) sets no
    // error, the next call does, with the system's reason; a buffered write loses that reason by
    // the time it is committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return file.errorString();
        written += n;
    }
    if (!file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("the file could not be committed") : file.errorString();
    return QString();
}

} // namespace quorvel
