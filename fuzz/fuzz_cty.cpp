// CTY.DAT as downloaded from the country-files server (or anything that answers in its place),
// built into a database, and callsign look-ups over it. Input: the file's text. It is built on
// its own and, because a file needs hundreds of entries to count, once more followed by a filler
// record, so that the look-ups run against the input's own records.

#include "FuzzCheck.h"

#include "dxcc/CTYDatabase.h"
#include "radio/TextRules.h"

#include <QStringList>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

const QString &filler()
{
    static const QString text = [] {
        QStringList aliases;
        for (int i = 0; i < 300; ++i)
            aliases.append(QStringLiteral("QQ%1").arg(i));
        for (int i = 0; i < 101; ++i)
            aliases.append(QStringLiteral("=QQ%1Q").arg(i));
        return QStringLiteral(";Filler Land: 1: 1: EU: 0.00: 0.00: 0.0: QQ:\n    ") + aliases.join(u',')
             + QStringLiteral(";\n");
    }();
    return text;
}

QString asciiLower(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

void checkLookup(const CTYDatabase &db, const QString &call)
{
    const CTYEntry *entry = db.find(call);
    const auto copy = db.lookup(call);
    FUZZ_CHECK(entry ? copy && *copy == *entry : !copy);
    // An alias's own continent ({XX}) is taken as written, so only the record's is sure.
    if (entry)
        FUZZ_CHECK(!entry->prefix.isEmpty());
    // Calls are looked up in any case, and a hashed call <CALL> as CALL.
    FUZZ_CHECK(db.lookup(asciiLower(call)) == copy);
    FUZZ_CHECK(db.lookup(u'<' + call + u'>') == copy);
}

void checkDatabase(const CTYDatabase &db, const QString &text)
{
    for (const auto &[prefix, centre] : db.areaCenters()) {
        FUZZ_CHECK(db.areaNames().count(prefix) == 1);
        FUZZ_CHECK(std::abs(centre.latitude) <= 90 && std::abs(centre.longitude) <= 180);
    }
    // Words of the file itself make the likeliest calls and prefixes.
    int looked = 0;
    for (const QStringView word : splitWhiteSpace(text)) {
        for (const QStringView piece : word.split(u',')) {
            QStringView call = piece;
            while (!call.isEmpty() && (call.front() == u'=' || call.front() == u';'))
                call = call.sliced(1);
            if (call.isEmpty() || ++looked > 64)
                continue;
            const QString c = call.toString();
            checkLookup(db, c);
            checkLookup(db, c + QStringLiteral("/P"));
            checkLookup(db, QStringLiteral("QQ1/") + c);
            checkLookup(db, c + QStringLiteral("/MM"));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = decodeUtf8(bytes(data, size));
    if (const auto alone = CTYDatabase::build(text))
        checkDatabase(*alone, text);
    const auto withFiller = CTYDatabase::build(text + filler());
    // Whatever stands before it, a valid record after a ";" is read: damage stays local.
    FUZZ_CHECK(withFiller);
    checkDatabase(*withFiller, text);
    return 0;
}
