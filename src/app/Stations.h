#pragma once

#include "DecodeRoute.h"
#include "matching/DailyWorkedLog.h"
#include "matching/Key.h"
#include "matching/LoggedQSOs.h"
#include "matching/MatchStore.h"
#include "matching/ReceivedQSOProgress.h"
#include "matching/StationHistory.h"

#include <QHash>
#include <QString>

namespace quorvel {

class Preferences;

// What the run knows about the stations around us: our decodes and their reception reports,
// their recent SNRs and messages, the way back to the instance that decoded each, and the
// QSOs logged. The reception files decodes, the feed files reports, the match table reads and
// ages them. Owned by App and never handed to a window. Main thread only.
struct Stations final {
    Stations(Preferences &preferences, Timestamp now) : worked(preferences, now) {}

    QString activeCall; // the call of the current run, set by every start
    MatchStore store;
    StationHistory history;
    LoggedQSOs logged;
    QHash<Key, DecodeRoute> routes;
    ReceivedQSOProgress progress;
    DailyWorkedLog worked;

    // A QSO with the station was logged: greys its rows and files it in the worked-today log.
    void rememberLoggedQSO(const QString &call, const QString &band, Timestamp now)
    {
        quorvel::rememberLoggedQSO(call, band, now, activeCall, worked, store, logged);
    }
};

} // namespace quorvel
