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
    const QString c = QString::number(confirmedQSOs);
    const QString n = QString::number(newChecks);
    return {c + u" bestätigte QSOs gelesen; "_s + n + u" neue Haken."_s,
            u"Read "_s + c + u" confirmed QSOs; "_s + n + u" new checks."_s};
}

} // namespace quorvel
