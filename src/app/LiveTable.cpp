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
    if (row.heard)
        live.youSNR = row.local.snr;
    if (row.remote)
        live.themSNR = row.remote->snr;
    live.marginDB = row.margin;
    live.needed = row.needed;
    if (row.newLocator && row.locator)
        live.newSquare = row.locator->square();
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
    snapshot.feed = UIStrings::text(app.netStatus());
    snapshot.feedLive = app.netLive();
    snapshot.reception = app.localStatus().shown();
    snapshot.count = app.countLine().shown();
    snapshot.diagnostics = app.diagnostics().shown();
    snapshot.reportMinutes = app.reportAgeIndex() + 1;
    snapshot.rows.reserve(app.rows().size());
    for (const MatchRow &row : app.rows())
        snapshot.rows.append(liveRow(row));
    return snapshot;
}

} // namespace quorvel
