#pragma once

#include "common/Preferences.h"
#include "radio/Time.h"

#include <QSet>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

namespace quorvel {

// The stations worked today, per band, so that the match table greys them for the rest of
// the local calendar day. Kept in the preferences under "dailyWorkedLog" as
// {"day": day key, "entries": ["DL1ABC|20m", ...] sorted}, so it survives restarts; a log of an
// earlier day is dropped, from memory and from the preferences, at the first expiry that sees
// a new day. Owned by the application beside the preferences it writes to (which must outlive
// it); filled through rememberLoggedQSO, expired by the table refresh every second. Main thread
// only.
class DailyWorkedLog final {
public:
    static inline const QString kStorageKey = QStringLiteral("dailyWorkedLog");

    // Loads the stored log and expires it at now. zone: the time zone whose calendar day
    // counts; none follows the system's zone as it is at each expiry.
    DailyWorkedLog(Preferences &defaults, Timestamp now, std::optional<QTimeZone> zone = std::nullopt);

    // Starts a new, empty day when now falls on another day than the entries.
    void expire(Timestamp now);
    // Adds a worked station; writes the preferences only when the entry is new.
    void insert(QStringView call, QStringView band, Timestamp now);
    // Case-insensitive in call and band; does not expire.
    bool contains(QStringView call, QStringView band) const;

    // The day key of the entries; empty before the first expiry.
    const QString &day() const { return m_day; }
    const QSet<QString> &entries() const { return m_entries; }

    // Era, year, month and day of the Gregorian calendar without leading zeros: the 14th of
    // March 2025 is 1-2025-3-14.
    static QString dayKey(Timestamp now, const std::optional<QTimeZone> &zone);
    // The call upper-cased and the band lower-cased, joined by "|": DL1ABC|20m.
    static QString entryText(QStringView call, QStringView band);

private:
    void load();
    void store();

    Preferences &m_defaults;
    std::optional<QTimeZone> m_zone;
    QString m_day;
    QSet<QString> m_entries;
};

} // namespace quorvel
