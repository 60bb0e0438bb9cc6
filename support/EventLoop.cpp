#include "EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace quorvel::test {

namespace {

// processEvents with a time limit never sleeps: it returns at once when nothing is pending, so a
// loop around it spins a core and takes it from the peers the test waits for. This waits for the
// next event instead; the timer makes one at least every few milliseconds, so conditions that
// change without an event (another thread's state, a child process, a file) are seen soon.
class Sleeper final {
public:
    Sleeper() { m_wake.start(std::chrono::milliseconds(5)); }
    void waitForEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

private:
    QTimer m_wake;
};

} // namespace

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    Sleeper sleeper;
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        sleeper.waitForEvents();
    }
    return true;
}

void runEventLoop(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    Sleeper sleeper;
    while (!deadline.hasExpired())
        sleeper.waitForEvents();
}

} // namespace quorvel::test
