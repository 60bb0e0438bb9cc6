/*
 * Keeps the set of stations worked on one calendar day and mirrors it in the preferences.
 * Construction loads the stored day and entries, then expires them against the current time. Later
 * inserts expire first and write the whole set back only when it grew. Lookups build the same
 * normalised text as inserts, so both sides agree on case.
 */
#include "DailyWorkedLog.h"

#include "MatchingLogging.h"
#include "TextOrder.h"

#include "radio/TextRules.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace {

const QString kDay = QStringLiteral("day");
const QString kEntries = QStringLiteral("entries");

} // namespace

DailyWorkedLog::DailyWorkedLog(Preferences &defaults, Timestamp now, std::optional<QTimeZone> zone)
    : m_defaults(defaults), m_zone(std::move(zone))
{
    load();
    expire(now);
}

QString DailyWorkedLog::dayKey(Timestamp now, const std::optional<QTimeZone> &zone)
{
    const QDateTime local = zone ? QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(now), *zone)
                                 : QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(now), Qt::LocalTime);
    const QDate date = local.date();
    // Qt counts 1 BC as year -1; the Gregorian calendar has era 0 (BC) and era 1 (AD).
    const int year = date.year();
    // Year 2025 gives era 1 and 2025; year -1 gives era 0 and 1, so the key carries no minus sign
    // beside its separators.
    const int era = year > 0 ? 1 : 0;
    const int yearOfEra = year > 0 ? year : -year;
    return QStringLiteral("%1-%2-%3-%4").arg(era).arg(yearOfEra).arg(date.month()).arg(date.day());
}

QString DailyWorkedLog::entryText(QStringView call, QStringView band)
{
    return upperCased(call) + u'|' + lowerCased(band);
}

void DailyWorkedLog::load()
{
    const auto stored = m_defaults.dictionary(kStorageKey);
    if (!stored) {
        // A key that is present but unreadable is worth a warning; an absent one is the normal
        // empty log.
        if (m_defaults.contains(kStorageKey))
            qCWarning(lcMatching) << "Stored worked log is not a dictionary; starting empty";
        return;
    }
    // A missing or mistyped day leaves m_day empty, which equals no day key, so the expiry after
    // loading drops the entries as well.
    const QVariant day = stored->value(kDay);
    if (day.typeId() == QMetaType::QString)
        m_day = day.toString();
    const QVariant entries = stored->value(kEntries);
    if (entries.typeId() == QMetaType::QStringList) {
        const QStringList list = entries.toStringList();
        m_entries = QSet<QString>(list.begin(), list.end());
    }
}

void DailyWorkedLog::store()
{
    // A set has no fixed order; sorting makes equal sets produce the same stored list.
    QStringList sorted(m_entries.begin(), m_entries.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return codePointLess(a, b); });
    m_defaults.setDictionary(kStorageKey, {{kDay, m_day}, {kEntries, sorted}});
}

void DailyWorkedLog::expire(Timestamp now)
{
    QString today = dayKey(now, m_zone);
    // Only equality counts, so a clock or zone change that leads back to an earlier day also
    // empties the log.
    if (today == m_day)
        return;
    if (!m_entries.isEmpty())
        qCInfo(lcMatching) << "New day" << today << "- forgetting" << m_entries.size() << "worked stations of"
                           << (m_day.isEmpty() ? QStringLiteral("an unknown day") : m_day);
    m_day = std::move(today);
    m_entries.clear();
    // The new day stays in memory only until the first new entry makes store() write it.
    m_defaults.remove(kStorageKey);
}

void DailyWorkedLog::insert(QStringView call, QStringView band, Timestamp now)
{
    // Must come before the insertion: otherwise the entry would join the previous day's set and be
    // cleared with it at the next expiry.
    expire(now);
    const qsizetype before = m_entries.size();
    m_entries.insert(entryText(call, band));
    if (m_entries.size() != before)
        store();
}

bool DailyWorkedLog::contains(QStringView call, QStringView band) const
{
    // The table asks for every row every second; most evenings the log is empty for a while.
    return !m_entries.isEmpty() && m_entries.contains(entryText(call, band));
}

} // namespace quorvel
