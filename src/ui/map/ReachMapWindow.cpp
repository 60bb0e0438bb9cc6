/*
 * Shows the stations that hear the operator as dots, with choosers for band and mode, a legend and
 * a summary. Everything passes through showReach(): it updates the band chooser, sets the texts,
 * asks the match table for the reach of the current query, and hands the dots and the own marker
 * to the view. Choosing a band or mode and a refresh of the match table while the window is
 * visible all lead there. The dots and m_reach.stations share one order, because tooltips and
 * clicks come back from the view as an index into that list.
 */
#include "ReachMapWindow.h"

#include "MapTexts.h"
#include "ReachTexts.h"
#include "WebMercator.h"

#include "app/App.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

const QStringList kModes = {QStringLiteral("FT8"), QStringLiteral("FT4")};
const QString kEvery = QStringLiteral("*"); // the choosers' data for every band or mode
constexpr int kLegendEntries = kSnrSteps + 1; // the steps, then the ring

// A plain widget is a "filler" to assistive technology; this one is a window (AT-SPI: a frame)
// named by its title, as the main window is.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    // The name has to match the class name with its namespace as Qt's meta-object reports it;
    // after a renaming the window would quietly lose its role. Null leaves other objects to the
    // remaining factories.
    if (className == u"quorvel::ReachMapWindow" && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

QString swatch(const QColor &colour, bool ring)
{
    const QString mark = ring ? QStringLiteral("◯") : QStringLiteral("●");
    return QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;").arg(colour.name(), mark);
}

} // namespace

ReachMapWindow::ReachMapWindow(const App &app, const MatchTable &matches, MapView *view)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_app(app), m_matches(matches), m_view(view), m_band(new QComboBox(this)), m_mode(new QComboBox(this)),
      m_summary(new QLabel(this))
{
    // A static local runs its initialiser once per process, so further windows do not install the
    // factory again.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(&accessibleWindow);
        return true;
    }();
    Q_UNUSED(accessibleAsWindow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *choosers = new QHBoxLayout;
    choosers->setContentsMargins(10, 6, 10, 6);
    choosers->addWidget(m_band);
    choosers->addWidget(m_mode);
    choosers->addStretch(1);
    layout->addLayout(choosers);
    layout->addWidget(m_view, 1);

    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(10, 4, 10, 0);
    legend->setSpacing(14);
    // The entries start empty; applyTexts() fills them by the same index, the steps first and the
    // ring last.
    for (int i = 0; i < kLegendEntries; ++i) {
        auto *entry = new QLabel(this);
        entry->setTextFormat(Qt::RichText);
        m_legend.append(entry);
        legend->addWidget(entry);
    }
    legend->addStretch(1);
    layout->addLayout(legend);

    m_summary->setContentsMargins(10, 4, 10, 6);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    // The entry for every mode has to stay at index 0, where applyTexts() sets its text. The other
    // modes use their name as both text and data.
    m_mode->addItem(QString(), kEvery);
    for (const QString &mode : kModes)
        m_mode->addItem(mode, mode);

    // An index past the end of the list gives an empty text instead of reading outside it.
    m_view->setDotToolTip([this](qsizetype i) {
        return i < m_reach.stations.size() ? ReachTexts::toolTip(m_reach.stations[i]) : QString();
    });
    connect(m_view, &MapView::dotClicked, this, [this](qsizetype i) {
        if (i < m_reach.stations.size() && m_reach.stations[i].twoWay)
            emit stationChosen(m_reach.stations[i].key);
    });
    // The activated signal comes only from the user's choice, not from setCurrentIndex(), so
    // rebuilding the chooser neither sets m_bandChosen nor calls showReach() again.
    connect(m_band, &QComboBox::activated, this, [this] {
        m_bandChosen = true;
        showReach();
    });
    connect(m_mode, &QComboBox::activated, this, &ReachMapWindow::showReach);
    connect(&m_matches, &MatchTable::refreshed, this, [this] {
        // A hidden window skips the refresh; whoever shows it again has to call showReach() first.
        if (isVisible())
            showReach();
    });

    setMinimumSize(520, 360);
    resize(820, 640);
    chooseBand(m_app.reception().currentBand());
    // chooseBand() has just marked the band as chosen. Taking that back lets the chooser follow
    // the operator's current band until a real choice is made.
    m_bandChosen = false;
}

ReachQuery ReachMapWindow::query() const
{
    ReachQuery query;
    // Both the marker for every band and an empty chooser leave the field unset, which means no
    // restriction.
    if (const QString band = m_band->currentData().toString(); !band.isEmpty() && band != kEvery)
        query.band = band;
    if (const QString mode = m_mode->currentData().toString(); !mode.isEmpty() && mode != kEvery)
        query.mode = mode;
    return query;
}

void ReachMapWindow::chooseBand(const std::optional<QString> &band)
{
    m_bandChosen = true;
    updateBands();
    // updateBands() always lists the entry for every band, so a search without a band succeeds. A
    // negative index therefore means that band has a value, and it can be dereferenced below.
    int index = m_band->findData(band.value_or(kEvery));
    if (index < 0) {
        m_band->addItem(*band, *band);
        index = m_band->count() - 1;
    }
    m_band->setCurrentIndex(index);
    showReach();
}

// The current band first, then every band, then the other bands with reports, highest first.
void ReachMapWindow::updateBands()
{
    QStringList bands;
    if (const std::optional<QString> &current = m_app.reception().currentBand())
        bands.append(*current);
    bands.append(kEvery);
    for (const BandReach &reach : m_matches.bandReach())
        if (!bands.contains(reach.band))
            bands.append(reach.band);
    const QString chosen = m_band->currentData().toString();
    // The count check keeps the first call, when the chooser is still empty, from adding an entry
    // without a name.
    if (m_band->count() > 0 && !bands.contains(chosen))
        bands.append(chosen); // a band chosen stays until the operator chooses another

    QStringList shown;
    for (int i = 0; i < m_band->count(); ++i)
        shown.append(m_band->itemData(i).toString());
    if (shown == bands)
        return;
    // Rebuilt only when the bands change, keeping the choice.
    const bool followCurrent = !m_bandChosen && m_app.reception().currentBand();
    m_band->clear();
    for (const QString &band : bands)
        m_band->addItem(band == kEvery ? ReachTexts::allBands() : band, band);
    // The current band, when there is one, is at index 0. If the list becomes 40m, every band, 20m
    // while 20m is selected, the index is 2 when 20m was chosen and 0 when the chooser follows the
    // current band. On the first fill nothing was selected, indexOf() gives −1, and max() turns
    // that into 0.
    m_band->setCurrentIndex(std::max(0, int(followCurrent ? 0 : bands.indexOf(chosen))));
}

void ReachMapWindow::applyTexts()
{
    const QString title = ReachTexts::title();
    if (windowTitle() != title) {
        setWindowTitle(title);
        setAccessibleName(title);
    }
    // Found by its data because its position varies: second after a current band, first without
    // one.
    m_band->setItemText(m_band->findData(kEvery), ReachTexts::allBands());
    m_band->setAccessibleName(ReachTexts::bandChooserName());
    m_mode->setItemText(0, ReachTexts::allModes());
    m_mode->setAccessibleName(ReachTexts::modeChooserName());
    for (int i = 0; i < kLegendEntries; ++i) {
        const bool ring = i == kSnrSteps;
        const QString name = ring ? ReachTexts::ringedName() : ReachTexts::stepName(i);
        // The labels show rich text, so the name is escaped. The accessible name below gets it
        // plain, without the markup and the symbol.
        m_legend[i]->setText(swatch(ring ? QColor(Qt::black) : ReachTexts::stepColour(i), ring) + name.toHtmlEscaped());
        m_legend[i]->setAccessibleName(ReachTexts::legendName() + QStringLiteral(": ") + name);
    }
    m_view->setAccessibleName(MapTexts::mapName());
}

void ReachMapWindow::showReach()
{
    // The bands come first because query() reads the chooser, and the selection may have just
    // moved to a new current band.
    updateBands();
    applyTexts();
    m_reach = m_matches.reach(query());

    // Matches last, so their rings lie on top; the dots keep the order of the stations, which
    // the tooltips and clicks look up by index.
    const std::optional<Key> farthest =
        m_reach.summary.farthest ? std::optional(m_reach.stations[*m_reach.summary.farthest].key) : std::nullopt;
    // The summary names the farthest station by index, which this reordering would make point at
    // another one. Its key was therefore kept above, and the loop below finds its new index. Being
    // stable, the partition keeps the order within the ringed and the plain stations.
    std::stable_partition(m_reach.stations.begin(), m_reach.stations.end(),
                          [](const ReachStation &station) { return !station.twoWay; });
    QList<MapView::Dot> dots;
    dots.reserve(m_reach.stations.size());
    for (qsizetype i = 0; i < m_reach.stations.size(); ++i) {
        const ReachStation &station = m_reach.stations[i];
        dots.append({WebMercator::project({station.locator.latitude(), station.locator.longitude()}),
                     ReachTexts::stepColour(snrStep(station.snr)), station.twoWay});
        if (farthest && station.key == *farthest)
            m_reach.summary.farthest = i;
    }
    m_view->setDots(std::move(dots));

    const std::optional<Maidenhead> &own = m_app.ownLocator();
    const std::optional<QString> ownCode = own ? std::optional(own->code()) : std::nullopt;
    // The marker is set only when the locator's code changes. Losing the locator counts as a
    // change too, and the empty list then removes the marker.
    if (ownCode != m_ownMarked) {
        QList<MapView::Marker> markers;
        if (own)
            markers.append({{own->latitude(), own->longitude()}, MapTexts::markerTitle(m_app.activeCall(), *own), {}});
        m_view->setMarkers(markers);
        m_ownMarked = ownCode;
    }
    // A screen reader hears the figures too: the dots are not accessible one by one.
    const QString summary = ReachTexts::summary(m_reach);
    m_summary->setText(summary);
    m_summary->setAccessibleName(ReachTexts::summaryName() + QStringLiteral(": ") + summary);
}

} // namespace quorvel
