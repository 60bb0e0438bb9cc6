#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvel {

// A JSON object with one string member that may be tens of megabytes (the ADIF of a Wavelog
// page). Qt's JSON reader holds such a string twice while it reads it, and a third time when it
// is taken out; here it is decoded once, straight from the body, and only the rest of the
// document (the member's value replaced by an empty string) goes to the JSON reader.
struct LargeJsonString final {
    QByteArray rest; // the document with the member's value written as ""
    QString value;   // the member's text, decoded as the JSON reader decodes it

    // Nothing whenever the body is not plainly such an object: no object at the top, the member
    // missing, present twice, not a string, a top-level name written with escapes, or anything
    // unexpected in the member's text (a control character, an unknown escape, invalid UTF-8).
    // The caller then reads the whole body with the JSON reader, which gives the same result
    // or the exact refusal. The rest is not checked here: the JSON reader checks it.
    static std::optional<LargeJsonString> split(QByteArrayView body, QByteArrayView name);
};

} // namespace quorvel
