#pragma once

#include "LiveSnapshot.h"

#include <QByteArray>

namespace quorvel {

// The snapshot as the page reads it: one JSON object with the rows, the status lines and the
// page's own texts (column titles, marks, the connection notes) in the snapshot's language.
QByteArray liveSnapshotJson(const LiveSnapshot &snapshot);

// A JSON text framed as one Server-Sent Event ("data: …" and a blank line). JSON written
// compactly holds no line break, so one data line carries it.
QByteArray liveEvent(const QByteArray &json);

} // namespace quorvel
