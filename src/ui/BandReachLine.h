#pragma once

#include "LayoutGate.h"
#include "matching/BandReach.h"

#include <QList>

#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quorvel {

class Clock;
class MatchTable;
class BandReportersPopover;
class FlagImages;

// The line above the table that says where the operator's signal gets out: "They hear you:
// 20m 34 · 40m 12 · 15m 3", per band the stations that reported us within the report age,
// highest first, from the core's latest refresh. Each band is a link; clicking it lists that
// band's reporters in a popover. The band choice is left alone. The counts move on with
// almost every refresh; the line's gate keeps that from laying out the window.
class BandReachLine final : public LayoutGate {
    Q_OBJECT
public:
    BandReachLine(const MatchTable &matches, const Clock &clock, QWidget *parent = nullptr);

    // The core's counts in the interface language of the moment.
    void showReach();
    // The line as it reads.
    QString text() const;
    // The link of a band, or null when the band is not listed.
    QToolButton *bandButton(const QString &band) const;
    BandReportersPopover *reporters() const { return m_reporters; }
    void setFlags(FlagImages *flags);

signals:
    // The operator asked to see a band's reporters on the reach map.
    void showOnMap(const QString &band);

private:
    QToolButton *button(qsizetype index);
    void relabel(QToolButton *link, const QString &text);

    const MatchTable &m_matches;
    QLabel *m_title;
    QLabel *m_none;
    QHBoxLayout *m_links;
    QList<QToolButton *> m_buttons; // reused from one refresh to the next; the unused ones hidden
    QList<QLabel *> m_separators;   // before every button but the first
    std::optional<QList<BandReach>> m_shown; // what the visible links say, in their order
    BandReportersPopover *m_reporters;
    bool m_digitsAllAsWide = false; // in the links' font
};

} // namespace quorvel
