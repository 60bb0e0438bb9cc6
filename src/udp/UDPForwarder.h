#pragma once

#include "common/SystemError.h"
#include "common/UIStrings.h"

#include <QByteArray>

#include <optional>

namespace quorvel {

// Passes every received datagram on unchanged to GridTracker at 127.0.0.1 and a port of the
// operator's choice. One way only: its socket is never read, so nothing GridTracker sends
// comes back. Owned by the application core, which starts it on Start and calls send from the
// receive callback; main thread only.
class UDPForwarder final {
public:
    UDPForwarder() = default;
    ~UDPForwarder();
    UDPForwarder(const UDPForwarder &) = delete;
    UDPForwarder &operator=(const UDPForwarder &) = delete;

    // Closes any open socket and opens a new one for 127.0.0.1:port. It is neither bound nor
    // connected: the system picks the source port on the first send.
    std::optional<SystemError> start(quint16 port);
    void stop();
    // The datagram unchanged, an empty one as an empty one; nothing (and no error) while off.
    // A failure keeps the socket for the next datagram.
    std::optional<SystemError> send(const QByteArray &datagram);

    bool enabled() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }

    // The texts of the forwarding status line.
    static Bilingual onText(quint16 port);
    static Bilingual offText();
    static Bilingual failureText(const SystemError &error);

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace quorvel
