#pragma once

#include <QSize>
#include <QWidget>

namespace quorvel {

// Holds one child widget and keeps the child's layout requests from the window. A widget in a
// layout that changes a text (a label, a button) makes the whole window lay out again, tool
// buttons, combo boxes and the table header measuring their texts, even when nothing moved. The
// child here sits in a holder without a layout: its request reaches the holder only, which
// passes it on to the window when the child's size hints changed, and otherwise lets the child
// keep its place.
class LayoutGate : public QWidget {
public:
    // Takes the child as its own.
    LayoutGate(QWidget *child, QWidget *parent);

    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // Whether the child's hints may differ from what the window last heard; a holder that knows
    // they cannot (a counter that moved on in a font whose digits are all as wide) saves their
    // computation.
    virtual bool hintsMayHaveChanged() { return true; }

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Hints {
        QSize size, minimum;
        int heightAtWidth = -1;
        bool operator==(const Hints &) const = default;
    };
    Hints hints() const;
    void takeHints();

    QWidget *m_child;
    Hints m_hints; // what the window's layout last heard
};

} // namespace quorvel
