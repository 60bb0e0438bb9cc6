#pragma once

#include <QEvent>
#include <QObject>

namespace quorvel::test {

// Counts the events of one type that an object receives (installed as its event filter): the
// layout passes asked of a window, the paints of a label.
class EventCount final : public QObject {
public:
    explicit EventCount(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace quorvel::test
