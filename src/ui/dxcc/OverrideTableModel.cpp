/*
 * Presents the overrides of the DXCC object as a read-only table of two columns. The rows come
 * from a snapshot of the callsigns, taken in the constructor and again in reload(), while data()
 * looks up the entity behind a row afresh. After a change of the overrides reload() has to run, or
 * the rows keep the old callsigns.
 */
#include "OverrideTableModel.h"

#include "dxcc/DXCC.h"

namespace quorvel {

OverrideTableModel::OverrideTableModel(const DXCC &dxcc, QObject *parent) : QAbstractTableModel(parent), m_dxcc(dxcc)
{
    m_calls = m_dxcc.overrides().keys(); // a QMap: ascending already
}

int OverrideTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_calls.size());
}

int OverrideTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant OverrideTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (index.row() < 0 || index.row() >= m_calls.size())
        return {};
    const QString &call = m_calls[index.row()];
    if (index.column() == 0)
        return call;
    const qint64 id = m_dxcc.overrides().value(call);
    for (const DXEntity &entity : m_dxcc.entities())
        if (entity.id == id)
            return entity.name;
    return QStringLiteral("?");
}

QVariant OverrideTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return section == 0 ? QStringLiteral("Call") : QStringLiteral("DXCC");
}

void OverrideTableModel::reload()
{
    // The reset encloses the swap, so views drop their indexes before a row number can mean
    // another callsign.
    beginResetModel();
    m_calls = m_dxcc.overrides().keys();
    endResetModel();
}

} // namespace quorvel
