#pragma once

#include <QFrame>

class QComboBox;

namespace quorvel {

// The small panel under the calling column's filter button: the label "Ruf-Filter" and the
// calling-filter menu. It closes by itself when the operator clicks elsewhere.
class CallingFilterPopover final : public QFrame {
    Q_OBJECT
public:
    explicit CallingFilterPopover(QWidget *parent = nullptr);

    QComboBox *filter() const { return m_filter; }
    // Shows it below anchor, or closes it when it is shown.
    void toggle(QWidget *anchor);
    void retitleMenus();

    static const QStringList &filterTitles(); // German, in the order of the filter values

private:
    QComboBox *m_filter;
};

} // namespace quorvel
