#pragma once

#include "WavelogError.h"
#include "radio/Expected.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// One answered page of Wavelog's contact export (POST /api/get_contacts_adif):
//
//   {"status": "successfull", "message": "Export successfull",
//    "lastfetchedid": "1234", "exported_qsos": 3, "adif": "Wavelog ADIF export\r\n..."}
//
// "lastfetchedid" arrives as a string of digits (the database hands it over as text), and
// "exported_qsos" as a number; either form is read for both. With nothing new the count is 0,
// "lastfetchedid" repeats the cursor that was sent and "adif" is null. The other keys are not
// read. The page is refused unless both numbers are present and ≥ 0 and the ADIF holds exactly
// as many <EOR> markers (in any case) as the server says it exported: a page cut short or
// padded is never imported.
struct WavelogResponse final {
    QString adif;      // empty when the answer had none
    qint64 count = 0;  // QSOs on this page
    qint64 lastID = 0; // the server's id of the last QSO on it: the next page's cursor

    // The body of a 200 answer; WavelogError::response for anything unusable. Takes the body
    // so that it can let go of it while reading: move a large one in.
    static Expected<WavelogResponse, WavelogError> read(QByteArray body);
};

} // namespace quorvel
