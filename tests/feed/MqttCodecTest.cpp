/*
 * Pins the MQTT wire format byte by byte in both directions. The codec tests compare built packets
 * with hand-written hex and give the judging functions bodies written as hex; the framer tests
 * append raw bytes and pull packets out through drain(). Tables of cases put their name into
 * SCOPED_TRACE, so a failure tells which row broke. The tests build their own framers, because a
 * framer keeps unfinished bytes between calls to append() and next().
 */
#include "support/Printers.h"

#include "feed/MqttCodec.h"
#include "feed/MqttFramer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Adjacent literals such as "0001" "74" are joined before the call, so a test can space out the
// fields of a packet.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Every packet the framer yields until it needs more bytes; nullopt after a malformed length.
std::optional<QList<MqttPacket>> drain(MqttFramer &framer)
{
    QList<MqttPacket> packets;
    for (;;) {
        auto next = framer.next();
        // The two layers of the result differ in meaning: an empty outer one is a malformed length
        // and discards the packets collected so far, an empty inner one says that the buffered
        // bytes hold no further whole packet.
        if (!next)
            return std::nullopt;
        if (!next->has_value())
            return packets;
        packets.append(**next);
    }
}

} // namespace

TEST(MqttCodec, EncodesStringsWithTheirUtf8ByteCount)
{
    EXPECT_EQ(mqttString(u"MQTT"), hex("00044d515454"));
    // One character but two UTF-8 bytes, c3 84, so the prefix is 2; counting UTF-16 units would
    // give 1.
    EXPECT_EQ(mqttString(u"Ä"), hex("0002c384"));
    EXPECT_EQ(mqttString(u""), hex("0000"));
}

TEST(MqttCodec, EncodesTheRemainingLengthInSevenBitGroups)
{
    struct Case {
        const char *name;
        qsizetype bodySize;
        const char *header; // first byte and length bytes
    };
    // A length byte carries seven bits, lowest group first, with the top bit set while more
    // follow: 128 is 0 + 1 × 128, hence 80 01, and 16383 is 127 + 127 × 128, hence ff 7f.
    const Case cases[] = {
        {"empty body", 0, "3000"},
        {"largest one-byte length", 127, "307f"},
        {"128 needs two bytes", 128, "308001"},
        {"largest two-byte length", 16383, "30ff7f"},
        {"smallest three-byte length", 16384, "30808001"},
        {"smallest four-byte length", 2097152, "3080808001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body(c.bodySize, 'x');
        const QByteArray packet = mqttPacket(0x30, body);
        const QByteArray header = hex(c.header);
        EXPECT_EQ(packet.left(header.size()), header);
        EXPECT_EQ(packet.size(), header.size() + c.bodySize);
        EXPECT_EQ(packet.mid(header.size()), body);
    }
}

TEST(MqttCodec, BuildsConnectSubscribeAndPing)
{
    // The length 1d is 29: 6 for the protocol name with its prefix, 1 for the level, 1 for the
    // flags, 2 for the keep-alive of 45 s (002d), 2 for the identifier's prefix and 17 (0011) for
    // the identifier itself.
    EXPECT_EQ(connectPacket(u"qrvl_0123ABCD-EF0"),
              hex("101d" "00044d515454" "04" "02" "002d" "0011") + "qrvl_0123ABCD-EF0");

    const QByteArray topic = "pskr/filter/v2/+/+/DL1ABC/#";
    EXPECT_EQ(topicFilter(u"DL1ABC"), QString::fromLatin1(topic));
    const QByteArray subscribe = subscribePacket(u"DL1ABC");
    // The topic has 27 characters, so the length byte is 2 + 2 + 27 + 1 = 32: packet identifier,
    // topic prefix, topic and requested QoS 0.
    EXPECT_EQ(subscribe, hex("82") + char(2 + 2 + topic.size() + 1) + hex("0001") + char(0) + char(topic.size())
                             + topic + char(0));
    // The cast matters where char is signed: a byte of 0x80 or more would turn negative and pass
    // the comparison.
    EXPECT_LT(quint8(subscribe[1]), 0x80) << "an ordinary call gives a one-byte remaining length";

    EXPECT_EQ(pingRequestPacket(), hex("c000"));
}

TEST(MqttCodec, MakesAFreshClientIdentifierPerAttempt)
{
    const QRegularExpression shape(QStringLiteral("^qrvl_[0-9A-F]{8}-[0-9A-F]{3}$"));
    const QString first = newClientIdentifier();
    const QString second = newClientIdentifier();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(shape.match(second).hasMatch()) << second.toStdString();
    // An MQTT broker drops a connected client when another one connects under the same identifier,
    // so two attempts must not share one.
    EXPECT_NE(first, second);
}

TEST(MqttCodec, JudgesConnAckAndSubAck)
{
    struct Case {
        const char *name;
        bool (*judge)(QByteArrayView body);
        const char *body;
        bool accepted;
    };
    // A CONNACK body is exactly two bytes, flags then return code, and the session flag does not
    // affect the verdict. A SUBACK body is a two-byte packet identifier followed by return codes:
    // a single 80 among them fails the whole answer, and so does having none.
    const Case cases[] = {
        {"CONNACK accepted", connAckAccepted, "0000", true},
        {"CONNACK with session present, accepted", connAckAccepted, "0100", true},
        {"CONNACK not authorised", connAckAccepted, "0005", false},
        {"CONNACK bad user name or password", connAckAccepted, "0004", false},
        {"CONNACK one byte short", connAckAccepted, "00", false},
        {"CONNACK one byte too many", connAckAccepted, "000000", false},
        {"SUBACK QoS 0 granted", subAckAccepted, "000100", true},
        {"SUBACK QoS 1 and 2 granted", subAckAccepted, "00010102", true},
        {"SUBACK failure code 80", subAckAccepted, "000180", false},
        {"SUBACK failure after a grant", subAckAccepted, "00010080", false},
        {"SUBACK without return code", subAckAccepted, "0001", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.judge(hex(c.body)), c.accepted);
    }
}

TEST(MqttCodec, FindsThePublishPayloadAfterTopicAndPacketIdentifier)
{
    struct Case {
        const char *name;
        quint8 firstByte;
        const char *body;
        std::optional<QByteArray> payload;
    };
    // QoS sits in bits 1 and 2 of the first byte: 0x32 gives 1 and 0x34 gives 2, and both put a
    // two-byte packet identifier before the payload, while 0x31 sets just the retain bit. An empty
    // payload is a valid result, distinct from the nullopt for a body too short for its own
    // fields.
    const Case cases[] = {
        {"QoS 0", 0x30, "0001" "74" "7b7d", QByteArray("{}")},
        {"QoS 1 skips the packet identifier", 0x32, "0001" "74" "0007" "7b7d", QByteArray("{}")},
        {"QoS 2 skips it too", 0x34, "0001" "74" "0007" "7b7d", QByteArray("{}")},
        {"retain flag only", 0x31, "0001" "74" "7b7d", QByteArray("{}")},
        {"empty payload", 0x30, "0001" "74", QByteArray()},
        {"no topic length", 0x30, "00", std::nullopt},
        {"topic longer than the body", 0x30, "0005" "7474", std::nullopt},
        {"QoS 1 without room for the identifier", 0x32, "0001" "74" "00", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = hex(c.body);
        const auto payload = publishPayload(c.firstByte, body);
        ASSERT_EQ(payload.has_value(), c.payload.has_value());
        if (payload) {
            EXPECT_EQ(payload->toByteArray(), *c.payload);
        }
    }
}

TEST(MqttFramer, WaitsForTheRestOfAPacket)
{
    const QByteArray connAck = hex("20020000");
    MqttFramer framer;
    framer.append(connAck.left(3));
    EXPECT_EQ(drain(framer)->size(), 0);
    // Three bytes already hold the whole header, yet nothing is consumed until the second body
    // byte is there.
    EXPECT_EQ(framer.buffered(), 3);
    framer.append(connAck.mid(3));
    const auto packets = drain(framer);
    ASSERT_EQ(packets->size(), 1);
    EXPECT_EQ(packets->at(0), (MqttPacket{0x20, hex("0000")}));
    EXPECT_EQ(framer.buffered(), 0);
}

TEST(MqttFramer, SplitsSeveralPacketsOfOneMessage)
{
    MqttFramer framer;
    framer.append(hex("20020000" "9003000100" "d000"));
    const auto packets = drain(framer);
    ASSERT_EQ(packets->size(), 3);
    EXPECT_EQ(packets->at(0).type(), MqttType::kConnAck);
    EXPECT_EQ(packets->at(1), (MqttPacket{0x90, hex("000100")}));
    EXPECT_EQ(packets->at(2), (MqttPacket{0xd0, {}})) << "PINGRESP has an empty body";
}

TEST(MqttFramer, ReassemblesAPacketCutAtEveryByte)
{
    // Two-byte remaining length (128) followed by a small packet.
    const QByteArray big = mqttPacket(0x30, QByteArray(128, 'p'));
    const QByteArray stream = big + hex("d000");
    // The stream has 1 + 2 + 128 + 2 = 133 bytes. Cut 2 falls inside the length field, cut 131
    // between the packets, and cuts 0 and 133 deliver everything in one go.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        MqttFramer framer;
        framer.append(stream.left(cut));
        auto packets = drain(framer);
        ASSERT_TRUE(packets);
        framer.append(stream.mid(cut));
        const auto rest = drain(framer);
        ASSERT_TRUE(rest);
        *packets += *rest;
        ASSERT_EQ(packets->size(), 2);
        EXPECT_EQ(packets->at(0).body, QByteArray(128, 'p'));
        EXPECT_EQ(packets->at(1).firstByte, 0xd0);
    }
}

TEST(MqttFramer, RefusesLengthsItCannotHold)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool malformed;
        qsizetype packets = 0;
    };
    const QByteArray limit = mqttPacket(0x30, QByteArray(MqttFramer::kMaxRemainingLength, 'x'));
    // The bytes 81 80 40 decode to 1 + 0 × 128 + 64 × 16384 = 1048577, one above the limit. A
    // length is refused as soon as it is known, without waiting for the body, whereas a field
    // whose third byte announces a fourth is merely incomplete.
    const Case cases[] = {
        {"fourth length byte announces a fifth", hex("30ffffffff"), true},
        {"every four-byte length is over the limit", hex("3080808001"), true},
        {"three bytes just over 1 MiB", hex("3081804000"), true},
        {"three bytes exactly 1 MiB", limit, false, 1},
        {"three length bytes waiting for a fourth", hex("30ffffff"), false, 0},
        {"a packet of 1 MiB before its body arrived", limit.left(100), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MqttFramer framer;
        framer.append(c.bytes);
        const auto packets = drain(framer);
        EXPECT_EQ(!packets, c.malformed);
        if (packets) {
            EXPECT_EQ(packets->size(), c.packets);
        }
    }
}
