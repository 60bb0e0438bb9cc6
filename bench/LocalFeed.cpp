/*
 * Writes the preferences and builds the publisher's arguments from one broker: the program gets
 * its WebSocket port, the publisher its plain MQTT port.
 */
#include "LocalFeed.h"

namespace quorvel::bench {

void pointAtBroker(Preferences &preferences, const test::MosquittoBroker &broker,
                   const test::TestCertificates &certificates, const QString &language)
{
    preferences.setText("call", "DL1ABC");
    preferences.setText("ownLocator", "JO62QM");
    preferences.setText("feedHost", broker.host());
    preferences.setInteger("feedPort", broker.webSocketPort());
    preferences.setTexts("trustedAuthorityFiles", {certificates.caFile()});
    preferences.setText("ctyHost", "127.0.0.1:1");
    preferences.setText("mapTileURL", QString());
    preferences.setText("interfaceLanguage", language);
    preferences.setBoolean("startOnLaunch", true);
}

QStringList reportPublisherArguments(const test::MosquittoBroker &broker)
{
    // DL1ABC and JO62 repeat the call and the start of the locator set in pointAtBroker, so a
    // change there must be made here too.
    return {"-h", "127.0.0.1", "-p", QString::number(broker.mqttPort()), "-t",
            "pskr/filter/v2/20m/FT8/DL1ABC/X/JO62/XX00/230/0", "-l"};
}

} // namespace quorvel::bench
