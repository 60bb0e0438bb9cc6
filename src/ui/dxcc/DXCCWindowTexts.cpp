/*
 * Supplies the short status messages of the DXCC window as pairs of German and English text.
 * DXCCWindow and FlagsTab call shown() on a pair at the moment they display it.
 */
#include "DXCCWindowTexts.h"

namespace quorvel::DXCCWindowTexts {

using namespace Qt::Literals::StringLiterals;

// The German text comes first and the English second, as in DXCCWindowParts::t(); swapping them
// would show the wrong language.
Bilingual updating()
{
    return {u"Aktualisiere …"_s, u"Updating …"_s};
}

Bilingual readingADIF()
{
    return {u"ADIF-Datei wird gelesen …"_s, u"Reading the ADIF file …"_s};
}

Bilingual customImage()
{
    return {u"Eigene Grafik"_s, u"Custom image"_s};
}

Bilingual defaultImage()
{
    return {u"Standardgrafik"_s, u"Default image"_s};
}

Bilingual flagUnreadable()
{
    return {u"Die PNG- oder JPEG-Datei konnte nicht gelesen werden."_s, u"Could not read the PNG or JPEG file."_s};
}

Bilingual flagUnsaved()
{
    return {u"Grafik konnte nicht gespeichert werden."_s, u"Could not save the image."_s};
}

Bilingual flagNotRestored()
{
    return {u"Standardgrafik konnte nicht wiederhergestellt werden."_s, u"Could not restore the default image."_s};
}

} // namespace quorvel::DXCCWindowTexts
