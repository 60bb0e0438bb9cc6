/*
 * Resolves calls through a country file and prints one line of JSON for each, or prints the sizes
 * of the database's maps. The file is first built on its own, which supplies the error message and
 * the statistics. Resolving then goes through a scratch store created from the same --file choice,
 * because entities and provisional areas come from the store and not from the bare database. Calls
 * come from the arguments or, without any, from standard input.
 */
#include "Commands.h"

#include "InputFiles.h"
#include "Json.h"
#include "ScratchStore.h"

#include <QCommandLineParser>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Combines three separate lookups: the raw country file entry, the resolved entity and the
// provisional area. Each can come back empty without affecting the others, so a call may show a
// prefix but no entity. The keys are present in any case, with a default JsonValue where nothing
// was found.
JsonObject describeCall(const DXCCStore &store, const QString &call)
{
    // The pointer refers to data of the store's database, so it is used only within this call. It
    // is null both without a database and without a match.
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
    auto database = CTYDatabase::build(*text);
    if (!database) {
        printError(path + u": "_s + database.error().description);
        return std::nullopt;
    }
    // Moves the database out of the local result, so its maps are not copied on return.
    return std::move(*database);
}

int runCty(const QCommandLineParser &parser)
{
    // Stays empty when --file is not given. The reader below then falls back to the bundled path,
    // while the store receives the empty value and makes its own choice.
    const std::optional<QString> file = parser.isSet("file") ? std::optional(parser.value("file")) : std::nullopt;
    // Runs before any call is read, so an unusable country file ends the command without waiting
    // for standard input.
    const auto database = readCountryFile(file.value_or(DXCCSources().bundledCty));
    if (!database)
        return 1;

    // Statistics take precedence: calls given along with --stats are ignored, and standard input
    // is not read.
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

    QStringList calls = parser.positionalArguments();
    if (calls.isEmpty()) {
        // Standard input is read to its end before the first call is resolved, so no output
        // appears while lines are still being typed.
        const auto input = readUtf8Input(u"-"_s);
        if (!input)
            return 1;
        calls = nonEmptyLines(*input);
    }
    // One store serves all the calls, so the country file is not loaded again for each of them.
    ScratchStore scratch(file);
    // as_const keeps the range loop from detaching the shared list, which would copy it.
    for (const QString &call : std::as_const(calls))
        printLine(describeCall(scratch.store(), call).line());
    return 0;
}

} // namespace

ToolCommand ctyCommand()
{
    return {.name = "cty",
            .group = CommandGroup::dxcc,
            .summary = "Resolve calls to their DXCC entities through a CTY.DAT.",
            .description = "Resolves calls through the built-in or a given CTY.DAT country file and prints each call's "
                           "prefix, continent and DXCC entity; without calls, reads them one a line from standard input.",
            .arguments = {{"CALL", "A callsign to resolve.", ValueKind::text, true, true}},
            .options = {{"file", "PATH", "A CTY.DAT file in place of the built-in one.", {}, "the built-in file", false,
                         ValueKind::file},
                        {"stats", {}, "Print the sizes of the database's maps and its version instead."}},
            .examples = {"cty DL1ABC VK9XX", "cty --file cty.dat --stats"},
            .run = runCty};
}

} // namespace quorvel
