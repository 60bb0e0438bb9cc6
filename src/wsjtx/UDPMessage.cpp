/*
 * Reads a datagram with one Reader that moves through the header and then through the fields of
 * the type found. Two outcomes are kept apart: a ParseError when a needed field is cut short or a
 * text is oversized, and Ignored when the bytes read are well formed but of no use here. The
 * reception time serves only to give a decode its date.
 */
#include "UDPMessage.h"

#include "Reader.h"
#include "WireHeader.h"
#include "radio/TextRules.h"

namespace quorvel {

namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;
constexpr std::int64_t kHalfDayMillis = 43'200'000;

// The quint64 base matches what Reader::uint() returns, so the type is compared without narrowing.
enum MessageType : quint64 {
    kStatusType = 1,
    kDecodeType = 2,
    kClearType = 3,
    kQSOLoggedType = 5,
    kLoggedADIFType = 12,
};

// Whether the mode text is the one-character code or the name, exactly (case-sensitive).
bool isMode(QByteArrayView mode, char code, const char (&name)[4])
{
    if (mode.size() == 1)
        return mode[0] == code;
    // The size is tested first, so a shorter text is not indexed past its end.
    return mode.size() == 3 && mode[0] == name[0] && mode[1] == name[1] && mode[2] == name[2];
}

Parsed<UDPMessage> readDecode(Reader &r, const QByteArray &datagram, qsizetype idOffset, qsizetype idLength,
                              Timestamp now)
{
    const auto isNew = r.uint(1);
    // A failed read passes its failure down the chain, so testing snr alone covers all three
    // fields.
    const auto time = isNew ? r.uint(4) : Parsed<quint64>(ParseError::Short);
    const auto snr = time ? r.uint(4) : Parsed<quint64>(ParseError::Short);
    if (!snr || !r.skip(8 + 4))
        return ParseError::Short;
    const auto mode = r.stringBytes();
    if (!mode)
        return ParseError::Short;
    auto message = r.string();
    if (!message)
        return ParseError::Short;

    // Judged only after the message is read, so a truncated decode is an error even if it would
    // have been ignored.
    if (*isNew == 0 || *time >= quint64(kMillisPerDay))
        return UDPMessage{UDPMessage::Ignored{}};
    QString normalisedMode;
    if (isMode(*mode, '~', "FT8"))
        normalisedMode = QStringLiteral("FT8");
    else if (isMode(*mode, '+', "FT4"))
        normalisedMode = QStringLiteral("FT4");
    else
        return UDPMessage{UDPMessage::Ignored{}};

    // The cast through qint32 restores the sign of the snr: 0xFFFFFFF6 becomes -10.
    return UDPMessage{Decode::fromDatagram(reconstructDecodeTime(quint32(*time), now), int(qint32(quint32(*snr))),
                                           std::move(normalisedMode), std::move(*message), datagram,
                                           idOffset, idLength)};
}

Parsed<UDPMessage> readLoggedQSO(Reader &r)
{
    if (!r.skip(8 + 4))
        return ParseError::Short;
    const auto timeSpec = r.uint(1);
    if (!timeSpec)
        return ParseError::Short;
    if (*timeSpec == 2 && !r.skip(4))
        return ParseError::Short;
    // Must return before the call is read: only the extra bytes of spec 2 are accounted for, so
    // the cursor could not be trusted to stand at the call.
    if (*timeSpec >= 3)
        return UDPMessage{UDPMessage::Ignored{}};
    auto call = r.string();
    // The grid is read just to bring the cursor to the frequency.
    if (!call || !r.stringBytes())
        return ParseError::Short;
    const auto frequency = r.uint(8);
    if (!frequency)
        return ParseError::Short;
    return UDPMessage{UDPMessage::LoggedQSO{std::move(*call), *frequency}};
}

} // namespace

Timestamp reconstructDecodeTime(quint32 millisOfDay, Timestamp now)
{
    const std::int64_t nowMillis = millisSinceEpoch(now);
    // Division truncates towards zero: for -1 ms it gives 0, which lies after now, and the
    // correction below makes it -86,400,000.
    std::int64_t dayStart = nowMillis / kMillisPerDay * kMillisPerDay;
    if (dayStart > nowMillis)
        dayStart -= kMillisPerDay; // floor for moments before 1970
    std::int64_t candidate = dayStart + millisOfDay;
    // A decode stamped 23:59:45 and received at 00:00:05 first lands almost a day ahead; one day
    // less puts it 20 seconds back.
    if (candidate - nowMillis > kHalfDayMillis)
        candidate -= kMillisPerDay;
    // The opposite case: stamped 00:00:00 and received at 23:59:50, it moves to the next day, 10
    // seconds ahead. A gap of exactly twelve hours is left alone.
    if (nowMillis - candidate > kHalfDayMillis)
        candidate += kMillisPerDay;
    return timestampFromMillis(candidate);
}

Parsed<UDPMessage> UDPMessage::read(const QByteArray &datagram, Timestamp now)
{
    Reader r(datagram);
    const auto magic = r.uint(4);
    if (!magic)
        return ParseError::Short;
    if (*magic != WireHeader::kMagic)
        return UDPMessage{Ignored{}};
    const auto schema = r.uint(4);
    if (!schema)
        return ParseError::Short;
    if (*schema < 2 || *schema > 3)
        return UDPMessage{Ignored{}};
    const auto type = r.uint(4);
    if (!type)
        return ParseError::Short;
    const auto idBytes = r.stringBytes();
    if (!idBytes)
        return ParseError::Short;

    switch (*type) {
    case kStatusType: {
        const auto frequency = r.uint(8);
        if (!frequency)
            return ParseError::Short;
        auto mode = r.string();
        if (!mode)
            return ParseError::Short;
        return UDPMessage{UDPMessage::Status{*frequency, std::move(*mode)}};
    }
    case kDecodeType:
        // The cursor stands just past the id, so the id starts at r.p minus its length: 22 - 6 =
        // 16 for a 6-byte id.
        return readDecode(r, datagram, r.p - idBytes->size(), idBytes->size(), now);
    case kClearType:
        return UDPMessage{Clear{}};
    case kQSOLoggedType:
        return readLoggedQSO(r);
    case kLoggedADIFType: {
        auto text = r.string();
        if (!text)
            return ParseError::Short;
        return UDPMessage{UDPMessage::LoggedADIF{std::move(*text)}};
    }
    default:
        return UDPMessage{Ignored{}};
    }
}

} // namespace quorvel
