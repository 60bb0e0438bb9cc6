/*
 * Turns rows of the match table into desktop notifications in German and English, and keeps them
 * from repeating. Both entry points first move on to the current day and then share one set of
 * stations already dealt with: due adds those it returns, markNotified adds its rows silently. The
 * set is emptied when the UTC day changes, so a station still listed after midnight can be
 * announced again.
 */
#include "NewOneNotices.h"

namespace quorvel {

namespace {

constexpr qint64 kMillisPerDay = 86'400'000;

// A station on a band: a notice is sent once whatever the mode.
Key idOf(const Key &key)
{
    return Key{key.call, key.band, QString()};
}

bool isTwoWay(const MatchRow &row)
{
    return row.heard && row.remote.has_value();
}

} // namespace

Bilingual NewOneNotice::summary() const
{
    if (need == Needed::newCountry)
        return {QStringLiteral("Neues DXCC: ") + entity, QStringLiteral("New DXCC: ") + entity};
    // Passing both values to one arg call replaces them in a single pass, so text in the entity's
    // name cannot be taken for a placeholder.
    return {QStringLiteral("Neues Band: %1 auf %2").arg(entity, key.band),
            QStringLiteral("New band: %1 on %2").arg(entity, key.band)};
}

Bilingual NewOneNotice::body() const
{
    Bilingual text{key.call + QStringLiteral(" hört dich"), key.call + QStringLiteral(" hears you")};
    if (theyHearYou) {
        text.de += QStringLiteral(" mit %1 dB").arg(*theyHearYou);
        text.en += QStringLiteral(" at %1 dB").arg(*theyHearYou);
    }
    text.de += QStringLiteral(" auf ") + key.band;
    text.en += QStringLiteral(" on ") + key.band;
    if (youHearThem) {
        text.de += QStringLiteral(" · du empfängst %1 dB").arg(*youHearThem);
        text.en += QStringLiteral(" · you receive %1 dB").arg(*youHearThem);
    }
    return text;
}

Bilingual NewOneNotice::gone(const QString &call)
{
    return {call + QStringLiteral(" ist nicht mehr in der Liste."), call + QStringLiteral(" is no longer listed.")};
}

void NewOneNotices::startDay(Timestamp now)
{
    const qint64 millis = millisSinceEpoch(now);
    // Rounds down for moments before 1970 too, where plain division rounds towards zero: −1 ms
    // gives (−1 − 86400000 + 1) / 86400000 = −1, not day 0.
    const qint64 day = millis >= 0 ? millis / kMillisPerDay : (millis - kMillisPerDay + 1) / kMillisPerDay;
    if (day != m_day) {
        m_day = day;
        m_sent.clear();
    }
}

QList<NewOneNotice> NewOneNotices::due(const QList<MatchRow> &rows, Timestamp now, bool newCountry, bool newBand)
{
    startDay(now);
    QList<NewOneNotice> notices;
    for (const MatchRow &row : rows) {
        const bool wanted = (row.needed == Needed::newCountry && newCountry) || (row.needed == Needed::newBand && newBand);
        if (!wanted || !isTwoWay(row) || !row.dx || !row.dx->dx)
            continue;
        const Key id = idOf(row.key);
        // Looked up only after the other tests, so a station that is not yet two-way is not used
        // up and can still be announced later the same day.
        if (m_sent.contains(id))
            continue;
        m_sent.insert(id);
        notices.append({row.key, row.dx->dx->entity.name, row.needed, row.remote->snr, row.local.snr});
    }
    return notices;
}

// Takes the rows whatever their need and whether or not they are two-way, so a row that only
// becomes a new one through changed DXCC data stays silent for the rest of the day.
void NewOneNotices::markNotified(const QList<MatchRow> &rows, Timestamp now)
{
    startDay(now);
    for (const MatchRow &row : rows)
        m_sent.insert(idOf(row.key));
}

} // namespace quorvel
