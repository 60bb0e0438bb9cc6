/*
 * Runs the four commands that work on country files and ADIF logs: resolving calls, importing a
 * log, and a timing run for each. Input is read and checked as UTF-8 first, then handed to a
 * DXCCStore that lives in a temporary folder, so a run starts without earlier preferences or log
 * data. Results leave as JSON lines on standard output and mistakes as text on standard error,
 * with exit code 1. The run functions are private here and are reached through the table that
 * dxccCommands() returns.
 */
#include "Commands.h"

#include "Json.h"
#include "common/Clock.h"
#include "common/Preferences.h"
#include "dxcc/ADIFReader.h"
#include "dxcc/DXCCStore.h"
#include "radio/TextRules.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// A DXCC store as on a first start: empty preferences and data folder in a temporary place,
// the shipped entity list, and the shipped CTY.DAT unless another file is named.
class ScratchStore final {
public:
    // The path of the preferences file and of the data folder both come from m_dir, so the
    // temporary folder has to exist before the other two members are built.
    explicit ScratchStore(const std::optional<QString> &ctyFile)
        : m_preferences(m_dir.path() + u"/preferences.json"_s),
          m_store(m_preferences, m_dir.path() + u"/data"_s, SystemClock::instance(), sources(ctyFile))
    {
    }

    // The reference is valid only as long as the ScratchStore, so callers keep the scratch object
    // as a local for the whole run.
    DXCCStore &store() { return m_store; }

private:
    // Static because it runs while the members are still being initialised and must not touch
    // them. Without a file the default bundledCty of DXCCSources stays in place.
    static DXCCSources sources(const std::optional<QString> &ctyFile)
    {
        DXCCSources sources;
        if (ctyFile)
            sources.bundledCty = *ctyFile;
        return sources;
    }

    // The order of these three members matters. They are built from top to bottom, each using the
    // one before, and destroyed in reverse, so the store and the preferences are gone before
    // QTemporaryDir removes the folder beneath them.
    QTemporaryDir m_dir;
    Preferences m_preferences;
    DXCCStore m_store;
};

// The whole file, or standard input for "-"; prints why when it cannot be read.
std::optional<QByteArray> readInput(const QString &path)
{
    QFile file;
    // The comma expression sets the name and then yields the result of open(), which lets both
    // ways of opening share one check. Standard input is opened from its C handle and has no file
    // name, so messages use path instead.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        printError(path + u": "_s + file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// The file's bytes when they are UTF-8 text, as the DXCC window reads an ADIF file.
std::optional<QByteArray> readUtf8Bytes(const QString &path)
{
    auto bytes = readInput(path);
    // A failed read has already printed its reason and passes through as an empty optional,
    // without a second message. An empty file counts as valid text.
    if (bytes && !QByteArrayView(*bytes).isValidUtf8()) {
        printError(path + u": not UTF-8 text"_s);
        return std::nullopt;
    }
    return bytes;
}

// Decoding comes after the check because QString::fromUtf8 replaces bad bytes silently. A broken
// file is thus refused instead of yielding altered calls.
std::optional<QString> readUtf8Input(const QString &path)
{
    const auto bytes = readUtf8Bytes(path);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

// Splits and trims on views of the text and copies only the lines it keeps, so the list does not
// depend on the text afterwards. For example, " DL1ABC ", an empty line and "VK9XX" give two
// entries, in their original order.
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = trimmedView(line);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

// Gives the set a fixed order, so that two runs over the same log can be compared as text. An
// empty set becomes an empty array, not null.
JsonValue sortedArray(const TextSet &set)
{
    QStringList list = set.sorted();
    std::sort(list.begin(), list.end()); // QString's own order, whatever the set keeps
    JsonArray array;
    for (const QString &item : list)
        array.append(item);
    return array.value();
}

// Puts two separate lookups side by side: prefix and continent come from the country file's own
// entry, the entity from the store's resolve(). Either can be missing without the other being
// dropped. The keys are present in each line, with null for what was not found.
JsonObject describeCall(const DXCCStore &store, const QString &call)
{
    // The store may have no database, so the pointer is tested before find() is called. Both
    // cases, no database and no match, end as a null entry.
    const CTYEntry *entry = store.database() ? store.database()->find(call) : nullptr;
    JsonValue entity;
    if (const auto result = store.resolve(call)) {
        entity = JsonObject()
                     .add("id", result->entity.id)
                     .add("name", result->entity.name)
                     .add("prefix", result->entity.prefix)
                     .add("continent", result->entity.continent)
                     .value();
    }
    // Stays null unless the store names a provisional area for the call.
    JsonValue provisional;
    if (const auto area = store.provisionalArea(call))
        provisional = JsonObject().add("prefix", area->prefix).add("name", area->name).add("continent", area->continent).value();
    return JsonObject()
        .add("call", call)
        .add("prefix", entry ? JsonValue(entry->prefix) : JsonValue())
        .add("continent", entry ? JsonValue(entry->continent) : JsonValue())
        .add("entity", entity)
        .add("provisional", provisional);
}

// The country file named by --file (or the shipped one), built; prints why it is unusable.
std::optional<CTYDatabase> readCountryFile(const QString &path)
{
    const auto text = readUtf8Input(path);
    if (!text)
        return std::nullopt;
    // The build can fail on text that was read without trouble, so its error is printed with the
    // path, as a read error is. The caller only has to return 1.
    auto database = CTYDatabase::build(*text);
    if (!database) {
        printError(path + u": "_s + database.error().description);
        return std::nullopt;
    }
    // Moves the database out of the result, which spares a copy of its maps.
    return std::move(*database);
}

int runCty(const QCommandLineParser &parser)
{
    const std::optional<QString> file = parser.isSet("file") ? std::optional(parser.value("file")) : std::nullopt;
    // Building the file here makes an unusable one end the command before any call is read. The
    // database itself serves only --stats, since the calls below go through a store that loads the
    // file again.
    const auto database = readCountryFile(file.value_or(DXCCSources().bundledCty));
    if (!database)
        return 1;

    if (parser.isSet("stats")) {
        printLine(JsonObject()
                      .add("exact", database->exact().size())
                      .add("prefixes", database->prefixes().size())
                      .add("areaNames", database->areaNames().size())
                      .add("areaCenters", database->areaCenters().size())
                      .add("version", database->version())
                      .line());
        return 0;
    }

    // Calls on the command line take precedence, and standard input is read only when there are
    // none. Input without a call prints nothing and still returns 0.
    QStringList calls = parser.positionalArguments();
    if (calls.isEmpty()) {
        const auto input = readUtf8Input(u"-"_s);
        if (!input)
            return 1;
        calls = nonEmptyLines(*input);
    }
    // One store serves the whole list, so the country file is loaded once and not for each call.
    ScratchStore scratch(file);
    for (const QString &call : std::as_const(calls))
        printLine(describeCall(scratch.store(), call).line());
    return 0;
}

int runAdif(const QCommandLineParser &parser)
{
    // first() needs at least one positional argument, so FILE must stay a required argument in the
    // table below.
    const auto utf8 = readUtf8Bytes(parser.positionalArguments().first());
    if (!utf8)
        return 1;

    ScratchStore scratch(std::nullopt);
    DXCCStore &store = scratch.store();
    const auto counts = store.importADIF(*utf8);
    if (!counts) {
        // A failed import gives no counts. The bytes are therefore read a second time, only to
        // count the records handed to the callback. The result goes to standard output as JSON
        // like a success, and the exit code tells the two apart.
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

int runBenchAdif(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const auto utf8 = readUtf8Bytes(args[0]);
    if (!utf8)
        return 1;
    // Set up before the timer starts, so that loading the country file does not count towards the
    // import time.
    ScratchStore scratch(std::nullopt);

    QElapsedTimer timer;
    timer.start();
    const auto counts = scratch.store().importADIF(*utf8);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!counts) {
        printError(args[0] + u": malformed ADIF"_s);
        return 1;
    }
    // The rate is in millions of bytes per second: 30,000,000 bytes in 1.5 s give 30 / 1.5 = 20. A
    // measured time of zero gives 0 instead of a division by zero.
    printLine(JsonObject()
                  .add("records", counts->records)
                  .add("parse_s", seconds)
                  .add("parse_MBps", seconds > 0 ? double(utf8->size()) / 1e6 / seconds : 0.0)
                  .line());
    return 0;
}

int runBenchCty(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const auto ctyText = readUtf8Input(args[0]);
    // The list of calls is read only if the country file could be read, so a run prints one reason
    // at most here.
    const auto callText = ctyText ? readUtf8Input(args[1]) : std::nullopt;
    if (!ctyText || !callText)
        return 1;

    // Both files are in memory by now, so the time covers the build alone and no disk access.
    QElapsedTimer timer;
    timer.start();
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
    // Sized in full beforehand so that the timed loop never grows the vector. Entry i belongs to
    // calls[i], and an unresolved call leaves its entry empty.
    std::vector<std::optional<qint64>> ids(std::size_t(calls.size()));
    qsizetype resolved = 0;
    timer.restart();
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (const auto result = store.resolve(calls[i])) {
            ids[std::size_t(i)] = result->entity.id;
            ++resolved;
        }
    }
    const double lookupSeconds = double(timer.nsecsElapsed()) / 1e9;

    // Opened after the lookup time is taken, so writing is not measured. QSaveFile writes to a
    // temporary file and puts it in place at commit(), so a run that fails leaves an earlier dump
    // as it was.
    QSaveFile dump(args[2]);
    if (!dump.open(QIODevice::WriteOnly)) {
        printError(args[2] + u": "_s + dump.errorString());
        return 1;
    }
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const auto &id = ids[std::size_t(i)];
        // An unresolved call keeps its line, with nothing after the tab, so the dump has one line
        // for each call in the order of the list. An id of 230 would give the call, a tab and 230.
        dump.write(calls[i].toUtf8() + '\t' + (id ? QByteArray::number(*id) : QByteArray()) + '\n');
    }
    // The single writes are not checked because commit() also fails when one of them went wrong.
    if (!dump.commit()) {
        printError(args[2] + u": "_s + dump.errorString());
        return 1;
    }
    // Lookups counts unresolved calls too, as they cost time as well: 1,000 calls in 0.5 s give
    // 2,000 per second, however many were resolved.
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

// The run functions take positional arguments by index, so the order of .arguments has to match
// them: runBenchCty reads the country file at 0, the calls at 1 and the dump at 2. The option
// names must likewise equal those passed to isSet() and value().
QList<ToolCommand> dxccCommands()
{
    return {
        {.name = "cty",
         .group = CommandGroup::dxcc,
         .summary = "Resolve calls to their DXCC entities through a CTY.DAT.",
         .description = "Resolves calls through the built-in or a given CTY.DAT country file and prints each call's "
                        "prefix, continent and DXCC entity; without calls, reads them one a line from standard input.",
         .arguments = {{"CALL", "A callsign to resolve.", ValueKind::text, true, true}},
         .options = {{"file", "PATH", "A CTY.DAT file in place of the built-in one.", {}, "the built-in file", false,
                      ValueKind::file},
                     {"stats", {}, "Print the sizes of the database's maps and its version instead."}},
         .examples = {"cty DL1ABC VK9XX", "cty --file cty.dat --stats"},
         .run = runCty},
        {.name = "adif",
         .group = CommandGroup::dxcc,
         .summary = "Import an ADIF log into a fresh store and print what it confirms.",
         .description = "Imports an ADIF log into a fresh DXCC store, as the DXCC window does, and prints the record "
                        "counts and the worked, confirmed and locator sets.",
         .arguments = {{"FILE", "The ADIF file, or - for standard input.", ValueKind::file}},
         .examples = {"adif wsjtx_log.adi"},
         .run = runAdif},
        {.name = "bench adif",
         .group = CommandGroup::bench,
         .summary = "Time the import of an ADIF file.",
         .description = "Imports an ADIF file into a fresh store and prints the record count and the reading rate.",
         .arguments = {{"FILE", "The ADIF file.", ValueKind::file}},
         .examples = {"bench adif big-log.adi"},
         .run = runBenchAdif},
        {.name = "bench cty",
         .group = CommandGroup::bench,
         .summary = "Time building a CTY.DAT and resolving calls through it.",
         .description = "Builds the country file, resolves every call of a list through it, writes each call with "
                        "its entity number to a dump file and prints the times and the lookup rate.",
         .arguments = {{"CTY.DAT", "The country file.", ValueKind::file},
                       {"CALLS.TXT", "The calls, one a line.", ValueKind::file},
                       {"DUMP.TSV", "Where to write each call and its entity number.", ValueKind::file}},
         .examples = {"bench cty cty.dat calls.txt dump.tsv"},
         .run = runBenchCty},
    };
}

} // namespace quorvel
