#pragma once

#include "DailyWorkedLog.h"
#include "Key.h"
#include "MatchStore.h"

#include "radio/Time.h"

#include <QHash>
#include <QStringView>

namespace quorvel {

// Stations (on a band and mode) whose QSO was just logged, with the time it was recorded; the
// match table greys their rows while they finish the exchange. The application owns the map
// and empties it on every start and manual band change.
using LoggedQSOs = QHash<Key, Timestamp>;

// Records a logged QSO with call on band: in today's worked log, and in loggedQSOs for every
// mode in which the station is currently decoded on that band. The call is trimmed and
// upper-cased first; an invalid call or our own activeCall records nothing. The band is used
// as given (a band-plan name or a lower-cased ADIF band). Shared by WSJT-X's logged-QSO
// messages, completed exchanges and the worked button. Returns whether anything was recorded.
bool rememberLoggedQSO(QStringView call, QStringView band, Timestamp now, QStringView activeCall,
                       DailyWorkedLog &dailyWorked, const MatchStore &store, LoggedQSOs &loggedQSOs);

} // namespace quorvel
