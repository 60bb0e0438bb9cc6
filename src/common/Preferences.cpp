/*
 * Keeps the settings as a typed map in memory and lets the file follow it. The constructor loads
 * and decodes the file once; after that, reads look only in the map. A setter goes through put()
 * to changed(), which counts a generation and leads, by timer or at once, to handToWriter(). The
 * writer's result comes back to saveFinished() with its generation, and flush() compares
 * generations to decide whether the calling thread must still write. Once load() has cleared
 * m_writable, changes live in memory only and the file stays as it was.
 */
#include "Preferences.h"

#include "AtomicFile.h"
#include "PreferencesDocument.h"
#include "PreferencesWriter.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <thread>

namespace quorvel {

Q_LOGGING_CATEGORY(lcPreferences, "quorvel.common.preferences")

namespace {

// Changes this close together become one write: a Start stores seven keys, an ADIF import a few.
constexpr auto kCoalesce = std::chrono::milliseconds(100);
// A file that cannot be opened is tried again this often before the store gives up on it: a
// backup tool or a slow network home folder may hold it for a moment.
constexpr int kOpenAttempts = 5;
// The first attempt is immediate and a wait precedes each of the other four, so a file that stays
// locked holds up the constructor for about 400 ms.
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(100);

QVariant dateVariant(Timestamp t)
{
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(t), Qt::UTC);
}

// Compares the exact stored type, without QVariant's conversions: the text "1" is not an integer,
// and the integer 1 is not a boolean.
bool isKind(const QVariant &v, QMetaType::Type type)
{
    return v.typeId() == type;
}

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

Preferences::Preferences(QString file) : m_file(std::move(file))
{
    load();
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kCoalesce);
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_mainThread, [this] { handToWriter(); });
}

// flush() comes first so that pending changes reach the file. The writer is then destroyed while
// m_mainThread still exists, because its callback posts to that object. A save that fails or
// recovers here still calls onSaveStatus, so whatever that handler uses must outlive the store.
Preferences::~Preferences()
{
    flush();
    m_writer.reset();
}

QString Preferences::standardFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

Bilingual Preferences::saveFailedText(const QString &reason)
{
    return {QStringLiteral("Einstellungen nicht gespeichert: %1. Neuer Versuch bei der nächsten Änderung.").arg(reason),
            QStringLiteral("Settings not saved: %1. Retrying with the next change.").arg(reason)};
}

// Ends in one of four states: no file yet (empty map, writable), a clean read, a partial read with
// the original copied aside, or not writable. It fills the map directly, not through put(), so
// loading counts no generation and causes no save.
void Preferences::load()
{
    QFile file(m_file);
    if (!file.exists())
        return;

    bool opened = file.open(QIODevice::ReadOnly);
    for (int attempt = 1; !opened && attempt < kOpenAttempts; ++attempt) {
        std::this_thread::sleep_for(kOpenRetryDelay);
        opened = file.open(QIODevice::ReadOnly);
    }
    const QByteArray content = opened ? file.readAll() : QByteArray();
    // A read error after a successful open is treated like a failed open. Otherwise the bytes that
    // did arrive would pass for a damaged file, and only a truncated copy would be kept before the
    // next save replaced it.
    if (!opened || file.error() != QFileDevice::NoError) {
        // The settings are still in that file: never overwrite it with defaults.
        const QString reason = file.errorString();
        m_writable = false;
        m_saveError = QStringLiteral("the file could not be read at start: ") + reason;
        m_loadNotice = {QStringLiteral("Einstellungsdatei %1 kann nicht gelesen werden (%2): es gelten die Standardwerte, "
                                       "und Änderungen werden bis zum nächsten Start nicht gespeichert.")
                            .arg(displayPath(m_file), reason),
                        QStringLiteral("Cannot read the settings file %1 (%2): defaults apply, and changes are not saved "
                                       "until the next start.")
                            .arg(displayPath(m_file), reason)};
        qCCritical(lcPreferences) << "Preferences file" << m_file << "could not be read:" << reason
                                  << "- starting with defaults and leaving the file alone";
        return;
    }
    file.close();

    DecodedPreferences decoded = decodePreferences(content);
    // The readable values are taken over before the copy is attempted, so they stay in use even
    // when it cannot be made.
    m_values = std::move(decoded.values);
    if (decoded.dropped == 0)
        return;

    // Keep the original as it was read, beside the file, before the next save replaces it.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_file + QStringLiteral(".unreadable-") + stamp;
    // Two damaged loads within the same second would give the same name. The loop then tries the
    // endings -2, -3 and so on until one is free, so that an earlier copy is not replaced.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_file + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (const QString reason = writeFileAtomically(aside, content); !reason.isEmpty()) {
        m_writable = false;
        m_saveError = QStringLiteral("no copy of the damaged file could be kept: ") + reason;
        m_loadNotice = {QStringLiteral("Einstellungsdatei teilweise unlesbar, und die Kopie %1 ließ sich nicht anlegen (%2): "
                                       "Änderungen werden bis zum nächsten Start nicht gespeichert.")
                            .arg(displayPath(aside), reason),
                        QStringLiteral("Settings file partly unreadable, and the copy %1 could not be made (%2): changes "
                                       "are not saved until the next start.")
                            .arg(displayPath(aside), reason)};
        qCCritical(lcPreferences) << "Preferences file" << m_file << "partly unreadable and no copy could be made:"
                                  << reason;
        return;
    }
    m_setAsideFile = aside;
    // A problem means the whole document was refused and the map is empty. Without one, only
    // single entries are missing, and the notice gives their number.
    if (!decoded.problem.isEmpty()) {
        m_loadNotice = {QStringLiteral("Einstellungsdatei unlesbar (%1), es gelten die Standardwerte. Die ursprüngliche "
                                       "Datei bleibt als %2 erhalten.")
                            .arg(decoded.problem, displayPath(aside)),
                        QStringLiteral("Settings file unreadable (%1); defaults apply. The original file is kept as %2.")
                            .arg(decoded.problem, displayPath(aside))};
    } else {
        const Bilingual dropped =
            counted(decoded.dropped, {QStringLiteral("unlesbarer Eintrag"), QStringLiteral("unreadable entry")},
                    {QStringLiteral("unlesbare Einträge"), QStringLiteral("unreadable entries")});
        const QString &droppedDe = dropped.de;
        const QString &droppedEn = dropped.en;
        m_loadNotice = {QStringLiteral("Einstellungen: %1 verworfen, alle anderen übernommen. Die ursprüngliche Datei "
                                       "bleibt als %2 erhalten.")
                            .arg(droppedDe, displayPath(aside)),
                        QStringLiteral("Settings: %1 dropped, all others kept. The original file is kept as %2.")
                            .arg(droppedEn, displayPath(aside))};
    }
    qCWarning(lcPreferences) << "Preferences file" << m_file << ":" << decoded.dropped << "entries unreadable"
                             << decoded.problem << "- kept the rest; the original is at" << aside;
}

std::optional<QString> Preferences::text(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QString))
        return std::nullopt;
    return it->toString();
}

bool Preferences::boolean(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.cend() && isKind(*it, QMetaType::Bool) && it->toBool();
}

qint64 Preferences::integer(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.cend() && isKind(*it, QMetaType::LongLong) ? it->toLongLong() : 0;
}

// Returns the entry in the kind it was stored as, which is also how a number from setReal() is
// read back.
std::optional<QVariant> Preferences::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

std::optional<Timestamp> Preferences::date(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QDateTime))
        return std::nullopt;
    return timestampFromMillis(it->toDateTime().toMSecsSinceEpoch());
}

std::optional<QStringList> Preferences::texts(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QStringList))
        return std::nullopt;
    return it->toStringList();
}

std::optional<QVariantMap> Preferences::dictionary(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QVariantMap))
        return std::nullopt;
    return it->toMap();
}

void Preferences::setText(const QString &key, const QString &value) { put(key, QVariant(value)); }
void Preferences::setBoolean(const QString &key, bool value) { put(key, QVariant(value)); }
void Preferences::setInteger(const QString &key, qint64 value) { put(key, QVariant(value)); }
void Preferences::setReal(const QString &key, double value)
{
    // JSON has no infinity or NaN; storing one would make the whole file unreadable.
    if (!std::isfinite(value)) {
        qCWarning(lcPreferences) << "Not storing the non-finite number" << value << "under" << key;
        return;
    }
    put(key, QVariant(value));
}
void Preferences::setDate(const QString &key, Timestamp value) { put(key, dateVariant(value)); }
void Preferences::setTexts(const QString &key, const QStringList &value) { put(key, QVariant(value)); }

void Preferences::setDictionary(const QString &key, const QVariantMap &value)
{
    // Normalise members to the kinds the file can hold, so a value reads back as written.
    QVariantMap normalised;
    for (auto it = value.begin(); it != value.end(); ++it) {
        QVariant member = it.value();
        // Integers are widened because the encoder knows a single integer kind: an int 7 becomes
        // the LongLong 7. A continue in this switch moves on to the next member and so skips the
        // insert below, while a break keeps the member. Unsigned 64-bit numbers are not listed, so
        // they are dropped with a warning.
        switch (member.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
            member = QVariant(member.toLongLong());
            break;
        case QMetaType::Double:
            if (!std::isfinite(member.toDouble())) {
                qCWarning(lcPreferences) << "Dropping dictionary member" << it.key() << "with a non-finite number";
                continue;
            }
            break;
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::QString:
        case QMetaType::QDateTime:
        case QMetaType::QStringList:
        case QMetaType::QVariantMap:
            break;
        default:
            qCWarning(lcPreferences) << "Dropping dictionary member" << it.key() << "of unsupported kind"
                                     << member.typeName();
            continue;
        }
        normalised.insert(it.key(), member);
    }
    put(key, QVariant(normalised));
}

// Removing a key that is not there counts no generation and causes no write.
void Preferences::remove(const QString &key)
{
    if (m_values.remove(key) > 0)
        changed();
}

// Counts as a change even when the key already holds an equal value. The map is updated before
// changed() runs because, without an event loop, that call hands the map to the writer at once.
void Preferences::put(const QString &key, QVariant value)
{
    m_values.insert(key, std::move(value));
    changed();
}

// Only the outermost batch brings the depth to 0: with two nested, the inner one goes from 2 to 1
// and does nothing more. The decrement must come first, or changed() would still see an open batch
// and merely set the flag again.
Preferences::Batch::~Batch()
{
    if (--m_preferences.m_batchDepth == 0 && m_preferences.m_unsaved)
        m_preferences.changed();
}

// Inside a batch only the flag is set, so seven changed keys become one generation when the batch
// ends. The generation also rises while the store is not writable, but then nothing is handed on.
void Preferences::changed()
{
    if (m_batchDepth > 0) {
        m_unsaved = true;
        return;
    }
    m_unsaved = false;
    ++m_generation;
    if (!m_writable)
        return;
    // With an event loop, the changes of a short moment go to the writer together, and the map
    // is shared with the writer once per write rather than once per change. Without one (a
    // command-line tool that never runs it), each change goes at once.
    if (QAbstractEventDispatcher::instance()) {
        // A running timer is not restarted, so a steady stream of changes cannot put off the
        // write: changes at 0, 40 and 90 ms go out together about 100 ms after the first.
        if (!m_saveTimer.isActive())
            m_saveTimer.start();
    } else {
        handToWriter();
    }
}

// Creates the writer at the first hand-over. Its callback changes no member itself: the queued
// call carries the result to the thread of m_mainThread, where saveFinished() can touch the
// members without a lock. Results still queued when m_mainThread is destroyed are discarded by Qt.
void Preferences::handToWriter()
{
    if (!m_writer) {
        m_writer = std::make_unique<PreferencesWriter>(m_file, [this](quint64 generation, const QString &error) {
            QMetaObject::invokeMethod(&m_mainThread, [this, generation, error] { saveFinished(generation, error); },
                                      Qt::QueuedConnection);
        });
    }
    m_writer->hand(m_values, m_generation);
}

// Stopping the timer cancels a hand-over that this call makes needless. Only what lies beyond the
// generations already written is saved here: with m_generation at 7 and 6 written, the map is
// written on this thread; with 7 written, the file is left alone. The writer is settled before
// that comparison, so its last result is included.
void Preferences::flush()
{
    m_saveTimer.stop();
    if (!m_writable)
        return;
    quint64 written = m_flushedGeneration;
    if (m_writer)
        written = std::max(written, m_writer->settle());
    if (written >= m_generation)
        return;
    const QString error = PreferencesWriter::write(m_file, m_values);
    // Advanced on success only, so after a failure the next flush() tries the same generation
    // again.
    if (error.isEmpty())
        m_flushedGeneration = m_generation;
    saveFinished(m_generation, error);
}

// The writer's results are queued while flush() reports directly, so they can arrive out of order:
// once flush() has reported 8, a late result for 7 is ignored. A repeated failure with the same
// reason stays silent, and so does a success after a success.
void Preferences::saveFinished(quint64 generation, const QString &error)
{
    if (generation < m_reportedGeneration)
        return; // a later write has reported already
    m_reportedGeneration = generation;
    if (error.isEmpty() == m_saveError.isEmpty() && error == m_saveError)
        return;
    if (!error.isEmpty())
        qCWarning(lcPreferences) << "Could not save preferences to" << m_file << ":" << error;
    // Stored before the callback, so that a handler reading saveError() sees the new state.
    m_saveError = error;
    if (onSaveStatus)
        onSaveStatus();
}

} // namespace quorvel
