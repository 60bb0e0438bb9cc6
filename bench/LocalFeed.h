#pragma once

#include "common/Preferences.h"
#include "support/MosquittoBroker.h"
#include "support/TestCertificates.h"

#include <QStringList>

namespace quorvel::bench {

// Points the program's preferences at a broker on loopback: call DL1ABC, locator JO62QM, the
// broker's WebSocket trusted through the throw-away authority, no CTY.DAT download and no map
// tiles, the language given, start on launch.
void pointAtBroker(Preferences &preferences, const test::MosquittoBroker &broker,
                   const test::TestCertificates &certificates, const QString &language);

// The arguments of a mosquitto_pub that publishes one report per line of its standard input
// through the broker's plain listener. The program reads the report from the payload; the
// topic only has to match its subscription.
QStringList reportPublisherArguments(const test::MosquittoBroker &broker);

} // namespace quorvel::bench
