// The readers and writers against datagrams captured from the real WSJT-X 2.6.1 and JTDX 2.2.159.

#include "support/Fixtures.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// 2026-12-16 06:29:01 UTC, when the decodes were captured.
const Timestamp kCaptured = timestampFromMillis(1797402541934);

} // namespace

// Reads each captured decode and compares the reply built from it, byte for byte, with the one
// WSJT-X accepted.
TEST(CapturedDatagrams, EveryDecodeGivesTheReplyWsjtxAccepted)
{
    struct Case {
        const char *decode;
        const char *acceptedReply;
    };
    const Case cases[] = {
        {"wsjtx-2.6.1/decode_cq.hex", "wsjtx-2.6.1/reply_cq_sent.hex"},
        {"wsjtx-2.6.1/decode_cq_dx.hex", "wsjtx-2.6.1/reply_cq_dx_sent.hex"},
        {"wsjtx-2.6.1/decode_cq_pota.hex", "wsjtx-2.6.1/reply_cq_pota_sent.hex"},
        {"wsjtx-2.6.1/decode_report_to_us.hex", "wsjtx-2.6.1/reply_report_sent.hex"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decode);
        const Fixture decode = loadFixture(c.decode);
        // A decode carries only its time of day, so the moment of reception has to supply the
        // date.
        const auto message = UDPMessage::read(decode.datagram, kCaptured);
        ASSERT_TRUE(message);
        const Decode &d = std::get<Decode>(message->content);
        EXPECT_EQ(d.text(), decode.fields.value("message").toString());
        EXPECT_EQ(d.snr(), decode.fields.value("snr").toInt());
        EXPECT_EQ(d.mode(), u"FT8");
        // The first 11 characters are the date and the T, as in 2026-12-16T. The rest is the time
        // of day, which is all the fixture records.
        EXPECT_EQ(isoUtcMillis(d.time()).mid(11), decode.fields.value("time").toString() + u'Z');
        ASSERT_TRUE(d.replyPacket());
        // Compared as hex, so that a failure prints readable bytes.
        EXPECT_EQ(d.replyPacket()->toHex(), loadFixture(c.acceptedReply).datagram.toHex());
        EXPECT_NE(d.replyPacket()->toHex(), loadFixture("wsjtx-2.6.1/reply_mismatch_sent.hex").datagram.toHex());
    }
}

TEST(CapturedDatagrams, ReadsEveryCapturedMessage)
{
    struct Case {
        const char *file;
        std::size_t kind; // index in UDPMessage::content
    };
    // The numbers are positions in the variant, so reordering its alternatives breaks this table.
    // Positions 0 to 3 are status, decode, logged contact and logged ADIF. Heartbeats, the close
    // message and a reply share 5: they are read successfully but have no checks of their own
    // below.
    const Case cases[] = {
        {"wsjtx-2.6.1/status_initial_schema2.hex", 0},  {"wsjtx-2.6.1/status_idle_schema3.hex", 0},
        {"wsjtx-2.6.1/status_transmitting_73.hex", 0},  {"wsjtx-2.6.1/reply_cq_status.hex", 0},
        {"jtdx-2.2.159/status_jtdx_short.hex", 0},      {"wsjtx-2.6.1/decode_cq_weak.hex", 1},
        {"wsjtx-2.6.1/decode_rr73_to_us.hex", 1},       {"jtdx-2.2.159/decode_jtdx_cq_pota.hex", 1},
        {"wsjtx-2.6.1/qso_logged.hex", 2},              {"wsjtx-2.6.1/logged_adif.hex", 3},
        {"wsjtx-2.6.1/heartbeat_wsjtx_schema2.hex", 5}, {"jtdx-2.2.159/heartbeat_jtdx.hex", 5},
        {"wsjtx-2.6.1/close_wsjtx.hex", 5},             {"wsjtx-2.6.1/reply_cq_sent.hex", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Fixture f = loadFixture(c.file);
        // The header is read on its own first, so a failure shows whether the header or the
        // message behind it was the trouble.
        ASSERT_TRUE(WireHeader::read(f.datagram));
        const auto message = UDPMessage::read(f.datagram, kCaptured);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->content.index(), c.kind);
        // get_if gives null for another kind, so each block below runs only for its own kind of
        // message.
        if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
            // The value is read as 64 bits, since a frequency above 2,147,483,647 Hz would not fit
            // into an int.
            EXPECT_EQ(status->frequency, quint64(f.fields.value("dial_frequency_hz").toInteger()));
            EXPECT_EQ(status->mode, f.fields.value("mode").toString());
        }
        if (const auto *logged = std::get_if<UDPMessage::LoggedQSO>(&message->content)) {
            EXPECT_EQ(logged->call, f.fields.value("dx_call").toString());
            EXPECT_EQ(logged->frequency, quint64(f.fields.value("tx_frequency_hz").toInteger()));
        }
        if (const auto *adif = std::get_if<UDPMessage::LoggedADIF>(&message->content)) {
            EXPECT_EQ(adif->text, f.fields.value("adif").toString());
        }
    }
}

TEST(CapturedDatagrams, AnswersBothHeartbeats)
{
    // WSJT-X's first Heartbeat has header schema 2; JTDX's has no revision field at all.
    const auto wsjtx = ReplyWire::heartbeat(loadFixture("wsjtx-2.6.1/heartbeat_wsjtx_schema2.hex").datagram);
    ASSERT_TRUE(wsjtx);
    // The answer repeats the schema of the heartbeat it replies to: 2 here, and 3 for the next
    // one.
    EXPECT_EQ(WireHeader::read(*wsjtx)->schema, 2u);
    EXPECT_EQ(WireHeader::read(*wsjtx)->id, u"WSJT-X");

    const auto negotiated = ReplyWire::heartbeat(loadFixture("wsjtx-2.6.1/heartbeat_wsjtx_schema3.hex").datagram);
    ASSERT_TRUE(negotiated);
    EXPECT_EQ(WireHeader::read(*negotiated)->schema, 3u);

    const auto jtdx = ReplyWire::heartbeat(loadFixture("jtdx-2.2.159/heartbeat_jtdx.hex").datagram);
    ASSERT_TRUE(jtdx);
    // With no revision to repeat, the answer uses schema 3.
    EXPECT_EQ(WireHeader::read(*jtdx)->schema, 3u);
    // The id is taken over from the heartbeat, so each program gets an answer under its own name.
    EXPECT_EQ(WireHeader::read(*jtdx)->id, u"JTDX");
}
