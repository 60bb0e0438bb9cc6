/*
 * Gives the windows one object to call and forwards nearly everything to the store, the updater or
 * the preferences, keeping no copies of their data. An ADIF import takes two steps: the file is
 * read through m_import, and the result comes back to a callback that merges it into the store.
 * The store, updater and preferences are held by reference and must outlive this object.
 */
#include "DXCC.h"

#include "CTYUpdate.h"
#include "DXCCStore.h"
#include "common/Preferences.h"

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAlertSoundKey = u"dxSound"_s;

} // namespace

DXCC::DXCC(DXCCStore &store, CTYUpdate &update, Preferences &preferences)
    : m_store(store), m_update(update), m_preferences(preferences)
{
}

const QStringList &DXCC::bands()
{
    return DXCCStore::bands();
}

QString DXCC::resourceFolder()
{
    return DXCCStore::resourceFolder();
}

const QList<DXEntity> &DXCC::entities() const
{
    return m_store.entities();
}

std::optional<DXResult> DXCC::resolve(QStringView call) const
{
    return m_store.resolve(call);
}

std::optional<ProvisionalArea> DXCC::provisionalArea(QStringView call) const
{
    return m_store.provisionalArea(call);
}

// Empty when no country file could be loaded. An update replaces the contents, so entries found in
// it must not be kept beyond that.
const std::optional<CTYDatabase> &DXCC::database() const
{
    return m_store.database();
}

bool DXCC::confirmed(qint64 entityID, QStringView band) const
{
    return m_store.checked(entityID, band);
}

void DXCC::setConfirmed(qint64 entityID, QStringView band, bool on)
{
    m_store.set(entityID, band, on);
}

bool DXCC::bandEnabled(const QString &band) const
{
    return m_store.enabledBands().contains(band);
}

void DXCC::setBandEnabled(const QString &band, bool on)
{
    m_store.setBandEnabled(band, on);
}

const QMap<QString, qint64> &DXCC::overrides() const
{
    return m_store.overrides();
}

bool DXCC::setOverride(const QString &typedCall, qint64 entityID)
{
    return m_store.setOverride(typedCall, entityID);
}

void DXCC::removeOverride(const QString &call)
{
    m_store.removeOverride(call);
}

QString DXCC::dataStatus() const
{
    return m_store.dataStatus();
}

ADIFImportCounts DXCC::mergeADIF(ADIFImport import)
{
    return m_store.mergeADIF(std::move(import));
}

QSet<qint64> DXCC::entityIDs() const
{
    return m_store.entityIDs();
}

void DXCC::flagPictureChanged()
{
    m_store.notifyChanged();
}

QString DXCC::customFlagFolder() const
{
    return m_store.directory() + u"/CustomFlags"_s;
}

void DXCC::updateNow(std::function<void(const QString &)> completion)
{
    m_update.update(true, std::move(completion));
}

bool DXCC::updating() const
{
    return m_update.busy();
}

// The reader gets its own set of entity ids, taken at the start, so it need not ask the store for
// them while it runs. done is called without a check and must hold a function.
bool DXCC::importFile(const QString &path, ImportDone done)
{
    return m_import.start(path, entityIDs(), [this, done = std::move(done)](std::optional<ADIFImport> read) {
        if (!read) {
            done(std::nullopt);
            return;
        }
        done(mergeADIF(std::move(*read)));
    });
}

bool DXCC::alertSound() const
{
    // Only a stored false switches it off.
    const auto stored = m_preferences.value(kAlertSoundKey);
    // A stored text "false" or number 0 is not a Bool, so the sound stays on.
    return !(stored && stored->typeId() == QMetaType::Bool && !stored->toBool());
}

void DXCC::setAlertSound(bool on)
{
    m_preferences.setBoolean(kAlertSoundKey, on);
}

} // namespace quorvel
