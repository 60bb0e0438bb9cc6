// One line of a daily receive log, as `quorvel-tool` reads it back from a file that may have
// been edited, cut short or damaged. A record that reads must write back to the same line.

#include "FuzzCheck.h"

#include "radio/TextRules.h"
#include "udp/UDPLogFormat.h"

using namespace quorvel;
using namespace quorvel::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = decodeUtf8(bytes(data, size));
    UDPLogFormat::isComment(line);
    const auto record = UDPLogFormat::parseLine(line);
    if (!record) {
        FUZZ_CHECK(!record.error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(UDPLogFormat::parseTime(UDPLogFormat::timeText(record->received)) == record->received);
    // A line read from a file holds no line feed, and a field no tab; such a line writes back
    // unchanged (the writer turns line breaks into blanks).
    const QByteArray again = UDPLogFormat::line(record->datagram, record->source, record->summary, record->received);
    FUZZ_CHECK(again.endsWith('\n') && again.count('\n') == 1);
    const QString written = QString::fromUtf8(again.chopped(1));
    if (!line.contains(u'\n') && !line.contains(u'\r'))
        FUZZ_CHECK(written == line);
    const auto reread = UDPLogFormat::parseLine(written);
    FUZZ_CHECK(reread && reread->received == record->received && reread->datagram == record->datagram
               && reread->source == UDPLogFormat::cleanField(record->source)
               && reread->summary == UDPLogFormat::cleanField(record->summary));
    UDPLogFormat::fileName(record->received);
    return 0;
}
