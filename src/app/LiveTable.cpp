/*
 * Copies the state of the match table, the feed and the reception into one snapshot.
 * liveSnapshot() gathers the status lines and then has liveRow() turn each MatchRow into display
 * texts plus raw numbers. Nothing is refreshed on the way, so ages and margins are those of the
 * table's last refresh, while texts made here use the language of the moment.
 */
#include "LiveTable.h"

#include "App.h"
#include "common/UIStrings.h"

namespace quorvel {

namespace {

LiveRow liveRow(const MatchRow &row)
{
    LiveRow live;
    live.call = row.key.call;
    live.band = row.key.band;
    live.mode = row.key.mode;
    live.style = MatchRowTexts::style(row.style);
    live.state = MatchRowTexts::state(row);
    live.you = MatchRowTexts::you(row);
    live.them = MatchRowTexts::them(row);
    live.margin = MatchRowTexts::margin(row);
    live.distance = MatchRowTexts::distance(row);
    live.continent = MatchRowTexts::continent(row);
    live.entity = MatchRowTexts::entityName(row).value_or(QString());
    // A row of a station we did not decode carries a default Report in local, so its SNR must not
    // be copied as if it were a measurement.
    if (row.heard)
        live.youSNR = row.local.snr;
    if (row.remote)
        live.themSNR = row.remote->snr;
    live.marginDB = row.margin;
    live.needed = int(row.needed); // the page reads the mark as 0, 1, 2
    if (row.newLocator && row.locator)
        live.newSquare = row.locator->square();
    // Activity::none leaves the activity field as it was constructed.
    switch (row.activity) {
    case Activity::pota:
        live.activity = QStringLiteral("pota");
        break;
    case Activity::sota:
        live.activity = QStringLiteral("sota");
        break;
    case Activity::none:
        break;
    }
    return live;
}

} // namespace

LiveSnapshot liveSnapshot(const App &app)
{
    LiveSnapshot snapshot;
    snapshot.english = UIStrings::english();
    const MatchTable &table = app.table();
    snapshot.feed = UIStrings::text(feedStateText(app.feed().state()));
    snapshot.feedLive = app.feed().live();
    snapshot.reception = app.reception().status().shown();
    snapshot.count = table.countLine().shown();
    snapshot.diagnostics = app.feed().diagnostics().shown();
    snapshot.reportMinutes = int(table.reportAge().count());
    snapshot.rows.reserve(table.rows().size());
    for (const MatchRow &row : table.rows())
        snapshot.rows.append(liveRow(row));
    return snapshot;
}

} // namespace quorvel
