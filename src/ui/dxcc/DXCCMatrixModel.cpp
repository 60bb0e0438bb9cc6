/*
 * Presents the entities and confirmations of a DXCC object as a table that a Qt view can show and
 * tick. m_rows maps visible rows to indices in the entity list and m_bands maps the columns from 1
 * on to band names, while confirmations are read from the facade whenever data() is asked and are
 * not stored here. A tick travels through setData() to the facade. The model connects to no
 * signal, so its owner has to call reload() after a data change and rebuildColumns() after a
 * change of the enabled bands.
 */
#include "DXCCMatrixModel.h"

#include "common/UIStrings.h"
#include "dxcc/DXCC.h"
#include "ui/FlagImages.h"

#include <QLocale>

namespace quorvel {

DXCCMatrixModel::DXCCMatrixModel(DXCC &dxcc, FlagImages &flags, QObject *parent)
    : QAbstractTableModel(parent), m_dxcc(dxcc), m_flags(flags)
{
    // The folded lists are filled once and run parallel to the entity list: filtered() uses one
    // index for all three, so the list must keep its order and length while the model lives.
    const QLocale locale;
    for (const DXEntity &entity : dxcc.entities()) {
        m_foldedNames.append(locale.toLower(entity.name));
        m_foldedPrefixes.append(locale.toLower(entity.prefix));
    }
    for (const QString &name : DXCC::bands())
        if (dxcc.bandEnabled(name))
            m_bands.append(name);
    m_rows = filtered();
}

int DXCCMatrixModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent gives 0; otherwise Qt would take the cells for
    // tree nodes.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DXCCMatrixModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bands.size()) + 1;
}

// Translates a view row into an entity: with m_rows {4, 9}, row 1 is entity 9 of the list. An
// invalid index has row -1 and ends in null, which data() and setData() rely on.
const DXEntity *DXCCMatrixModel::entity(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_dxcc.entities()[m_rows[row]];
}

QString DXCCMatrixModel::band(int column) const
{
    // Column 1 is m_bands[0]; column 0, -1 and columns past the end give the empty string that
    // callers test for.
    return column >= 1 && column <= m_bands.size() ? m_bands[column - 1] : QString();
}

QVariant DXCCMatrixModel::data(const QModelIndex &index, int role) const
{
    const DXEntity *entity = this->entity(index.row());
    if (!entity)
        return {};
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return entity->name;
        case FlagRole:
            return m_flags.flag(*entity);
        default:
            return {};
        }
    }
    const QString band = this->band(index.column());
    if (band.isEmpty())
        return {};
    switch (role) {
    case Qt::CheckStateRole:
        return m_dxcc.confirmed(entity->id, band) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return QString(entity->name + QStringLiteral(" · ") + band);
    case Qt::AccessibleTextRole: {
        const bool on = m_dxcc.confirmed(entity->id, band);
        const QString state = on ? dxText(QStringLiteral("bestätigt"), QStringLiteral("confirmed"))
                                 : dxText(QStringLiteral("offen"), QStringLiteral("open"));
        return QString(entity->name + QStringLiteral(" · ") + band + QStringLiteral(": ") + state);
    }
    default:
        return {};
    }
}

bool DXCCMatrixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const DXEntity *entity = this->entity(index.row());
    const QString band = this->band(index.column());
    if (role != Qt::CheckStateRole || !entity || band.isEmpty())
        return false;
    // The DXCC facade saves and reports the change; reload() then repaints the cell.
    m_dxcc.setConfirmed(entity->id, band, value.value<Qt::CheckState>() == Qt::Checked);
    // Both roles derive from the confirmation, so both are announced for the cell.
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::AccessibleTextRole});
    return true;
}

Qt::ItemFlags DXCCMatrixModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The entity column has no check box; the delegate's editorEvent() reads this flag to decide
    // whether a click may toggle.
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant DXCCMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return section == 0 ? QStringLiteral("DXCC") : band(section);
}

QList<qsizetype> DXCCMatrixModel::filtered() const
{
    QList<qsizetype> rows;
    const qsizetype count = m_dxcc.entities().size();
    rows.reserve(count);
    // The search text is folded in the same way as the stored names, or the two would not match.
    // "GER" becomes "ger" and finds Germany, but also Algeria and Niger, since a match may start
    // anywhere.
    const QString needle = QLocale().toLower(m_search);
    for (qsizetype i = 0; i < count; ++i)
        if (needle.isEmpty() || m_foldedNames[i].contains(needle) || m_foldedPrefixes[i].contains(needle))
            rows.append(i);
    return rows;
}

void DXCCMatrixModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    reload();
}

void DXCCMatrixModel::rebuildColumns()
{
    // The number of columns may change, so views have to drop their indexes through a full reset.
    // The search text stays in force.
    beginResetModel();
    m_bands.clear();
    for (const QString &name : DXCC::bands())
        if (m_dxcc.bandEnabled(name))
            m_bands.append(name);
    m_rows = filtered();
    endResetModel();
}

// Chooses the gentler update where it can: with the same rows only the cells are announced as
// changed, so a view keeps its selection and scroll position. Different rows need a reset.
void DXCCMatrixModel::reload()
{
    QList<qsizetype> rows = filtered();
    if (rows == m_rows) {
        // Without rows there is no last cell to name in the signal.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace quorvel
