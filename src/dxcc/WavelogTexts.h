#pragma once

#include "common/UIStrings.h"

namespace quorvel {

// The Wavelog status texts and the messages of saving a connection, in both languages.
namespace WavelogTexts {

// No usable address, profile list or key for the saved connection.
Bilingual saveConnectionFirst();
Bilingual downloading();
Bilingual progress(qint64 total);
// The end of a run; when: the moment in the system's short date and time style.
Bilingual summary(qint64 total, qint64 newWorked, qint64 newConfirmations, const QString &when);
// Transport error, refused or cancelled request, an unusable answer, or no progress.
Bilingual downloadFailed();
Bilingual invalidADIF();

// Saving a connection (the DXCC window's save action).
Bilingual downloadInProgress();
Bilingual saveFailed();
Bilingual connectionSaved();
Bilingual enterAPIKey();

} // namespace WavelogTexts

} // namespace quorvel
