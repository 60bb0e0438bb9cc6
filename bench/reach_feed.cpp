// A live feed of a few hundred reception reports, for looking at the reach map in the running
// program: starts a mosquitto broker on loopback with throw-away certificates, writes a
// preferences file that points the program at it (call DL1ABC, locator JO62QM, the language
// given, start on launch), and publishes the reports of 300 stations from around the world
// every 5 seconds, stamped with the current time, until SECONDS have passed.
//   reach_feed PREFERENCES-FILE LANGUAGE SECONDS
// Then start build/src/ui/quorvel --preferences PREFERENCES-FILE and press Alt+K (Alt+M in
// English) for the map.

#include "LocalFeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <random>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kStations = 300;

// Where the stations are: a prefix and the fields (first two letters) of its locators, weighted
// as an evening on 20 m from Europe looks.
struct Region {
    const char *prefixes[6];
    const char *fields[4];
    int weight;
};
const Region kRegions[] = {
    {{"DL", "G", "F", "I", "SM", "OH"}, {"JO", "IO", "JN", "KP"}, 40},
    {{"EA", "SP", "OK", "HA", "YU", "LY"}, {"IN", "JO", "JN", "KO"}, 20},
    {{"K", "W", "N", "VE", "K", "W"}, {"FN", "EM", "DM", "EN"}, 22},
    {{"JA", "JA", "JH", "JR", "BY", "HL"}, {"PM", "QM", "OM", "PM"}, 6},
    {{"PY", "LU", "CE", "PY", "LU", "HK"}, {"GG", "GF", "FF", "FJ"}, 6},
    {{"VK", "ZL", "ZS", "5Z", "VK", "ZS"}, {"QF", "RF", "KG", "KI"}, 6},
};

QByteArray reports(std::mt19937 &random, double now)
{
    std::uniform_int_distribution<int> percent(0, 99), six(0, 5), four(0, 3), digit(0, 9), sub(0, 23),
        snr(-24, 6), age(0, 200);
    std::mt19937 fixed(7); // the same stations in every round, only their reports change
    QByteArray lines;
    for (int i = 0; i < kStations; ++i) {
        int pick = percent(fixed);
        const Region *region = &kRegions[0];
        for (const Region &r : kRegions) {
            region = &r;
            if ((pick -= r.weight) < 0)
                break;
        }
        const QString call = QString::fromLatin1(region->prefixes[six(fixed)]) + QString::number(digit(fixed))
                           + QChar(u'A' + sub(fixed)) + QChar(u'A' + sub(fixed)) + QChar(u'A' + sub(fixed));
        const QString locator = QString::fromLatin1(region->fields[four(fixed)]) + QString::number(digit(fixed))
                              + QString::number(digit(fixed)) + QChar(u'A' + sub(fixed)) + QChar(u'A' + sub(fixed));
        const QJsonObject report{{"sq", 71648822779.0 + i}, {"f", 14075123}, {"md", "FT8"}, {"rp", snr(random)},
                                 {"t", now},                {"t_tx", now - age(random)}, {"sc", "DL1ABC"},
                                 {"sl", "JO62QM"},           {"rc", call},  {"rl", locator},      {"b", "20m"}};
        lines += QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: reach_feed PREFERENCES-FILE LANGUAGE SECONDS\n");
        return 2;
    }
    const QString preferencesFile = QString::fromLocal8Bit(argv[1]);
    const QString language = QString::fromLocal8Bit(argv[2]);
    const int seconds = QString::fromLocal8Bit(argv[3]).toInt();

    TestCertificates certificates;
    MosquittoBroker broker(certificates);
    if (!broker.start()) {
        std::fprintf(stderr, "broker: %s\n", qPrintable(broker.error()));
        return 1;
    }
    {
        Preferences preferences(preferencesFile);
        bench::pointAtBroker(preferences, broker, certificates, language);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::mt19937 random(1);
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + qint64(seconds) * 1000;
    while (QDateTime::currentMSecsSinceEpoch() < end) {
        QProcess publish;
        publish.start("mosquitto_pub", bench::reportPublisherArguments(broker));
        if (!publish.waitForStarted(5000)) {
            std::fprintf(stderr, "mosquitto_pub did not start\n");
            return 1;
        }
        publish.write(reports(random, QDateTime::currentMSecsSinceEpoch() / 1000.0));
        publish.closeWriteChannel();
        publish.waitForFinished(10000);
        QThread::sleep(5);
    }
    return 0;
}
