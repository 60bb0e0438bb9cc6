// A busy evening for the desktop program (bench/evening.sh): starts a mosquitto broker on
// loopback with throw-away certificates, writes a preferences file that points the program at
// it (call DL1ABC, locator JO62QM, the UDP port given, English, start on launch), prints
// "ready", and then for SECONDS plays four WSJT-X instances and the feed:
// - the instances on 20 m, 40 m, 17 m and 15 m each send a Status, then at the end of every
//   15-s period a burst of 40 Decodes of the period: a quarter CQ with a locator, a quarter
//   calling us, a quarter in a QSO with another station, a quarter CQ DX; 80 calls per band;
// - the feed carries 2,000 reception reports a minute through the broker, half of them from
//   decoded stations (with a finer locator), half from 520 other stations per band, over the
//   four bands, each stamped up to a minute before it is sent.
//   evening_sender PREFERENCES-FILE UDP-PORT SECONDS
// Prints one line at the end: decodes=N reports=N.

#include "LocalFeed.h"
#include "support/DatagramBuilder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include <array>
#include <csignal>
#include <cstdio>
#include <random>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kDecodedPerBand = 80;
constexpr int kOthersPerBand = 520;
constexpr int kBurst = 40;
constexpr int kPeriodMs = 15'000;
constexpr int kBurstAtMs = 13'000; // into the period, as WSJT-X finishes decoding it
constexpr double kReportsPerSecond = 2000.0 / 60.0;
const QString kOwnCall = QStringLiteral("DL1ABC");

struct Band {
    const char *name;
    quint64 dial;
    const char *id;
};
constexpr std::array<Band, 4> kBands{{{"20m", 14074000, "WSJT-X - 20m"},
                                      {"40m", 7074000, "WSJT-X - 40m"},
                                      {"17m", 18100000, "WSJT-X - 17m"},
                                      {"15m", 21074000, "WSJT-X - 15m"}}};

// A prefix and the locator field it lives in, spread as an evening from Europe looks.
struct Place {
    const char *prefix;
    const char *field;
};
constexpr std::array<Place, 20> kPlaces{{{"DL", "JO"}, {"G", "IO"}, {"F", "JN"},  {"I", "JN"},  {"EA", "IN"},
                                         {"SP", "KO"}, {"OK", "JO"}, {"HA", "KN"}, {"OH", "KP"}, {"SM", "JO"},
                                         {"K", "FN"},  {"W", "EM"},  {"VE", "FN"}, {"JA", "PM"}, {"VK", "QF"},
                                         {"PY", "GG"}, {"LU", "GF"}, {"ZS", "KG"}, {"UA", "KO"}, {"9A", "JN"}}};

struct Station {
    QString call;
    QString square; // four characters
    QString fine;   // six characters inside square
};

// The same stations in every run: station index of a band, decoded or not.
Station stationOf(int band, int index, bool decoded)
{
    const Place &place = kPlaces[std::size_t(index % int(kPlaces.size()))];
    const int serial = index / int(kPlaces.size()) + (decoded ? 0 : 100) + band * 300;
    const QString suffix = QString(QChar(u'A' + serial / 676 % 26)) + QChar(u'A' + serial / 26 % 26)
                         + QChar(u'A' + serial % 26);
    Station station;
    station.call = QString::fromLatin1(place.prefix) + QString::number(index % 10) + suffix;
    station.square = QString::fromLatin1(place.field) + QString::number(serial % 10) + QString::number(serial / 10 % 10);
    station.fine = station.square + QChar(u'A' + serial % 24) + QChar(u'A' + serial / 24 % 24);
    return station;
}

class Evening {
public:
    Evening(quint16 udpPort, QProcess &publisher) : m_udpPort(udpPort), m_publisher(publisher)
    {
        for (int band = 0; band < int(kBands.size()); ++band)
            for (int i = 0; i < kDecodedPerBand + kOthersPerBand; ++i)
                m_stations[std::size_t(band)].append(stationOf(band, i, i < kDecodedPerBand));
    }

    void status()
    {
        for (const Band &band : kBands)
            send(statusDatagram(band.dial, QStringLiteral("FT8"), QString::fromLatin1(band.id)));
    }

    // The decodes of the period that started at periodStart (ms since the epoch).
    void burst(qint64 periodStart)
    {
        const quint32 time = quint32(periodStart % (24LL * 3600 * 1000));
        const qint64 period = periodStart / kPeriodMs;
        std::uniform_int_distribution<int> snr(-24, 10), frequency(200, 2900);
        for (std::size_t band = 0; band < kBands.size(); ++band) {
            const QString id = QString::fromLatin1(kBands[band].id);
            send(statusDatagram(kBands[band].dial, QStringLiteral("FT8"), id));
            for (int j = 0; j < kBurst; ++j) {
                const Station &station = m_stations[band][int((period * kBurst + j) % kDecodedPerBand)];
                QString message;
                switch (j % 4) {
                case 0:
                    message = QStringLiteral("CQ %1 %2").arg(station.call, station.square);
                    break;
                case 1:
                    message = QStringLiteral("%1 %2 %3").arg(kOwnCall, station.call).arg(snr(m_random));
                    break;
                case 2:
                    message = QStringLiteral("%1 %2 RR73")
                                  .arg(m_stations[band][kDecodedPerBand + (j * 7 + int(period)) % kOthersPerBand].call,
                                       station.call);
                    break;
                default:
                    message = QStringLiteral("CQ DX %1 %2").arg(station.call, station.square);
                }
                send(decodeDatagram({.timeMillis = time,
                                     .snr = snr(m_random),
                                     .deltaFrequency = quint32(frequency(m_random)),
                                     .message = message},
                                    id));
                ++m_decodes;
            }
        }
    }

    // One reception report stamped up to a minute before nowMs.
    void report(qint64 nowMs)
    {
        std::uniform_int_distribution<int> band(0, int(kBands.size()) - 1), decoded(0, 1),
            pickDecoded(0, kDecodedPerBand - 1), pickOther(kDecodedPerBand, kDecodedPerBand + kOthersPerBand - 1),
            snr(-24, 10), age(0, 60);
        const std::size_t b = std::size_t(band(m_random));
        const Station &station = m_stations[b][decoded(m_random) ? pickDecoded(m_random) : pickOther(m_random)];
        const qint64 t = nowMs / 1000 - age(m_random);
        const QJsonObject payload{{"sq", double(++m_reports)}, {"f", double(kBands[b].dial + 1500)},
                                  {"md", "FT8"},               {"rp", snr(m_random)},
                                  {"t", double(t)},            {"t_tx", double(t)},
                                  {"sc", kOwnCall},            {"sl", "JO62QM"},
                                  {"rc", station.call},        {"rl", station.fine},
                                  {"b", kBands[b].name}};
        m_publisher.write(QJsonDocument(payload).toJson(QJsonDocument::Compact) + '\n');
        m_publisher.waitForBytesWritten(1000);
    }

    qint64 decodes() const { return m_decodes; }
    qint64 reports() const { return m_reports; }

private:
    void send(const QByteArray &datagram) { m_socket.writeDatagram(datagram, QHostAddress::LocalHost, m_udpPort); }

    quint16 m_udpPort;
    QProcess &m_publisher;
    QUdpSocket m_socket;
    std::mt19937 m_random{28};
    std::array<QList<Station>, kBands.size()> m_stations;
    qint64 m_decodes = 0;
    qint64 m_reports = 0;
};

// The script ends the sender with SIGTERM when it has measured: the loop ends and the broker
// stops with it, instead of living on without its parent.
volatile std::sig_atomic_t g_ended = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: evening_sender PREFERENCES-FILE UDP-PORT SECONDS\n");
        return 2;
    }
    const QString preferencesFile = QString::fromLocal8Bit(argv[1]);
    const quint16 udpPort = quint16(QString::fromLocal8Bit(argv[2]).toUInt());
    const qint64 seconds = QString::fromLocal8Bit(argv[3]).toLongLong();

    TestCertificates certificates;
    MosquittoBroker broker(certificates);
    if (!broker.start()) {
        std::fprintf(stderr, "broker: %s\n", qPrintable(broker.error()));
        return 1;
    }
    {
        Preferences preferences(preferencesFile);
        bench::pointAtBroker(preferences, broker, certificates, "en");
        preferences.setText("port", QString::number(udpPort));
    }

    // One publisher for the whole run.
    QProcess publisher;
    publisher.start("mosquitto_pub", bench::reportPublisherArguments(broker));
    if (!publisher.waitForStarted(5000)) {
        std::fprintf(stderr, "mosquitto_pub did not start\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::signal(SIGTERM, [](int) { g_ended = 1; });
    std::signal(SIGINT, [](int) { g_ended = 1; });
    Evening evening(udpPort, publisher);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = start + seconds * 1000;
    evening.status();
    qint64 nextBurst = (start - kBurstAtMs) / kPeriodMs * kPeriodMs + kPeriodMs + kBurstAtMs;
    qint64 reportsDue = 0;
    for (qint64 now = start; now < end && !g_ended; now = QDateTime::currentMSecsSinceEpoch()) {
        if (now >= nextBurst) {
            evening.burst(nextBurst - kBurstAtMs);
            nextBurst += kPeriodMs;
        }
        reportsDue = qint64(double(now - start) / 1000.0 * kReportsPerSecond);
        while (evening.reports() < reportsDue)
            evening.report(now);
        QThread::msleep(10);
    }
    publisher.closeWriteChannel();
    publisher.waitForFinished(10000);
    std::printf("decodes=%lld reports=%lld\n", evening.decodes(), evening.reports());
    return 0;
}
