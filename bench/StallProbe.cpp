/*
 * Measures event loop stalls by comparing each run of a repeating timer with the run before it, on
 * a monotonic clock and on the thread's scheduler times. watchStalls starts the probe, begins the
 * scenario from inside a local event loop, and leaves that loop at the time-out or a settling time
 * after done. The probe must start, tick and stop on one thread, since the scheduler times are
 * those of the calling thread.
 */
#include "StallProbe.h"

#include <QEventLoop>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace quorvel::bench {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::nanoseconds kNoticeable = 50ms;

// The calling thread's processor time and its time waiting for a processor (Linux schedstat).
StallProbe::ThreadTimes threadTimes()
{
    StallProbe::ThreadTimes times;
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    // Without this file the times stay zero; lateness is still measured, as it comes from the
    // clock alone.
    if (fd < 0)
        return times;
    char text[128] = {};
    // One byte is left unread so that the zeroed buffer stays terminated for sscanf.
    const ssize_t read = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long running = 0, waiting = 0;
    if (read > 0 && std::sscanf(text, "%llu %llu", &running, &waiting) == 2)
        times = {std::chrono::nanoseconds(running), std::chrono::nanoseconds(waiting)};
    return times;
}

} // namespace

StallProbe::StallProbe(std::chrono::milliseconds interval) : m_interval(interval)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &StallProbe::tick);
}

void StallProbe::start()
{
    m_worst = 0ns;
    m_worstBusy = 0ns;
    m_worstGap = {};
    m_lateRuns = 0;
    m_lastTimes = threadTimes();
    m_clock.start();
    // Matches the clock just restarted, so the first gap is counted from start().
    m_last = 0ns;
    m_timer.start();
}

void StallProbe::stop()
{
    tick(); // a stall that lasted until now counts as well
    m_timer.stop();
}

void StallProbe::tick()
{
    const std::chrono::nanoseconds now(m_clock.nsecsElapsed());
    // With a 5 ms interval, a run at 162 ms after one at 100 ms is 57 ms late. The extra tick from
    // stop() may come early and give a negative value, which changes neither the worst lateness
    // nor the count.
    const std::chrono::nanoseconds late = now - m_last - m_interval;
    m_last = now;
    const ThreadTimes times = threadTimes();
    const ThreadTimes gap{times.running - m_lastTimes.running, times.waiting - m_lastTimes.waiting};
    m_lastTimes = times;
    if (late > m_worst) {
        m_worst = late;
        m_worstGap = gap;
    }
    // Kept apart from the worst gap: the busiest gap may be a different one from the latest.
    m_worstBusy = std::max(m_worstBusy, gap.running);
    if (late > kNoticeable)
        ++m_lateRuns;
}

StallResult watchStalls(const std::function<void(std::function<void()> done)> &begin,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds settle)
{
    // Shared with done, which a scenario that ran out of time may still call later.
    struct Run {
        QEventLoop loop;
        QTimer limit;
        QElapsedTimer elapsed;
        bool finished = false;
        double elapsedMillis = 0;
    };
    auto run = std::make_shared<Run>();
    run->limit.setSingleShot(true);
    QObject::connect(&run->limit, &QTimer::timeout, &run->loop, &QEventLoop::quit);
    StallProbe probe;
    probe.start();
    // A few quiet runs of the probe first, so the loop is turning when the scenario begins.
    QTimer::singleShot(20ms, &run->loop, [&begin, run, timeout, settle] {
        // Clock and limit start before begin, so a scenario that calls done at once still gets a
        // valid time and has its limit stopped.
        run->elapsed.start();
        run->limit.start(timeout);
        // The weak pointer keeps a stored done from holding Run alive; called after watchStalls
        // has returned, it finds nothing and does nothing. A second call is ignored through
        // finished.
        begin([weak = std::weak_ptr<Run>(run), settle] {
            const auto run = weak.lock();
            if (!run || run->finished)
                return;
            run->finished = true;
            run->elapsedMillis = double(run->elapsed.nsecsElapsed()) / 1e6;
            // Stopped here so that the limit cannot cut the settling time short. On a time-out
            // instead, finished stays false and elapsedMillis 0.
            run->limit.stop();
            QTimer::singleShot(settle, &run->loop, &QEventLoop::quit);
        });
    });
    run->loop.exec();
    probe.stop();
    return {.finished = run->finished,
            .worstMillis = probe.worstMillis(),
            .worstBusyMillis = probe.worstBusyMillis(),
            .worstRunningMillis = double(probe.worstGap().running.count()) / 1e6,
            .worstWaitingMillis = double(probe.worstGap().waiting.count()) / 1e6,
            .lateRuns = probe.lateRuns(),
            .elapsedMillis = run->elapsedMillis};
}

} // namespace quorvel::bench
