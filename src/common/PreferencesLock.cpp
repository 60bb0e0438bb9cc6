/*
 * Takes the lock that keeps two processes from using the same settings file, or explains in both
 * languages why it could not. The caller must pass a valid refusal, which is written only on
 * failure.
 */
#include "PreferencesLock.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

std::optional<PreferencesLock> PreferencesLock::acquire(const QString &preferencesFile, Bilingual *refusal)
{
    // QLockFile does not create missing folders, and on a first start this one may not exist yet.
    // If creating it fails, tryLock() fails below.
    QDir().mkpath(QFileInfo(preferencesFile).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockFileOf(preferencesFile));
    // Only a lock whose process is gone counts as stale, however long the owner has run.
    lock->setStaleLockTime(0);
    // A timeout of 0 means one attempt without waiting. On success the lock moves into the
    // returned object.
    if (lock->tryLock(0))
        return PreferencesLock(std::move(lock));

    const QString file = QDir::toNativeSeparators(preferencesFile);
    qint64 pid = 0;
    QString host, application;
    // This error means another holder has the lock; the others mean the lock file could not be
    // created. The owner is shown as name and process number, such as "quorvel 4711", or as the
    // lock file's path when its details cannot be read.
    if (lock->error() == QLockFile::LockFailedError) {
        const QString owner = lock->getLockInfo(&pid, &host, &application)
                                  ? QStringLiteral("%1 %2").arg(application).arg(pid)
                                  : QDir::toNativeSeparators(lockFileOf(preferencesFile));
        *refusal = {QStringLiteral("Die Einstellungsdatei %1 ist schon in Gebrauch (%2). Bitte das andere Quorvel "
                                   "beenden oder mit --preferences eine andere Datei wählen.")
                        .arg(file, owner),
                    QStringLiteral("The settings file %1 is already in use (%2). Quit the other Quorvel or choose "
                                   "another file with --preferences.")
                        .arg(file, owner)};
    } else {
        const QString lockFile = QDir::toNativeSeparators(lockFileOf(preferencesFile));
        *refusal = {QStringLiteral("Die Sperrdatei %1 lässt sich nicht anlegen: Die Einstellungen bleiben ungeschützt, "
                                   "Quorvel startet nicht.")
                        .arg(lockFile),
                    QStringLiteral("Cannot create the lock file %1: the settings would be unprotected, so Quorvel does "
                                   "not start.")
                        .arg(lockFile)};
    }
    return std::nullopt;
}

} // namespace quorvel
