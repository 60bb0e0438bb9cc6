/*
 * Lays the pane out once in the constructor; after that showStation only rewrites the labels, the
 * flag and the plot. Without a station it shows the prompt and hides the flag, facts and messages,
 * and with one it fills them from the StationDetail it is given. Two members remember what is on
 * screen, m_showsNothing and m_flagShown, so that repeated refreshes with the same content don't
 * set off a new layout.
 */
#include "StationDetailPane.h"

#include "FlagImages.h"
#include "Rows.h"
#include "SnrPlot.h"
#include "Theme.h"
#include "common/UIStrings.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

constexpr int kFlagHeight = 18;

QString pathText(const Bilingual &name, const GreatCirclePath &path)
{
    QString text = name.shown() + QStringLiteral(": ") + QLocale().toString(qint64(std::llround(path.km)))
                 + QStringLiteral(" km");
    // Rounding comes before the modulo: a bearing of 359.7 rounds to 360 and is shown as 0°, not
    // as 360°.
    if (path.bearing)
        text += QStringLiteral(" · ") + QString::number(std::lround(*path.bearing) % 360) + QStringLiteral("°");
    return text;
}

QString bandsText(const QStringList &bands)
{
    return bands.isEmpty() ? QStringLiteral("–") : bands.join(u' ');
}

QString utcTime(Timestamp time)
{
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(time), QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

StationDetailPane::StationDetailPane(QWidget *parent)
    : QWidget(parent), m_call(Rows::label(QString(), this, 15, QFont::Bold)), m_flag(new QLabel(this)),
      m_facts(Rows::label(QString(), this, 12)), m_messages(Rows::label(QString(), this)), m_plot(new SnrPlot(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 4);
    row->setSpacing(18);

    auto *station = new QVBoxLayout;
    station->setSpacing(4);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(m_call);
    title->addWidget(m_flag);
    title->addStretch(1);
    station->addLayout(title);
    station->addWidget(m_facts);
    station->addStretch(1);
    row->addLayout(station);

    m_messages->setFont(Theme::font(11, QFont::Normal, true));
    m_messages->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Qt's default format guesses and would render text that looks like HTML as rich text. Plain
    // text shows decoded messages character for character and keeps the line breaks that join the
    // lines.
    m_messages->setTextFormat(Qt::PlainText);
    m_facts->setTextFormat(Qt::PlainText);
    m_facts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_messages);
    row->addWidget(m_plot, 1);
    // m_showsNothing is still false here, so the early return in showStation can't skip this first
    // fill.
    showStation(std::nullopt);
}

void StationDetailPane::showStation(const std::optional<StationDetail> &detail)
{
    const QString prompt =
        dxText(QStringLiteral("Eine Station in der Tabelle auswählen"), QStringLiteral("Select a station in the table"));
    // Every refresh asks again; an empty pane that is already empty (in this language) stays as
    // it is rather than lay the window out anew.
    if (!detail && m_showsNothing && m_call->text() == prompt)
        return;
    m_showsNothing = !detail;
    setAccessibleName(dxText(QStringLiteral("Stationsdetails"), QStringLiteral("Station details")));
    if (!detail) {
        m_call->setText(prompt);
        m_flag->clear();
        // The label has just been cleared, so the memory of its picture must go too. Otherwise
        // choosing a station with the same flag again would compare equal and leave the label
        // without its pixmap.
        m_flagShown.reset();
        m_facts->clear();
        m_messages->clear();
        // Hidden until a station is chosen; the accessibility tree still lists hidden widgets, so
        // they keep a name rather than appear as unnamed items.
        m_flag->setAccessibleName(dxText(QStringLiteral("Flagge"), QStringLiteral("Flag")));
        m_facts->setAccessibleName(dxText(QStringLiteral("Stationsangaben"), QStringLiteral("Station facts")));
        m_messages->setAccessibleName(dxText(QStringLiteral("Letzte Meldungen"), QStringLiteral("Last messages")));
        m_flag->hide();
        m_facts->hide();
        m_messages->hide();
        m_plot->clear();
        m_plot->retitle();
        return;
    }
    const MatchRow &row = detail->row;
    m_call->setText(row.key.call + QStringLiteral("  ") + row.key.band + u' ' + row.key.mode);

    const std::optional<QString> entity = MatchRowTexts::entityName(row);
    // Stays a null image while no FlagImages is set or the row carries no entity; the flag label
    // is then hidden below.
    const QImage image = m_flags && row.dx && row.dx->dx ? m_flags->flag(row.dx->dx->entity) : QImage();
    // Scaled and set only when it changes: a new pixmap lays the window out again, and every
    // refresh shows the station anew.
    const FlagShown shown{image.cacheKey(), devicePixelRatio()};
    // An empty m_flagShown differs from every value, so the first station after the prompt sets
    // the picture. Moving the window to a screen with another pixel ratio does so as well.
    if (m_flagShown != shown) {
        QPixmap flag;
        if (!image.isNull()) {
            // Scaled in device pixels: at a ratio of 2 the picture gets 18 * 2 = 36 pixel rows,
            // and the ratio set on the pixmap brings it back to 18 units on screen, only sharper.
            flag = QPixmap::fromImage(image.scaledToHeight(kFlagHeight * devicePixelRatio(), Qt::SmoothTransformation));
            flag.setDevicePixelRatio(devicePixelRatio());
        }
        m_flag->setPixmap(flag);
        m_flagShown = shown;
    }
    m_flag->setAccessibleName(entity.value_or(QString()));
    m_flag->setVisible(!image.isNull());
    m_facts->show();
    m_messages->show();

    QStringList facts;
    facts.append(entity.value_or(QStringLiteral("–")) + QStringLiteral(" · ") + MatchRowTexts::continent(row));
    facts.append(QStringLiteral("Locator ") + (row.locator ? row.locator->code() : QStringLiteral("–")));
    if (detail->shortPath && detail->longPath) {
        facts.append(pathText({QStringLiteral("Kurzer Weg"), QStringLiteral("Short path")}, *detail->shortPath));
        facts.append(pathText({QStringLiteral("Langer Weg"), QStringLiteral("Long path")}, *detail->longPath));
    }
    facts.append(dxText(QStringLiteral("Gearbeitet: "), QStringLiteral("Worked: ")) + bandsText(detail->workedBands));
    facts.append(dxText(QStringLiteral("Bestätigt: "), QStringLiteral("Confirmed: ")) + bandsText(detail->confirmedBands));
    m_facts->setText(facts.join(u'\n'));
    m_facts->setAccessibleName(facts.join(QStringLiteral(" · ")));

    QStringList messages{dxText(QStringLiteral("Letzte Meldungen (UTC)"), QStringLiteral("Last messages (UTC)"))};
    // Goes through the history from its end, so the message stored last stands at the top.
    for (auto it = detail->history.messages.crbegin(); it != detail->history.messages.crend(); ++it)
        messages.append(utcTime(it->time) + QStringLiteral("  ") + it->text);
    // A size of 1 means only the heading is there, so a dash marks the empty list.
    if (messages.size() == 1)
        messages.append(QStringLiteral("–"));
    m_messages->setText(messages.join(u'\n'));
    m_messages->setAccessibleName(messages.join(QStringLiteral(" · ")));

    // The row's own time serves as the plot's present moment, so the minutes count back from there
    // and not from the clock at the time of drawing.
    m_plot->setHistory(detail->history.received, detail->history.reported, row.at);
}

} // namespace quorvel
