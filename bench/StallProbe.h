#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quorvel::bench {

// How long the main thread's event loop went without running its timers: a timer due every
// few milliseconds, whose worst lateness (the longest gap between two of its runs, less the
// interval) is the longest stall an operator could have noticed. On a busy machine a gap also
// holds the time the thread waited for a processor, so the probe also keeps the most processor
// time the thread itself used between two runs (the longest piece of work, whatever the load),
// and how the longest gap divides into running, waiting for a processor and the rest (blocked).
class StallProbe final : public QObject {
public:
    struct ThreadTimes {
        std::chrono::nanoseconds running{0};
        std::chrono::nanoseconds waiting{0}; // runnable, but no processor free
    };

    explicit StallProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(5));

    void start();
    void stop();
    // The longest gap beyond the interval since start(), in milliseconds.
    double worstMillis() const { return double(m_worst.count()) / 1e6; }
    // The most processor time the thread used between two runs, in milliseconds.
    double worstBusyMillis() const { return double(m_worstBusy.count()) / 1e6; }
    // The thread's times within the longest gap.
    const ThreadTimes &worstGap() const { return m_worstGap; }
    // Runs of the timer that came more than 50 ms late.
    int lateRuns() const { return m_lateRuns; }

private:
    void tick();

    std::chrono::nanoseconds m_interval;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::chrono::nanoseconds m_last{0};
    std::chrono::nanoseconds m_worst{0};
    ThreadTimes m_lastTimes; // at the last run
    ThreadTimes m_worstGap;
    std::chrono::nanoseconds m_worstBusy{0};
    int m_lateRuns = 0;
};

// What a scenario did to the event loop.
struct StallResult {
    bool finished = false; // the scenario called done within the time-out
    double worstMillis = 0;
    double worstBusyMillis = 0; // the thread's own processor time in its longest piece of work
    double worstRunningMillis = 0; // of the longest stall, the time the thread ran
    double worstWaitingMillis = 0; // and the time it waited for a processor
    int lateRuns = 0; // runs of the probe more than 50 ms late
    double elapsedMillis = 0; // from the scenario's start to done
};

// Runs the event loop with the probe on while a scenario runs: begin starts it from inside the
// loop and is handed done, to call when the work is over. The probe keeps watching for a short
// settling time after done, so work left for later turns of the loop (a refresh, a repaint)
// counts too.
StallResult watchStalls(const std::function<void(std::function<void()> done)> &begin,
                        std::chrono::milliseconds timeout = std::chrono::minutes(2),
                        std::chrono::milliseconds settle = std::chrono::milliseconds(200));

} // namespace quorvel::bench
