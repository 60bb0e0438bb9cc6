/*
 * Measures two things separately: building a country database from text, and resolving a list of
 * calls through a store. The outcome of each lookup is kept in memory during the second
 * measurement and written to a tab-separated file afterwards, so disk output does not slow the
 * measured lookups. The times are printed only when that file has been committed.
 */
#include "Commands.h"

#include "InputFiles.h"
#include "Json.h"
#include "ScratchStore.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSaveFile>

#include <vector>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

int runBenchCty(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const auto ctyText = readUtf8Input(args[0]);
    // The call list is read only if the country file could be read, so a run reports at most one
    // unreadable input.
    const auto callText = ctyText ? readUtf8Input(args[1]) : std::nullopt;
    if (!ctyText || !callText)
        return 1;

    QElapsedTimer timer;
    timer.start();
    // This database serves the first measurement and the error message; the lookups below do not
    // use it.
    const auto database = CTYDatabase::build(*ctyText);
    const double parseSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!database) {
        printError(args[0] + u": "_s + database.error().description);
        return 1;
    }

    // The store builds its own copy from the same file and resolves through it.
    ScratchStore scratch(args[0]);
    const DXCCStore &store = scratch.store();
    const QStringList calls = nonEmptyLines(*callText);
    // Has one slot for each call at the same index, sized before the clock restarts so that the
    // loop does not grow it. A slot stays empty when its call has no entity, which keeps
    // unresolved calls apart from any real number.
    std::vector<std::optional<qint64>> ids(std::size_t(calls.size()));
    qsizetype resolved = 0;
    // Restarting leaves out the time spent on creating the store and splitting the call list.
    timer.restart();
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (const auto result = store.resolve(calls[i])) {
            ids[std::size_t(i)] = result->entity.id;
            ++resolved;
        }
    }
    const double lookupSeconds = double(timer.nsecsElapsed()) / 1e9;

    // QSaveFile writes to a temporary file and replaces the target on commit, so an existing dump
    // stays intact if the run fails before that.
    QSaveFile dump(args[2]);
    if (!dump.open(QIODevice::WriteOnly)) {
        printError(args[2] + u": "_s + dump.errorString());
        return 1;
    }
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const auto &id = ids[std::size_t(i)];
        // An unresolved call keeps its line with nothing after the tab, so the dump has the same
        // number of lines and the same order as the list.
        dump.write(calls[i].toUtf8() + '\t' + (id ? QByteArray::number(*id) : QByteArray()) + '\n');
    }
    // commit also fails if an earlier write failed, which is why the results of write are not
    // checked in the loop.
    if (!dump.commit()) {
        printError(args[2] + u": "_s + dump.errorString());
        return 1;
    }
    printLine(JsonObject()
                  .add("lookups", calls.size())
                  .add("resolved", resolved)
                  .add("parse_s", parseSeconds)
                  .add("lookup_s", lookupSeconds)
                  .add("lookups_per_s", lookupSeconds > 0 ? double(calls.size()) / lookupSeconds : 0.0)
                  .line());
    return 0;
}

} // namespace

ToolCommand benchCtyCommand()
{
    return {.name = "bench cty",
            .group = CommandGroup::bench,
            .summary = "Time building a CTY.DAT and resolving calls through it.",
            .description = "Builds the country file, resolves every call of a list through it, writes each call with "
                           "its entity number to a dump file and prints the times and the lookup rate.",
            .arguments = {{"CTY.DAT", "The country file.", ValueKind::file},
                          {"CALLS.TXT", "The calls, one a line.", ValueKind::file},
                          {"DUMP.TSV", "Where to write each call and its entity number.", ValueKind::file}},
            .examples = {"bench cty cty.dat calls.txt dump.tsv"},
            .run = runBenchCty};
}

} // namespace quorvel
