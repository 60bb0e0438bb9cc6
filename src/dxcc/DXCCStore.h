#pragma once

#include "CTYDatabase.h"
#include "DXEntity.h"
#include "TextSet.h"
#include "web/WebTransport.h"
#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class Preferences;

// A CTY.DAT area whose entity has no row in the entity list.
struct ProvisionalArea final {
    QString prefix;
    QString name;
    QString continent;

    friend bool operator==(const ProvisionalArea &, const ProvisionalArea &) = default;
};

// What an ADIF import read: every record, the confirmed QSOs counted and the confirmations
// that were new to the store.
struct ADIFImportCounts final {
    qsizetype records = 0;
    qint64 confirmedQSOs = 0;
    qint64 newChecks = 0;
};

// What an ADIF document adds to the store, collected apart from it: a long log can be read on
// another thread and merged on the main thread in one step.
struct ADIFImport final {
    TextSet worked;
    TextSet locators;
    TextSet confirmed;
    ADIFImportCounts counts; // newChecks is counted by the merge
};

// Where the store reads the data shipped with the program, and how long the CTY.DAT download
// may wait for the next byte and take in all; tests change them.
struct DXCCSources final {
    QString entityList = QStringLiteral(":/dxcc/entities.json");
    QString bundledCty = QStringLiteral(":/dxcc/cty.dat");
    TransferLimits ctyDownload = {.idle = std::chrono::seconds(30), .total = std::chrono::minutes(2)};
};

// The operator's DXCC progress: which entity a call belongs to and whether a contact would be a
// new country (2) or a new band (1). Owns the shipped entity list, the CTY.DAT in use and its
// daily HTTPS update, the confirmed entity/band pairs ("230|20m"), the worked call/band pairs
// ("DL1ABC|20m"), the confirmed squares, the enabled bands and the call overrides, all kept in
// the preferences. One instance, owned by the application core and shared with the DXCC window
// and the Wavelog sync. Main thread only; onChange reports every change.
class DXCCStore final : public QObject {
    Q_OBJECT
public:
    // directory: the application's data folder, created when missing; it holds the downloaded
    // cty.dat. ctyHost: the web server (host[:port]) that publishes /bigcty/cty.dat.
    DXCCStore(Preferences &preferences, WebTransport &transport, QString directory, QString ctyHost,
              const Clock &clock, DXCCSources sources = {}, QObject *parent = nullptr);

    static const QString kDefaultCtyHost;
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
    // Whoever changes enabledBands() or overrides() calls it afterwards.
    void save();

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

    // Downloads a fresh CTY.DAT when due (forced, or a day after the last attempt). completion
    // gets the status to show: dataStatus() after success, the failure text otherwise. Ignored
    // while a download runs; a call that is not due does nothing and calls nothing.
    void update(bool force, std::function<void(const QString &)> completion = {});
    bool busy() const { return m_busy; }

    // Imports the worked QSOs, the confirmations and their squares of an ADIF document: all or
    // nothing, the store is unchanged when the document is malformed. utf8: the document's
    // bytes (a chosen file counts as unreadable unless QByteArrayView::isValidUtf8 holds).
    Parsed<ADIFImportCounts> importADIF(QByteArrayView utf8);
    Parsed<ADIFImportCounts> importADIF(QStringView text);
    // importADIF in two steps. collectADIF touches no store and runs on any thread; entityIDs
    // are the numbers an import counts as entities (entityIDs() of the store). mergeADIF adds
    // the result to the store, saves and reports the change.
    static Parsed<ADIFImport> collectADIF(QByteArrayView utf8, const QSet<qint64> &entityIDs);
    ADIFImportCounts mergeADIF(ADIFImport import);
    QSet<qint64> entityIDs() const;

    const QList<DXEntity> &entities() const { return m_entities; }
    const std::optional<CTYDatabase> &database() const { return m_database; }
    const TextSet &worked() const { return m_worked; }
    const TextSet &confirmedLocators() const { return m_confirmedLocators; }
    const TextSet &confirmed() const { return m_confirmed; }
    QSet<QString> &enabledBands() { return m_enabledBands; }
    const QSet<QString> &enabledBands() const { return m_enabledBands; }
    QMap<QString, qint64> &overrides() { return m_overrides; }
    const QMap<QString, qint64> &overrides() const { return m_overrides; }
    const QString &directory() const { return m_directory; }

private:
    struct Resolution {
        const DXEntity *entity = nullptr;
        const QString *continent = nullptr;
    };

    void loadEntities(const QString &file);
    void loadDatabase(const QString &bundledFile);
    Resolution resolution(QStringView call) const;
    const DXEntity *entityWithId(qint64 id) const;
    const DXEntity *entityWithPrefix(QStringView prefix) const;
    const DXEntity *entityOf(const CTYEntry &entry) const;
    void forgetEntityOfEntries();
    void indexConfirmed();
    // sameAsAbsent: the values are what a start reads when the key is missing, so a missing key stays so.
    void writeTexts(const QString &key, const QStringList &sorted, bool sameAsAbsent);
    // Checks, parses and stores (at path) a downloaded country file; runs on any thread.
    static std::optional<CTYDatabase> acceptDownload(const HttpResponse &response, const QString &path);
    void finishUpdate(std::optional<CTYDatabase> database, const std::function<void(const QString &)> &completion);

    Preferences &m_preferences;
    WebTransport &m_transport;
    const Clock &m_clock;
    QString m_directory;
    QString m_ctyHost;
    TransferLimits m_ctyDownload;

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
    bool m_busy = false;
};

} // namespace quorvel
