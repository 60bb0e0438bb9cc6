#pragma once

#include "ADIFFileImport.h"
#include "CTYDatabase.h"
#include "DXEntity.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class CTYUpdate;
class DXCCStore;
class Preferences;

// The DXCC side as the windows use it: the entity list and look-ups, the confirmations per
// entity and band, the enabled bands, the callsign overrides, the CTY.DAT update, the import of
// an ADIF file and the alert sound switch. Every change is made by one named operation that
// saves and reports it (the store's onChange), so no caller has to remember to. Owned by the
// application core over its store and CTY update; the DXCC window, the desktop's flags and the
// maps talk to it. Main thread only.
class DXCC final {
public:
    DXCC(DXCCStore &store, CTYUpdate &update, Preferences &preferences);

    // The 29 band names in column order.
    static const QStringList &bands();
    // The folder that flag picture paths (DXEntity::asset) are relative to.
    static QString resourceFolder();
    // Where the operator's own flag pictures are kept, one "<entity id>.png" each.
    QString customFlagFolder() const;

    const QList<DXEntity> &entities() const;
    std::optional<DXResult> resolve(QStringView call) const;
    std::optional<ProvisionalArea> provisionalArea(QStringView call) const;
    const std::optional<CTYDatabase> &database() const;

    bool confirmed(qint64 entityID, QStringView band) const;
    void setConfirmed(qint64 entityID, QStringView band, bool on);
    bool bandEnabled(const QString &band) const;
    void setBandEnabled(const QString &band, bool on);
    const QMap<QString, qint64> &overrides() const;
    // false: typedCall is not a callsign, and nothing changed.
    bool setOverride(const QString &typedCall, qint64 entityID);
    void removeOverride(const QString &call);

    // The version of the CTY.DAT in use and the date of its update.
    QString dataStatus() const;
    // A forced CTY.DAT download; completion gets the status to show. Ignored while one runs.
    void updateNow(std::function<void(const QString &)> completion);
    bool updating() const;

    // Reads an ADIF file on a thread of its own and merges what it adds (saved and reported);
    // done runs on the main thread, with nothing when the file could not be read or is not
    // valid ADIF. One file at a time: false (and done never called) while one is read.
    using ImportDone = std::function<void(std::optional<ADIFImportCounts>)>;
    bool importFile(const QString &path, ImportDone done);
    bool importing() const { return m_import.running(); }
    // The main thread's half of importFile: adds what a read collected, saves and reports it.
    ADIFImportCounts mergeADIF(ADIFImport import);
    // The numbers an import counts as entities.
    QSet<qint64> entityIDs() const;

    // Whether a new DXCC alert sounds ("dxSound"; on unless switched off).
    bool alertSound() const;
    void setAlertSound(bool on);

    // An own flag picture was chosen or removed: the views that show flags redraw.
    void flagPictureChanged();

private:
    DXCCStore &m_store;
    CTYUpdate &m_update;
    Preferences &m_preferences;
    ADIFFileImport m_import;
};

} // namespace quorvel
