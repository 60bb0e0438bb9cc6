#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace quorvel {

// The band and mode each WSJT-X session (sender address and instance id) is on, from its Status
// messages: a decode carries neither, so it takes its session's. Shared by the datagram
// pipeline and quorvel-tool's datagram listing.
class SessionBands final {
public:
    // A shack runs a few WSJT-X instances; a sender that makes up a new instance id with every
    // Status (a broken or hostile one) must not grow the table without end. Beyond this many,
    // the session heard from longest ago is forgotten.
    static constexpr qsizetype kMaxSessions = 64;

    // Files a Status of the session; true when it moved to another band or mode, which makes
    // its earlier decodes stale. A dial frequency of 0 (JTDX, for a moment after it is asked to
    // call a station) says nothing about the band: the session keeps the one it had. A real
    // frequency outside the band plan (a transverter) leaves it without a band. While a manual
    // band is chosen, only a change of mode counts.
    bool file(const QString &session, quint64 frequency, const QString &mode, bool manualBand);
    // The session's band, or none before its first Status with a frequency in the band plan.
    std::optional<QString> band(const QString &session) const;
    qsizetype size() const { return m_sessions.size(); }
    void clear();

private:
    struct Session {
        std::optional<QString> band;
        QString mode; // as sent in Status
        quint64 filed = 0; // the number of the Status that last filed it
    };
    QHash<QString, Session> m_sessions;
    quint64 m_filings = 0;
};

} // namespace quorvel
