#pragma once

#include <QHeaderView>

class QToolButton;

namespace quorvel {

// The match table's header: 44 pixels high, with the calling-filter button centred above the
// title of the calling column, whose title is drawn 18 pixels lower to make room for it. The
// button follows the column when columns move, resize or scroll.
class CallingHeaderView final : public QHeaderView {
    Q_OBJECT
public:
    explicit CallingHeaderView(QWidget *parent = nullptr);

    QToolButton *filterButton() const { return m_filterButton; }
    // Places the button at the middle of the calling column's header, 2 pixels from the top.
    void positionFilter();

    static constexpr int kTitleDrop = 18;
    static constexpr QSize kFilterButtonSize = QSize(18, 16);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_filterButton;
};

} // namespace quorvel
