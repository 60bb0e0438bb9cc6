/*
 * Checks the text format of the receive log in both directions. A datagram becomes one line of
 * four fields separated by tabs: reception time in UTC, source, summary and the datagram in
 * Base64. Parsing the line gives the record back, with the datagram byte for byte. The parser is
 * strict, and header lines are told apart by a separate call instead of being parsed.
 */
#include "udp/UDPLogFormat.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(UDPLogFormat, ALineReadsBackAsItsRecord)
{
    const Timestamp received = timestampFromMillis(1710003942318); // 2024-03-09 17:05:42.318 UTC
    EXPECT_EQ(UDPLogFormat::fileName(received), "Quorvel-UDP-2024-03-09.txt");
    // The length is given because the datagram contains zero bytes, at which a plain C string
    // would end.
    const QByteArray datagram("\xAD\xBC\xCB\xDA\x00\x00\x00\x02\xFF", 9);
    // The tab inside the summary is written as a space; left in, it would add a fifth field and
    // the line could not be read back.
    const QByteArray line = UDPLogFormat::line(datagram, "127.0.0.1:2237", "message=Grüße\tDL1ABC", received);
    EXPECT_EQ(line, "2024-03-09 17:05:42.318 UTC\t127.0.0.1:2237\tmessage=Grüße DL1ABC\tBASE64=rbzL2gAAAAL/\n");

    // A written line ends in a newline, which is cut off here because the parser is given the line
    // without it.
    const auto record = UDPLogFormat::parseLine(QString::fromUtf8(line.chopped(1)));
    ASSERT_TRUE(record.ok()) << record.error().toStdString();
    EXPECT_EQ(record->received, received);
    EXPECT_EQ(record->source, "127.0.0.1:2237");
    EXPECT_EQ(record->summary, "message=Grüße DL1ABC");
    EXPECT_EQ(record->datagram, datagram);
}

TEST(UDPLogFormat, MalformedLinesAreRefused)
{
    struct Case {
        const char *name;
        QString line;
    };
    // Each line differs from a good one in a single point, so a refusal can be traced to that
    // rule. The payload eA== is the single byte x.
    const Case cases[] = {
        {"three fields", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\tBASE64=eA=="},
        {"five fields", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tt\tBASE64=eA=="},
        {"time without UTC", "2024-03-09 17:05:42.318\t127.0.0.1:1\ts\tBASE64=eA=="},
        {"time without milliseconds", "2024-03-09 17:05:42 UTC\t127.0.0.1:1\ts\tBASE64=eA=="},
        {"no such day", "2024-02-30 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=eA=="},
        {"hour 24", "2024-03-09 24:00:00.000 UTC\t127.0.0.1:1\ts\tBASE64=eA=="},
        {"sign in a number", "2024-03-09 17:05:4+.318 UTC\t127.0.0.1:1\ts\tBASE64=eA=="},
        {"no BASE64= prefix", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\teA=="},
        {"Base64 without padding", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=eA"},
        {"URL-safe Base64", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=rbzL2gAAAAL_"},
        {"characters outside Base64", "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=e A=="},
        {"a header line", "# received UTC / source / decoded summary / original datagram Base64"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = UDPLogFormat::parseLine(c.line);
        EXPECT_FALSE(record.ok());
        if (!record.ok()) {
            EXPECT_FALSE(record.error().isEmpty());
        }
    }
    // Both the header and an empty line count as comments, so a reader of the file can skip them
    // before parsing.
    EXPECT_TRUE(UDPLogFormat::isComment(u"# Quorvel UDP receive log"));
    EXPECT_TRUE(UDPLogFormat::isComment(u""));
    EXPECT_FALSE(UDPLogFormat::isComment(u"2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64="));
}

TEST(UDPLogFormat, ReceptionTimes)
{
    EXPECT_EQ(UDPLogFormat::parseTime(u"1970-01-01 00:00:00.000 UTC"), timestampFromMillis(0));
    // This is the last millisecond of a leap day; one more is 1709251200000, the start of 1 March
    // 2024. The same day in 2023 does not exist and is refused below.
    EXPECT_EQ(UDPLogFormat::parseTime(u"2024-02-29 23:59:59.999 UTC"), timestampFromMillis(1709251199999));
    EXPECT_FALSE(UDPLogFormat::parseTime(u"2023-02-29 00:00:00.000 UTC"));
    EXPECT_FALSE(UDPLogFormat::parseTime(u"2024-03-09T17:05:42.318Z"));
    EXPECT_EQ(UDPLogFormat::timeText(timestampFromMillis(1709251199999)), "2024-02-29 23:59:59.999 UTC");
}

} // namespace
