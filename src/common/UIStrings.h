#pragma once

#include <QHash>
#include <QString>

namespace quorvel {

class Preferences;

// The interface language and the fixed German–English table. German is the key language:
// static texts are written in German and translated through the table when shown.
namespace UIStrings {

// True when the interface is English. Read on first use from the language preference of the
// attached store: exactly "en" means English, anything else German.
bool english();
// The store english() reads from on first use (the application's store; none in tools).
void attach(const Preferences *preferences);
// Changes the language for the rest of the run (without writing).
void setEnglish(bool english);
// The operator's language switch: changes the language and keeps the choice in the store.
void chooseEnglish(Preferences &preferences, bool english);

// The English form of a German text from the table when the interface is English; otherwise,
// and for texts the table does not hold, the text itself.
QString text(const QString &german);
// The table's English form of a German text, whatever the interface language; the text itself
// when the table has no pair.
QString englishOf(const QString &german);
// The 62 fixed pairs, German key to English.
const QHash<QString, QString> &translations();

// The three texts that name the operator's machine, in German (the table holds their English
// forms): "this Mac" in a macOS build, "this computer" in the others.
QString thisMachineOnly();        // the first receive mode
QString destinationPortHere();    // the label of the forwarding port
QString interfaceAddressTip();    // the tool tip of the multicast interface field

} // namespace UIStrings

// Chooses between two forms written side by side.
inline QString dxText(const QString &de, const QString &en)
{
    return UIStrings::english() ? en : de;
}

// A text built at run time, kept in both languages and shown in the current one.
struct Bilingual final {
    QString de;
    QString en;

    // A German text with its English form from the table (or itself when the table has none).
    static Bilingual fromGerman(const QString &de) { return {de, UIStrings::englishOf(de)}; }
    QString shown() const { return dxText(de, en); }
    friend bool operator==(const Bilingual &, const Bilingual &) = default;
};

// A count and what is counted, in both languages: the singular form for exactly one, the
// plural for every other number. counted(1, {"Station", "station"}, {"Stationen", "stations"})
// gives "1 Station" / "1 station"; the forms may carry the rest of the phrase when its verb
// follows the number ("Station hört dich" / "Stationen hören dich").
Bilingual counted(qint64 count, const Bilingual &one, const Bilingual &many);

} // namespace quorvel
