/*
 * Receives UDP datagrams on a reader thread and hands them to onData on the main thread in short
 * slices. The reader gathers a batch and posts it, enqueue adds it to the queue, and deliverSlice
 * empties that queue a little per event-loop round. Two atomic counters track what is waiting, so
 * the reader drops new datagrams when the main thread falls behind. A generation number, raised by
 * every stop, keeps batches from an earlier run from being delivered. A pipe wakes the reader from
 * its wait so that stop can join it before closing the descriptors.
 */
#include "UDPInput.h"

#include "Sockets.h"
#include "UDPLogging.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

namespace {

// Larger than the largest IPv4 UDP payload (65,507 bytes), so no datagram is ever cut.
constexpr std::size_t kReadBuffer = 65536;
// Datagrams read in one round before they are handed over together; keeps the main thread's
// share of a burst to one posted task per round.
constexpr int kBatch = 256;
// What a waiting datagram costs besides its bytes, for the backlog limit.
constexpr qint64 kPerDatagramCost = 96;

// Reads errno before closing, since close may change it.
std::optional<SystemError> failAndClose(int &fd)
{
    const SystemError error = SystemError::fromErrno();
    sockets::closeDescriptor(fd);
    return error;
}

// For steps that already returned their own error code, when errno may no longer match.
std::optional<SystemError> rejectAndClose(int &fd, int code)
{
    sockets::closeDescriptor(fd);
    return SystemError{code};
}

bool setOption(int fd, int level, int name, int value)
{
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// Gives the size the system reports afterwards, which can differ from the request, or 0 when it
// cannot be read. A refusal is only logged: listening works with a smaller buffer, it just
// tolerates shorter bursts.
int requestReceiveBuffer(int fd)
{
    if (!setOption(fd, SOL_SOCKET, SO_RCVBUF, UDPInput::kReceiveBufferRequest))
        qCWarning(lcUdp) << "receive buffer of" << UDPInput::kReceiveBufferRequest
                         << "bytes refused:" << SystemError::fromErrno().description();
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return 0;
    // exchange returns the old value, so only the first call in the process logs the size, not
    // every restart.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        qCInfo(lcUdp) << "receive buffer: asked for" << UDPInput::kReceiveBufferRequest << "bytes, the system granted"
                      << granted;
    return granted;
}

std::optional<SystemError> joinGroup(int fd, const QString &group, const QString &interface)
{
    const auto groupAddress = UDPPeer::parse(group, 0);
    const auto interfaceAddress = UDPPeer::parse(interface, 0);
    if (!groupAddress || !interfaceAddress || (groupAddress->hostOrderAddress() >> 28) != 0xE)
        return SystemError{EINVAL};
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = groupAddress->address;
    membership.imr_interface.s_addr = interfaceAddress->address;
    if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        return SystemError::fromErrno();
    return std::nullopt;
}

// The ends are assigned only on success, so after a failure the caller's descriptors are
// unchanged.
std::optional<SystemError> openWakePipe(int &readEnd, int &writeEnd)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return SystemError::fromErrno();
    for (int end : ends)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    readEnd = ends[0];
    writeEnd = ends[1];
    return std::nullopt;
}

} // namespace

UDPInput::UDPInput(QObject *parent) : QObject(parent) {}

UDPInput::~UDPInput()
{
    stop();
}

// Works on a local descriptor until all steps have succeeded; an error closes it and leaves the
// input stopped, with any earlier run already ended. Group and interface matter in multicast mode
// only.
std::optional<SystemError> UDPInput::start(quint16 port, int mode, const QString &group, const QString &interface)
{
    stop();

    int fd = sockets::openDatagramSocket();
    if (fd < 0)
        return SystemError::fromErrno();
    // Lets several programs listen to the same group and port. Both options must be set before
    // bind to have an effect on it.
    if (mode == kMulticast
        && (!setOption(fd, SOL_SOCKET, SO_REUSEADDR, 1) || !setOption(fd, SOL_SOCKET, SO_REUSEPORT, 1)))
        return failAndClose(fd);
    const int receiveBuffer = requestReceiveBuffer(fd);

    const UDPPeer local = UDPPeer::fromHostOrder(mode == kLocal ? INADDR_LOOPBACK : INADDR_ANY, port);
    const sockaddr_in address = sockets::socketAddress(local);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failAndClose(fd);

    if (mode == kMulticast) {
        if (const auto error = joinGroup(fd, group, interface))
            return rejectAndClose(fd, error->code);
    }

    // Asks for the real port, because binding to port 0 makes the system choose one.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length) != 0)
        return failAndClose(fd);
    if (const auto error = openWakePipe(m_wakeRead, m_wakeWrite))
        return rejectAndClose(fd, error->code);

    m_fd = fd;
    m_boundPort = ntohs(bound.sin_port);
    m_receiveBufferBytes = receiveBuffer;
    // The reader gets the descriptors and generation as values, so it never reads members that the
    // main thread changes.
    const quint64 generation = m_generation;
    const int wakeFd = m_wakeRead;
    m_reader.reset(QThread::create([this, fd, wakeFd, generation] { readLoop(fd, wakeFd, generation); }));
    m_reader->setObjectName(QStringLiteral("org.quorvel.Quorvel.udp"));
    m_reader->start();
    qCInfo(lcUdp) << "listening on" << (mode == kLocal ? "127.0.0.1" : "0.0.0.0") << "port" << m_boundPort << "mode"
                  << mode;
    return std::nullopt;
}

// Can be called at any time on the main thread, also when nothing is open or from within onData.
// Waiting for the reader cannot deadlock, as the reader posts its batches without waiting for the
// main thread.
void UDPInput::stop()
{
    // Raised first, so batches already posted but not yet enqueued are recognized as old.
    ++m_generation;
    dropQueued();
    m_boundPort = 0;
    m_receiveBufferBytes = 0;
    if (m_reader) {
        const char wake = 1;
        while (::write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
        }
        m_reader->wait();
        m_reader.reset();
    }
    // Only after the reader has ended: a descriptor closed earlier could be reused by another open
    // while the reader still polls that number.
    closeAll();
}

void UDPInput::closeAll()
{
    sockets::closeDescriptor(m_fd);
    sockets::closeDescriptor(m_wakeRead);
    sockets::closeDescriptor(m_wakeWrite);
}

// Uses the listening socket, so the receiver sees the bound port as the source and can answer to
// it.
std::optional<SystemError> UDPInput::send(const QByteArray &datagram, const UDPPeer &peer)
{
    if (m_fd < 0)
        return SystemError{ENOTCONN};
    return sockets::sendDatagram(m_fd, datagram, peer);
}

Bilingual UDPInput::openFailureText(const SystemError &error)
{
    return {QStringLiteral("UDP-Port kann nicht geöffnet werden: ") + error.description(),
            QStringLiteral("Unable to open UDP port (error %1). Is another app using it?").arg(error.code)};
}

// Runs on the reader thread until stop() writes to the wake pipe. Touches nothing of the
// object but the backlog and drop counters; datagrams reach the main thread only as posted tasks.
void UDPInput::readLoop(int fd, int wakeFd, quint64 generation)
{
    std::unique_ptr<char[]> buffer(new char[kReadBuffer]);
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    qint64 dropped = 0;
    QElapsedTimer sinceDropReport;
    for (;;) {
        // Waits without a time limit; the wake pipe is what ends it. The short sleep after a real
        // failure keeps a lasting error from spinning the thread.
        if (::poll(watched, 2, -1) < 0) {
            if (errno != EINTR) {
                qCWarning(lcUdp) << "waiting for datagrams failed:" << SystemError::fromErrno().description();
                QThread::msleep(10);
            }
            continue;
        }
        // Checked before the socket, so stop takes effect even while datagrams keep arriving.
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents == 0)
            continue;

        std::vector<Received> batch;
        qint64 cost = 0;
        const qint64 droppedBefore = dropped;
        // One reading per round is enough: only this thread adds to the counters, so the main
        // thread can only make the true values smaller. The limits may be applied a little early
        // but are not exceeded.
        const qint64 backlog = m_backlog.load(std::memory_order_relaxed);
        const qint64 waiting = m_backlogDatagrams.load(std::memory_order_relaxed);
        // Counts reads, not kept datagrams; dropped and empty ones use up the round too, so the
        // wake pipe is polled again after at most 256 reads.
        for (int i = 0; i < kBatch; ++i) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // The socket itself is blocking. MSG_DONTWAIT makes the read after the last datagram
            // return EAGAIN instead of hanging where the wake pipe is not watched.
            const ssize_t n = ::recvfrom(fd, buffer.get(), kReadBuffer, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from),
                                         &length);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                continue; // EINTR, or a pending error that this read has consumed
            }
            if (n == 0)
                continue; // nothing to hand on
            // A datagram of 100 bytes counts as 196. The same sum must be subtracted wherever one
            // leaves the backlog, or the counter drifts.
            const qint64 datagramCost = n + kPerDatagramCost;
            if (backlog + cost + datagramCost > kMaxBacklogBytes
                || waiting + qint64(batch.size()) >= kMaxBacklogDatagrams) {
                // The datagram has already been read, so the newest are lost and the waiting ones
                // kept. The local count is reset with each report; m_dropped is not reset here.
                ++dropped;
                m_dropped.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            // Copies the bytes, because the next read overwrites the buffer.
            batch.push_back({QByteArray(buffer.get(), n), sockets::peerOf(from)});
            cost += datagramCost;
        }
        // At most one report a second while a flood lasts, and one when it has passed.
        const bool floodPassed = dropped == droppedBefore;
        // The first drop is reported at once, as the timer is not yet valid; later ones add up
        // until a second has passed or a round drops nothing.
        if (dropped > 0 && (floodPassed || !sinceDropReport.isValid() || sinceDropReport.elapsed() >= 1000)) {
            qCWarning(lcUdp) << "the main thread falls behind; dropped" << dropped << "datagrams";
            dropped = 0;
            sinceDropReport.start();
        }
        if (batch.empty())
            continue;
        // Added before the batch is posted, so the main thread cannot subtract a datagram that has
        // not been counted.
        m_backlog.fetch_add(cost, std::memory_order_relaxed);
        m_backlogDatagrams.fetch_add(qint64(batch.size()), std::memory_order_relaxed);
        QMetaObject::invokeMethod(
            this, [this, generation, cost, batch = std::move(batch)]() mutable { enqueue(generation, batch, cost); },
            Qt::QueuedConnection);
    }
}

// Runs on the main thread. An old batch gives back its cost here, since it never enters the queue
// that deliverSlice and dropQueued account for.
void UDPInput::enqueue(quint64 generation, std::vector<Received> &batch, qint64 cost)
{
    if (generation != m_generation) { // read before a restart: never delivered
        m_backlog.fetch_sub(cost, std::memory_order_relaxed);
        m_backlogDatagrams.fetch_sub(qint64(batch.size()), std::memory_order_relaxed);
        return;
    }
    m_queued.insert(m_queued.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    postSlice();
}

// Keeps at most one slice task pending, however many batches arrive. It is called again after each
// slice, so a long queue drains over several rounds with other events in between.
void UDPInput::postSlice()
{
    if (m_slicePosted || m_queued.empty())
        return;
    // A posted task runs in the next round of the event loop, after the sockets and timers
    // that are due: Qt never runs a task posted during a round in that same round.
    m_slicePosted = true;
    QMetaObject::invokeMethod(this, &UDPInput::deliverSlice, Qt::QueuedConnection);
}

void UDPInput::deliverSlice()
{
    // Cleared at the start, so that batches enqueued after an early return below can post a slice
    // again.
    m_slicePosted = false;
    const QPointer<UDPInput> alive(this);
    const quint64 generation = m_generation;
    QElapsedTimer slice;
    slice.start();
    for (int n = 0; n < kSliceDatagrams && !m_queued.empty(); ++n) {
        // The time limit is tested only from the second datagram on, so every slice makes progress
        // even when one callback uses up the whole time.
        if (n > 0 && slice.nsecsElapsed() >= std::chrono::nanoseconds(kSliceTime).count())
            break;
        // Moved out and uncounted before the callback: if onData calls stop, dropQueued clears the
        // queue, and this datagram must stay valid and not be subtracted twice.
        const Received received = std::move(m_queued.front());
        m_queued.pop_front();
        m_backlog.fetch_sub(received.datagram.size() + kPerDatagramCost, std::memory_order_relaxed);
        m_backlogDatagrams.fetch_sub(1, std::memory_order_relaxed);
        if (onData)
            onData(received.datagram, received.peer);
        // onData may stop or restart the input (the queue is then gone), or delete it.
        if (!alive || generation != m_generation)
            return;
    }
    postSlice();
}

// Takes back the cost of undelivered datagrams, so a restart does not begin with part of the limit
// used up. Batches still on their way are settled by enqueue.
void UDPInput::dropQueued()
{
    for (const Received &received : m_queued)
        m_backlog.fetch_sub(received.datagram.size() + kPerDatagramCost, std::memory_order_relaxed);
    m_backlogDatagrams.fetch_sub(qint64(m_queued.size()), std::memory_order_relaxed);
    m_queued.clear();
}

} // namespace quorvel
