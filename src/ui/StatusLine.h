#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QMargins>
#include <QWidget>

#include <chrono>
#include <optional>

namespace quorvel {

// A line of status text that changes many times a second (counters, the age of the last
// message, the latest decode). A QLabel in a layout makes the whole window lay out again on
// every new text; here the label sits alone in a holder without a layout, so a new text only
// repaints the line. The holder asks the window for a new layout only when the label's size
// hints changed (a number that gains a digit, a wrapped text that gains or loses a line, the
// other language), however the text was set.
// A line that changes with every message would also repaint as often, and the eye reads it no
// faster than a few times a second: set through setText, its text (and what a screen reader
// reads) changes at once, its picture at most every kRepaintInterval, always to the latest text.
class StatusLine final : public QWidget {
public:
    // Takes the label (made by Rows::label or Rows::note, with its font and colour) as its child.
    StatusLine(QLabel *label, QWidget *parent);

    static constexpr std::chrono::milliseconds kRepaintInterval{250};

    QLabel *label() const { return m_label; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Hints {
        QSize size, minimum;
        int heightAtWidth = -1;
        bool operator==(const Hints &) const = default;
    };
    // What the hints follow, with every digit read as 0: a counter that moves on keeps the
    // size of its line in a font whose digits are all as wide, so its hints need no new text
    // layout (which costs more than painting the line).
    struct Shape {
        QString text;
        QFont font;
        QMargins margins;
        int width = -1;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;
    Hints hints() const;
    void takeHints();

    QLabel *m_label;
    Hints m_hints; // what the window's layout last heard
    std::optional<Shape> m_shape; // of m_hints, when its digits are all as wide
    QElapsedTimer m_painted;  // since the label was last let repaint
    QTimer m_repaintLater;    // lets it repaint again; runs while its updates are held back
};

} // namespace quorvel
