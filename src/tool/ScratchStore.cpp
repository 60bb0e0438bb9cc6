/*
 * Sets up a DXCC store inside a temporary folder; m_dir must stay declared first, since the other
 * members take paths from it and must be gone before it is removed.
 */
#include "ScratchStore.h"

#include "common/Clock.h"

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

ScratchStore::ScratchStore(const std::optional<QString> &ctyFile)
    : m_preferences(m_dir.path() + u"/preferences.json"_s),
      m_store(m_preferences, m_dir.path() + u"/data"_s, SystemClock::instance(), sources(ctyFile))
{
}

DXCCSources ScratchStore::sources(const std::optional<QString> &ctyFile)
{
    DXCCSources sources;
    if (ctyFile)
        sources.bundledCty = *ctyFile;
    return sources;
}

} // namespace quorvel
