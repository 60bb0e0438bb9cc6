/*
 * Shows the reach per band as a row of links and keeps it current with little work. Each refreshed
 * signal of the MatchTable runs showReach, which compares the new list with m_shown, the list
 * displayed last, and relabels the links that differ. button makes links and separators on demand;
 * they are later hidden and shown again, not deleted, so index i means the same place in m_shown
 * and in m_buttons. A click looks up its band in m_shown and hands it to the popover.
 */
#include "BandReachLine.h"

#include "BandReportersPopover.h"
#include "DigitShape.h"
#include "Rows.h"
#include "Theme.h"
#include "app/MatchTable.h"
#include "common/UIStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quorvel {

namespace {

constexpr int kPixelSize = 13;

QFont linkFont()
{
    QFont font = Theme::font(kPixelSize);
    font.setUnderline(true);
    return font;
}

QString title()
{
    return dxText(QStringLiteral("Sie hören dich:"), QStringLiteral("They hear you:"));
}

QString linkText(const BandReach &reach)
{
    return reach.band + u' ' + QString::number(reach.stations);
}

QString spokenName(const BandReach &reach)
{
    const Bilingual count = counted(reach.stations, {QStringLiteral("Station hört dich"), QStringLiteral("station hears you")},
                                    {QStringLiteral("Stationen hören dich"), QStringLiteral("stations hear you")});
    return reach.band + QStringLiteral(": ") + count.shown()
         + dxText(QStringLiteral(" · Liste zeigen"), QStringLiteral(" · show the list"));
}

} // namespace

BandReachLine::BandReachLine(const MatchTable &matches, const Clock &clock, QWidget *parent)
    : LayoutGate(new QWidget, parent), m_matches(matches), m_reporters(new BandReportersPopover(matches, clock, this))
{
    // Has to be set before showReach runs at the end of the constructor, because relabel reads it.
    m_digitsAllAsWide = digitsAllAsWide(linkFont());
    QWidget *line = child();
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_title = Rows::label(title(), line, kPixelSize, QFont::DemiBold);
    row->addWidget(m_title);
    m_none = Rows::label(QStringLiteral("–"), line, kPixelSize);
    row->addWidget(m_none);
    m_links = new QHBoxLayout;
    m_links->setContentsMargins(0, 0, 0, 0);
    m_links->setSpacing(4);
    row->addLayout(m_links);
    row->addStretch(1);
    connect(&m_matches, &MatchTable::refreshed, this, &BandReachLine::showReach);
    connect(m_reporters, &BandReportersPopover::showOnMap, this, &BandReachLine::showOnMap);
    // Fills the line without waiting for the first refresh. m_shown has no value yet, so this run
    // also sets the title's and the dash's accessible names.
    showReach();
}

QToolButton *BandReachLine::button(qsizetype index)
{
    // Fills every place up to index, so m_buttons has no gaps.
    while (m_buttons.size() <= index) {
        if (!m_buttons.isEmpty()) {
            auto *dot = Rows::label(QStringLiteral("·"), child(), kPixelSize);
            Rows::setTextColor(dot, Theme::secondaryText(dot->palette()));
            m_links->addWidget(dot);
            // The dot enters the layout ahead of its button, so m_separators[i - 1] stands before
            // m_buttons[i] and there is one dot fewer than buttons.
            m_separators.append(dot);
        }
        auto *link = new QToolButton(child());
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(linkFont());
        Rows::setTextColor(link, Theme::kDistanceLink);
        QPalette colors = link->palette();
        colors.setColor(QPalette::ButtonText, Theme::kDistanceLink);
        link->setPalette(colors);
        // The captured index is read before the append below and so is this button's own place.
        // The band is not captured, because the same button can stand for another band after a
        // later refresh.
        connect(link, &QToolButton::clicked, this,
                [this, index = m_buttons.size(), link] { m_reporters->showBand(m_shown->at(index).band, link); });
        m_links->addWidget(link);
        m_buttons.append(link);
    }
    return m_buttons.at(index);
}

void BandReachLine::showReach()
{
    const QList<BandReach> &reach = m_matches.bandReach();
    // Refreshes come many times a second; the counts change far less often, and mostly one band
    // at a time. Only the links whose band or count changed are relabelled (and so repainted and
    // announced); a new language relabels them all.
    const bool relabelAll = !m_shown || m_title->text() != title();
    // m_shown may be dereferenced here, as relabelAll is true while it has no value.
    if (!relabelAll && *m_shown == reach)
        return;
    if (relabelAll) {
        m_title->setText(title());
        m_title->setAccessibleName(title());
        m_none->setAccessibleName(dxText(QStringLiteral("Keine Empfangsberichte"), QStringLiteral("No reception reports")));
    }
    m_none->setVisible(reach.isEmpty());
    for (qsizetype i = 0; i < reach.size(); ++i) {
        QToolButton *link = button(i);
        // relabelAll is tested first because m_shown may have no value; the size test covers
        // places the previous list did not reach.
        if (relabelAll || i >= m_shown->size() || m_shown->at(i) != reach[i]) {
            relabel(link, linkText(reach[i]));
            link->setAccessibleName(spokenName(reach[i]));
            link->setToolTip(link->accessibleName());
        }
        link->show();
        if (i > 0)
            m_separators[i - 1]->show();
    }
    // Hides the places left over from a longer list. When 20m 34 · 40m 12 shrinks to 40m 12, the
    // first link is relabelled to 40m and the second is hidden with its dot.
    for (qsizetype i = reach.size(); i < m_buttons.size(); ++i) {
        m_buttons[i]->hide();
        if (i > 0)
            m_separators[i - 1]->hide();
    }
    // Stored last, since the loop above still compares with the previous list.
    m_shown = reach;
}

// The counts move on with almost every refresh. Where the digits are all as wide, a count that
// only moved on keeps its link's fixed size: the new text is neither measured nor laid out.
void BandReachLine::relabel(QToolButton *link, const QString &text)
{
    // Equal minimum and maximum sizes mean that an earlier call fixed the size; a new button fails
    // this test and gets measured.
    const bool sameRoom = m_digitsAllAsWide && link->minimumSize() == link->maximumSize()
                       && digitShape(link->text()) == digitShape(text);
    if (!sameRoom) {
        link->setMinimumSize(0, 0);
        link->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    link->setText(text);
    // Pins the link to its new text, so the next call finds both sizes equal and can skip the
    // measuring.
    if (!sameRoom)
        link->setFixedSize(link->sizeHint());
}

void BandReachLine::setFlags(FlagImages *flags)
{
    m_reporters->setFlags(flags);
}

QString BandReachLine::text() const
{
    QString line = m_title->text();
    // isVisibleTo asks whether the widget would show if this line did, so the text is right even
    // while the window is hidden.
    if (m_none->isVisibleTo(this))
        return line + u' ' + m_none->text();
    bool first = true;
    for (const QToolButton *link : m_buttons) {
        if (!link->isVisibleTo(this))
            continue;
        line += first ? QStringLiteral(" ") : QStringLiteral(" · ");
        line += link->text();
        first = false;
    }
    return line;
}

QToolButton *BandReachLine::bandButton(const QString &band) const
{
    if (!m_shown)
        return nullptr;
    // Searches m_shown and not the buttons, so a hidden link with an old label is not found. Each
    // index in m_shown has a button, because showReach made them before storing the list.
    for (qsizetype i = 0; i < m_shown->size(); ++i)
        if (m_shown->at(i).band == band)
            return m_buttons.at(i);
    return nullptr;
}

} // namespace quorvel
