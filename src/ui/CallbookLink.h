#pragma once

#include <QString>
#include <QUrl>

namespace quorvel {

// The callbook's look-up address of a callsign: https://<host>/db/<call>, the call
// percent-encoded so that a "/" of a portable call, "?", "#" and "%" stay part of the path.
// An invalid URL when none can be formed.
QUrl callbookURL(const QString &host, const QString &call);

} // namespace quorvel
