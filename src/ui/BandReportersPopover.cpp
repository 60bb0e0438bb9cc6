/*
 * Builds a popup that shows one band's reporters in a table, with a button that hands the band on
 * to whoever listens for showOnMap. showBand() stores the band, has fill() load the rows and
 * texts, then sizes the list and places the popup under its anchor. fill() runs again at each
 * table refresh while the popup is visible, so the rows and the station count in the title stay in
 * step.
 */
#include "BandReportersPopover.h"

#include "BandReportersModel.h"
#include "Rows.h"
#include "app/MatchTable.h"
#include "common/UIStrings.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int kWidth = 520;
constexpr int kRowsShown = 10;
constexpr int kRowHeight = 24;

} // namespace

BandReportersPopover::BandReportersPopover(const MatchTable &matches, const Clock &clock, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_matches(matches), m_clock(clock), m_model(new BandReportersModel(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 12, 16, 16);
    stack->setSpacing(8);
    m_title = Rows::label(QString(), this, 13, QFont::DemiBold);
    stack->addWidget(m_title);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setIconSize(QSize(21, 14));
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must follow the call for the whole header, which would set this column back to its
    // contents' width. It also needs the model set above, since a section exists only once the
    // model supplies its column.
    m_list->horizontalHeader()->setSectionResizeMode(int(BandReportersModel::Column::entity), QHeaderView::Stretch);
    m_list->horizontalHeader()->setHighlightSections(false);
    stack->addWidget(m_list);
    m_showOnMap = new QPushButton(this);
    m_showOnMap->setFlat(true);
    m_showOnMap->setCursor(Qt::PointingHandCursor);
    stack->addWidget(m_showOnMap, 0, Qt::AlignLeft);
    connect(m_showOnMap, &QPushButton::clicked, this, [this] {
        // Closing comes first, so receivers of showOnMap find the popup already gone.
        hide();
        emit showOnMap(m_band);
    });
    setFixedWidth(kWidth);
    // A hidden popup skips the work, because showBand() fills it afresh anyway.
    connect(&m_matches, &MatchTable::refreshed, this, [this] {
        if (isVisible())
            fill();
    });
}

void BandReportersPopover::setFlags(FlagImages *flags)
{
    m_model->setFlags(flags);
}

QString BandReportersPopover::title() const
{
    const qsizetype stations = m_model->rowCount();
    const Bilingual count = counted(stations, {QStringLiteral("Station hört dich"), QStringLiteral("station hears you")},
                                    {QStringLiteral("Stationen hören dich"), QStringLiteral("stations hear you")});
    return m_band + QStringLiteral(": ") + count.shown();
}

void BandReportersPopover::fill()
{
    // The rows go in before title() is called below, since title() counts the model's rows.
    m_model->setReporters(m_matches.bandReporters(m_band), m_clock.now());
    m_model->retitle();
    m_title->setText(title());
    setWindowTitle(title());
    setAccessibleName(title());
    m_list->setAccessibleName(title());
    m_showOnMap->setText(dxText(QStringLiteral("Auf der Karte zeigen"), QStringLiteral("Show on the map")));
    m_showOnMap->setAccessibleName(m_showOnMap->text());
}

void BandReportersPopover::showBand(const QString &band, QWidget *anchor)
{
    m_band = band;
    fill();
    // An empty list still gets the height of one row. With 3 reporters the rows take 72 pixels,
    // and from 10 upwards they stay at 240 and the rest scrolls.
    const int rows = std::clamp(m_model->rowCount(), 1, kRowsShown);
    m_list->setFixedHeight(m_list->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 2 * m_list->frameWidth());
    // The list's height has just changed, so the popup takes its new size before it is placed and
    // shown.
    adjustSize();
    QPoint place = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // Inside the screen: a band at the right end of the line opens its list leftwards.
    if (const QScreen *screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen from x 0 to 1919 the 520 pixel popup starts at 1399 at most, so an anchor at
        // 1700 moves it left. The inner max keeps the upper bound from falling below the lower one
        // on a narrow screen, which std::clamp does not allow.
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(place);
    show();
    m_list->setFocus();
}

void BandReportersPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace quorvel
