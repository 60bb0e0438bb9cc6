#pragma once

#include "MatchColumns.h"

#include <QObject>
#include <QSet>

class QHeaderView;
class QMenu;

namespace quorvel {

class MatchTableModel;
class Preferences;

// Which columns of the match table the operator hid: the header's context menu lists every
// column with a check mark, and the choice is kept under "hiddenColumns" as the columns'
// identifiers. The station column always stays. The call column is also hidden while replies
// to WSJT-X are off, whatever the choice.
class ColumnChooser final : public QObject {
    Q_OBJECT
public:
    ColumnChooser(QHeaderView &header, const MatchTableModel &model, Preferences &preferences,
                  QObject *parent = nullptr);

    bool hiddenByChoice(MatchColumn column) const { return m_hidden.contains(column); }
    void setHidden(MatchColumn column, bool hidden);
    // Shows and hides the header's sections; replies: whether the call column may show.
    void apply(bool replies);

    // The context menu as it stands now, one checkable entry per column; the caller owns it.
    QMenu *menu(QWidget *parent);

private:
    QString entryTitle(MatchColumn column) const;

    QHeaderView &m_header;
    const MatchTableModel &m_model;
    Preferences &m_preferences;
    QSet<MatchColumn> m_hidden;
    bool m_replies = false;
};

} // namespace quorvel
