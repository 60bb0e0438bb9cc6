#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace quorvel {

class DXCC;

// The callsign overrides as the DXCC window lists them: one row per callsign in ascending
// order, with the name of the entity it is assigned to, or "?" when the list has no entity of
// that number.
class OverrideTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OverrideTableModel(const DXCC &dxcc, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reload();
    const QStringList &calls() const { return m_calls; }

private:
    const DXCC &m_dxcc;
    QStringList m_calls;
};

} // namespace quorvel
