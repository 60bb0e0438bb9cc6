// The body of a Wavelog server's answer to the contact export, and the ADIF page inside it.

#include "FuzzCheck.h"

#include "dxcc/ADIFImport.h"
#include "dxcc/ADIFReader.h"
#include "dxcc/LargeJsonString.h"
#include "dxcc/WavelogResponse.h"
#include "radio/TextRules.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvel;
using namespace quorvel::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The large member decoded on its own reads as the JSON reader reads it.
    if (const auto split = LargeJsonString::split(bytes(data, size), "adif")) {
        const QJsonDocument whole = QJsonDocument::fromJson(bytes(data, size).toByteArray());
        if (whole.isObject())
            FUZZ_CHECK(whole.object().value(QStringLiteral("adif")).toString() == split->value);
    }
    const auto page = WavelogResponse::read(bytes(data, size).toByteArray());
    if (!page)
        return 0;
    FUZZ_CHECK(page->count >= 0 && page->lastID >= 0);
    // A page is only taken when it holds as many record ends as it claims.
    FUZZ_CHECK(upperCased(page->adif).count(QStringLiteral("<EOR>")) == page->count);
    // What the sync does with an accepted page: read it as an import.
    qsizetype records = 0;
    const auto read = readADIFRecords(QStringView(page->adif), [&](const ADIFRecord &) { ++records; });
    if (read)
        FUZZ_CHECK(*read == records);
    const auto import = collectADIF(page->adif.toUtf8(), {230, 291});
    FUZZ_CHECK(bool(import) == bool(read));
    return 0;
}
