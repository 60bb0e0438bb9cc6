#pragma once

#include "dxcc/DXEntity.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace quorvel {

class DXCC;
class FlagImages;

// The DXCC window's matrix: one row per entity that passes the search, column 0 the entity
// (flag and name), then one checkable column per enabled band in band order. A checked cell is
// a confirmation of that entity on that band; checking and unchecking go straight to the DXCC facade.
class DXCCMatrixModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        FlagRole = Qt::UserRole + 1, // QImage of the entity cell
    };

    DXCCMatrixModel(DXCC &dxcc, FlagImages &flags, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The entities whose name or prefix contains text, compared case-insensitively by the
    // rules of the user's locale; all of them for an empty text.
    void setSearch(const QString &text);
    const QString &search() const { return m_search; }
    // The enabled bands changed: the band columns anew.
    void rebuildColumns();
    // The store's data changed: the rows filtered anew, the cells read again.
    void reload();

    const DXEntity *entity(int row) const;
    // The band of a column, empty for the entity column.
    QString band(int column) const;
    const QStringList &bands() const { return m_bands; }

private:
    QList<qsizetype> filtered() const;

    DXCC &m_dxcc;
    FlagImages &m_flags;
    QString m_search;
    QStringList m_bands;
    QList<qsizetype> m_rows;     // indices into the entity list
    QStringList m_foldedNames;   // the entities' names and prefixes in the locale's lower case
    QStringList m_foldedPrefixes;
};

} // namespace quorvel
