/*
 * Checks the packets that ReplyWire writes in answer to received datagrams. A heartbeat is
 * answered with a heartbeat in a negotiated schema, and a decode (type 2) with a reply (type 4)
 * that carries over its fields. Input that may not be answered gives an empty result, which the
 * tests check before reading the packet. Expected bytes are put together separately with
 * DatagramBuilder and replyDatagram, or cut straight out of the input.
 */
#include "support/DatagramBuilder.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/WireHeader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ReplyWire, EncodesIntegersTextsAndHeaders)
{
    // The count of a text is in UTF-8 bytes, not characters: the two characters of the third text
    // take three bytes, 4a and c3 bc. An empty text is written as count 0.
    EXPECT_EQ(ReplyWire::u32(0xADBCCBDA), QByteArray::fromHex("adbccbda"));
    EXPECT_EQ(ReplyWire::string(u""), QByteArray::fromHex("00000000"));
    EXPECT_EQ(ReplyWire::string(u"Jü"), QByteArray::fromHex("000000034ac3bc"));
    EXPECT_EQ(ReplyWire::header(4, u"WSJT-X", 3), DatagramBuilder(4, QStringLiteral("WSJT-X"), 3).build());
}

TEST(ReplyWire, NegotiatesTheHeartbeatSchema)
{
    struct Case {
        const char *name;
        quint32 schema;
        std::optional<quint32> maximum;
        std::optional<quint32> answered; // nullopt: not answered
    };
    // The answer uses the lower of the sender's schema and its maximum, so 3 with maximum 2 gives
    // 2, and 2 with maximum 3 stays at 2. Without a maximum field the answer falls back to 2 even
    // if the header says 3. A maximum below 2 leaves no common schema, so nothing is sent.
    const Case cases[] = {
        {"3 and maximum 3", 3, 3, 3},
        {"3 and maximum 2", 3, 2, 2},
        {"2 and maximum 3", 2, 3, 2},
        {"3 and maximum 9", 3, 9, 3},
        {"no maximum field", 3, std::nullopt, 2},
        {"maximum 1", 3, 1, std::nullopt},
        {"maximum 0", 2, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = ReplyWire::heartbeat(heartbeatDatagram(QStringLiteral("WSJT-X"), c.schema, c.maximum));
        ASSERT_EQ(answer.ok(), c.answered.has_value());
        if (c.answered) {
            // The maximum announced in the answer is 3 in each case, even when the answer's own
            // header uses schema 2.
            const QByteArray expected = DatagramBuilder(0, QStringLiteral("WSJT-X"), *c.answered)
                                            .u32(3)
                                            .text(QStringLiteral("Quorvel"))
                                            .text(QStringLiteral("0.10"));
            EXPECT_EQ(*answer, expected);
        }
    }
    EXPECT_FALSE(ReplyWire::heartbeat(statusDatagram(14074000, QStringLiteral("FT8"))));
    EXPECT_FALSE(ReplyWire::heartbeat(QByteArray::fromHex("adbccb")));
}

TEST(ReplyWire, EchoesTheIdByteForByte)
{
    struct Case {
        const char *name;
        QByteArray idBytes;
    };
    // Decoding and re-encoding would turn the byte FF into the three bytes of U+FFFD, and the
    // sender would no longer find its own id in the answer.
    const Case cases[] = {
        {"non-ASCII id", "WSJT-X – Küche"},
        {"invalid UTF-8 id", "WSJT\xFF\xC3"},
        {"empty id", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray heartbeat = DatagramBuilder::raw().u32(0xADBCCBDA).u32(3).u32(0).u32(quint32(c.idBytes.size())).bytes(c.idBytes).u32(3);
        const auto answer = ReplyWire::heartbeat(heartbeat);
        ASSERT_TRUE(answer);
        // Magic, schema and type fill the first 12 bytes, so the comparison starts at the id's
        // count and covers the count and the id bytes.
        EXPECT_EQ(answer->mid(12, 4 + c.idBytes.size()), heartbeat.mid(12, 4 + c.idBytes.size()));

        // The default header is 22 bytes long, so mid(22) keeps just the decode's fields, which
        // then follow a header with the id under test.
        const QByteArray decode = DatagramBuilder::raw()
                                      .u32(0xADBCCBDA).u32(2).u32(2).u32(quint32(c.idBytes.size())).bytes(c.idBytes)
                                      .bytes(decodeDatagram({}).mid(22));
        const auto reply = ReplyWire::reply(decode);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->mid(12, 4 + c.idBytes.size()), decode.mid(12, 4 + c.idBytes.size()));
    }
    // A null id is answered with the empty text.
    const auto answer = ReplyWire::heartbeat(DatagramBuilder(0, std::nullopt, 3).u32(3).build());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, DatagramBuilder(0, QString(), 3).u32(3).text(QStringLiteral("Quorvel")).text(QStringLiteral("0.10")).build());
}

TEST(ReplyWire, BuildsTheReplyOnlyForAnswerableDecodes)
{
    struct Case {
        const char *name;
        QByteArray datagram;
        bool answered;
    };
    // The new flag has to be exactly 1, and an off-air byte, if there is one, exactly 0: the value
    // 2 is refused for both. The low-confidence byte must be there because the reply copies it,
    // while the off-air byte may be missing. The mode is not judged here, so a null mode is still
    // answered although UDPMessage ignores such a decode.
    const Case cases[] = {
        {"on-air decode", decodeDatagram({}), true},
        {"ends after the low-confidence byte", decodeDatagram({.offAir = std::nullopt}), true},
        {"off-air decode", decodeDatagram({.offAir = true}), false},
        {"off-air byte 2", DatagramBuilder(2).bytes(decodeDatagram({.offAir = std::nullopt}).mid(22)).u8(2), false},
        {"not new", decodeDatagram({.isNew = false}), false},
        {"new flag 2", DatagramBuilder(2).u8(2).bytes(decodeDatagram({}).mid(23)), false},
        {"ends after the message", decodeDatagram({.lowConfidence = std::nullopt}), false},
        {"not a decode", statusDatagram(14074000, QStringLiteral("FT8")), false},
        {"text over the limit", DatagramBuilder(2).u8(1).u32(0).u32(0).f64(0).u32(0).u32(65537), false},
        {"null mode and message", decodeDatagram({.mode = std::nullopt, .message = std::nullopt}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyWire::reply(c.datagram).ok(), c.answered);
    }
}

TEST(ReplyWire, ReplyCopiesTheDecodeFieldsAndAddsNoModifiers)
{
    // This mode and message must equal the defaults of DecodeFields, because the last check
    // compares the result with replyDatagram({}).
    const QByteArray decode = decodeDatagram({.mode = QStringLiteral("~"), .message = QStringLiteral("CQ K1ABC FN42")});
    const auto reply = ReplyWire::reply(decode);
    ASSERT_TRUE(reply);
    // header 4+4+4+(4+6), numbers 20, mode 4+1, message 4+13, low confidence 1, modifiers 1
    EXPECT_EQ(reply->size(), 66);
    EXPECT_EQ(reply->left(22), DatagramBuilder(4).build());
    // The reply has no new flag, so each copied field sits one byte earlier than in the decode:
    // byte 23 there is byte 22 here.
    EXPECT_EQ(reply->mid(22, 63 - 22), decode.mid(23, 63 - 22)) << "fields copied unchanged, mode stays ~";
    EXPECT_EQ(reply->back(), '\0');
    EXPECT_EQ(reply->toHex(), replyDatagram({}).toHex()) << "as written field by field";
}
