/*
 * Fetches from local servers through the transport and checks success, refusal of an unknown
 * authority, the size limit and both time limits. The static get starts a transfer and runs the
 * event loop until the callback has stored a response; the other overload fills in the server's
 * address and the default limits. Each test makes its own transport, trusting the test authority
 * or only the platform's store. A failed transfer is recognised by an error text together with a
 * missing body.
 */
#include "support/EventLoop.h"
#include "support/MuteServer.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "web/WebTransport.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

class WebTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    // The result of withExtraAuthorities is dereferenced unchecked, so the certificates of the
    // suite must be in place and readable.
    WebTransport trustingTransport() const
    {
        return WebTransport(*TlsTrust::withExtraAuthorities({s_certificates->caFile()}));
    }

    // The timeout given here is the idle limit only; the total stays at 20 s.
    HttpResponse get(WebTransport &transport, const QString &path, qint64 maxBytes = 1000, std::chrono::milliseconds timeout = 10s)
    {
        return get(transport, m_server.url(path), {.idle = timeout, .total = 20s}, maxBytes);
    }
    static HttpResponse get(WebTransport &transport, const QUrl &url, TransferLimits limits, qint64 maxBytes = 1000)
    {
        std::optional<HttpResponse> response;
        transport.get(url, limits, maxBytes, [&](const HttpResponse &r) { response = r; });
        // The wait is longer than the largest total used here, 20 s, so the transport's own
        // time-out comes first and is reported as a response.
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }, 30s));
        return response.value_or(HttpResponse{});
    }

    static TestCertificates *s_certificates;
    TestHttpsServer m_server{*s_certificates};
};

TestCertificates *WebTransportTest::s_certificates = nullptr;

} // namespace

TEST_F(WebTransportTest, GetsOverTlsTrustedThroughTheExtraAuthority)
{
    m_server.setResponse("/bigcty/cty.dat", {.body = "CTY"});
    WebTransport transport = trustingTransport();
    const HttpResponse ok = get(transport, "/bigcty/cty.dat");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("CTY"));
    EXPECT_TRUE(ok.error.isEmpty());
    const QByteArray head = m_server.lastRequestHead("/bigcty/cty.dat").toLower();
    EXPECT_TRUE(head.startsWith("get /bigcty/cty.dat http/1.1"));
    EXPECT_FALSE(head.contains("if-modified-since")) << "cached data is never used";

    const HttpResponse missing = get(transport, "/nothing");
    // A 404 is an answer like any other: the status reaches the caller.
    EXPECT_EQ(missing.status, 404);
}

TEST_F(WebTransportTest, RefusesAServerThePlatformDoesNotTrust)
{
    m_server.setResponse("/bigcty/cty.dat", {.body = "CTY"});
    WebTransport transport; // the platform's store only: the throw-away authority is unknown
    const HttpResponse response = get(transport, "/bigcty/cty.dat");
    EXPECT_FALSE(response.body);
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(WebTransportTest, CutsOffAnswersOverTheLimitAndTimesOut)
{
    m_server.setResponse("/big", {.body = QByteArray(5000, 'x')});
    m_server.setResponse("/exact", {.body = QByteArray(4999, 'x')});
    m_server.setResponse("/silent", {.silent = true});
    WebTransport transport = trustingTransport();

    // The limit of 4999 is one byte short of this body of 5000, while the next request fits
    // exactly and must come through whole.
    const HttpResponse big = get(transport, "/big", 4999);
    EXPECT_FALSE(big.body);
    EXPECT_FALSE(big.error.isEmpty());
    EXPECT_EQ(get(transport, "/exact", 4999).body->size(), 4999);

    const HttpResponse silent = get(transport, "/silent", 1000, 300ms);
    EXPECT_FALSE(silent.body);
    EXPECT_FALSE(silent.error.isEmpty());
}

TEST_F(WebTransportTest, GivesUpOnServersThatHangOrTrickle)
{
    MuteServer mute;
    m_server.setResponse("/silent", {.silent = true});
    // One byte every 20 ms stays well within the idle limit of 200 ms, and all 1000 bytes would
    // take 20 s. Only the total of 700 ms can end this transfer.
    m_server.setResponse("/drip", {.body = QByteArray(1000, 'x'), .drip = 20ms});
    WebTransport transport = trustingTransport();
    struct Case {
        const char *name;
        QUrl url;
        std::chrono::milliseconds earliest; // which bound ends it (Qt's timers may be a little early)
    };
    // The first two cases send nothing, so the idle limit of 200 ms ends them. The 600 ms of the
    // third lie between the idle limit and the total, so it fails if the idle limit cuts it off.
    const Case cases[] = {
        {"accepts the connection and never starts TLS", QUrl(u"https://127.0.0.1:%1/"_qs.arg(mute.port())), 150ms},
        {"reads the request and never answers", m_server.url("/silent"), 150ms},
        {"sends a byte now and then", m_server.url("/drip"), 600ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer elapsed;
        elapsed.start();
        const HttpResponse response = get(transport, c.url, {.idle = 200ms, .total = 700ms});
        EXPECT_GE(elapsed.elapsed(), c.earliest.count());
        // The upper bound is loose, so a busy machine does not fail the test, yet it is far below
        // the 20 s the trickling body would need.
        EXPECT_LT(elapsed.elapsed(), 10'000);
        EXPECT_FALSE(response.body);
        EXPECT_EQ(response.error, WebTransport::timeoutError());
    }
    // Only the first case connects to this server, so a count of 1 also shows that the time-out
    // led to no second attempt.
    EXPECT_EQ(mute.accepted(), 1);
}

TEST(TlsTrust, ExplainsAnUnusableAuthorityFile)
{
    EXPECT_FALSE(TlsTrust::withExtraAuthorities({"/nonexistent/ca.pem"}));
    QTemporaryFile notPem;
    ASSERT_TRUE(notPem.open());
    notPem.write("not a certificate");
    // Closing writes the text out. The file itself remains until notPem is destroyed, so its name
    // can still be opened.
    notPem.close();
    const auto trust = TlsTrust::withExtraAuthorities({notPem.fileName()});
    ASSERT_FALSE(trust);
    EXPECT_TRUE(trust.error().contains("no PEM certificate"));
    // An empty list is valid and adds nothing, unlike a file that is missing or holds no
    // certificate.
    EXPECT_TRUE(TlsTrust::withExtraAuthorities({})->extraAuthorities().isEmpty());
}
