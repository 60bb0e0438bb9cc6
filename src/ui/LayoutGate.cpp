#include "LayoutGate.h"

#include <QEvent>

namespace quorvel {

LayoutGate::LayoutGate(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    m_child->setParent(this);
    setSizePolicy(m_child->sizePolicy());
    setMaximumSize(m_child->maximumSize());
    m_hints = hints();
}

LayoutGate::Hints LayoutGate::hints() const
{
    return {m_child->sizeHint(), m_child->minimumSizeHint(),
            m_child->hasHeightForWidth() ? m_child->heightForWidth(width()) : -1};
}

// Called when the child's hints may have changed: the window lays out again only if they did.
void LayoutGate::takeHints()
{
    if (!hintsMayHaveChanged())
        return;
    const Hints now = hints();
    if (now == m_hints)
        return;
    m_hints = now;
    updateGeometry();
}

QSize LayoutGate::sizeHint() const { return m_child->sizeHint(); }
QSize LayoutGate::minimumSizeHint() const { return m_child->minimumSizeHint(); }
bool LayoutGate::hasHeightForWidth() const { return m_child->hasHeightForWidth(); }
int LayoutGate::heightForWidth(int width) const { return m_child->heightForWidth(width); }

bool LayoutGate::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest: // the child's new text, font or style; posted since we have no layout
    case QEvent::Show:          // hidden, the child posts nothing
        takeHints();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LayoutGate::resizeEvent(QResizeEvent *)
{
    m_child->setGeometry(rect());
    takeHints(); // a wrapped child's height at the new width
}

} // namespace quorvel
