// ADIF documents: a log file the operator chooses (written by any logger) and the pages a
// Wavelog server sends, read record by record and collected into an import.

#include "FuzzCheck.h"

#include "dxcc/ADIFReader.h"
#include "dxcc/ADIFImport.h"
#include "dxcc/DXCCStore.h"
#include "radio/CallSign.h"
#include "radio/Maidenhead.h"

#include <QMap>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

// Entity numbers as the shipped list has them, a few of them.
const QSet<qint64> kEntityIDs{1, 6, 110, 230, 281, 291, 339};

// The record written back as ADIF, each field with the byte length of its value.
QByteArray written(const QMap<QString, QString> &fields)
{
    QByteArray out;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QByteArray value = it.value().toUtf8();
        out += '<' + it.key().toUtf8() + ':' + QByteArray::number(value.size()) + '>' + value + ' ';
    }
    return out + "<EOR>\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView document = bytes(data, size);

    QList<QMap<QString, QString>> records;
    const auto read = readADIFRecords(document, [&](const ADIFRecord &record) {
        const QMap<QString, QString> fields = record.fields();
        FUZZ_CHECK(record.isEmpty() == fields.isEmpty());
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            FUZZ_CHECK(record.contains(it.key()));
            FUZZ_CHECK(record.value(it.key()) == it.value());
            ADIFRecord::ValueBuffer buffer;
            FUZZ_CHECK(record.value(it.key(), buffer) == QStringView(it.value()));
            FUZZ_CHECK(record.hasValue(it.key(), it.value()));
        }
        records.append(fields);
    });
    if (read)
        FUZZ_CHECK(*read == records.size());

    // Each record written back reads as itself: the values were decoded, trimmed and upper-cased
    // once, and doing it again changes nothing.
    for (const auto &fields : std::as_const(records)) {
        const QByteArray again = written(fields);
        QList<QMap<QString, QString>> reread;
        const auto count = readADIFRecords(QByteArrayView(again), [&](const ADIFRecord &r) { reread.append(r.fields()); });
        FUZZ_CHECK(count && *count == 1 && reread.size() == 1 && reread[0] == fields);
    }

    // A valid UTF-8 text reads the same as its bytes.
    if (document.isValidUtf8()) {
        qsizetype fromText = 0;
        const auto asText = readADIFRecords(QString::fromUtf8(document), [&](const ADIFRecord &) { ++fromText; });
        FUZZ_CHECK(bool(asText) == bool(read) && fromText == records.size());
    }

    // What an import takes from the document: all or nothing.
    const auto import = collectADIF(document, kEntityIDs);
    FUZZ_CHECK(bool(import) == bool(read));
    if (!import)
        return 0;
    FUZZ_CHECK(import->counts.records == *read && import->counts.confirmedQSOs <= *read);
    FUZZ_CHECK(import->confirmed.size() <= import->counts.confirmedQSOs);
    for (const QString &pair : import->worked) {
        const auto parts = pair.split(u'|');
        FUZZ_CHECK(parts.size() == 2 && validCall(parts[0]) && DXCCStore::knownBandIndex(parts[1]) >= 0);
    }
    for (const QString &pair : import->confirmed) {
        const auto parts = pair.split(u'|');
        FUZZ_CHECK(parts.size() == 2 && kEntityIDs.contains(parts[0].toLongLong())
                   && QString::number(parts[0].toLongLong()) == parts[0] && DXCCStore::knownBand(parts[1]) == parts[1]);
    }
    for (const QString &square : import->locators)
        FUZZ_CHECK(hasGridShape(square));
    return 0;
}
