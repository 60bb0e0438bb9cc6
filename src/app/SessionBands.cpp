/*
 * Maps sessions to their latest band and mode: file writes an entry, band reads it back. Each
 * filing stamps its entry with a running count, and a full table gives up the lowest stamp before
 * a new session goes in. No clock is needed for that order.
 */
#include "SessionBands.h"

#include "radio/BandPlan.h"

#include <algorithm>

namespace quorvel {

bool SessionBands::file(const QString &session, quint64 frequency, const QString &mode, bool manualBand)
{
    auto stored = m_sessions.find(session);
    const bool known = stored != m_sessions.end();
    if (!known) {
        if (m_sessions.size() >= kMaxSessions) {
            const auto oldest = std::min_element(m_sessions.cbegin(), m_sessions.cend(),
                                                 [](const Session &a, const Session &b) { return a.filed < b.filed; });
            m_sessions.erase(oldest);
        }
        stored = m_sessions.insert(session, Session{});
    }
    const bool carriesFrequency = frequency != 0;
    const std::optional<QString> b = quorvel::band(frequency);
    // Must be compared before the new band is stored; a manual band silences the result but not
    // the storing.
    const bool bandChanged = carriesFrequency && !manualBand && stored->band != b;
    const bool modeChanged = !known || stored->mode != mode;
    if (carriesFrequency)
        stored->band = b;
    stored->mode = mode;
    stored->filed = ++m_filings;
    return bandChanged || modeChanged;
}

std::optional<QString> SessionBands::band(const QString &session) const
{
    const auto stored = m_sessions.constFind(session);
    return stored == m_sessions.cend() ? std::nullopt : stored->band;
}

void SessionBands::clear()
{
    m_sessions.clear();
}

} // namespace quorvel
