/*
 * Formats one run's counters as a bilingual status line, measuring the age of the last message
 * against the time the caller passes in.
 */
#include "SpotCounters.h"

#include <algorithm>

namespace quorvel {

Bilingual SpotCounters::diagnostics(Timestamp now) const
{
    QString age = QStringLiteral("—");
    if (lastReceived) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *lastReceived).count();
        // When now lies before lastReceived the difference is negative and shows as 0 s.
        age = QString::number(std::max<qint64>(elapsed, 0)) + QStringLiteral(" s");
    }
    const QString counts = QString::number(received);
    const QString taken = QString::number(accepted);
    return {QStringLiteral("MQTT: %1 empfangen · %2 übernommen · letzte Meldung: %3").arg(counts, taken, age),
            QStringLiteral("MQTT: %1 received · %2 accepted · last message: %3").arg(counts, taken, age)};
}

} // namespace quorvel
