#pragma once

#include "app/MatchRow.h"

#include <QString>

namespace quorvel {

// The tool tips and accessible names of the match table's cells and headers, in the interface
// language of the moment they are asked for.
namespace MatchTableTexts {

QString newEntity();                                  // the red badge
QString newBand();                                    // the orange badge
QString newLocator(const QString &square);            // the locator badge
QString activity(Activity activity);                  // the POTA/SOTA mark's tool tip
QString activityMark(Activity activity);              // "🌲", "⛰️" or empty
QString lastMessageCQ();                              // tool tip of the text cells of a CQ
QString openMap(const QString &what);                 // "Open map · 1,234 km"
QString copyCall(const QString &call);
QString callStation(const QString &call);
QString callbook(const QString &site);                // "Open on QRZ.com"
QString markWorked(const QString &call, const QString &band);
QString callingFilter();                              // "Calling filter"
QString noActivity();                                 // accessible name of an empty activity cell
QString marginHeader();                               // the margin column's tool tip
QString showColumns();                                // the header's context menu
// The order of the rows, for a screen reader: by a column's title, or by recency when the
// title is empty.
QString sortOrder(const QString &columnTitle, bool ascending);

} // namespace MatchTableTexts

} // namespace quorvel
