/*
 * Records a logged contact in the day's worked log and marks the matching decoded stations with
 * the time.
 */
#include "LoggedQSOs.h"

#include "MatchingLogging.h"

#include "radio/CallSign.h"
#include "radio/TextRules.h"

namespace quorvel {

bool rememberLoggedQSO(QStringView call, QStringView band, Timestamp now, QStringView activeCall,
                       DailyWorkedLog &dailyWorked, const MatchStore &store, LoggedQSOs &loggedQSOs)
{
    const QString c = upperCased(trimmedView(call));
    if (!validCall(c) || c == activeCall) {
        qCDebug(lcMatching) << "Logged QSO not recorded: not another station's call:" << c;
        return false;
    }

    dailyWorked.insert(c, band, now);
    const auto &local = store.local();
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        // Exact comparison, while the worked log lower-cases the band itself: given "20M", the log
        // gains an entry but no key on "20m" is marked.
        if (it.key().call == c && it.key().band == band)
            loggedQSOs.insert(it.key(), now);
    }
    return true;
}

} // namespace quorvel
