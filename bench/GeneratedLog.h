#pragma once

#include <QByteArray>

namespace quorvel::bench {

// A LoTW-style ADIF export of qsos QSOs: about 300 bytes a QSO, half of them confirmed, calls of
// fourteen entities on ten bands. The same log for the same count, every time.
QByteArray generatedLog(int qsos);

} // namespace quorvel::bench
