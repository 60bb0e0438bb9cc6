#pragma once

#include "common/UIStrings.h"

namespace quorvel {

// The DXCC texts that the store and the DXCC window show, in both languages.

// A CTY.DAT download that was not installed, for whatever reason.
Bilingual ctyUpdateFailedText();
// An ADIF file that could not be read or is malformed.
Bilingual adifImportFailedText();
// A successful import: confirmed QSOs read and confirmations that were new.
Bilingual adifImportSucceededText(qint64 confirmedQSOs, qint64 newChecks);

} // namespace quorvel
