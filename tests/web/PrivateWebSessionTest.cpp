#include "support/EventLoop.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "web/PrivateWebSession.h"
#include "web/WebTransport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A private session of a transport that trusts the test authority, against the HTTPS server.
class PrivateWebSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    HttpResponse post(const QString &path, std::chrono::milliseconds timeout = 10s)
    {
        std::optional<HttpResponse> response;
        m_session->postJson(m_server.url(path), R"({"key":"k"})", timeout, [&](const HttpResponse &r) { response = r; });
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }, 20s));
        return response.value_or(HttpResponse{});
    }

    static TestCertificates *s_certificates;
    TestHttpsServer m_server{*s_certificates};
    WebTransport m_transport{*TlsTrust::withExtraAuthorities({s_certificates->caFile()})};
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
    runEventLoop(100ms);
    EXPECT_EQ(m_server.requests(u"/target"_s), 0);
}

TEST_F(PrivateWebSessionTest, TimesOutAndCancels)
{
    m_server.setResponse(u"/silent"_s, {.silent = true});
    const HttpResponse late = post(u"/silent"_s, 300ms);
    EXPECT_EQ(late.error, u"no answer within the time-out"_s);
    EXPECT_FALSE(late.body);

    std::optional<HttpResponse> cancelled;
    m_session->postJson(m_server.url(u"/silent"_s), "{}", 10s, [&](const HttpResponse &r) { cancelled = r; });
    ASSERT_TRUE(waitUntil([&] { return m_server.requests(u"/silent"_s) == 2; }, 20s));
    m_session->cancel();
    ASSERT_TRUE(cancelled) << "completes before cancel returns";
    EXPECT_EQ(cancelled->error, u"cancelled"_s);
    EXPECT_FALSE(cancelled->body);
}

TEST_F(PrivateWebSessionTest, TrustsOnlyTheProgramsAuthorities)
{
    m_server.setResponse(u"/api"_s, {.body = "{}"});
    WebTransport untrusting;
    std::unique_ptr<PrivateWebSession> session(untrusting.openPrivateSession(nullptr));
    std::optional<HttpResponse> response;
    session->postJson(m_server.url(u"/api"_s), "{}", 10s, [&](const HttpResponse &r) { response = r; });
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 20s));
    EXPECT_FALSE(response->error.isEmpty());
    EXPECT_FALSE(response->body);
}
