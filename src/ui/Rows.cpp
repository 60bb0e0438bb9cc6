/*
 * Builds the layouts and labels that windows stack up, so margins, fonts and colours are set in
 * one place. A note is a label that then gets its colour through setTextColor(), which pins it in
 * the widget's own palette.
 */
#include "Rows.h"

#include "Theme.h"

namespace quorvel::Rows {

QHBoxLayout *row(QBoxLayout *parent, int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    parent->addLayout(layout);
    return layout;
}

QLabel *label(const QString &text, QWidget *parent, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(text, parent);
    // Zero leaves the label with the font it gets by default.
    if (pixelSize > 0)
        label->setFont(Theme::font(pixelSize, weight));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLabel *note(const QString &text, QWidget *parent, int maxWidth)
{
    auto *note = label(text, parent, 11);
    setTextColor(note, Theme::secondaryText(note->palette()));
    if (maxWidth > 0) {
        note->setWordWrap(true);
        note->setMaximumWidth(maxWidth);
    }
    return note;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Status lines set their colour with every new text: a palette change restyles the widget.
    const QPalette &current = widget->palette();
    // A colour that is merely inherited must still be pinned, or a later change of the parent's
    // palette would alter it; hence the WA_SetPalette test.
    if (widget->testAttribute(Qt::WA_SetPalette) && current.color(QPalette::WindowText) == color
        && current.color(QPalette::Text) == color)
        return;
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    widget->setPalette(colors);
}

} // namespace quorvel::Rows
