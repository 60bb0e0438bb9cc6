/*
 * Supplies the German and English wording for the outcomes of a CTY.DAT update and an ADIF import;
 * two texts are fixed, the third is put together from two counts.
 */
#include "DXCCTexts.h"

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

Bilingual ctyUpdateFailedText()
{
    return {u"Aktualisierung fehlgeschlagen. Vorheriger Datenstand bleibt erhalten."_s,
            u"Update failed. Previous data retained."_s};
}

Bilingual adifImportFailedText()
{
    return {u"Import fehlgeschlagen. Eine gültige ADIF-Datei wählen."_s, u"Import failed. Choose a valid ADIF file."_s};
}

Bilingual adifImportSucceededText(qint64 confirmedQSOs, qint64 newChecks)
{
    // The two counts are worded apart, since one may need the singular while the other needs the
    // plural.
    const Bilingual read = counted(confirmedQSOs, {u"bestätigtes QSO"_s, u"confirmed QSO"_s},
                                   {u"bestätigte QSOs"_s, u"confirmed QSOs"_s});
    const Bilingual checks = counted(newChecks, {u"neuer Haken"_s, u"new check"_s}, {u"neue Haken"_s, u"new checks"_s});
    return {read.de + u" gelesen; "_s + checks.de + u'.', u"Read "_s + read.en + u"; "_s + checks.en + u'.'};
}

} // namespace quorvel
