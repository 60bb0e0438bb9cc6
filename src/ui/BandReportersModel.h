#pragma once

#include "app/BandReporters.h"

#include <QAbstractTableModel>

namespace quorvel {

class FlagImages;

// The stations that reported us on one band, one row each: call, entity with its flag, the SNR
// they heard us with, distance and age of the report, in the order given. A plain list model
// that any view of reporters can show.
class BandReportersModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Column { call, entity, snr, distance, age, count };

    explicit BandReportersModel(QObject *parent = nullptr);

    // Where the flags come from; without it the entity column shows names only.
    void setFlags(FlagImages *flags) { m_flags = flags; }
    // The reporters and the moment their ages count from. The same stations in the same order
    // only change the cells, so a view of them keeps its scroll position.
    void setReporters(QList<BandReporter> reporters, Timestamp now);
    const BandReporter *reporter(int row) const;
    // The column titles and texts follow the interface language.
    void retitle();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const BandReporter &reporter, Column column) const;

    FlagImages *m_flags = nullptr;
    QList<BandReporter> m_reporters;
    Timestamp m_now{};
};

} // namespace quorvel
