#pragma once

#include "MatchRow.h"
#include "common/UIStrings.h"
#include "matching/Key.h"
#include "radio/Time.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

// A desktop notification that a two-way match is a new one: a new DXCC entity, or an entity
// new on this band.
struct NewOneNotice final {
    Key key;
    QString entity;                  // the entity's name
    Needed need = Needed::newCountry;
    std::optional<int> theyHearYou;  // the SNR of its reception report, dB
    std::optional<int> youHearThem;  // the SNR of our decode, dB

    // "Neues DXCC: Japan" / "New DXCC: Japan"; for a new band "Neues Band: Japan auf 20m".
    Bilingual summary() const;
    // "JA1ABC hört dich mit -12 dB auf 20m · du empfängst -5 dB" / "JA1ABC hears you at -12 dB
    // on 20m · you receive -5 dB"; a part without its SNR is left out.
    Bilingual body() const;
    // "JA1ABC ist nicht mehr in der Liste." / "JA1ABC is no longer listed.": acting on a
    // notification whose station has gone from the table.
    static Bilingual gone(const QString &call);
};

// Decides which rows of the table deserve a notification: two-way matches (decoded by us and
// reported within the report age) of a new country, or of a new band when asked, once per
// station, band and UTC day.
class NewOneNotices final {
public:
    QList<NewOneNotice> due(const QList<MatchRow> &rows, Timestamp now, bool newCountry, bool newBand);
    // Counts the rows as notified without a notification: they were listed before the DXCC
    // data changed under them, as the alert sound does.
    void markNotified(const QList<MatchRow> &rows, Timestamp now);

private:
    void startDay(Timestamp now);

    qint64 m_day = -1;     // days since the epoch, UTC
    QSet<Key> m_sent;      // the calls and bands of this day (the mode left empty)
};

} // namespace quorvel
