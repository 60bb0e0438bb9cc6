#pragma once

#include "UDPPeer.h"
#include "common/SystemError.h"
#include "common/UIStrings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace quorvel {

// The one UDP socket on which WSJT-X and SDR-Control datagrams arrive, bound in one of three
// receive modes. A reader thread per open socket reads it and posts every datagram to the main
// thread, where onData gets it with its sender in arrival order. Answers (Heartbeat, Reply)
// leave through send from the same socket, so WSJT-X sees them come from the port it sends to.
// Owned by the application core; every call is made on the main thread.
class UDPInput final : public QObject {
    Q_OBJECT

public:
    // Receive modes as the settings offer them; any other number behaves as kUnicast.
    static constexpr int kLocal = 0;     // 127.0.0.1 only
    static constexpr int kUnicast = 1;   // all interfaces
    static constexpr int kMulticast = 2; // all interfaces, address and port shared, group joined
    static constexpr quint16 kDefaultPort = 2238;
    // Asked for with SO_RCVBUF: the default buffer drops part of a burst of decodes from
    // several receivers at the end of the same period. The system may grant less.
    static constexpr int kReceiveBufferRequest = 4 * 1024 * 1024;
    // Data read but not yet delivered that the reader keeps at most (bytes, each datagram
    // counted with a small overhead). Far above any real burst of decodes; reached only when the
    // main thread stalls under a flood, and then the excess is dropped and logged instead of
    // taking memory without bound.
    static constexpr qint64 kMaxBacklogBytes = 64 * 1024 * 1024;
    // The same limit in datagrams: a few tenths of a second of the main thread's work.
    static constexpr qint64 kMaxBacklogDatagrams = 8192;
    // The backlog reaches onData in slices of at most this many datagrams or this much time,
    // whichever ends first; between two slices the event loop serves sockets and timers (the
    // feed's connection, its watchdog, the table's tick), however long a flood lasts.
    static constexpr int kSliceDatagrams = 512;
    static constexpr std::chrono::milliseconds kSliceTime{5};

    explicit UDPInput(QObject *parent = nullptr);
    ~UDPInput() override;

    // Called on the main thread for each non-empty datagram read since the latest start.
    std::function<void(const QByteArray &datagram, const UDPPeer &peer)> onData;

    // Closes any open socket first, then opens the port in the given mode. group and interface
    // matter in multicast mode only: dotted IPv4 addresses, the group within 224.0.0.0/4
    // (otherwise EINVAL); interface 0.0.0.0 lets the system choose. Nothing stays open on failure.
    std::optional<SystemError> start(quint16 port, int mode, const QString &group = QStringLiteral("224.0.0.73"),
                                     const QString &interface = QStringLiteral("0.0.0.0"));
    // Returns once the socket is closed, so the port can be bound again at once. Whatever was
    // read before is never delivered. Safe to call when closed.
    void stop();
    // One datagram from the bound socket to the peer; ENOTCONN while closed.
    std::optional<SystemError> send(const QByteArray &datagram, const UDPPeer &peer);

    quint16 boundPort() const { return m_boundPort; }
    bool running() const { return m_fd >= 0; }
    // The receive buffer the system granted, in its own accounting (Linux reports twice the
    // usable size); 0 while closed.
    int receiveBufferBytes() const { return m_receiveBufferBytes; }
    // Datagrams read but not yet handed to onData.
    qint64 backlogDatagrams() const { return m_backlogDatagrams.load(std::memory_order_relaxed); }
    // Datagrams the reader dropped because too many waited for delivery, since this input was made.
    qint64 droppedDatagrams() const { return m_dropped.load(std::memory_order_relaxed); }

    // The status line when the port cannot be opened: German with the system's description,
    // English with the error number.
    static Bilingual openFailureText(const SystemError &error);

private:
    struct Received {
        QByteArray datagram;
        UDPPeer peer;
    };

    void readLoop(int fd, int wakeFd, quint64 generation);
    // On the main thread: takes a batch from the reader into the queue of datagrams to deliver.
    void enqueue(quint64 generation, std::vector<Received> &batch, qint64 cost);
    // Hands one slice of the queue to onData, and asks for the next turn while any is left.
    void deliverSlice();
    void postSlice();
    void dropQueued();
    void closeAll();

    int m_fd = -1;
    int m_wakeRead = -1;  // the reader waits on this besides the socket; stop writes to m_wakeWrite
    int m_wakeWrite = -1;
    std::unique_ptr<QThread> m_reader;
    quint64 m_generation = 0;
    quint16 m_boundPort = 0;
    int m_receiveBufferBytes = 0;
    // Bytes read but not yet delivered; bounds the memory a flood can take while the main
    // thread is busy. Written by the reader, read and lowered on the main thread.
    std::atomic<qint64> m_backlog{0};
    std::atomic<qint64> m_backlogDatagrams{0};
    std::atomic<qint64> m_dropped{0};
    std::deque<Received> m_queued; // of the current generation, waiting for their slice
    bool m_slicePosted = false;
};

} // namespace quorvel
