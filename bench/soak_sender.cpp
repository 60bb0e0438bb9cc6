// One hostile WSJT-X for the soak (bench/soak.sh): sends datagrams to a UDP port on loopback at
// a fixed rate for a given time, a mix of valid Decode and Status messages with truncated,
// bit-flipped and random ones, now and then a Heartbeat with a 10,000-byte id. The decodes come
// from 5,000 distinct calls and carry the current time, so the receiver files them.
//   soak_sender PORT RATE SECONDS SEED
// Prints one line at the end: sent=N failed=N.

#include "support/DatagramBuilder.h"

#include <QDateTime>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kDistinctCalls = 5000;
constexpr int kLongIdBytes = 10'000;

// K0AAA to K9ZZZ in a fixed order: index 0..4999 gives a distinct, valid call.
QString callOf(int index)
{
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return QStringLiteral("K%1%2%3%4")
        .arg(index % 10)
        .arg(QChar(letters[(index / 10) % 26]))
        .arg(QChar(letters[(index / 260) % 26]))
        .arg(QChar(letters[(index / 6760) % 26]));
}

class Mix {
public:
    explicit Mix(unsigned seed) : m_random(seed) {}

    QByteArray next()
    {
        const int kind = pick(1000);
        if (kind < 450)
            return decode();
        if (kind < 500)
            return status();
        if (kind < 650)
            return truncated(valid());
        if (kind < 800)
            return flipped(valid());
        if (kind < 900)
            return randomBytes(pick(1500));
        if (kind < 995)
            return magicThenRandom();
        return m_longHeartbeat;
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    QByteArray valid() { return pick(5) == 0 ? status() : decode(); }

    QByteArray decode()
    {
        const quint32 now = millisOfDay(timestampFromMillis(QDateTime::currentMSecsSinceEpoch()));
        const QString call = callOf(pick(kDistinctCalls));
        QString message;
        switch (pick(4)) {
        case 0:
            message = QStringLiteral("CQ %1 FN42").arg(call);
            break;
        case 1:
            message = QStringLiteral("DL1ABC %1 -12").arg(call);
            break;
        case 2:
            message = QStringLiteral("%1 %2 RR73").arg(callOf(pick(kDistinctCalls)), call);
            break;
        default:
            message = QStringLiteral("CQ POTA %1 EM12").arg(call);
        }
        return decodeDatagram({.timeMillis = now, .snr = pick(40) - 25, .message = message}, id());
    }

    QByteArray status()
    {
        // Mostly 20 m; a band change now and then clears the instance's stations.
        return statusDatagram(pick(20) == 0 ? 7074000 : 14074000, pick(10) == 0 ? "FT4" : "FT8", id());
    }

    QString id() { return pick(3) == 0 ? QStringLiteral("WSJT-X - IC7300") : QStringLiteral("WSJT-X"); }

    QByteArray truncated(const QByteArray &datagram) { return datagram.left(pick(int(datagram.size()))); }

    QByteArray flipped(QByteArray datagram)
    {
        for (int flips = 1 + pick(8); flips > 0; --flips) {
            const int bit = pick(int(datagram.size()) * 8);
            datagram[bit / 8] = char(datagram[bit / 8] ^ (1 << (bit % 8)));
        }
        return datagram;
    }

    QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, '\0');
        for (char &byte : bytes)
            byte = char(pick(256));
        return bytes;
    }

    // The magic and a schema, then any type and noise: reaches the message readers.
    QByteArray magicThenRandom()
    {
        return QByteArray::fromHex("adbccbda00000002") + randomBytes(4 + pick(200));
    }

    std::mt19937 m_random;
    const QByteArray m_longHeartbeat = heartbeatDatagram(QString(kLongIdBytes, u'x'));
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: soak_sender PORT RATE SECONDS SEED\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const double rate = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    Mix mix(unsigned(std::strtoul(argv[4], nullptr, 10)));

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // Paced in slices of a millisecond: the rate holds on average without busy waiting. A
    // sender that falls behind catches up in the next slices but never runs past the end.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long long sent = 0;
    long long failed = 0;
    for (auto slice = start; Clock::now() < end; slice += std::chrono::milliseconds(1)) {
        std::this_thread::sleep_until(slice);
        const double elapsed = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
        const auto due = static_cast<long long>(elapsed * rate);
        while (sent + failed < due && Clock::now() < end) {
            const QByteArray datagram = mix.next();
            if (::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr *>(&to),
                         sizeof to)
                == datagram.size())
                ++sent;
            else
                ++failed;
        }
    }
    ::close(fd);
    std::printf("sent=%lld failed=%lld\n", sent, failed);
    return 0;
}
