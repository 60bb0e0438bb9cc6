#pragma once

#include "ADIFImport.h"
#include "WavelogError.h"
#include "radio/Expected.h"

#include <QByteArray>
#include <QSet>

#include <optional>

namespace quorvel {

// One answered page of a Wavelog run, read and its ADIF collected apart from the DXCC store, so
// that the work on a page of tens of megabytes runs away from the main thread; the run then
// checks the page and merges it into the store there, in one step.
struct WavelogPage final {
    qint64 count = 0;  // QSOs on this page, as the server says
    qint64 lastID = 0; // the next page's cursor
    std::optional<ADIFImport> import; // nothing: the page's ADIF is malformed

    // The body of a 200 answer, read as WavelogResponse::read does (WavelogError::response for
    // anything unusable), then its ADIF collected with the store's entity numbers. Touches no
    // store: runs on any thread.
    static Expected<WavelogPage, WavelogError> read(QByteArray body, const QSet<qint64> &entityIDs);
};

} // namespace quorvel
