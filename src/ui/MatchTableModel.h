#pragma once

#include "MatchColumns.h"
#include "app/MatchRow.h"

#include <QAbstractTableModel>
#include <QList>

namespace quorvel {

class MatchTable;
class FlagImages;

// The match table's model: the row snapshots of the core's latest refresh, one row per listed
// station. data() only looks values up and formats them in the interface language; the
// delegate paints them. A reload resets the model; an update of the same rows announces only
// the rows and cells that look different.
class MatchTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RowStyleRole = Qt::UserRole + 1, // MatchRowStyle as int
        BadgeColorRole,                  // QColor of the call's badge; invalid without one
        FlagRole,                        // QImage: the entity's flag, or a null image
        GlobeRole,                       // bool: no flag picture, but an entity or area
        IsActionRole,                    // bool: the cell is a button (copy, call, callbook, worked, distance)
        StationKeyRole,                  // Key: the row's station
    };

    MatchTableModel(const MatchTable &matches, FlagImages &flags, QString callbookSite, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const MatchRow *row(int row) const;
    // The row that lists a station, or −1.
    int rowOf(const Key &station) const;
    const QString &callbookSite() const { return m_callbookSite; }

    // The core reloaded its rows: a model reset.
    void reload();
    // The same stations with fresh ages, reports and colours: dataChanged for the rows whose
    // facts changed, and for the report cells of those whose reports only aged.
    void update();
    // The column titles follow the interface language.
    void retitle();

private:
    QVariant display(const MatchRow &row, MatchColumn column) const;
    QVariant toolTip(const MatchRow &row, MatchColumn column) const;
    QVariant accessibleText(const MatchRow &row, MatchColumn column) const;

    const MatchTable &m_matches;
    FlagImages &m_flags;
    QString m_callbookSite;
    static QList<MatchRow> ownCopy(const QList<MatchRow> &rows);

    QList<MatchRow> m_rows;
};

} // namespace quorvel
