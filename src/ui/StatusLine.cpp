/*
 * Gives the label each new text at once but holds its painting back until the interval is over,
 * and compares digit-blind shapes to tell whether the layout must hear of a change.
 */
#include "StatusLine.h"

#include "DigitShape.h"

#include <QTextDocument>

namespace quorvel {

StatusLine::StatusLine(QLabel *label, QWidget *parent) : LayoutGate(label, parent), m_label(label)
{
    m_repaintLater.setSingleShot(true);
    connect(&m_repaintLater, &QTimer::timeout, this, [this] {
        m_label->setUpdatesEnabled(true); // repaints the label with its latest text
        m_painted.start();
    });
}

void StatusLine::setText(const QString &text)
{
    if (text == m_label->text())
        return;
    if (!m_repaintLater.isActive() && m_painted.isValid() && isVisible()) {
        const auto since = std::chrono::milliseconds(m_painted.elapsed());
        // If the label was let repaint 100 ms ago, updates stay off for the remaining 150 ms.
        // Texts set meanwhile find the timer running and don't prolong it.
        if (since < kRepaintInterval) {
            m_label->setUpdatesEnabled(false);
            m_repaintLater.start(kRepaintInterval - since);
        }
    }
    m_label->setText(text);
    if (!m_repaintLater.isActive())
        m_painted.start();
}

StatusLine::Shape StatusLine::shape() const
{
    return {digitShape(m_label->text()), m_label->font(), m_label->contentsMargins(), width()};
}

bool StatusLine::hintsMayHaveChanged()
{
    std::optional<Shape> shape = this->shape();
    if (shape == m_shape)
        return false;
    const Qt::TextFormat format = m_label->textFormat();
    const bool plain = format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(m_label->text()));
    // Here equal shapes don't prove equal sizes, so none is kept and the next call reports a
    // change again.
    if (!plain || !digitsAllAsWide(shape->font))
        shape.reset();
    m_shape = std::move(shape);
    return true;
}

} // namespace quorvel
