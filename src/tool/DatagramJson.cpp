/*
 * Turns a raw datagram into a JSON description and converts bytes to and from hexadecimal text.
 * The header and the message are read independently of each other, so one can be shown when the
 * other fails. A heartbeat answer depends on the header alone, while the text analysis needs a
 * message that was read as a decode. Read errors become fields of the output and not failures of
 * the call.
 */
#include "DatagramJson.h"

#include "radio/BandPlan.h"
#include "radio/MessageText.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

namespace quorvel {

namespace {

// Merges several lambdas into one callable by inheriting from them and bringing in their call
// operators. std::visit compiles only if each alternative of the variant is accepted by one of
// them, so a new message kind needs a handler below.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out: clang deduces an aggregate's template arguments only from C++20 on.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Each kind writes its own set of fields after "kind". A message that could not be read has no
// kind, just the error.
JsonObject describeMessage(const Parsed<UDPMessage> &message)
{
    JsonObject out;
    if (!message)
        return out.add("error", "short");
    std::visit(Overloaded{
                   [&](const UDPMessage::Status &s) {
                       out.add("kind", "status").add("frequency", s.frequency).add("mode", s.mode).add("band", band(s.frequency));
                   },
                   [&](const Decode &d) {
                       // The reply packet is optional; without one the key is still written, with
                       // a default JsonValue.
                       out.add("kind", "decode")
                           .add("time", isoUtcMillis(d.time()))
                           .add("snr", d.snr())
                           .add("mode", d.mode())
                           .add("text", d.text())
                           .add("clientID", d.clientID())
                           .add("replyPacket", d.replyPacket() ? JsonValue(hexText(*d.replyPacket())) : JsonValue());
                   },
                   [&](const UDPMessage::LoggedQSO &q) {
                       out.add("kind", "loggedQSO").add("call", q.call).add("frequency", q.frequency);
                   },
                   [&](const UDPMessage::LoggedADIF &a) { out.add("kind", "loggedADIF").add("text", a.text); },
                   [&](const UDPMessage::Clear &) { out.add("kind", "clear"); },
                   [&](const UDPMessage::Ignored &) { out.add("kind", "ignored"); },
               },
               message->content);
    return out;
}

} // namespace

// Works on plain text, so a message can be analysed without a datagram around it. The locator is
// written as its code, or as a default JsonValue if the analysis found none.
JsonObject describeAnalysis(QStringView text)
{
    const MessageAnalysis a = analyseMessage(text);
    JsonObject out;
    out.add("sender", a.sender)
        .add("isCQ", a.isCQ)
        .add("cqQualifier", a.cqQualifier)
        .add("isPOTA", a.isPOTA)
        .add("isSOTA", a.isSOTA)
        .add("ending", a.ending)
        .add("locator", a.locator ? JsonValue(a.locator->code()) : JsonValue());
    return out;
}

JsonObject describeDatagram(const QByteArray &datagram, Timestamp received, const std::optional<QString> &ownCall)
{
    JsonObject out;
    // Kept in a variable because the type is needed again for the heartbeat below.
    const auto header = WireHeader::read(datagram);
    if (header) {
        out.add("header", JsonObject()
                              .add("schema", header->schema)
                              .add("type", header->type)
                              .add("id", header->id)
                              .add("payloadOffset", header->payloadOffset));
    } else {
        out.add("header", JsonObject().add("headerError", "short"));
    }

    const auto message = UDPMessage::read(datagram, received);
    out.add("message", describeMessage(message));

    // Tests the header first, since its type cannot be read after a failure. The key is missing
    // for other types, while a type 0 datagram without an answer gets the key with a default
    // JsonValue.
    if (header && header->type == 0) {
        const auto answer = ReplyWire::heartbeat(datagram);
        out.add("heartbeat", answer ? JsonValue(hexText(*answer)) : JsonValue());
    }
    if (message) {
        if (const auto *decode = std::get_if<Decode>(&message->content)) {
            out.add("analysis", describeAnalysis(decode->text()));
            // Without an own call the key is left out, so a missing answer is not mistaken for
            // false.
            if (ownCall)
                out.add("addressedToMe", addressedToMe(decode->text(), *ownCall));
        }
    }
    return out;
}

// Writes two lower-case digits for each byte without separators: the bytes 0A FF become "0aff".
QString hexText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

// Blanks and tabs may stand anywhere, even inside a pair: "0 a ff" gives the bytes 0A FF. Empty or
// blank text is valid and gives an empty array, which differs from the missing value that reports
// an error.
std::optional<QByteArray> parseHex(QStringView text)
{
    QByteArray digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t')
            continue;
        // Checked here because QByteArray::fromHex skips invalid characters silently, which would
        // turn a typing error into different bytes.
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
        digits.append(char(u));
    }
    // An odd count means a digit is missing. fromHex would accept it and read "abc" as 0A BC.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits);
}

} // namespace quorvel
