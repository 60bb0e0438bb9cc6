/*
 * Imports one ADIF log into a scratch store and prints the counts and the resulting sets as one
 * line of JSON. The file is read first, then imported, and the sets are queried from the store
 * only after the import has succeeded. A malformed log also gives a JSON line, but with exit
 * status 1.
 */
#include "Commands.h"

#include "InputFiles.h"
#include "Json.h"
#include "ScratchStore.h"
#include "dxcc/ADIFReader.h"

#include <QCommandLineParser>

#include <algorithm>

namespace quorvel {

namespace {

// Sorts by UTF-16 code units, so the output order is the same for equal sets: "10" comes before
// "9" and "Z" before "a".
JsonValue sortedArray(const TextSet &set)
{
    QStringList list = set.sorted();
    std::sort(list.begin(), list.end()); // QString's own order, whatever the set keeps
    JsonArray array;
    for (const QString &item : list)
        array.append(item);
    return array.value();
}

int runAdif(const QCommandLineParser &parser)
{
    // first() needs a non-empty list, so the FILE argument must be present when this runs.
    const auto utf8 = readUtf8Bytes(parser.positionalArguments().first());
    if (!utf8)
        return 1;

    ScratchStore scratch(std::nullopt);
    DXCCStore &store = scratch.store();
    const auto counts = store.importADIF(*utf8);
    if (!counts) {
        // The failed import gives no counts to print, so the bytes are read a second time with a
        // callback that just counts the records delivered before the error. This second reading
        // does not touch the store.
        qsizetype before = 0;
        readADIFRecords(*utf8, [&before](const ADIFRecord &) { ++before; });
        printLine(JsonObject().add("error", "short").add("recordsBeforeError", before).line());
        return 1;
    }
    printLine(JsonObject()
                  .add("records", counts->records)
                  .add("confirmedQSOs", counts->confirmedQSOs)
                  .add("newChecks", counts->newChecks)
                  .add("worked", sortedArray(store.worked()))
                  .add("confirmed", sortedArray(store.confirmed()))
                  .add("locators", sortedArray(store.confirmedLocators()))
                  .line());
    return 0;
}

} // namespace

ToolCommand adifCommand()
{
    return {.name = "adif",
            .group = CommandGroup::dxcc,
            .summary = "Import an ADIF log into a fresh store and print what it confirms.",
            .description = "Imports an ADIF log into a fresh DXCC store, as the DXCC window does, and prints the record "
                           "counts and the worked, confirmed and locator sets.",
            .arguments = {{"FILE", "The ADIF file, or - for standard input.", ValueKind::file}},
            .examples = {"adif wsjtx_log.adi"},
            .run = runAdif};
}

} // namespace quorvel
