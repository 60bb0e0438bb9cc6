// WSJT-X datagrams as they arrive on the UDP port from any host, and the two answers built from
// them: a Heartbeat answer and the Reply that calls a decoded station.

#include "FuzzCheck.h"

#include "wsjtx/Reader.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

// 2024-03-09 12:00:00 UTC: a decode's time of day may fall on this day or either neighbour.
constexpr Timestamp kNow = timestampFromMillis(1709985600000);

QByteArrayView rawId(QByteArrayView datagram, const WireHeader &header)
{
    return datagram.sliced(header.idOffset, header.idLength);
}

// A Reply carries the decode's id and schema and its fields unchanged, then a zero modifier.
void checkReply(QByteArrayView datagram, const QByteArray &reply, const Decode &decode)
{
    const auto sent = WireHeader::readRaw(datagram);
    const auto answer = WireHeader::readRaw(reply);
    FUZZ_CHECK(sent && answer);
    FUZZ_CHECK(answer->type == 4 && answer->schema == sent->schema);
    FUZZ_CHECK(rawId(reply, *answer) == rawId(datagram, *sent));

    Reader r(reply, answer->payloadOffset);
    const auto time = r.uint(4);
    const auto snr = r.uint(4);
    FUZZ_CHECK(time && snr && r.skip(8 + 4));
    FUZZ_CHECK(qint32(quint32(*snr)) == decode.snr());
    FUZZ_CHECK(r.stringBytes());
    const auto text = r.string();
    FUZZ_CHECK(text && *text == decode.text());
    const auto lowConfidence = r.uint(1);
    const auto modifiers = r.uint(1);
    FUZZ_CHECK(lowConfidence && modifiers && *modifiers == 0 && r.remaining() == 0);
    // Read back as a Decode, the Reply keeps the time of day the station was decoded at.
    const auto millis = millisSinceEpoch(decode.time()) % 86'400'000;
    FUZZ_CHECK(qint64(*time) == (millis < 0 ? millis + 86'400'000 : millis));
}

void checkHeartbeat(QByteArrayView datagram, const QByteArray &answer)
{
    const auto sent = WireHeader::readRaw(datagram);
    const auto header = WireHeader::readRaw(answer);
    FUZZ_CHECK(sent && header);
    FUZZ_CHECK(header->type == 0 && header->schema >= 2 && header->schema <= 3 && header->schema <= sent->schema);
    FUZZ_CHECK(rawId(answer, *header) == rawId(datagram, *sent));
    Reader r(answer, header->payloadOffset);
    const auto maximum = r.uint(4);
    const auto version = r.string();
    const auto revision = r.string();
    FUZZ_CHECK(maximum && *maximum == 3 && version && *version == u"Quorvel" && revision && r.remaining() == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto header = WireHeader::read(datagram);
    const auto raw = WireHeader::readRaw(datagram);
    FUZZ_CHECK(bool(header) == bool(raw));

    const auto message = UDPMessage::read(datagram, kNow);
    // A datagram without a valid header is ignored (wrong magic, other schema) or short.
    FUZZ_CHECK(header || !message || std::holds_alternative<UDPMessage::Ignored>(message->content));

    if (message) {
        if (const auto *decode = std::get_if<Decode>(&message->content)) {
            FUZZ_CHECK(decode->mode() == u"FT8" || decode->mode() == u"FT4");
            FUZZ_CHECK(std::chrono::abs(decode->time() - kNow) <= std::chrono::hours(12));
            FUZZ_CHECK(decode->clientID() == header->id);
            decode->analysis();

            const auto built = ReplyWire::reply(datagram);
            const auto packet = decode->replyPacket();
            FUZZ_CHECK(bool(built) == packet.has_value());
            if (packet) {
                FUZZ_CHECK(*packet == *built);
                checkReply(datagram, *packet, *decode);
            }
            // A copy that dropped the datagram still knows its id.
            Decode kept = *decode;
            kept.setReplyPacket(packet);
            FUZZ_CHECK(kept.clientID() == header->id && kept.replyPacket() == packet);
        }
    }

    if (const auto answer = ReplyWire::heartbeat(datagram))
        checkHeartbeat(datagram, *answer);
    if (const auto reply = ReplyWire::reply(datagram))
        FUZZ_CHECK(WireHeader::readRaw(*reply) && WireHeader::readRaw(*reply)->type == 4);
    return 0;
}
