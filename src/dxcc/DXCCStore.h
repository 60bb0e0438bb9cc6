#pragma once

#include "ADIFImport.h"
#include "CTYDatabase.h"
#include "DXEntity.h"
#include "TextSet.h"
#include "web/WebTransport.h"
#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class Preferences;

// Where the store reads the data shipped with the program, and how long the CTY.DAT download
// (CTYUpdate) may wait for the next byte and take in all; tests change them.
struct DXCCSources final {
    QString entityList = QStringLiteral(":/dxcc/entities.json");
    QString bundledCty = QStringLiteral(":/dxcc/cty.dat");
    // bundledCty already read, for a process that builds many stores on the same shipped file
    // (the tests); empty: the store reads bundledCty itself.
    std::shared_ptr<const CTYDatabase> bundledDatabase = {};
    TransferLimits ctyDownload = {.idle = std::chrono::seconds(30), .total = std::chrono::minutes(2)};
};

// The operator's DXCC progress: which entity a call belongs to and whether a contact would be a
// new country (2) or a new band (1). Owns the shipped entity list, the CTY.DAT in use (CTYUpdate
// installs fresh ones), the confirmed entity/band pairs ("230|20m"), the worked call/band pairs
// ("DL1ABC|20m"), the confirmed squares, the enabled bands and the call overrides, all kept in
// the preferences. One instance, owned by the application core; the windows reach it through
// the DXCC facade, the Wavelog sync imports into it. Main thread only; every change is saved
// and reported through onChange.
class DXCCStore final {
public:
    // directory: the application's data folder, created when missing; it holds the downloaded
    // cty.dat.
    DXCCStore(Preferences &preferences, QString directory, const Clock &clock, DXCCSources sources = {});
    // The 29 band names the DXCC data knows, in column order.
    static const QStringList &bands();
    // The bands enabled when the operator has never chosen.
    static const QStringList &defaultEnabledBands();
    // The band of bands() with this name in any case ("20M" gives "20m"); nothing for others.
    static std::optional<QString> knownBand(QStringView name);
    // Its index in bands(), or -1.
    static qsizetype knownBandIndex(QStringView name);
    // The folder that flag picture paths (DXEntity::asset) are relative to.
    static QString resourceFolder();

    // Called after every change other views must reflect, on the main thread.
    std::function<void()> onChange;

    // Writes the sets, the bands and the overrides to the preferences, then calls onChange.
    // Every change below ends with it.
    void save();
    // Calls onChange for a change kept outside the store (an own flag picture).
    void notifyChanged() const;

    std::optional<DXResult> resolve(QStringView call) const;
    std::optional<ProvisionalArea> provisionalArea(QStringView call) const;
    bool workedOnBand(QStringView call, QStringView band) const;
    bool checked(qint64 entityID, QStringView band) const;
    void set(qint64 entityID, QStringView band, bool on);
    // 0: nothing new (band not enabled, no entity, or confirmed on this band); 1: the entity is
    // confirmed on another band only; 2: the entity is confirmed on no band. Only confirmations
    // count. Cheap: the table asks for every station every second.
    int needed(QStringView call, QStringView band) const;
    // The version tag of the CTY.DAT in use and the date of the last update, or " · bundled".
    QString dataStatus() const;

    // Where a downloaded CTY.DAT is kept: the next start reads it.
    QString downloadedCtyPath() const;
    // Replaces the CTY.DAT in use with a fresh download that parsed and was stored, remembers
    // the moment ("dxUpdated") and reports the change.
    void installDatabase(CTYDatabase database);

    void setBandEnabled(const QString &band, bool on);
    // Assigns a callsign to an entity, replacing an earlier override of it. typedCall is taken
    // as typed: trimmed and upper-cased; false (and nothing stored) when it is not a callsign.
    bool setOverride(const QString &typedCall, qint64 entityID);
    void removeOverride(const QString &call);

    // Imports the worked QSOs, the confirmations and their squares of an ADIF document: all or
    // nothing, the store is unchanged when the document is malformed. utf8: the document's
    // bytes (a chosen file counts as unreadable unless QByteArrayView::isValidUtf8 holds).
    Parsed<ADIFImportCounts> importADIF(QByteArrayView utf8);
    Parsed<ADIFImportCounts> importADIF(QStringView text);
    // importADIF in two steps: collectADIF (any thread), then mergeADIF adds the result to the
    // store, saves and reports the change.
    ADIFImportCounts mergeADIF(ADIFImport import);
    QSet<qint64> entityIDs() const;

    const QList<DXEntity> &entities() const { return m_entities; }
    const std::optional<CTYDatabase> &database() const { return m_database; }
    const TextSet &worked() const { return m_worked; }
    const TextSet &confirmedLocators() const { return m_confirmedLocators; }
    const TextSet &confirmed() const { return m_confirmed; }
    const QSet<QString> &enabledBands() const { return m_enabledBands; }
    const QMap<QString, qint64> &overrides() const { return m_overrides; }
    const QString &directory() const { return m_directory; }

private:
    struct Resolution {
        const DXEntity *entity = nullptr;
        const QString *continent = nullptr;
    };

    void loadEntities(const QString &file);
    void loadDatabase(const DXCCSources &sources);
    Resolution resolution(QStringView call) const;
    const DXEntity *entityWithId(qint64 id) const;
    const DXEntity *entityWithPrefix(QStringView prefix) const;
    const DXEntity *entityOf(const CTYEntry &entry) const;
    void forgetEntityOfEntries();
    void indexConfirmed();
    // sameAsAbsent: the values are what a start reads when the key is missing, so a missing key stays so.
    void writeTexts(const QString &key, const QStringList &sorted, bool sameAsAbsent);

    Preferences &m_preferences;
    const Clock &m_clock;
    QString m_directory;

    QList<DXEntity> m_entities;
    QHash<qint64, qsizetype> m_entityById;
    TextMap<qsizetype> m_entityByPrefix;
    std::optional<CTYDatabase> m_database;
    // The entity each entry of the database joins with, remembered by the entry's address: a
    // database has a few hundred distinct entries, and every look-up ends at one of them.
    struct EntityOfEntry {
        const CTYEntry *entry = nullptr;
        const DXEntity *entity = nullptr;
    };
    mutable std::array<EntityOfEntry, 1024> m_entityOfEntry{};
    TextSet m_worked;
    TextSet m_confirmedLocators;
    TextSet m_confirmed;
    QHash<qint64, QSet<QString>> m_confirmedBands; // entity id → bands, from m_confirmed
    QSet<QString> m_enabledBands;
    QMap<QString, qint64> m_overrides;
};

} // namespace quorvel
