/*
 * Checks how UDPMessage::read turns a datagram and its time of reception into one of several
 * content types. The result has three outcomes: a parsed message, a message that is deliberately
 * ignored, and a failed parse for a datagram that ends too early; kindOf folds them into one enum
 * for the case tables. Decodes get the closest look, since they are filtered by flag, mode and
 * time, dated from the reception time, and able to produce their own reply packet later.
 */
#include "support/DatagramBuilder.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// 2024-05-01 12:00:30 UTC, half a minute after the default decode time of the builder.
const Timestamp kNoon = timestampFromMillis(1714564830000);
// Adding a decode's milliseconds since midnight to this gives its expected absolute time.
const qint64 kMidnight = 1714521600000; // 2024-05-01 00:00:00 UTC

// The order must match the alternatives of UDPMessage's content, because kindOf casts the variant
// index straight to this enum. Short has no alternative behind it and must stay last, past the
// highest index.
enum class Kind { Status, Decode, LoggedQSO, LoggedADIF, Clear, Ignored, Short };

// The failed parse has to be sorted out first, since there is no content whose index could be
// read.
Kind kindOf(const Parsed<UDPMessage> &m)
{
    if (!m)
        return Kind::Short;
    return static_cast<Kind>(m->content.index());
}

} // namespace

TEST(UDPMessage, ClassifiesEveryType)
{
    struct Case {
        const char *name;
        QByteArray datagram;
        Kind kind;
    };
    // Ignored means the datagram is not for this reader, Short that it ended before a needed
    // field. Four bytes of wrong magic are already enough for Ignored, and a foreign schema is
    // ignored even with a complete status behind it. A header cut after 18 of its 22 bytes is
    // Short. Extra bytes do no harm, as the clear with a window byte shows.
    const Case cases[] = {
        {"empty", QByteArray(), Kind::Short},
        {"three bytes", QByteArray::fromHex("adbccb"), Kind::Short},
        {"wrong magic", DatagramBuilder::raw().u32(0x12345678), Kind::Ignored},
        {"schema 1", DatagramBuilder(1, QStringLiteral("X"), 1).u64(14074000).text(QStringLiteral("FT8")), Kind::Ignored},
        {"schema 4", DatagramBuilder(1, QStringLiteral("X"), 4), Kind::Ignored},
        {"header cut in the id", DatagramBuilder(1).build().left(18), Kind::Short},
        {"heartbeat", heartbeatDatagram(), Kind::Ignored},
        {"reply", DatagramBuilder(4), Kind::Ignored},
        {"close", DatagramBuilder(6), Kind::Ignored},
        {"type 13", DatagramBuilder(13), Kind::Ignored},
        {"status", statusDatagram(14074000, QStringLiteral("FT8")), Kind::Status},
        {"status cut in the mode", statusDatagram(14074000, QStringLiteral("FT8")).chopped(1), Kind::Short},
        {"status without mode", DatagramBuilder(1).u64(14074000), Kind::Short},
        {"clear", DatagramBuilder(3), Kind::Clear},
        {"clear with window byte", DatagramBuilder(3).u8(1), Kind::Clear},
        {"logged ADIF", DatagramBuilder(12).text(QStringLiteral("<call:5>K1ABC<eor>")), Kind::LoggedADIF},
        {"logged ADIF cut", DatagramBuilder(12).u32(20).bytes("<call"), Kind::Short},
        {"decode", decodeDatagram({}), Kind::Decode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindOf(UDPMessage::read(c.datagram, kNoon)), c.kind);
    }
}

TEST(UDPMessage, ReadsStatusAndLoggedMessages)
{
    // The parsed message is kept in a named variable because the reference taken from its content
    // must not outlive it.
    const auto status = UDPMessage::read(statusDatagram(7074000, QStringLiteral("FT4")), kNoon);
    const auto &s = std::get<UDPMessage::Status>(status->content);
    EXPECT_EQ(s.frequency, 7074000u);
    EXPECT_EQ(s.mode, u"FT4");

    const auto adif = UDPMessage::read(DatagramBuilder(12).text(QStringLiteral("<call:5>K1ABC<eor>")).build(), kNoon);
    EXPECT_EQ(std::get<UDPMessage::LoggedADIF>(adif->content).text, u"<call:5>K1ABC<eor>");

    struct Case {
        const char *name;
        quint8 timeSpec;
        bool offsetPresent;
        Kind kind;
    };
    // The date and time take 8 + 4 + 1 bytes, and time spec 2 adds a four-byte offset. If that
    // were not skipped, 3600 would be read as the length of the call and the message would come
    // out as Short. Spec 3 is given up as Ignored, not treated as cut off.
    const Case cases[] = {
        {"local time", 0, false, Kind::LoggedQSO},
        {"UTC", 1, false, Kind::LoggedQSO},
        {"offset from UTC skips four bytes", 2, true, Kind::LoggedQSO},
        {"named time zone", 3, false, Kind::Ignored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DatagramBuilder b(5);
        b.u64(2461391).u32(23460123).u8(c.timeSpec);
        if (c.offsetPresent)
            b.u32(3600);
        b.text(QStringLiteral("K1ABC")).text(std::nullopt).u64(14075200).text(QStringLiteral("FT8"));
        const auto m = UDPMessage::read(b.build(), kNoon);
        ASSERT_EQ(kindOf(m), c.kind);
        if (c.kind == Kind::LoggedQSO) {
            const auto &q = std::get<UDPMessage::LoggedQSO>(m->content);
            EXPECT_EQ(q.call, u"K1ABC");
            EXPECT_EQ(q.frequency, 14075200u);
        }
    }
    // Ends four bytes into the eight-byte frequency, so the texts are complete but the message is
    // not.
    const QByteArray cut = DatagramBuilder(5).u64(2461391).u32(0).u8(1).text(QStringLiteral("K1ABC")).text(QString()).u32(0);
    EXPECT_EQ(kindOf(UDPMessage::read(cut, kNoon)), Kind::Short);
}

TEST(UDPMessage, AppliesTheDecodeRules)
{
    struct Case {
        const char *name;
        DecodeFields fields;
        Kind kind;
        QString mode = {};
    };
    // The one-character codes are translated to mode names, and names are matched with regard to
    // case. A day has 86,400,000 milliseconds, so 86,399,999 is the last valid time. A decode that
    // ends right after the message is still reported, although it cannot be answered.
    const Case cases[] = {
        {"tilde is FT8", {.mode = QStringLiteral("~")}, Kind::Decode, "FT8"},
        {"plus is FT4", {.mode = QStringLiteral("+")}, Kind::Decode, "FT4"},
        {"FT8 passes", {.mode = QStringLiteral("FT8")}, Kind::Decode, "FT8"},
        {"FT4 passes", {.mode = QStringLiteral("FT4")}, Kind::Decode, "FT4"},
        {"lower-case ft8", {.mode = QStringLiteral("ft8")}, Kind::Ignored},
        {"JT65 code", {.mode = QStringLiteral("#")}, Kind::Ignored},
        {"null mode", {.mode = std::nullopt}, Kind::Ignored},
        {"replayed decode", {.isNew = false}, Kind::Ignored},
        {"time of a full day", {.timeMillis = 86'400'000}, Kind::Ignored},
        {"last millisecond of the day", {.timeMillis = 86'399'999}, Kind::Decode, "FT8"},
        {"ends after the message", {.lowConfidence = std::nullopt}, Kind::Decode, "FT8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = UDPMessage::read(decodeDatagram(c.fields), kNoon);
        ASSERT_EQ(kindOf(m), c.kind);
        if (c.kind == Kind::Decode) {
            EXPECT_EQ(std::get<Decode>(m->content).mode(), c.mode);
        }
    }
}

TEST(UDPMessage, ReadsDecodeFields)
{
    // The stamp is 12:34:45, about 34 minutes after reception and so on the same day. The leading,
    // doubled and trailing spaces must all survive.
    const QByteArray datagram = decodeDatagram({.timeMillis = 45'285'000, .snr = -10, .message = QStringLiteral(" CQ  K1ABC FN42 ")},
                                               QStringLiteral("WSJT-X - IC7300"));
    const auto m = UDPMessage::read(datagram, kNoon);
    const Decode &d = std::get<Decode>(m->content);
    EXPECT_EQ(d.snr(), -10);
    EXPECT_EQ(d.text(), u" CQ  K1ABC FN42 ") << "not trimmed";
    EXPECT_EQ(d.clientID(), u"WSJT-X - IC7300");
    EXPECT_EQ(millisSinceEpoch(d.time()), kMidnight + 45'285'000);
    ASSERT_TRUE(d.replyPacket());

    const QByteArray noLowConfidence = decodeDatagram({.lowConfidence = std::nullopt});
    // Without the low-confidence byte the decode is readable, but there is nothing to copy into
    // that field of a reply, so no packet is offered.
    EXPECT_FALSE(std::get<Decode>(UDPMessage::read(noLowConfidence, kNoon)->content).replyPacket());
}

// A decode keeps its datagram and builds Reply and id from it when asked: they must be exactly
// what the writer makes of the datagram, also after the caller reused or dropped its copy.
TEST(UDPMessage, BuildsTheReplyOfADecodeFromItsOwnDatagram)
{
    struct Case {
        const char *name;
        QByteArray datagram;
        std::optional<QByteArray> reply; // as WSJT-X expects it, written from the decode's fields
    };
    // Designated initialisers have to follow the order in which DecodeFields declares its members.
    const DecodeFields ft4{.timeMillis = 3723000, .snr = 7, .deltaTime = -0.4, .deltaFrequency = 2500,
                           .mode = QStringLiteral("+"), .lowConfidence = true};
    const DecodeFields german{.message = u"CQ DL1ÄBC JO62"_s};
    // Writes the same three-byte id for both types, so the decode (2) and its expected reply (4)
    // differ only in type and payload.
    const auto rawID = [](quint32 type) {
        return DatagramBuilder::raw().u32(0xADBCCBDA).u32(2).u32(type).u32(3).bytes("W\xFFX");
    };
    // In the hand-written pair the decode has a new flag that the reply lacks. The two closing
    // zero bytes also differ in meaning: low confidence and off air in the decode, low confidence
    // and modifiers in the reply. A missing off-air byte gives the same reply as a zero one. The
    // last two cases are still decodes, only without a reply.
    const Case cases[] = {
        {"plain", decodeDatagram({}), replyDatagram({})},
        {"schema 3, FT4, low confidence", decodeDatagram(ft4, QStringLiteral("JTDX"), 3), replyDatagram(ft4, QStringLiteral("JTDX"), 3)},
        {"non-ASCII id and text", decodeDatagram(german, u"WSJT-X – Küche"_s), replyDatagram(german, u"WSJT-X – Küche"_s)},
        {"id that is not UTF-8",
         rawID(2).u8(1).u32(1000).u32(0).u64(0).u32(1200).text(u"~"_s).text(u"CQ K1ABC FN42"_s).u8(0).u8(0).build(),
         rawID(4).u32(1000).u32(0).u64(0).u32(1200).text(u"~"_s).text(u"CQ K1ABC FN42"_s).u8(0).u8(0).build()},
        {"empty id", decodeDatagram({}, QString()), replyDatagram({}, QString())},
        {"no off-air byte", decodeDatagram({.offAir = std::nullopt}), replyDatagram({})},
        {"off air", decodeDatagram({.offAir = true}), std::nullopt},
        {"no low-confidence byte", decodeDatagram({.lowConfidence = std::nullopt}), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray datagram = c.datagram;
        const bool answerable = c.reply.has_value();
        // Read before the datagram is wiped, so that its id can serve as the expected client id
        // afterwards.
        const auto header = WireHeader::read(datagram);
        ASSERT_TRUE(header);
        const auto m = UDPMessage::read(datagram, kNoon);
        ASSERT_EQ(kindOf(m), Kind::Decode);
        // A copy, because the setters below cannot be called on the content of the const message.
        Decode d = std::get<Decode>(m->content);

        datagram.fill('\0'); // the receive buffer reused for the next datagram
        datagram.clear();
        ASSERT_EQ(d.replyPacket().has_value(), answerable);
        if (answerable) {
            EXPECT_EQ(d.replyPacket()->toHex(), c.reply->toHex());
        }
        EXPECT_EQ(d.clientID(), header->id);

        // A packet set from outside takes the place of the one built from the datagram, and the id
        // must still be available after that.
        d.setReplyPacket(QByteArray("reply"));
        EXPECT_EQ(d.replyPacket(), QByteArray("reply"));
        EXPECT_EQ(d.clientID(), header->id) << "the id outlives the datagram";
        // Setting nullopt removes the reply for good: even an answerable decode must not go back
        // to building one from its datagram.
        d.setReplyPacket(std::nullopt);
        EXPECT_EQ(d.replyPacket(), std::nullopt);
        d.setClientID(u"other"_s);
        EXPECT_EQ(d.clientID(), u"other");
    }
}

TEST(UDPMessage, DatesTheDecodeWithinTwelveHoursOfReception)
{
    const qint64 day = 86'400'000;
    struct Case {
        const char *name;
        quint32 stamp;   // ms since midnight
        qint64 received; // ms since kMidnight
        qint64 expected; // ms since kMidnight
    };
    // The stamp is first placed on the day of reception and moved by a day only if it is then more
    // than 43,200,000 ms away. For 00:00:05 received at 23:59:58 it would lie 86,393,000 ms in the
    // past, so it moves forward and ends up 7 seconds after reception. At exactly twelve hours,
    // ahead or behind, the day of reception is kept.
    const Case cases[] = {
        {"same day", 45'285'000, 45'300'000, 45'285'000},
        {"stamped 00:00:05, received 23:59:58", 5'000, day - 2'000, day + 5'000},
        {"stamped 23:59:58, received 00:00:05", day - 2'000, day + 5'000, day - 2'000},
        {"exactly twelve hours ahead stays", 43'200'000, 0, 43'200'000},
        {"one millisecond more goes back a day", 43'200'001, 0, 43'200'001 - day},
        {"exactly twelve hours behind stays", 0, 43'200'000, 0},
        {"one millisecond more goes forward a day", 0, 43'200'001, day},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = UDPMessage::read(decodeDatagram({.timeMillis = c.stamp}), timestampFromMillis(kMidnight + c.received));
        EXPECT_EQ(millisSinceEpoch(std::get<Decode>(m->content).time()) - kMidnight, c.expected);
    }
}

TEST(UDPMessage, SignExtendsTheSnr)
{
    // The bytes fffffff6 are -10 as a signed 32-bit number but 4294967286 if widened as unsigned.
    // Patching them in keeps the check independent of how the builder writes a negative value.
    QByteArray datagram = decodeDatagram({.snr = 0});
    // header 4+4+4+4+6, new 1, time 4: the SNR starts at byte 27
    datagram.replace(27, 4, QByteArray::fromHex("fffffff6"));
    EXPECT_EQ(std::get<Decode>(UDPMessage::read(datagram, kNoon)->content).snr(), -10);
}

TEST(UDPMessage, EveryTruncatedDecodeIsShort)
{
    for (bool isNew : {true, false}) {
        // Leaving out the low-confidence byte makes the message the last field, so this is the
        // shortest complete decode and each proper prefix must be Short. With the optional bytes
        // present, some prefixes would be valid decodes.
        const QByteArray full = decodeDatagram({.isNew = isNew, .lowConfidence = std::nullopt});
        for (qsizetype length = 0; length < full.size(); ++length) {
            SCOPED_TRACE(length);
            // This also holds for a decode that is not new: its fields must be complete before the
            // flag can make it Ignored.
            EXPECT_EQ(kindOf(UDPMessage::read(full.left(length), kNoon)), Kind::Short);
        }
        EXPECT_EQ(kindOf(UDPMessage::read(full, kNoon)), isNew ? Kind::Decode : Kind::Ignored);
    }
}
