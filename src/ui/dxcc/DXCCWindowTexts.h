#pragma once

#include "common/UIStrings.h"

namespace quorvel::DXCCWindowTexts {

// The status lines of the DXCC window, in both languages.
Bilingual updating();
Bilingual readingADIF();
Bilingual customImage();
Bilingual defaultImage();
Bilingual flagUnreadable();
Bilingual flagUnsaved();
Bilingual flagNotRestored();

} // namespace quorvel::DXCCWindowTexts
