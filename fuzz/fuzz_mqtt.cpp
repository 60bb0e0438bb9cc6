// The byte stream of the live feed's MQTT connection, as a broker (or anything that answers on
// its address) sends it, and the packets the client builds. Input: one byte that chooses how the
// stream is cut into WebSocket messages, then the stream.

#include "FuzzCheck.h"

#include "feed/MqttCodec.h"
#include "feed/MqttFramer.h"
#include "radio/TextRules.h"

#include <vector>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

struct Framed {
    std::vector<MqttPacket> packets;
    bool malformed = false;
    qsizetype leftOver = 0;
};

// Every packet the framer gives while fed the stream in pieces of the given sizes (cycled).
Framed frame(QByteArrayView stream, const std::vector<qsizetype> &pieceSizes)
{
    Framed out;
    MqttFramer framer;
    qsizetype at = 0;
    for (std::size_t i = 0; at < stream.size() && !out.malformed; ++i) {
        const qsizetype n = std::min(pieceSizes[i % pieceSizes.size()], stream.size() - at);
        framer.append(stream.sliced(at, n));
        at += n;
        for (;;) {
            const auto next = framer.next();
            if (!next) {
                out.malformed = true;
                break;
            }
            if (!*next)
                break;
            out.packets.push_back(std::move(**next));
        }
    }
    out.leftOver = framer.buffered();
    return out;
}

// A packet the framer gave, written again, reads back as itself.
void checkRoundTrip(const MqttPacket &packet)
{
    MqttFramer framer;
    framer.append(mqttPacket(packet.firstByte, packet.body));
    const auto again = framer.next();
    FUZZ_CHECK(again && *again && **again == packet && framer.buffered() == 0);
}

void checkMeaning(const MqttPacket &packet)
{
    const QByteArrayView body = packet.body;
    switch (packet.type()) {
    case MqttType::kConnAck:
        FUZZ_CHECK(!connAckAccepted(body) || (body.size() == 2 && body[1] == 0));
        break;
    case MqttType::kSubAck:
        FUZZ_CHECK(!subAckAccepted(body) || body.size() >= 3);
        break;
    case MqttType::kPublish:
        if (const auto payload = publishPayload(packet.firstByte, body)) {
            // The payload is the tail of the body, after the topic (and packet id).
            FUZZ_CHECK(payload->data() + payload->size() == body.data() + body.size());
            FUZZ_CHECK(payload->size() <= body.size() - 2);
        }
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 cut = data[0];
    const QByteArrayView stream = bytes(data + 1, size - 1);

    const Framed whole = frame(stream, {stream.size() + 1});
    // Pieces of one byte, and a cycle of sizes the input chooses: messages need not align with
    // packets, and the result must not depend on where they break.
    const Framed single = frame(stream, {1});
    const Framed chosen = frame(stream, {qsizetype(cut % 7 + 1), qsizetype(cut / 7 % 5 + 2), 3, qsizetype(cut % 61 + 1)});
    for (const Framed *pieces : {&single, &chosen}) {
        FUZZ_CHECK(pieces->malformed == whole.malformed);
        FUZZ_CHECK(pieces->packets == whole.packets);
        if (!whole.malformed)
            FUZZ_CHECK(pieces->leftOver == whole.leftOver);
    }

    for (const MqttPacket &packet : whole.packets) {
        FUZZ_CHECK(packet.body.size() <= qsizetype(MqttFramer::kMaxRemainingLength));
        checkRoundTrip(packet);
        checkMeaning(packet);
    }

    // The client's own packets, built from a call or identifier that came from outside, frame as
    // one packet each.
    const QString text = decodeUtf8(stream.first(std::min<qsizetype>(stream.size(), 200)));
    const QByteArray outgoing = connectPacket(text) + subscribePacket(text) + pingRequestPacket();
    const Framed own = frame(outgoing, {qsizetype(cut % 13 + 1)});
    FUZZ_CHECK(!own.malformed && own.packets.size() == 3 && own.leftOver == 0);
    FUZZ_CHECK(own.packets[0].firstByte == 0x10 && own.packets[1].firstByte == 0x82 && own.packets[2].firstByte == 0xC0);
    return 0;
}
