/*
 * Serves a list of reporters to a table view, one row per station. setReporters replaces the list
 * together with m_now, the time from which ages are counted, so ages stand still between two
 * calls. data finds its row through reporter and leaves the wording to text. Titles and cell texts
 * are made when the view asks for them, so a new language needs only the signals from retitle, not
 * new data.
 */
#include "BandReportersModel.h"

#include "FlagImages.h"
#include "Icons.h"
#include "Theme.h"
#include "common/UIStrings.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvel {

namespace {

// A limit, not an exact size: the aspect ratio is kept, so a square flag comes out 14 by 14.
constexpr QSize kFlagSize(21, 14);

QString entityName(const BandReporter &reporter)
{
    // The entity goes first, then the wider area; the dash is left for a station with neither.
    if (reporter.dx && reporter.dx->dx)
        return reporter.dx->dx->entity.name;
    if (reporter.dx && reporter.dx->area)
        return reporter.dx->area->name;
    return QStringLiteral("–");
}

} // namespace

BandReportersModel::BandReportersModel(QObject *parent) : QAbstractTableModel(parent) {}

void BandReportersModel::setReporters(QList<BandReporter> reporters, Timestamp now)
{
    // Given both ends, std::equal also compares the lengths, so a station added or gone counts as
    // a difference. Order counts too: the same stations sorted differently lead to a reset.
    const bool sameStations = std::equal(reporters.cbegin(), reporters.cend(), m_reporters.cbegin(), m_reporters.cend(),
                                         [](const BandReporter &a, const BandReporter &b) { return a.key == b.key; });
    // Set before the signals below, because a view may ask for the age texts while it handles
    // them.
    m_now = now;
    // Two empty lists are equal as well, but dataChanged would then get a last row of -1; they
    // take the reset instead.
    if (sameStations && !reporters.isEmpty()) {
        // The same stations in the same order: fresh ages and reports, and a view that stays put.
        m_reporters = std::move(reporters);
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(Column::count) - 1));
        return;
    }
    // A reset makes the view drop its selection and current row, and covers any change in the
    // number of rows.
    beginResetModel();
    m_reporters = std::move(reporters);
    endResetModel();
}

const BandReporter *BandReportersModel::reporter(int row) const
{
    // The pointer leads into m_reporters and is good only until the next setReporters.
    return row >= 0 && row < m_reporters.size() ? &m_reporters.at(row) : nullptr;
}

void BandReportersModel::retitle()
{
    emit headerDataChanged(Qt::Horizontal, 0, int(Column::count) - 1);
    if (!m_reporters.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(Column::count) - 1));
}

int BandReportersModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children; the same holds for
    // columnCount.
    return parent.isValid() ? 0 : int(m_reporters.size());
}

int BandReportersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Column::count);
}

QString BandReportersModel::text(const BandReporter &reporter, Column column) const
{
    switch (column) {
    case Column::call:
        return reporter.key.call;
    case Column::entity:
        return entityName(reporter);
    case Column::snr:
        return reporter.report.snr ? QString::number(*reporter.report.snr) + QStringLiteral(" dB") : QStringLiteral("–");
    case Column::distance:
        // Rounded to whole kilometres, with the digit grouping of the default locale: 1234.6 reads
        // 1,235 km in US English.
        return reporter.distanceKm ? QLocale().toString(qint64(std::llround(*reporter.distanceKm))) + QStringLiteral(" km")
                                   : QStringLiteral("–");
    case Column::age: {
        // Whole seconds, cut off and not rounded: 59.9 reads 59. A report stamped later than m_now
        // would give a negative age and reads 0.
        const qint64 age =
            std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(m_now - reporter.report.time).count());
        return dxText(QStringLiteral("vor ") + QString::number(age) + QStringLiteral(" s"),
                      QString::number(age) + QStringLiteral(" s ago"));
    }
    case Column::count:
        break;
    }
    return QString();
}

QVariant BandReportersModel::data(const QModelIndex &index, int role) const
{
    const BandReporter *row = index.isValid() ? reporter(index.row()) : nullptr;
    if (!row)
        return QVariant();
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(*row, column);
    case Qt::DecorationRole:
        if (column != Column::entity)
            return QVariant();
        // A flag needs a resolved entity. Without m_flags, or when the image is null, control
        // falls through to the globe, which also serves stations with only an area. A station with
        // neither gets no icon, to go with the dash from entityName.
        if (m_flags && row->dx && row->dx->dx) {
            const QImage flag = m_flags->flag(row->dx->dx->entity);
            if (!flag.isNull())
                return flag.scaled(kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (row->dx && (row->dx->dx || row->dx->area))
            return Icons::symbol(Icons::Symbol::globe, Theme::kSecondaryIcon, QSize(14, 14), 1.0);
        return QVariant();
    case Qt::ToolTipRole:
        // The locator behind the distance appears as a tool tip in that column alone, and only if
        // the report carries one.
        return column == Column::distance && row->report.locator ? QVariant(row->report.locator->code()) : QVariant();
    case Qt::TextAlignmentRole:
        return column == Column::call || column == Column::entity ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                  : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        return column == Column::call ? QVariant(Theme::font(12, QFont::DemiBold, true)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant BandReportersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    switch (Column(section)) {
    case Column::call:
        return UIStrings::text(QStringLiteral("Station"));
    case Column::entity:
        return dxText(QStringLiteral("Gebiet"), QStringLiteral("Entity"));
    case Column::snr:
        return dxText(QStringLiteral("Er hört dich"), QStringLiteral("They hear you"));
    case Column::distance:
        return UIStrings::text(QStringLiteral("Entfernung"));
    case Column::age:
        return dxText(QStringLiteral("Alter"), QStringLiteral("Age"));
    // count is the number of columns and not a column, so it has no title.
    case Column::count:
        break;
    }
    return QVariant();
}

} // namespace quorvel
