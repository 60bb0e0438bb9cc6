#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTableView;

namespace quorvel {

class Clock;
class MatchTable;
class BandReportersModel;
class FlagImages;

// The small list under a band of the "They hear you" line: the stations that reported us on
// that band within the report age, the farthest first. It informs only: nothing in it changes
// what the program does. Escape or a click elsewhere closes it; while open it follows the
// table's refresh.
class BandReportersPopover final : public QFrame {
    Q_OBJECT
public:
    BandReportersPopover(const MatchTable &matches, const Clock &clock, QWidget *parent = nullptr);

    void setFlags(FlagImages *flags);
    // Lists the band's reporters below anchor and shows the list.
    void showBand(const QString &band, QWidget *anchor);
    const QString &band() const { return m_band; }
    BandReportersModel &model() const { return *m_model; }
    QTableView *list() const { return m_list; }
    QPushButton *showOnMapButton() const { return m_showOnMap; }
    QString title() const;

signals:
    // "Show on the map" was pressed for the listed band; the list has closed.
    void showOnMap(const QString &band);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();

    const MatchTable &m_matches;
    const Clock &m_clock;
    QString m_band;
    QLabel *m_title;
    BandReportersModel *m_model;
    QTableView *m_list;
    QPushButton *m_showOnMap;
};

} // namespace quorvel
