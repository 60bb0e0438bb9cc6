#include "SessionBands.h"

#include "radio/BandPlan.h"

namespace quorvel {

bool SessionBands::file(const QString &session, quint64 frequency, const QString &mode, bool manualBand)
{
    const bool carriesFrequency = frequency != 0;
    const std::optional<QString> b = quorvel::band(frequency);
    const bool bandChanged = carriesFrequency && !manualBand && band(session) != b;
    const auto storedMode = m_modes.constFind(session);
    const bool modeChanged = storedMode == m_modes.cend() || *storedMode != mode;
    if (carriesFrequency) {
        if (b)
            m_bands.insert(session, *b);
        else
            m_bands.remove(session);
    }
    m_modes.insert(session, mode);
    return bandChanged || modeChanged;
}

std::optional<QString> SessionBands::band(const QString &session) const
{
    const auto stored = m_bands.constFind(session);
    return stored == m_bands.cend() ? std::nullopt : std::optional<QString>(*stored);
}

void SessionBands::clear()
{
    m_bands.clear();
    m_modes.clear();
}

} // namespace quorvel
