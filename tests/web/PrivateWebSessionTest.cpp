/*
 * Posts JSON through a private session to a local HTTPS server and checks what the caller gets
 * back: a status with a body, or an error text without one. The suite shares one set of
 * certificates, and each test has its own server, transport and session. The helper post starts a
 * request and runs the event loop until the callback has delivered the response. The server's
 * record of requests, heads and bytes sent then shows what really went over the wire. Tests that
 * cancel a request or use another transport call postJson directly.
 */
#include "support/EventLoop.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "web/PrivateWebSession.h"
#include "web/WebTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A private session of a transport that trusts the test authority, against the HTTPS server.
class PrivateWebSessionTest : public ::testing::Test {
protected:
    // The certificates must exist before the first fixture object is built, because the
    // initialisers of the server and the transport dereference this pointer.
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    // Turns the callback into a return value. The wait of 60 s is longer than the default total of
    // 20 s, so a time-out of the session arrives as a response with its error and does not fail
    // the wait.
    HttpResponse post(const QString &path, std::chrono::milliseconds idle = 10s, qint64 maxBytes = kMaxBytes,
                      std::chrono::milliseconds total = 20s)
    {
        std::optional<HttpResponse> response;
        m_session->postJson(m_server.url(path), R"({"key":"k"})", {.idle = idle, .total = total}, maxBytes,
                            [&](HttpResponse r) { response = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }, 60s));
        return response.value_or(HttpResponse{});
    }

    static constexpr qint64 kMaxBytes = 1024 * 1024;

    static TestCertificates *s_certificates;
    TestHttpsServer m_server{*s_certificates};
    WebTransport m_transport{*TlsTrust::withExtraAuthorities({s_certificates->caFile()})};
    // Members are destroyed in reverse order, so the session goes before the transport that opened
    // it. Keep it declared last.
    std::unique_ptr<PrivateWebSession> m_session{m_transport.openPrivateSession(nullptr)};
};

TestCertificates *PrivateWebSessionTest::s_certificates = nullptr;

} // namespace

TEST_F(PrivateWebSessionTest, PostsJsonAndHandsBackAnyHttpAnswer)
{
    QByteArray received;
    m_server.setHandler(u"/api"_s, [&](const TestHttpsServer::Request &request) {
        received = request.body;
        return TestHttpsServer::Response{.contentType = "application/json", .body = R"({"ok":true})"};
    });
    const HttpResponse ok = post(u"/api"_s);
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, R"({"ok":true})");
    EXPECT_EQ(received, R"({"key":"k"})");
    // Lower case makes the checks independent of how header names are written, and the line break
    // in front of a name ties the match to the start of a header line.
    const QByteArray head = m_server.lastRequestHead(u"/api"_s).toLower();
    EXPECT_TRUE(head.startsWith("post /api ")) << head.constData();
    EXPECT_TRUE(head.contains("\r\ncontent-type: application/json")) << head.constData();
    EXPECT_TRUE(head.contains("\r\naccept: application/json")) << head.constData();

    m_server.setResponse(u"/refused"_s, {.status = 401, .body = R"({"status":"failed"})"});
    const HttpResponse refused = post(u"/refused"_s);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, R"({"status":"failed"})") << "the caller judges the status";
}

TEST_F(PrivateWebSessionTest, KeepsNoCookies)
{
    m_server.setResponse(u"/api"_s, {.body = "{}", .headers = {{"Set-Cookie", "wavelog_session=abc123; Path=/"}}});
    EXPECT_EQ(post(u"/api"_s).status, 200);
    EXPECT_EQ(post(u"/api"_s).status, 200);
    // Two requests prove that the second one was sent. Its head is the one examined next, and only
    // that one could have returned the cookie.
    EXPECT_EQ(m_server.requests(u"/api"_s), 2);
    EXPECT_FALSE(m_server.lastRequestHead(u"/api"_s).toLower().contains("cookie"));
}

TEST_F(PrivateWebSessionTest, ARedirectIsNotFollowed)
{
    m_server.setResponse(u"/target"_s, {.body = "followed"});
    m_server.setResponse(u"/moved"_s,
                         {.status = 302, .headers = {{"Location", m_server.url(u"/target"_s).toEncoded()}}});
    const HttpResponse response = post(u"/moved"_s);
    EXPECT_EQ(response.status, 302);
    EXPECT_NE(response.body, "followed");
    // Gives a wrongly followed redirect time to reach the server. Without the pause a count of 0
    // might only mean that it was read too early.
    runEventLoop(100ms);
    EXPECT_EQ(m_server.requests(u"/target"_s), 0);
}

TEST_F(PrivateWebSessionTest, TimesOutAndCancels)
{
    m_server.setResponse(u"/silent"_s, {.silent = true});
    // The idle limit of 300 ms is far below the total of 20 s, so it is the silence that ends this
    // request.
    const HttpResponse late = post(u"/silent"_s, 300ms);
    EXPECT_EQ(late.error, u"no answer within the time-out"_s);
    EXPECT_FALSE(late.body);

    std::optional<HttpResponse> cancelled;
    m_session->postJson(m_server.url(u"/silent"_s), "{}", {.idle = 10s, .total = 20s}, kMaxBytes,
                        [&](HttpResponse r) { cancelled = std::move(r); });
    // The timed-out post above was the first request to this path. Waiting for the second makes
    // sure that cancel meets a request the server has already received.
    ASSERT_TRUE(waitUntil([&] { return m_server.requests(u"/silent"_s) == 2; }, 20s));
    m_session->cancel();
    ASSERT_TRUE(cancelled) << "completes before cancel returns";
    EXPECT_EQ(cancelled->error, u"cancelled"_s);
    EXPECT_FALSE(cancelled->body);
}

TEST_F(PrivateWebSessionTest, CutsOffAnAnswerOverTheLimitWhileItArrives)
{
    // JSON of twice what the connection can hold in flight, behind a 1 MiB limit: the request
    // ends long before the server is through.
    const QByteArray page = R"({"exported_qsos":0,"lastfetchedid":"7"})";
    const qint64 inFlight = TestHttpsServer::inFlightAllowance();
    // With an allowance of 10 MiB twice the sum is 22 MiB, so 64 MiB applies; with 40 MiB it
    // becomes 82 MiB. The answer is thus at least double the bound checked below.
    const qint64 huge = std::max(64LL * 1024 * 1024, 2 * (kMaxBytes + inFlight));
    const struct {
        const char *name;
        bool withoutLength;
    } cases[] = {{"the length announced", false}, {"no length: the running count", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, which keeps the server's byte counts apart.
        const QString path = c.withoutLength ? u"/unannounced"_s : u"/announced"_s;
        m_server.setResponse(path, {.body = page, .padding = huge, .withoutLength = c.withoutLength});
        const HttpResponse response = post(path);
        EXPECT_EQ(response.error, u"the answer is larger than allowed"_s);
        EXPECT_FALSE(response.body);
        // What the connection took before the abort: the limit and what was in flight, never
        // the whole answer.
        EXPECT_LT(m_server.bytesSent(path), kMaxBytes + inFlight);
    }

    // Exactly at the limit is still an answer, whole and unchanged.
    m_server.setResponse(u"/full"_s, {.body = page, .padding = kMaxBytes - page.size(), .withoutLength = true});
    // The page has 39 bytes and the padding 1,048,537, together exactly 1,048,576. The limit is
    // therefore inclusive.
    const HttpResponse full = post(u"/full"_s);
    EXPECT_TRUE(full.error.isEmpty()) << full.error.toStdString();
    ASSERT_TRUE(full.body);
    EXPECT_EQ(full.body->size(), kMaxBytes);
    EXPECT_TRUE(full.body->startsWith(page));
}

TEST_F(PrivateWebSessionTest, GivesUpOnATricklingServerAtTheDeadline)
{
    // One byte every 20 ms never trips the idle time-out; only the deadline ends it.
    const QByteArray body(2000, ' ');
    m_server.setResponse(u"/drip"_s, {.body = body, .drip = 20ms});
    // The whole body would take 2000 times 20 ms, or 40 s. The deadline of 500 ms leaves time for
    // about 25 bytes, while the idle limit of 10 s is never reached.
    const HttpResponse response = post(u"/drip"_s, 10s, kMaxBytes, 500ms);
    EXPECT_EQ(response.error, WebTransport::timeoutError());
    EXPECT_FALSE(response.body);
    EXPECT_LT(m_server.bytesSent(u"/drip"_s), body.size()) << "ended before the server was through";
}

TEST_F(PrivateWebSessionTest, TrustsOnlyTheProgramsAuthorities)
{
    m_server.setResponse(u"/api"_s, {.body = "{}"});
    // Built without the test authority. The server is the same one the other tests reach, so trust
    // is what makes the difference.
    WebTransport untrusting;
    std::unique_ptr<PrivateWebSession> session(untrusting.openPrivateSession(nullptr));
    std::optional<HttpResponse> response;
    session->postJson(m_server.url(u"/api"_s), "{}", {.idle = 10s, .total = 20s}, kMaxBytes,
                      [&](HttpResponse r) { response = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 20s));
    EXPECT_FALSE(response->error.isEmpty());
    EXPECT_FALSE(response->body);
}

