/*
 * Checks bounds-checked reading of big-endian datagrams at two levels. Reader hands out integers
 * and counted texts while moving its cursor p, and a refused integer read leaves p where it was.
 * WireHeader::read takes a whole datagram and yields schema, type, id and the offset where the
 * payload begins, or nothing. The input comes from DatagramBuilder, whose raw() form starts
 * without a header while its constructor writes one from type, id and schema.
 */
#include "support/DatagramBuilder.h"
#include "wsjtx/Reader.h"
#include "wsjtx/WireHeader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::DatagramBuilder;
using namespace Qt::Literals::StringLiterals;

TEST(Reader, TakesIntegersBigEndianAndChecksBounds)
{
    // Thirteen bytes are used up as 1 + 4 + 8, so one more byte is refused at the end, while
    // taking zero bytes there still succeeds.
    const QByteArray bytes = QByteArray::fromHex("0102030405060708090a0b0c0d");
    Reader r(bytes);
    EXPECT_EQ(*r.uint(1), 0x01u);
    EXPECT_EQ(*r.uint(4), 0x02030405u);
    EXPECT_EQ(*r.uint(8), 0x060708090a0b0c0dull);
    EXPECT_EQ(r.p, 13);
    EXPECT_FALSE(r.uint(1));
    EXPECT_FALSE(r.take(-1));
    EXPECT_TRUE(r.take(0));

    Reader shortReader(QByteArray::fromHex("0102"));
    EXPECT_FALSE(shortReader.uint(4));
    EXPECT_EQ(shortReader.p, 0) << "a failed take leaves the cursor";
}

TEST(Reader, ReadsTextsUpToTheCountLimit)
{
    const QByteArray limit(65536, 'x');
    struct Case {
        const char *name;
        QByteArray datagram;
        std::optional<QString> expected;
        qsizetype endPosition;
    };
    // End positions include the four count bytes: 4 + 65536 = 65540, and 4 + 3 = 7 raw bytes for
    // the invalid text. The 65537 case really supplies that many bytes, so only the limit can
    // refuse it. The literal is split after \xFF because b is a hex digit and would join the
    // escape.
    const Case cases[] = {
        {"null text reads as empty", DatagramBuilder::raw().text(std::nullopt).bytes("rest"), QString(), 4},
        {"empty text", DatagramBuilder::raw().text(QString()), QString(), 4},
        {"exactly 65536 bytes", DatagramBuilder::raw().u32(65536).bytes(limit), QString::fromLatin1(limit), 65540},
        {"count of 65537", DatagramBuilder::raw().u32(65537).bytes(limit + 'x'), std::nullopt, 0},
        {"count beyond the datagram", DatagramBuilder::raw().u32(10).bytes("abc"), std::nullopt, 0},
        {"invalid UTF-8 is replaced", DatagramBuilder::raw().u32(3).bytes("a\xFF" "b"), u"a\uFFFDb"_s, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(c.datagram);
        const auto text = r.string();
        ASSERT_EQ(text.ok(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*text, *c.expected);
            EXPECT_EQ(r.p, c.endPosition);
        }
    }
}

TEST(WireHeader, ReadsAndRejectsHeaders)
{
    // The id has six bytes, so the payload starts at 4 + 4 + 4 + (4 + 6) = 22, and the frequency
    // behind it is left to the payload's reader.
    const QByteArray good = DatagramBuilder(1, QStringLiteral("WSJT-X"), 3).u64(14074000);
    const auto header = WireHeader::read(good);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->schema, 3u);
    EXPECT_EQ(header->type, 1u);
    EXPECT_EQ(header->id, u"WSJT-X");
    EXPECT_EQ(header->payloadOffset, 22);

    struct Case {
        const char *name;
        QByteArray datagram;
    };
    // The wrong magic is off by one in its last digit, and schemas 1 and 4 lie just outside the
    // accepted 2 and 3.
    const Case failures[] = {
        {"empty", QByteArray()},
        {"three bytes", QByteArray::fromHex("adbccb")},
        {"wrong magic", DatagramBuilder::raw().u32(0xADBCCBDB).u32(2).u32(0).text(QStringLiteral("X"))},
        {"schema 1", DatagramBuilder(0, QStringLiteral("X"), 1)},
        {"schema 4", DatagramBuilder(0, QStringLiteral("X"), 4)},
        {"id cut short", good.left(20)},
        {"id over the limit", DatagramBuilder::raw().u32(0xADBCCBDA).u32(2).u32(0).u32(65537)},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WireHeader::read(c.datagram));
    }
    // A null id takes up only its count field, so the payload starts at 12 + 4 = 16.
    const auto nullId = WireHeader::read(DatagramBuilder(0, std::nullopt, 2).build());
    ASSERT_TRUE(nullId);
    EXPECT_EQ(nullId->id, QString());
    EXPECT_EQ(nullId->payloadOffset, 16);
}

// The header reader shares the texts of recently seen ids: every id must still come out as its
// own, with ids arriving in any order, more of them than it remembers, and invalid UTF-8.
TEST(WireHeader, ReadsEachIdAsItsOwnAmongManySenders)
{
    const QByteArray notUtf8 = test::DatagramBuilder::raw().u32(0xADBCCBDA).u32(2).u32(0).u32(2).bytes("\xFFX").build();
    QList<std::pair<QByteArray, QString>> datagrams;
    for (int round = 0; round < 3; ++round) {
        for (int sender = 0; sender < 7; ++sender) {
            // The modulus grows with the round, so the numbers run 0 1 0 1 0 1, then 0 1 2 0 1 2,
            // then 0 1 2 3 0 1: ids return after different gaps. Sender 6 has the empty id.
            const QString id = sender == 6 ? QString() : QStringLiteral("WSJT-X %1").arg(sender % (round + 2));
            datagrams.append({test::heartbeatDatagram(id), id});
        }
        datagrams.append({notUtf8, QStringLiteral("\uFFFDX")});
        datagrams.append({test::heartbeatDatagram(QStringLiteral("Küche")), QStringLiteral("Küche")});
    }
    for (const auto &[datagram, id] : datagrams) {
        SCOPED_TRACE(id.toStdString());
        const auto header = WireHeader::read(datagram);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->id, id);
        EXPECT_EQ(header->id.isEmpty(), id.isEmpty());
    }
}
