#pragma once

#include "UIStrings.h"

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// Keeps a second program (a second window, or quorvel-tool run beside the window) off a
// preferences file that one already uses: both would write their own values over the other's.
// A lock file beside the preferences file holds the owner's process id; it goes with the owner,
// and a lock whose process is gone (killed, crashed) is taken over.
class PreferencesLock final {
public:
    // Takes the lock for this preferences file, or says why it cannot.
    static std::optional<PreferencesLock> acquire(const QString &preferencesFile, Bilingual *refusal);

    static QString lockFileOf(const QString &preferencesFile) { return preferencesFile + QStringLiteral(".lock"); }

private:
    explicit PreferencesLock(std::unique_ptr<QLockFile> lock) : m_lock(std::move(lock)) {}

    std::unique_ptr<QLockFile> m_lock;
};

} // namespace quorvel
