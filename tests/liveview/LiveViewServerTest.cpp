/*
 * Runs the live view server on real loopback sockets and checks what comes back over the wire:
 * statuses and headers, the caps on requests, the number of live pages and the fate of a page that
 * stops reading. The fixture listens with a token on a port the system picks, and its tests pass
 * that port to exchange() and EventStream. Tests that need other limits or no token build their
 * own server. Effects of connecting and publishing show only after the event loop has run, so they
 * are awaited with waitUntil() before they are checked.
 */
#include "HttpClient.h"
#include "liveview/LiveViewServer.h"
#include "support/EventLoop.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The characters are all URL-safe, so the token goes into a query unescaped. The wrong token in
// the first test differs from it only in the last digit, 0 instead of 9.
const QString kToken = QStringLiteral("Zq3-token_for_the_tests_0123456789");

// The server on a free loopback port, with a token as a server on the shack's network has.
class LiveServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, which keeps parallel runs apart. A failed
        // ASSERT here also keeps the test body from running.
        ASSERT_TRUE(m_server.listen({QHostAddress(QHostAddress::LocalHost), 0}, kToken)) << m_server.errorString().toStdString();
        m_port = m_server.endpoint().port;
        ASSERT_NE(m_port, 0);
    }

    QByteArray withToken(const QByteArray &path) const { return path + "?token=" + kToken.toLatin1(); }

    // Must stay above m_server: members are initialised in the order of declaration, and the
    // server is built from these limits.
    LiveViewServer::Limits m_limits;
    LiveViewServer m_server{m_limits};
    quint16 m_port = 0;
};

TEST_F(LiveServer, AnswersOnlyTheRightHostMethodAndToken)
{
    struct Case {
        const char *name;
        QByteArray request;
        int status;
    };
    // The port is part of the Host check, so the header can only be put together once the server
    // listens.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
    // The case without a Host header uses HTTP/1.0 because HTTP/1.1 requires that header.
    const Case cases[] = {
        {"the page", "GET " + withToken("/") + " HTTP/1.1\r\n" + host + "\r\n", 200},
        {"missing token", "GET / HTTP/1.1\r\n" + host + "\r\n", 403},
        {"wrong token", "GET /?token=Zq3-token_for_the_tests_0123456780 HTTP/1.1\r\n" + host + "\r\n", 403},
        {"live channel without token", "GET /events HTTP/1.1\r\n" + host + "\r\n", 403},
        {"foreign host", "GET " + withToken("/") + " HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(m_port) + "\r\n\r\n", 403},
        {"no host", "GET " + withToken("/") + " HTTP/1.0\r\n\r\n", 403},
        {"POST", "POST " + withToken("/") + " HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}", 405},
        {"HEAD", "HEAD " + withToken("/") + " HTTP/1.1\r\n" + host + "\r\n", 405},
        {"no directory listing", "GET " + withToken("/liveview/") + " HTTP/1.1\r\n" + host + "\r\n", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = exchange(m_port, c.request);
        EXPECT_EQ(answer.status, c.status) << answer.head.constData();
        EXPECT_TRUE(answer.closed);
        // The policy is expected on refusals as well as on the page.
        EXPECT_TRUE(answer.hasHeader("Content-Security-Policy"));
        // Without this header a browser does not let scripts of other origins read the answer.
        EXPECT_FALSE(answer.hasHeader("Access-Control-Allow-Origin"));
    }
}

TEST_F(LiveServer, ServesThePageAndItsOwnResourcesOnly)
{
    const HttpAnswer page = exchange(m_port, getRequest(withToken("/"), m_port));
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.head.contains("Content-Type: text/html; charset=utf-8"));
    // Everything is forbidden first, then scripts, styles and connections are allowed from the
    // page's own origin; the last of these is what lets EventSource reach the live channel.
    EXPECT_TRUE(page.head.contains("Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
                                   "connect-src 'self';"));
    // A browser drops the page's query when it resolves a relative link, so each link has to bring
    // the token itself.
    EXPECT_TRUE(page.body.contains("src=\"app.js?token=" + kToken.toLatin1() + "\"")) << "its resources carry the token";
    EXPECT_FALSE(page.body.contains("http://")) << "nothing from outside";
    EXPECT_FALSE(page.body.contains("https://"));

    const HttpAnswer script = exchange(m_port, getRequest(withToken("/app.js"), m_port));
    EXPECT_EQ(script.status, 200);
    EXPECT_TRUE(script.head.contains("Content-Type: text/javascript"));
    EXPECT_TRUE(script.body.contains("EventSource"));
    EXPECT_EQ(exchange(m_port, getRequest(withToken("/app.css"), m_port)).status, 200);
}

TEST_F(LiveServer, CapsRequestsInSizeAndTime)
{
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
    // The filler of 10000 bytes takes the headers over the cap, although the request is otherwise
    // valid and complete.
    const HttpAnswer longHeaders =
        exchange(m_port, "GET " + withToken("/") + " HTTP/1.1\r\n" + host + "X-Filler: " + QByteArray(10000, 'a') + "\r\n\r\n");
    EXPECT_EQ(longHeaders.status, 431);
    EXPECT_TRUE(longHeaders.closed);

    // A body far beyond the cap: answered and closed after the cap, not read to its end.
    const HttpAnswer longBody = exchange(m_port, "POST " + withToken("/") + " HTTP/1.1\r\n" + host
                                                     + "Content-Length: 1000000\r\n\r\n" + QByteArray(100000, 'b'));
    EXPECT_EQ(longBody.status, 431);
    EXPECT_TRUE(longBody.closed);

    LiveViewServer::Limits quick;
    // A short span keeps the test quick; the other limits stay at their defaults.
    quick.requestTime = std::chrono::milliseconds(300);
    LiveViewServer impatient(quick);
    ASSERT_TRUE(impatient.listen({QHostAddress(QHostAddress::LocalHost), 0}, kToken));
    // The blank line that ends the headers is never sent, so the request stays incomplete and only
    // the time limit can bring an answer.
    const HttpAnswer unfinished = exchange(impatient.endpoint().port, "GET / HTTP/1.1\r\n");
    EXPECT_EQ(unfinished.status, 408);
    EXPECT_TRUE(unfinished.closed);
}

TEST_F(LiveServer, SendsEverySnapshotToEveryPageAndTheLatestToANewOne)
{
    // Published before any page is connected, so the first page can get it only from the snapshot
    // the server keeps.
    m_server.publish(R"({"n":1})");
    EventStream first(m_port, withToken("/events"));
    ASSERT_TRUE(first.waitForHead());
    EXPECT_EQ(first.status(), 200);
    ASSERT_TRUE(waitUntil([&] { return first.events() == 1; }));
    EXPECT_EQ(first.lastEvent(), R"({"n":1})");

    EventStream second(m_port, withToken("/events"));
    // The second page must be connected before the next publish. It then counts 2 events, the kept
    // n=1 and the new n=2; connecting later, it would get just the latest and stay at 1.
    ASSERT_TRUE(second.waitForHead());
    m_server.publish(R"({"n":2})");
    ASSERT_TRUE(waitUntil([&] { return first.events() == 2 && second.events() == 2; }));
    EXPECT_EQ(first.lastEvent(), R"({"n":2})");
    EXPECT_EQ(second.lastEvent(), R"({"n":2})");
    EXPECT_EQ(m_server.liveClients(), 2);
}

TEST_F(LiveServer, TheSeventeenthPageIsRefusedUntilOneLeaves)
{
    std::vector<std::unique_ptr<EventStream>> pages;
    for (int i = 0; i < 16; ++i)
        pages.push_back(std::make_unique<EventStream>(m_port, withToken("/events")));
    // All 16 must be counted first, or the next page could take a place before one of them.
    ASSERT_TRUE(waitUntil([&] { return m_server.liveClients() == 16; }));

    EventStream seventeenth(m_port, withToken("/events"));
    ASSERT_TRUE(seventeenth.waitForHead());
    EXPECT_EQ(seventeenth.status(), 503);
    EXPECT_TRUE(waitUntil([&] { return seventeenth.closed(); }));
    EXPECT_EQ(exchange(m_port, getRequest(withToken("/"), m_port)).status, 200) << "the page itself is still served";

    pages.front()->close();
    // The server learns of the abort only through the event loop; connecting before the count
    // falls to 15 could still meet a full server.
    ASSERT_TRUE(waitUntil([&] { return m_server.liveClients() == 15; }));
    EventStream next(m_port, withToken("/events"));
    ASSERT_TRUE(next.waitForHead());
    EXPECT_EQ(next.status(), 200);
}

// A client that asks for the live channel and never reads: a raw socket with a small receive
// buffer, so the server's queue for it fills after a few snapshots.
int neverReadingClient(quint16 port, const QByteArray &request)
{
    // The caller owns the returned descriptor and has to close it; -1 means that connecting or
    // sending failed, and then nothing is left open.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect(), because TCP settles the scale of its receive window during the
    // handshake.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake from the listen queue, so this blocking call needs no
    // running event loop. A partly sent request counts as a failure.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::send(fd, request.constData(), size_t(request.size()), 0) != request.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(LiveServer, APageThatNeverReadsIsDroppedAndTheOthersKeepReceiving)
{
    EventStream reader(m_port, withToken("/events"));
    ASSERT_TRUE(reader.waitForHead());
    const int stuck = neverReadingClient(m_port, getRequest(withToken("/events"), m_port));
    ASSERT_GE(stuck, 0);
    // Both pages must be registered before the flood, or the stuck one would miss snapshots meant
    // to fill its queue.
    ASSERT_TRUE(waitUntil([&] { return m_server.liveClients() == 2; }));

    // Snapshots of a busy evening, 100 kB each: the stuck page's queue passes its limit.
    const QByteArray big = R"({"rows":")" + QByteArray(100 * 1024, 'x') + R"("})";
    int published = 0;
    // The bound ends the loop if no page is ever dropped: 200 snapshots of 100 KiB are about 20
    // MB.
    while (m_server.droppedClients() == 0 && published < 200) {
        m_server.publish(big + QByteArray::number(++published));
        // Waiting for the reader in each round keeps its own queue short, so only the stuck page
        // falls behind. The count was already raised in the publish call, so after the first round
        // both sides are 1.
        ASSERT_TRUE(waitUntil([&] { return reader.events() == published; })) << published;
    }
    EXPECT_EQ(m_server.droppedClients(), 1);
    EXPECT_LT(published, 200);
    EXPECT_EQ(m_server.liveClients(), 1);

    m_server.publish(R"({"after":"the drop"})");
    ASSERT_TRUE(waitUntil([&] { return reader.events() == published + 1; }));
    EXPECT_EQ(reader.lastEvent(), R"({"after":"the drop"})");
    ::close(stuck);
}

TEST(LiveServerAlone, APageIsToldToAskAgainAfterTheServersRetrySpan)
{
    // Two different spans show that the value comes from the limits and is not fixed in the
    // server.
    for (const auto span : {std::chrono::milliseconds(3000), std::chrono::milliseconds(250)}) {
        LiveViewServer server(LiveViewLimits{.pageRetry = span});
        ASSERT_TRUE(server.listen({QHostAddress(QHostAddress::LocalHost), 0}, {}));
        EventStream page(server.endpoint().port, "/events");
        ASSERT_TRUE(page.waitForHead());
        // The head can arrive before the body, so the retry line needs a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return !page.retry().isEmpty(); }));
        EXPECT_EQ(page.retry(), QByteArray::number(qint64(span.count())));
    }
}

TEST(LiveServerAlone, ALoopbackServerWithoutTokenServesWithoutOne)
{
    LiveViewServer server;
    ASSERT_TRUE(server.listen({QHostAddress(QHostAddress::LocalHost), 0}, {}));
    const quint16 port = server.endpoint().port;
    EXPECT_EQ(exchange(port, getRequest("/", port)).status, 200);
    const HttpAnswer localhost = exchange(port, "GET / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n\r\n");
    EXPECT_EQ(localhost.status, 200);
    EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\nHost: attacker.example:" + QByteArray::number(port) + "\r\n\r\n").status, 403)
        << "DNS rebinding";

    LiveViewServer second;
    // The first server is still in scope and holds the port.
    EXPECT_FALSE(second.listen({QHostAddress(QHostAddress::LocalHost), port}, {})) << "the port is taken";
    EXPECT_FALSE(second.errorString().isEmpty());
}

} // namespace
