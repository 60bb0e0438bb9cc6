/*
 * Times a single import of an ADIF file into a scratch store and prints the record count, the
 * seconds and the rate. An unreadable or malformed file ends the run with status 1 and no result
 * line.
 */
#include "Commands.h"

#include "InputFiles.h"
#include "Json.h"
#include "ScratchStore.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

int runBenchAdif(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const auto utf8 = readUtf8Bytes(args[0]);
    if (!utf8)
        return 1;
    ScratchStore scratch(std::nullopt);

    // Started after the file is in memory and the store exists, so neither adds to the measured
    // time.
    QElapsedTimer timer;
    timer.start();
    const auto counts = scratch.store().importADIF(*utf8);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!counts) {
        printError(args[0] + u": malformed ADIF"_s);
        return 1;
    }
    // The rate counts a megabyte as 1,000,000 bytes: 50,000,000 bytes in 0.5 seconds give 100. A
    // measured time of zero prints 0 instead of dividing by it.
    printLine(JsonObject()
                  .add("records", counts->records)
                  .add("parse_s", seconds)
                  .add("parse_MBps", seconds > 0 ? double(utf8->size()) / 1e6 / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace

ToolCommand benchAdifCommand()
{
    return {.name = "bench adif",
            .group = CommandGroup::bench,
            .summary = "Time the import of an ADIF file.",
            .description = "Imports an ADIF file into a fresh store and prints the record count and the reading rate.",
            .arguments = {{"FILE", "The ADIF file.", ValueKind::file}},
            .examples = {"bench adif big-log.adi"},
            .run = runBenchAdif};
}

} // namespace quorvel
