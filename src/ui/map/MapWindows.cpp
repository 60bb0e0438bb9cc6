/*
 * Opens the path, area and reach maps and keeps hold of their windows. A path or area map is built
 * in full from the data of that moment (view, markers, box, notice) and only then handed to
 * replace(), which retires the previous window of its kind and chooses the position. The reach
 * window is made once and refreshed at each opening. All views take their tiles from tiles(),
 * which also records the address that noteRefusedTiles() looks at, so it has to run first.
 */
#include "MapWindows.h"

#include "AreaRegion.h"
#include "GreatCircle.h"
#include "MapPlacement.h"
#include "MapTexts.h"
#include "MapTiles.h"
#include "MapView.h"
#include "MapWindow.h"
#include "ReachMapWindow.h"
#include "VisibleBox.h"
#include "WebMercator.h"
#include "WorldOutline.h"

#include "app/App.h"
#include "common/Preferences.h"

#include <QColor>
#include <QScreen>
#include <QStandardPaths>

namespace quorvel {

namespace {

const QColor kPathBlue(0, 122, 255); // the system blue
constexpr qreal kPathWidth = 3;

GeoPoint centreOf(const Maidenhead &locator)
{
    return {locator.latitude(), locator.longitude()};
}

} // namespace

MapWindows::MapWindows(App &app, Preferences &preferences, QString cacheDirectory, const Clock &clock,
                       QObject *parent)
    : QObject(parent), m_app(app), m_preferences(preferences), m_cacheDirectory(std::move(cacheDirectory)),
      m_clock(clock)
{
    if (m_cacheDirectory.isEmpty())
        m_cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
}

MapWindows::~MapWindows()
{
    // The windows have no parent widget, so nothing else deletes them with this object. The
    // QPointers turn null when a window is already gone, and deleting null does nothing.
    delete m_pathWindow;
    delete m_areaMapWindow;
    delete m_reachWindow;
}

std::shared_ptr<MapTiles> MapWindows::tiles()
{
    // Read at every opening, so a changed setting counts from the next map on.
    const QString url = m_preferences.text(QStringLiteral("mapTileURL")).value_or(MapTiles::kDefaultURL).trimmed();
    // One tile object is shared while the trimmed address stays the same. A new address makes a
    // new object, and windows already open keep the old one alive through their own shared
    // pointer.
    if (!m_tiles || url != m_tilesURL) {
        m_tiles = std::make_shared<MapTiles>(url, m_app.transport().trust(), m_cacheDirectory);
        m_tilesURL = url;
    }
    return m_tiles->enabled() ? m_tiles : nullptr;
}

void MapWindows::noteRefusedTiles(MapWindow &window) const
{
    // An empty address means that no online tiles are wanted, so it gets no notice; one that is
    // filled in but not accepted does.
    if (!m_tilesURL.isEmpty() && !MapTiles::acceptsAddress(m_tilesURL))
        window.showNotice(MapTexts::tilesRefused(), MapTexts::noticeName());
}

void MapWindows::replace(QPointer<MapWindow> &slot, Place &place, MapWindow *window)
{
    if (slot) {
        // Only a window that left its opening position counts as moved. Opened at (100, 80) and
        // dragged to (300, 200), the next one opens at (300, 200); if it was not dragged, an
        // earlier movedTo stays in force.
        if (place.openedAt && slot->pos() != *place.openedAt)
            place.movedTo = slot->pos();
        slot->close();
        // Deletion waits for the event loop, so the old window is not destroyed in the middle of
        // this call.
        slot->deleteLater();
    }
    slot = window;
    std::optional<QPoint> at = place.movedTo;
    // Without a remembered position and a visible main window, the position stays empty and
    // present() centres the map.
    if (!at && m_main && m_main->isVisible()) {
        if (const QScreen *screen = m_main->screen())
            at = besideMainWindow(m_main->frameGeometry(), window->frameGeometry().size(), screen->availableGeometry());
    }
    window->present(at);
    // Read back after showing, because a centred window was never given a point to compare with
    // later.
    place.openedAt = window->pos();
}

ReachMapWindow &MapWindows::ensureReachWindow()
{
    if (!m_reachWindow) {
        // The tiles are fetched only here, so this window keeps its first tile setting for as long
        // as it exists.
        m_reachWindow = new ReachMapWindow(m_app, new MapView(WorldOutline::shipped(), tiles(), m_clock));
        connect(m_reachWindow, &ReachMapWindow::stationChosen, this, &MapWindows::stationChosen);
    }
    return *m_reachWindow;
}

void MapWindows::openReachMap()
{
    ReachMapWindow &window = ensureReachWindow();
    // A window already on screen is only raised and stays where the operator put it; a hidden one
    // is centred again. The data is refreshed before either.
    const bool wasShown = window.isVisible();
    window.showReach();
    if (wasShown) {
        window.raise();
        window.activateWindow();
    } else {
        presentCentred(window);
    }
}

void MapWindows::openReachMapOn(const std::optional<QString> &band)
{
    // Choosing first marks the band as chosen, so the refresh in openReachMap() keeps it instead
    // of going back to the current band.
    ensureReachWindow().chooseBand(band);
    openReachMap();
}

void MapWindows::openPathMap(const Key &station)
{
    // Every early return comes before replace(), so a station that cannot be drawn leaves the
    // previous path map as it was.
    const std::optional<Maidenhead> &own = m_app.ownLocator();
    if (!own || station.call.isEmpty())
        return;
    const std::optional<Maidenhead> locator = m_app.stationLocatorOf(station);
    if (!locator)
        return;

    const QString activeCall = m_app.activeCall();
    auto *view = new MapView(WorldOutline::shipped(), tiles(), m_clock);
    view->addMarker({centreOf(*own), MapTexts::markerTitle(activeCall, *own), MapTexts::locatorCentre()});
    view->addMarker({centreOf(*locator), MapTexts::markerTitle(station.call, *locator), MapTexts::locatorCentre()});
    const QList<QPolygonF> pieces = greatCirclePieces(centreOf(*own), centreOf(*locator));
    view->addLine(pieces, kPathBlue, kPathWidth);

    auto *window = new MapWindow(MapTexts::pathTitle(activeCall, *own, station.call, *locator), view,
                                 MapTexts::longPath(own->path(*locator)), MapTexts::longPathName());
    view->showBox(VisibleBox::forPath(WebMercator::project(centreOf(*own)), pieces), VisibleBox::kPathPadding);
    // This comes before replace() because the notice makes the window taller, and the position
    // beside the main window is worked out from its size.
    noteRefusedTiles(*window);
    replace(m_pathWindow, m_pathPlace, window);
}

void MapWindows::openAreaMap(const Key &station)
{
    const DXCC &dxcc = m_app.dxcc();
    QString prefix, name;
    // A resolved DXCC entity takes precedence; the provisional area is asked for only when there
    // is none.
    if (const std::optional<DXResult> result = dxcc.resolve(station.call)) {
        prefix = result->entity.prefix;
        name = result->entity.name;
    } else if (const std::optional<ProvisionalArea> area = dxcc.provisionalArea(station.call)) {
        prefix = area->prefix;
        name = area->name;
    } else {
        return;
    }
    const std::optional<CTYDatabase> &database = dxcc.database();
    const std::optional<AreaRegion> region = areaRegion(prefix, database ? &*database : nullptr);
    if (!region)
        return;

    auto *view = new MapView(WorldOutline::shipped(), tiles(), m_clock);
    view->addMarker({region->centre, name, QString()});
    auto *window = new MapWindow(name, view);
    view->showBox(VisibleBox::forRegion(region->centre, region->extentMeters));
    noteRefusedTiles(*window);
    replace(m_areaMapWindow, m_areaPlace, window);
}

} // namespace quorvel
