#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace quorvel {

// Small builders for the rows of the windows: a horizontal row with its spacing, a label in a
// given size and colour, a note in the secondary colour.
namespace Rows {

QHBoxLayout *row(QBoxLayout *parent, int spacing);
QLabel *label(const QString &text, QWidget *parent, int pixelSize = 0, QFont::Weight weight = QFont::Normal);
// 11 pixels, the secondary text colour; wrapping when maxWidth > 0.
QLabel *note(const QString &text, QWidget *parent, int maxWidth = 0);
void setTextColor(QWidget *widget, const QColor &color);

} // namespace Rows

} // namespace quorvel
