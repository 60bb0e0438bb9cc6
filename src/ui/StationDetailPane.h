#pragma once

#include "app/StationDetail.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class FlagImages;
class SnrPlot;

// The pane under the match table for the selected station: call, entity with flag, locator,
// short- and long-path bearing and distance, the worked and confirmed bands of its entity, the
// last five messages decoded from it with their UTC times, and the plot of its SNR in both
// directions over the last 30 minutes. Shows what the core's stationDetail gives; nothing
// selected shows a hint.
class StationDetailPane final : public QWidget {
    Q_OBJECT
public:
    explicit StationDetailPane(QWidget *parent = nullptr);

    void setFlags(FlagImages *flags) { m_flags = flags; }
    void showStation(const std::optional<StationDetail> &detail);

    QLabel *call() const { return m_call; }
    QLabel *facts() const { return m_facts; }
    QLabel *messages() const { return m_messages; }
    QLabel *flag() const { return m_flag; }
    SnrPlot *plot() const { return m_plot; }

private:
    FlagImages *m_flags = nullptr;
    QLabel *m_call;
    bool m_showsNothing = false; // the prompt to choose a station, nothing else
    struct FlagShown {
        qint64 image = 0; // the picture's cache key
        qreal ratio = 1;
        bool operator==(const FlagShown &) const = default;
    };
    std::optional<FlagShown> m_flagShown;
    QLabel *m_flag;
    QLabel *m_facts;
    QLabel *m_messages;
    SnrPlot *m_plot;
};

} // namespace quorvel
