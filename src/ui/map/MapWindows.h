#pragma once

#include "ReachMapWindow.h"

#include "common/Clock.h"
#include "matching/Key.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <QWidget>

#include <memory>
#include <optional>

namespace quorvel {

class App;
class MatchTable;
struct StationDX;
class MapTiles;
class MapWindow;
class Preferences;

// The path map and the area map of the match table: at most one window of each kind, a new one
// replacing the previous of its kind, both kept when closed. Owns the windows and the online
// tiles they share. The main window connects the table's distance link to openPathMap and its
// flag click to openAreaMap. These two show the data of the moment they open and are not
// updated afterwards. A map opens beside the main window where the screen has room, so the
// table stays clickable; one the operator moved opens there again. The reach map is one window,
// made at its first opening and kept when closed, which follows the core's refresh.
class MapWindows final : public QObject {
    Q_OBJECT
public:
    // cacheDirectory: where the tiles are kept; empty for the user's cache folder. clock: the
    // moment of the grayline.
    MapWindows(App &app, const MatchTable &matches, Preferences &preferences, QString cacheDirectory = QString(),
               const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);
    ~MapWindows() override;

    // The window the maps open beside; without one they open centred.
    void setMainWindow(QWidget *main) { m_main = main; }

    MapWindow *pathWindow() const { return m_pathWindow; }
    MapWindow *areaMapWindow() const { return m_areaMapWindow; }
    // Null until the reach map was first opened.
    ReachMapWindow *reachWindow() const { return m_reachWindow; }

public slots:
    // The great-circle path from the own locator to the station's; nothing without an own
    // locator or a locator of the station.
    void openPathMap(const quorvel::Key &station);
    // The station's DXCC entity or CTY.DAT area, as its row carries it; nothing for neither or
    // when the country file has no centre for its prefix.
    void openAreaMap(const quorvel::StationDX &station);
    // Who hears us, on the band the operator is on (or the band it showed last).
    void openReachMap();
    // The reach map on this band; none: every band.
    void openReachMapOn(const std::optional<QString> &band);

signals:
    // A click on a two-way match in the reach map: its row should be selected.
    void stationChosen(const quorvel::Key &station);

private:
    // The tiles of the current setting; a window keeps the ones it opened with.
    std::shared_ptr<MapTiles> tiles();
    ReachMapWindow &ensureReachWindow();
    // Where a kind of map opened last, and where the operator moved it to, for this session.
    struct Place final {
        std::optional<QPoint> openedAt;
        std::optional<QPoint> movedTo;
    };
    // Says under the map when the tile setting was refused.
    void noteRefusedTiles(MapWindow &window) const;
    void replace(QPointer<MapWindow> &slot, Place &place, MapWindow *window);

    App &m_app;
    const MatchTable &m_matches;
    Preferences &m_preferences;
    QString m_cacheDirectory;
    const Clock &m_clock;
    std::shared_ptr<MapTiles> m_tiles;
    QString m_tilesURL;
    QPointer<MapWindow> m_pathWindow;
    QPointer<MapWindow> m_areaMapWindow;
    QPointer<ReachMapWindow> m_reachWindow;
    QPointer<QWidget> m_main;
    Place m_pathPlace;
    Place m_areaPlace;
};

} // namespace quorvel
