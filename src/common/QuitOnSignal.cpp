/*
 * Turns SIGINT and SIGTERM into a normal end of the event loop: the handler sets a flag and writes
 * a byte to one socket, and a notifier on the other calls quit().
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;

void writeWakeByte(int)
{
    g_signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

QuitOnSignal::QuitOnSignal()
{
    g_signalled = 0;
    // Without the socket pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    m_notifier.emplace(g_pipe[1], QSocketNotifier::Read);
    QObject::connect(&*m_notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = writeWakeByte;
    // A write to standard output that the signal interrupts goes on, so no line is cut.
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    // The default actions are back before the sockets close, and the notifier goes before the
    // descriptor it watches.
    m_notifier.reset();
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

bool QuitOnSignal::signalled()
{
    return g_signalled != 0;
}

} // namespace quorvel
