#pragma once

#include "MapView.h"

#include "app/ReachMap.h"
#include "matching/Key.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace quorvel {

class App;
class MatchTable;

// "Reach – who hears you": every station that reported the operator within the report age on
// the chosen band and mode, as a dot at its locator coloured by the SNR it heard us with, the
// two-way matches ringed, the own locator marked, a legend and a summary line under the map.
// Follows the core's refresh: dots age out and appear in place, without rebuilding the map.
// Closing only hides it.
class ReachMapWindow final : public QWidget {
    Q_OBJECT
public:
    // Takes the view, which shows the grayline and the world as every map does.
    ReachMapWindow(const App &app, const MatchTable &matches, MapView *view);

    MapView &view() const { return *m_view; }
    QComboBox *bandChooser() const { return m_band; }
    QComboBox *modeChooser() const { return m_mode; }
    QLabel *summary() const { return m_summary; }
    QList<QLabel *> legend() const { return m_legend; }
    // What the map shows now, as of the latest refresh of the core.
    const Reach &reach() const { return m_reach; }
    ReachQuery query() const;

    // Chooses the band (none: every band), adding it to the chooser when no report names it yet.
    void chooseBand(const std::optional<QString> &band);
    // Re-reads the core: the chooser's bands, the dots, the summary, the texts.
    void showReach();

signals:
    // A click on the dot of a two-way match.
    void stationChosen(const quorvel::Key &station);

private:
    void updateBands();
    void applyTexts();

    const App &m_app;
    const MatchTable &m_matches;
    MapView *m_view;
    QComboBox *m_band;
    QComboBox *m_mode;
    QLabel *m_summary;
    QList<QLabel *> m_legend;
    Reach m_reach;
    std::optional<QString> m_ownMarked; // the own locator's code the marker shows
    bool m_bandChosen = false;          // by the operator or a caller; else the current band wins
};

} // namespace quorvel
