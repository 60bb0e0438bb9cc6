#pragma once

#include "common/UIStrings.h"

#include <QString>

namespace quorvel {

// The status-line texts the application core writes, in both languages. Numbers are plain
// decimal without grouping.
namespace AppTexts {

Bilingual waitingForReceptionData();          // the local line at launch
Bilingual enterValidLocator();                // own locator refused
Bilingual enterValidCallAndPort();            // callsign invalid, port empty, unparsable or 0
Bilingual chooseOtherForwardPort();           // forwarding on with an unusable destination port
Bilingual waitingForUDP(const QString &address, const QString &port);
Bilingual unreadablePacket();                 // a readable header, an unreadable message
Bilingual noFrequencyData();                  // a decode while no band is known
Bilingual reception(qint64 total, const QString &band, const QString &mode, bool manualBand);
Bilingual noDecodesFor(qint64 seconds);       // the reception warning
Bilingual matchCount(qint64 matches, qint64 receiveOnly);
Bilingual onlyTheyHearCount(qint64 stations); // the count of the only-they-hear-you view
Bilingual onlyYouHearCount(qint64 stations);  // the count of the only-you-hear-them view
Bilingual noCurrentDecode();                  // calling without a fresh route
Bilingual replySent(const QString &call, const QString &peer);
Bilingual replyFailed(int code);

// The first entry of the manual band menu.
QString automaticBand();                      // "Band automatisch"

} // namespace AppTexts

} // namespace quorvel
