#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// The keys of a reception report that intake reads, typed as the payload gives them: a text only
// where the value is a JSON string, a number only where it is a JSON number; any other value
// counts as missing. Of several members with one name the last counts, as for a JSON object.
struct SpotFields final {
    std::optional<QString> sc, rc, md, rl, b;
    std::optional<double> tTx, t, rp;
    std::optional<double> fNumber; // "f" as a JSON number
    std::optional<QString> fText;  // "f" as a JSON string

    friend bool operator==(const SpotFields &, const SpotFields &) = default;
};

// A PUBLISH payload as the spot it carries; none when the payload is not a JSON object. The
// payloads of the feed are flat objects of plain texts and numbers, which a single pass reads
// without building a document; anything else (escapes, nesting, exponents, non-ASCII bytes,
// malformed JSON) goes to Qt's JSON parser, so both ways give the same fields.
std::optional<SpotFields> readSpotPayload(QByteArrayView payload);
// The single pass alone: none when the payload is not such a plain flat object. For tests.
std::optional<SpotFields> scanPlainSpot(QByteArrayView payload);
// The fields of an object already parsed.
SpotFields spotFields(const QJsonObject &spot);

} // namespace quorvel
