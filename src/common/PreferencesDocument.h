#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace quorvel {

// The preferences file's text. On disk:
//   {"format": "quorvel-preferences", "version": 1, "values": {key: tagged value}}
// and each tagged value is an object with one member that names its kind ("boolean", "integer",
// "real", "text", "date", "texts", "dictionary"), because JSON alone cannot tell a date from a
// text or an integer from a real. Pure: no file work.

// The whole document for these values; the values hold only the kinds above.
QByteArray encodePreferences(const QVariantMap &values);

struct DecodedPreferences final {
    QVariantMap values;
    // Entries that did not read and were left out: whole keys, items of a list of texts, members
    // of a dictionary. A document that is not a preferences document at all counts as one.
    int dropped = 0;
    // Why the document as a whole could not be read; empty when it could.
    QString problem;
};

// Reads what reads: a value of an unknown kind, or one that does not fit its kind, is dropped
// alone, and a list or dictionary keeps its readable items and members.
DecodedPreferences decodePreferences(const QByteArray &document);

} // namespace quorvel
