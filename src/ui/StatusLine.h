#pragma once

#include "LayoutGate.h"

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QMargins>

#include <chrono>
#include <optional>

namespace quorvel {

// A line of status text that changes many times a second (counters, the age of the last
// message, the latest decode). Its label sits in a LayoutGate, so a new text only repaints the
// line, and the window lays out again only when the label's size hints changed (a number that
// gains a digit, a wrapped text that gains or loses a line, the other language), however the
// text was set.
// A line that changes with every message would also repaint as often, and the eye reads it no
// faster than a few times a second: set through setText, its text (and what a screen reader
// reads) changes at once, its picture at most every kRepaintInterval, always to the latest text.
class StatusLine final : public LayoutGate {
public:
    // Takes the label (made by Rows::label or Rows::note, with its font and colour) as its child.
    StatusLine(QLabel *label, QWidget *parent);

    static constexpr std::chrono::milliseconds kRepaintInterval{250};

    QLabel *label() const { return m_label; }
    void setText(const QString &text);

protected:
    bool hintsMayHaveChanged() override;

private:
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

    QLabel *m_label;
    std::optional<Shape> m_shape; // of the hints the window last heard, when its digits are all as wide
    QElapsedTimer m_painted;  // since the label was last let repaint
    QTimer m_repaintLater;    // lets it repaint again; runs while its updates are held back
};

} // namespace quorvel
