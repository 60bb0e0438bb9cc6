#pragma once

#include "dxcc/CTYUpdate.h"
#include "dxcc/DXCCStore.h"
#include "feed/MQTT.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class Preferences;

// Where the application finds its peers and files. The hosts and the extra certificate
// authorities are settings an operator with a private broker or mirror may need; the rest is
// fixed in the program and changed only by tests and tools.
struct AppEnvironment final {
    QString dataDirectory;                      // downloaded cty.dat and custom flags
    QString feedHost = MQTT::defaultHost();     // a preference
    quint16 feedPort = MQTT::kPort;             // a preference, for a private broker
    QString ctyHost = CTYUpdate::kDefaultHost;    // a preference
    QStringList extraAuthorities = {};          // PEM files; a preference
    MQTTIntervals feedIntervals = {};
    DXCCSources dxccSources = {};
    std::chrono::milliseconds tick = std::chrono::seconds(1); // the table's refresh; shortened by tests
    // Tests and tools only: a UDP port of 0 listens on whichever free port the system gives,
    // named in the waiting line. The operator's program refuses 0 like any port out of range.
    bool zeroPortPicksAFreeOne = false;

    // The standard folders and the host settings stored in the preferences.
    static AppEnvironment fromPreferences(const Preferences &preferences);
};

} // namespace quorvel
