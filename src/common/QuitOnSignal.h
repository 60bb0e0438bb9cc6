#pragma once

#include <QSocketNotifier>

#include <optional>

namespace quorvel {

// While it lives, Ctrl-C (SIGINT) and SIGTERM end the Qt event loop, so a long-running program
// (a tool command, the desktop application at the end of a session) can close its sockets,
// drain its log and save its settings before it exits. The signal handler only writes a
// byte to a socket pair; the quitting happens on the main thread.
class QuitOnSignal final {
public:
    QuitOnSignal();
    ~QuitOnSignal();
    QuitOnSignal(const QuitOnSignal &) = delete;
    QuitOnSignal &operator=(const QuitOnSignal &) = delete;

    // Whether a signal arrived since the last QuitOnSignal was made: for work that runs
    // outside the event loop and checks between its steps.
    static bool signalled();

private:
    std::optional<QSocketNotifier> m_notifier;
};

} // namespace quorvel
