// PSK Reporter reception reports: the payload bytes of a PUBLISH from the public feed, read and
// judged for the own call.

#include "FuzzCheck.h"

#include "feed/SpotIntake.h"
#include "radio/CallSign.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

const QString kOwnCall = QStringLiteral("G6EES");
const Timestamp kNow = timestampFromSeconds(1786544894 + 90);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView payload = bytes(data, size);

    // The single pass and Qt's parser must agree on every payload: the fast path is only a
    // shortcut, never a second opinion.
    const auto fields = readSpotPayload(payload);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    const bool isObject = error.error == QJsonParseError::NoError && document.isObject();
    FUZZ_CHECK(fields.has_value() == isObject);
    if (isObject)
        FUZZ_CHECK(*fields == spotFields(document.object()));
    if (const auto plain = scanPlainSpot(payload))
        FUZZ_CHECK(plain == fields);

    const auto spot = intakeSpot(payload, kOwnCall, kNow);
    if (spot) {
        FUZZ_CHECK(fields && fields->sc && fields->rc);
        FUZZ_CHECK(validCall(spot->key.call) && !spot->key.band.isEmpty() && !spot->key.mode.isEmpty());
        FUZZ_CHECK(spot->report.time >= kNow - std::chrono::seconds(600)
                   && spot->report.time <= kNow + std::chrono::seconds(5));
    }
    return 0;
}
