/*
 * Holds the operator's confirmations, worked calls, enabled bands and overrides together with the
 * entity list and country database, and answers from them what a call is and whether it is still
 * needed. The constructor loads everything; afterwards an operator's change alters the sets in
 * memory, refreshes the confirmation index where it is affected, then goes through save(), which
 * writes the preferences and calls onChange last. Look-ups share resolution(), where an override
 * beats the database. The index and the entry cache are derived data and must be renewed whenever
 * their source changes.
 */
#include "DXCCStore.h"

#include "DXCCLogging.h"
#include "common/Clock.h"
#include "common/Preferences.h"
#include "radio/CallSign.h"
#include "radio/TextRules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWorkedKey = u"dxWorked"_s;
const QString kLocatorsKey = u"confirmedLocators"_s;
const QString kConfirmedKey = u"dxConfirmed"_s;
const QString kBandsKey = u"dxBands"_s;
const QString kOverridesKey = u"dxOverrides"_s;
const QString kUpdatedKey = u"dxUpdated"_s;

const QString kCtyFile = u"cty.dat"_s;

QSet<QString> setOf(const std::optional<QStringList> &texts)
{
    return texts ? QSet<QString>(texts->begin(), texts->end()) : QSet<QString>();
}

// Ascending in QString's order (UTF-16 code units), for the few enabled bands.
QStringList sorted(const QSet<QString> &values)
{
    return TextSet(QStringList(values.begin(), values.end())).sorted();
}

// The entity id of a confirmation element exactly as "needed" compares it: the decimal text
// before the bar, without sign or leading zeros.
std::optional<qint64> canonicalEntityId(QStringView text)
{
    // Printing the number back and comparing refuses other spellings: "023" parses to 23, prints
    // as "23" and differs. set() writes plain numbers, so checked() would not find "023|20m"
    // either.
    const auto value = parseUnsigned(text, quint64(std::numeric_limits<qint64>::max()));
    if (!value || QString::number(*value) != text)
        return std::nullopt;
    return qint64(*value);
}

std::optional<QString> readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (!QByteArrayView(bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace

DXCCStore::DXCCStore(Preferences &preferences, QString directory, const Clock &clock, DXCCSources sources)
    : m_preferences(preferences), m_clock(clock), m_directory(std::move(directory))
{
    m_worked = TextSet(m_preferences.texts(kWorkedKey).value_or(QStringList()));
    m_confirmedLocators = TextSet(m_preferences.texts(kLocatorsKey).value_or(QStringList()));
    m_confirmed = TextSet(m_preferences.texts(kConfirmedKey).value_or(QStringList()));
    const auto bands = m_preferences.texts(kBandsKey);
    // Only a missing list means the defaults; a stored empty list keeps all bands off, and save()
    // writes it because it differs from the default set.
    m_enabledBands = setOf(bands ? bands : defaultEnabledBands());
    if (const auto overrides = m_preferences.dictionary(kOverridesKey)) {
        for (auto it = overrides->begin(); it != overrides->end(); ++it)
            if (it.value().typeId() == QMetaType::LongLong)
                m_overrides.insert(it.key(), it.value().toLongLong());
    }
    indexConfirmed();

    if (!QDir().mkpath(m_directory))
        qCWarning(lcDxcc) << "Cannot create the data folder" << m_directory;
    loadEntities(sources.entityList);
    loadDatabase(sources);
}

const QStringList &DXCCStore::bands()
{
    static const QStringList list{
        u"2190m"_s, u"630m"_s, u"160m"_s, u"80m"_s,   u"60m"_s,  u"40m"_s,   u"30m"_s,  u"20m"_s,
        u"17m"_s,   u"15m"_s,  u"12m"_s,  u"10m"_s,   u"6m"_s,   u"4m"_s,    u"2m"_s,   u"1.25m"_s,
        u"70cm"_s,  u"33cm"_s, u"23cm"_s, u"13cm"_s,  u"9cm"_s,  u"6cm"_s,   u"3cm"_s,  u"1.25cm"_s,
        u"6mm"_s,   u"4mm"_s,  u"2.5mm"_s, u"2mm"_s,  u"1mm"_s};
    return list;
}

const QStringList &DXCCStore::defaultEnabledBands()
{
    static const QStringList list{u"160m"_s, u"80m"_s, u"60m"_s, u"40m"_s, u"30m"_s, u"20m"_s, u"17m"_s,
                                  u"15m"_s,  u"12m"_s, u"10m"_s, u"6m"_s,  u"2m"_s,  u"70cm"_s};
    return list;
}

std::optional<QString> DXCCStore::knownBand(QStringView name)
{
    const qsizetype index = knownBandIndex(name);
    return index < 0 ? std::nullopt : std::optional(bands()[index]);
}

qsizetype DXCCStore::knownBandIndex(QStringView name)
{
    // Band names are ASCII, and no other character lower-cases to one of their letters.
    const QStringList &list = bands();
    // Folds A–Z while comparing, without building a lower-case copy: "20M" matches "20m" and gives
    // index 7. The length test keeps band[i] in range.
    for (qsizetype b = 0; b < list.size(); ++b) {
        const QString &band = list[b];
        if (band.size() != name.size())
            continue;
        qsizetype i = 0;
        while (i < name.size()) {
            const char16_t c = name[i].unicode();
            if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != band[i].unicode())
                break;
            ++i;
        }
        if (i == name.size())
            return b;
    }
    return -1;
}

QString DXCCStore::resourceFolder()
{
    return u":/dxcc/"_s;
}

void DXCCStore::loadEntities(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(lcDxcc) << "Entity list" << file << "unreadable:" << input.errorString();
        return;
    }
    auto list = DXEntity::listFromJson(input.readAll());
    if (!list) {
        qCWarning(lcDxcc) << "Entity list" << file << "unusable:" << list.error();
        return;
    }
    m_entities = std::move(*list);
    // The maps filled below store positions in this list, so the sort has to be finished first.
    // Rows with equal names keep their order from the file.
    std::stable_sort(m_entities.begin(), m_entities.end(),
                     [](const DXEntity &a, const DXEntity &b) { return a.name < b.name; });
    // The first entity of an id or prefix wins: walk backwards so earlier rows overwrite later ones.
    for (qsizetype i = m_entities.size() - 1; i >= 0; --i) {
        // With one prefix in rows 4 and 9, row 9 is written first and row 4 then replaces it.
        m_entityById.insert(m_entities[i].id, i);
        m_entityByPrefix.insert_or_assign(m_entities[i].prefix, i);
    }
}

void DXCCStore::loadDatabase(const DXCCSources &sources)
{
    // Tries the downloaded file, then a database the caller has already parsed, then the bundled
    // file, and stops at the first that works. An unusable download stays on disk and is tried
    // again at the next start.
    const QString downloaded = downloadedCtyPath();
    if (QFile::exists(downloaded)) {
        if (const auto text = readUtf8File(downloaded)) {
            if (auto database = CTYDatabase::build(*text)) {
                m_database = std::move(*database);
                return;
            }
        }
        qCWarning(lcDxcc) << "Downloaded country file" << downloaded << "unusable; using the bundled one";
    }
    if (sources.bundledDatabase) {
        m_database = *sources.bundledDatabase;
        return;
    }
    if (const auto text = readUtf8File(sources.bundledCty)) {
        if (auto database = CTYDatabase::build(*text)) {
            m_database = std::move(*database);
            return;
        }
    }
    qCWarning(lcDxcc) << "Bundled country file" << sources.bundledCty << "unusable; callsigns resolve through overrides only";
}

void DXCCStore::save()
{
    // One save of the preferences file for all the keys.
    const Preferences::Batch batch(m_preferences);
    static const QSet<QString> defaultBands = setOf(defaultEnabledBands());
    writeTexts(kLocatorsKey, m_confirmedLocators.sorted(), m_confirmedLocators.isEmpty());
    writeTexts(kConfirmedKey, m_confirmed.sorted(), m_confirmed.isEmpty());
    writeTexts(kBandsKey, sorted(m_enabledBands), m_enabledBands == defaultBands);
    QVariantMap overrides;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        overrides.insert(it.key(), QVariant(it.value()));
    const bool sameAsStored = m_preferences.dictionary(kOverridesKey) == overrides
                           || (overrides.isEmpty() && !m_preferences.contains(kOverridesKey));
    if (!sameAsStored)
        m_preferences.setDictionary(kOverridesKey, overrides);
    writeTexts(kWorkedKey, m_worked.sorted(), m_worked.isEmpty());
    notifyChanged();
}

void DXCCStore::notifyChanged() const
{
    if (onChange)
        onChange();
}

// band must be the lower-case name as in bands(): needed() lower-cases what it looks for, so "20M"
// put in here would not count for it.
void DXCCStore::setBandEnabled(const QString &band, bool on)
{
    if (on)
        m_enabledBands.insert(band);
    else
        m_enabledBands.remove(band);
    save();
}

// Stores " dl1abc " as "DL1ABC", the form resolution() looks up. The entity id is not checked
// here; an override whose id is not in the entity list is passed over and the database decides.
bool DXCCStore::setOverride(const QString &typedCall, qint64 entityID)
{
    const QString call = typedCall.trimmed().toUpper();
    if (!validCall(call))
        return false;
    m_overrides.insert(call, entityID);
    save();
    return true;
}

void DXCCStore::removeOverride(const QString &call)
{
    m_overrides.remove(call);
    save();
}

// sameAsAbsent says that a missing key would be read back as this very list. Once the key exists
// it is kept up to date: going back to the default bands after a change writes them out.
void DXCCStore::writeTexts(const QString &key, const QStringList &sorted, bool sameAsAbsent)
{
    // Skip writes that would not change what the next start reads. A list the preferences got
    // from here before is the same list (shared), and compares equal at once.
    if (!m_preferences.contains(key) && sameAsAbsent)
        return;
    if (m_preferences.texts(key) != sorted)
        m_preferences.setTexts(key, sorted);
}

const DXEntity *DXCCStore::entityWithId(qint64 id) const
{
    const auto it = m_entityById.constFind(id);
    return it == m_entityById.cend() ? nullptr : &m_entities[*it];
}

const DXEntity *DXCCStore::entityWithPrefix(QStringView prefix) const
{
    const auto it = m_entityByPrefix.find(prefix);
    return it == m_entityByPrefix.end() ? nullptr : &m_entities[it->second];
}

const DXEntity *DXCCStore::entityOf(const CTYEntry &entry) const
{
    // Entries lie side by side in the database, so consecutive ones take consecutive slots.
    EntityOfEntry &slot = m_entityOfEntry[(quintptr(&entry) / sizeof(CTYEntry)) % m_entityOfEntry.size()];
    // The address alone identifies an entry, and a prefix without an entity is remembered too, as
    // null. A new database may put another entry at the same address, so installDatabase() has to
    // clear the slots. Const look-ups write this cache and must therefore stay on one thread.
    if (slot.entry != &entry)
        slot = {&entry, entityWithPrefix(entry.prefix)};
    return slot.entity;
}

void DXCCStore::forgetEntityOfEntries()
{
    m_entityOfEntry.fill({});
}

DXCCStore::Resolution DXCCStore::resolution(QStringView call) const
{
    // An override covers just the exact call: one for "DL1ABC" says nothing about "DL1ABC/P".
    if (!m_overrides.isEmpty()) {
        const auto it = m_overrides.constFind(upperCased(call));
        if (it != m_overrides.cend()) {
            if (const DXEntity *entity = entityWithId(*it))
                return {entity, &entity->continent};
        }
    }
    if (m_database) {
        // The entity is null while the continent is set when the entity list lacks the prefix, so
        // callers test the entity. The continent is the entry's own, which can differ from the
        // entity's.
        if (const CTYEntry *entry = m_database->find(call))
            return {entityOf(*entry), &entry->continent};
    }
    return {};
}

std::optional<DXResult> DXCCStore::resolve(QStringView call) const
{
    const Resolution found = resolution(call);
    if (!found.entity)
        return std::nullopt;
    return DXResult{*found.entity, *found.continent};
}

std::optional<ProvisionalArea> DXCCStore::provisionalArea(QStringView call) const
{
    if (!m_database)
        return std::nullopt;
    const CTYEntry *entry = m_database->find(call);
    // Continues only where resolve() finds no entity through the database: the country file knows
    // the call, but the entity list has no row for its prefix. Overrides are not consulted.
    if (!entry || entityWithPrefix(entry->prefix))
        return std::nullopt;
    const auto name = m_database->areaNames().find(entry->prefix);
    if (name == m_database->areaNames().end())
        return std::nullopt;
    return ProvisionalArea{entry->prefix, name->second, entry->continent};
}

bool DXCCStore::workedOnBand(QStringView call, QStringView band) const
{
    return m_worked.contains(upperCased(call) + u'|' + lowerCased(band));
}

bool DXCCStore::checked(qint64 entityID, QStringView band) const
{
    return m_confirmed.contains(QString::number(entityID) + u'|' + lowerCased(band));
}

void DXCCStore::set(qint64 entityID, QStringView band, bool on)
{
    const QString element = QString::number(entityID) + u'|' + lowerCased(band);
    if (on)
        m_confirmed.insert(element);
    else
        m_confirmed.remove(element);
    // The index comes before save(), because an onChange handler may ask needed() at once.
    indexConfirmed();
    save();
}

void DXCCStore::indexConfirmed()
{
    // Built anew rather than adjusted, so an entity that lost its last confirmation has no entry
    // at all, which needed() takes as never confirmed. Elements without a bar or a plain number
    // before it stay in m_confirmed but do not count here.
    m_confirmedBands.clear();
    for (const QString &element : std::as_const(m_confirmed)) {
        const qsizetype bar = element.indexOf(u'|');
        if (bar < 0)
            continue;
        if (const auto id = canonicalEntityId(QStringView(element).first(bar)))
            m_confirmedBands[*id].insert(element.sliced(bar + 1));
    }
}

// Grades a call on a band: 2 when its entity has no confirmation on any band, 1 when it has some
// but not on this one, 0 otherwise, which includes a disabled band and a call without an entity.
// An entity confirmed only on 40m gives 1 on 20m and 0 on 40m, if both bands are enabled.
int DXCCStore::needed(QStringView call, QStringView band) const
{
    const QString lowerBand = lowerCased(band);
    if (!m_enabledBands.contains(lowerBand))
        return 0;
    const Resolution found = resolution(call);
    if (!found.entity)
        return 0;
    // Keyed by the id as a number, so entity 23 never counts for 230.
    const auto bands = m_confirmedBands.constFind(found.entity->id);
    if (bands == m_confirmedBands.cend())
        return 2;
    return bands->contains(lowerBand) ? 0 : 1;
}

QString DXCCStore::dataStatus() const
{
    QString status = m_database && !m_database->version().isEmpty() ? m_database->version() : u"CTY.DAT"_s;
    if (const auto updated = m_preferences.date(kUpdatedKey)) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(*updated), Qt::UTC).toLocalTime().date();
        return status + u" · "_s + QLocale().toString(day, QLocale::ShortFormat);
    }
    return status + u" · bundled"_s;
}

QString DXCCStore::downloadedCtyPath() const
{
    return m_directory + u'/' + kCtyFile;
}

// Replaces the database in memory only; the file must already be written for the next start to
// find it. Clearing the cache and storing the date come before the notification, so that handlers
// see matching entities and status.
void DXCCStore::installDatabase(CTYDatabase database)
{
    m_database = std::move(database);
    forgetEntityOfEntries();
    m_preferences.setDate(kUpdatedKey, m_clock.now());
    qCInfo(lcDxcc) << "Country file" << m_database->version() << "installed";
    notifyChanged();
}

Parsed<ADIFImportCounts> DXCCStore::importADIF(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return importADIF(QByteArrayView(utf8));
}

Parsed<ADIFImportCounts> DXCCStore::importADIF(QByteArrayView utf8)
{
    auto collected = collectADIF(utf8, entityIDs());
    if (!collected)
        return collected.error();
    return mergeADIF(std::move(*collected));
}

QSet<qint64> DXCCStore::entityIDs() const
{
    QSet<qint64> ids;
    ids.reserve(m_entities.size());
    for (const DXEntity &entity : m_entities)
        ids.insert(entity.id);
    return ids;
}

ADIFImportCounts DXCCStore::mergeADIF(ADIFImport import)
{
    ADIFImportCounts counts = import.counts;
    // How many confirmations are new depends on what the store already holds, so this count comes
    // from unite() and not from the reading. The whole import then takes one save and one
    // notification.
    counts.newChecks = m_confirmed.unite(import.confirmed);
    m_confirmedLocators.unite(import.locators);
    m_worked.unite(import.worked);
    indexConfirmed();
    save();
    return counts;
}

} // namespace quorvel
