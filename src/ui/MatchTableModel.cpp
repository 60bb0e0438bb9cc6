/*
 * Serves the match table's cells and headers from a private list of rows, which reload() replaces
 * as a whole and update() patches row by row. The view calls data() for a cell and a role; it
 * finds the row and hands the text roles to display(), toolTip() and accessibleText(), which lean
 * on each other so that spoken and shown wording agree. Texts are built anew at each request and
 * not stored, so they follow the interface language. The core's table must have finished its
 * refresh before reload() or update() is called, since both read its rows directly.
 */
#include "MatchTableModel.h"

#include "FlagImages.h"
#include "MatchTableTexts.h"
#include "Theme.h"
#include "app/MatchTable.h"
#include "app/RowChange.h"
#include "common/UIStrings.h"

namespace quorvel {

// The table and the flag store are held by reference, so both must outlive the model. The first
// copy of the rows is taken here, which lets a view show them without a prior reload().
MatchTableModel::MatchTableModel(const MatchTable &matches, FlagImages &flags, QString callbookSite, QObject *parent)
    : QAbstractTableModel(parent), m_matches(matches), m_flags(flags), m_callbookSite(std::move(callbookSite)),
      m_rows(ownCopy(matches.rows()))
{
}

// The model's rows are its own, never shared with the table's: the table rewrites its rows many
// times a second while reports pour in, and a list it shared would be copied whole each time.
QList<MatchRow> MatchTableModel::ownCopy(const QList<MatchRow> &rows)
{
    // Building from iterators makes a list with storage of its own. Returning the argument would
    // only share its storage, as Qt's lists copy on write.
    return QList<MatchRow>(rows.cbegin(), rows.cend());
}

int MatchTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view asks for children of a cell; a flat table has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MatchTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kMatchColumnCount;
}

// The pointer leads into m_rows: it dangles after a reload(), and after an update() the same place
// may hold newer facts. Use it at once and don't keep it.
const MatchRow *MatchTableModel::row(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int MatchTableModel::rowOf(const Key &station) const
{
    // A linear search in the order of the rows, so its cost grows with the list. The first row
    // with the key wins.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == station)
            return int(i);
    return -1;
}

void MatchTableModel::reload()
{
    // The rows may change only between begin and end. The reset makes views drop their selection
    // and current index, so whoever needs these must restore them afterwards.
    beginResetModel();
    m_rows = ownCopy(m_matches.rows());
    endResetModel();
}

void MatchTableModel::update()
{
    const QList<MatchRow> &rows = m_matches.rows();
    // Rows are compared by position from here on, which needs lists of equal length. Equal length
    // alone doesn't prove that the stations kept their places, so after a reordering the caller
    // has to use reload().
    if (rows.size() != m_rows.size()) {
        reload();
        return;
    }
    // Only the rows that look different are taken and repainted: a row with new facts in every
    // cell, a row whose reports only grew older in its you and them cells. Neighbouring rows of
    // the same kind go out as one range. A row that looks the same keeps its older refresh
    // moment, with which its ages read the same.
    const auto emitRun = [this](int first, int last, RowChange change) {
        // No change matches neither branch and emits nothing, so callers may pass such a run
        // without a check. The ages range relies on the you and them columns being neighbours in
        // the enum.
        if (change == RowChange::facts)
            emit dataChanged(index(first, 0), index(last, kMatchColumnCount - 1));
        else if (change == RowChange::ages)
            emit dataChanged(index(first, int(MatchColumn::you)), index(last, int(MatchColumn::them)));
    };
    // Rows the table did not make anew can only have aged, and read as before while no age moved.
    const std::optional<QList<qsizetype>> &remade = m_matches.remadeRows();
    // The short way visits only the listed rows instead of the whole table. Each changed row is
    // announced alone here, without joining neighbours.
    if (remade && !m_matches.agesMoved()) {
        for (const qsizetype i : *remade) {
            const RowChange change = rowChange(m_rows.at(i), rows.at(i));
            if (change != RowChange::none)
                m_rows[i] = rows.at(i);
            // The row is stored before this signal, because views answer it by reading data()
            // again.
            emitRun(int(i), int(i), change);
        }
        return;
    }
    // Rows with facts, facts, ages, none give two signals: row 2 closes the run 0 to 1 as facts,
    // row 3 closes the run 2 to 2 as ages, and the last run of unchanged rows emits nothing.
    int runStart = 0;
    RowChange runChange = RowChange::none;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Without a list of remade rows each row gets the full comparison. With one, the rows
        // outside it get only the age comparison.
        const RowChange change = !remade || remade->contains(i) ? rowChange(m_rows.at(i), rows.at(i))
                                                                 : ageChange(m_rows.at(i), rows.at(i));
        if (change != RowChange::none)
            m_rows[i] = rows.at(i);
        if (change != runChange) {
            emitRun(runStart, i - 1, runChange);
            runStart = i;
            runChange = change;
        }
    }
    // A run is closed by the next different row, so the one reaching the table's end is still open
    // here. For an empty table this is the range 0 to −1 with no change, and nothing goes out.
    emitRun(runStart, int(m_rows.size()) - 1, runChange);
}

void MatchTableModel::retitle()
{
    // Only the headers are announced; views then call headerData(), which looks the titles up in
    // the new language.
    emit headerDataChanged(Qt::Horizontal, 0, kMatchColumnCount - 1);
}

QVariant MatchTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index and a row outside the list both end as a null pointer and give an invalid
    // value.
    const MatchRow *matchRow = index.isValid() ? row(index.row()) : nullptr;
    if (!matchRow)
        return QVariant();
    const MatchRow &row = *matchRow;
    const auto column = MatchColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::ToolTipRole:
        return toolTip(row, column);
    case Qt::AccessibleTextRole:
        return accessibleText(row, column);
    case Qt::TextAlignmentRole:
        return column == MatchColumn::call ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case RowStyleRole:
        return int(row.style);
    case StationKeyRole:
        return QVariant::fromValue(row.key);
    case Qt::BackgroundRole:
        return Theme::rowColor(row.style);
    case BadgeColorRole:
        // The order below is the badge's priority: a new country hides a new band, and either
        // hides a new locator. toolTip() tests in the same order, so that colour and explanation
        // match.
        if (column != MatchColumn::call)
            return QVariant();
        if (row.needed == Needed::newCountry)
            return Theme::kSystemRed;
        if (row.needed == Needed::newBand)
            return Theme::kSystemOrange;
        if (row.newLocator)
            return Theme::kLocator;
        return QVariant();
    case FlagRole:
        if (column == MatchColumn::flag && row.dx && row.dx->dx)
            return m_flags.flag(row.dx->dx->entity);
        return QVariant();
    case GlobeRole:
        // True in two cases: the entity is known but has no picture, or there is no entity but an
        // area. With neither the cell stays blank.
        return column == MatchColumn::flag && row.dx
            && ((row.dx->dx && m_flags.flag(row.dx->dx->entity).isNull()) || (!row.dx->dx && row.dx->area));
    case IsActionRole:
        switch (column) {
        case MatchColumn::copyAction:
        case MatchColumn::callAction:
        case MatchColumn::qrzAction:
        case MatchColumn::workedAction:
            return true;
        case MatchColumn::distance:
            // The distance acts as a link only when there is a distance to show.
            return row.distanceKm.has_value();
        default:
            return false;
        }
    default:
        return QVariant();
    }
}

QVariant MatchTableModel::display(const MatchRow &row, MatchColumn column) const
{
    switch (column) {
    case MatchColumn::call:
        return row.key.call;
    case MatchColumn::activity:
        return MatchTableTexts::activityMark(row.activity);
    case MatchColumn::continent:
        return MatchRowTexts::continent(row);
    case MatchColumn::state:
        return MatchRowTexts::state(row);
    case MatchColumn::band:
        return row.key.band;
    case MatchColumn::distance:
        return MatchRowTexts::distance(row);
    case MatchColumn::mode:
        return row.key.mode;
    case MatchColumn::you:
        return MatchRowTexts::you(row);
    case MatchColumn::them:
        return MatchRowTexts::them(row);
    case MatchColumn::margin:
        return MatchRowTexts::margin(row);
    // The flag and the button columns have no text.
    default:
        return QVariant();
    }
}

QVariant MatchTableModel::toolTip(const MatchRow &row, MatchColumn column) const
{
    switch (column) {
    case MatchColumn::call:
        if (row.needed == Needed::newCountry)
            return MatchTableTexts::newEntity();
        if (row.needed == Needed::newBand)
            return MatchTableTexts::newBand();
        if (row.newLocator && row.locator)
            return MatchTableTexts::newLocator(row.locator->square());
        return QVariant();
    case MatchColumn::flag:
        if (const auto name = MatchRowTexts::entityName(row))
            return *name;
        return QVariant();
    case MatchColumn::activity:
        return row.activity == Activity::none ? QVariant() : QVariant(MatchTableTexts::activity(row.activity));
    case MatchColumn::state:
    case MatchColumn::band:
    case MatchColumn::mode:
    case MatchColumn::you:
    case MatchColumn::them:
        // One hint serves all five text columns, and only while the station's last message was a
        // CQ.
        return row.local.isCQ ? QVariant(MatchTableTexts::lastMessageCQ()) : QVariant();
    case MatchColumn::margin:
        return row.margin ? QVariant(MatchRowTexts::marginExplained(row)) : QVariant();
    case MatchColumn::distance:
        return row.locator && row.distanceKm ? QVariant(MatchTableTexts::openMap(row.locator->code())) : QVariant();
    case MatchColumn::copyAction:
        return MatchTableTexts::copyCall(row.key.call);
    case MatchColumn::callAction:
        return MatchTableTexts::callStation(row.key.call);
    case MatchColumn::qrzAction:
        return MatchTableTexts::callbook(m_callbookSite) + QStringLiteral(": ") + row.key.call;
    case MatchColumn::workedAction:
        return MatchTableTexts::markWorked(row.key.call, row.key.band);
    default:
        return QVariant();
    }
}

QVariant MatchTableModel::accessibleText(const MatchRow &row, MatchColumn column) const
{
    switch (column) {
    case MatchColumn::call: {
        // The badge's tool tip is reused, so a new band reads as the call followed by " · New on
        // this band". Without a badge only the call is read.
        const QVariant badge = toolTip(row, column);
        return badge.isValid() ? row.key.call + QStringLiteral(" · ") + badge.toString() : row.key.call;
    }
    case MatchColumn::flag:
        return MatchRowTexts::entityName(row).value_or(QStringLiteral("–"));
    case MatchColumn::activity:
        return row.activity == Activity::none ? MatchTableTexts::noActivity() : MatchTableTexts::activity(row.activity);
    case MatchColumn::distance:
        return row.distanceKm ? MatchTableTexts::openMap(MatchRowTexts::distance(row)) : QStringLiteral("–");
    case MatchColumn::qrzAction:
        return MatchTableTexts::callbook(m_callbookSite);
    case MatchColumn::margin:
        return row.margin ? MatchRowTexts::margin(row) + QStringLiteral(" · ") + MatchRowTexts::marginExplained(row)
                          : QStringLiteral("–");
    case MatchColumn::copyAction:
    case MatchColumn::callAction:
    case MatchColumn::workedAction:
        return toolTip(row, column);
    // Columns without special wording read out their displayed text. A dash stands in for an empty
    // one, so that the cell isn't left without a name.
    default: {
        const QString text = display(row, column).toString();
        return text.isEmpty() ? QStringLiteral("–") : text;
    }
    }
}

QVariant MatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections outside the table have no data. The check must come before the
    // cast, as columnInfo() indexes its array unchecked.
    if (orientation != Qt::Horizontal || section < 0 || section >= kMatchColumnCount)
        return QVariant();
    const auto column = MatchColumn(section);
    const QString title = columnTitle(column);
    switch (role) {
    case Qt::DisplayRole:
        return title;
    case Qt::AccessibleTextRole:
        // The columns without a title still need a name for a screen reader.
        switch (column) {
        case MatchColumn::flag:
            return dxText(QStringLiteral("Flagge"), QStringLiteral("Flag"));
        case MatchColumn::activity:
            return QStringLiteral("POTA/SOTA");
        case MatchColumn::continent:
            return dxText(QStringLiteral("Kontinent"), QStringLiteral("Continent"));
        case MatchColumn::copyAction:
            return UIStrings::text(QStringLiteral("Rufzeichen kopieren"));
        case MatchColumn::callAction:
            return UIStrings::text(QStringLiteral("Station anrufen"));
        case MatchColumn::qrzAction:
            return MatchTableTexts::callbook(m_callbookSite);
        case MatchColumn::workedAction:
            return dxText(QStringLiteral("Für heute als gearbeitet markieren"), QStringLiteral("Mark as worked today"));
        default:
            return title;
        }
    case Qt::ToolTipRole:
        return column == MatchColumn::margin ? QVariant(MatchTableTexts::marginHeader()) : QVariant();
    case Qt::InitialSortOrderRole:
        // Qt's header takes this order at the first click on a section, so the sortable columns
        // start with their highest values.
        return sortable(column) ? QVariant(int(Qt::DescendingOrder)) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

} // namespace quorvel
