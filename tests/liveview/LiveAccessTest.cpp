/*
 * Checks the rules that decide who may read the live view by calling the LiveAccess functions
 * directly, with no server started. Host check, token, endpoint parsing and shown address are
 * first tested one by one, then judge() runs over whole requests, where the expected status shows
 * which check wins. The endpoints and the local addresses at the top are shared, so changing them
 * shifts expectations in several tests.
 */
#include "liveview/LiveAccess.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::LiveAccess;

namespace {

const Endpoint kLoopback{QHostAddress("127.0.0.1"), 8238};
const Endpoint kLan{QHostAddress("192.168.1.20"), 8238};
const Endpoint kEverywhere{QHostAddress(QHostAddress::AnyIPv4), 8238};
const QList<QHostAddress> kLocal{QHostAddress("127.0.0.1"), QHostAddress("192.168.1.20"), QHostAddress("10.0.0.5")};

TEST(LiveAccess, HostHeaderMustNameTheBoundAddressAndPort)
{
    struct Case {
        const char *name;
        Endpoint bound;
        QByteArray host;
        bool allowed;
    };
    const Case cases[] = {
        {"loopback by address", kLoopback, "127.0.0.1:8238", true},
        {"loopback by name", kLoopback, "localhost:8238", true},
        {"name in capitals", kLoopback, "LocalHost:8238", true},
        {"loopback, other port", kLoopback, "127.0.0.1:8239", false},
        {"port left out means 80", kLoopback, "127.0.0.1", false},
        {"a rebound name", kLoopback, "evil.example:8238", false},
        {"missing header", kLoopback, "", false},
        {"another loopback address", kLoopback, "127.0.0.2:8238", false},
        {"LAN address", kLan, "192.168.1.20:8238", true},
        {"LAN server by localhost", kLan, "localhost:8238", false},
        {"LAN server by a name", kLan, "shack-pc:8238", false},
        {"every interface, one of ours", kEverywhere, "10.0.0.5:8238", true},
        {"every interface, not ours", kEverywhere, "10.0.0.6:8238", false},
        {"garbage port", kLoopback, "127.0.0.1:82x8", false},
        {"IPv6 brackets unclosed", kLoopback, "[::1:8238", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hostAllowed(c.host, c.bound, kLocal), c.allowed);
    }
    EXPECT_TRUE(hostAllowed("[::1]:8238", Endpoint{QHostAddress("::1"), 8238}, kLocal));
    // A matching port does not make up for a foreign name.
    EXPECT_TRUE(hostAllowed("example:80", Endpoint{QHostAddress("127.0.0.1"), 80}, kLocal) == false);
}

TEST(LiveAccess, TokensAreLongRandomAndComparedWhole)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = newToken();
        // 192 bits are 24 bytes; at 6 bits per character that makes 32 characters, with no padding
        // because 24 divides by 3.
        EXPECT_EQ(token.size(), 32) << "192 bits in URL-safe base64";
        EXPECT_FALSE(token.contains(u'+') || token.contains(u'/') || token.contains(u'='));
        seen.insert(token);
    }
    // The set swallows duplicates, so a repeated token would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50);

    EXPECT_TRUE(tokenMatches("abcdef", "abcdef"));
    EXPECT_FALSE(tokenMatches("abcdeg", "abcdef"));
    EXPECT_FALSE(tokenMatches("abcde", "abcdef")) << "a prefix";
    EXPECT_FALSE(tokenMatches("abcdefg", "abcdef"));
    EXPECT_FALSE(tokenMatches("", "abcdef"));
}

TEST(LiveAccess, EndpointsAreAddressLiteralsWithAPort)
{
    EXPECT_EQ(parseEndpoint("127.0.0.1:8238"), (Endpoint{QHostAddress("127.0.0.1"), 8238}));
    EXPECT_EQ(parseEndpoint("0.0.0.0:0"), (Endpoint{QHostAddress("0.0.0.0"), 0}));
    EXPECT_EQ(parseEndpoint("[::1]:9000"), (Endpoint{QHostAddress("::1"), 9000}));
    // Each entry breaks one rule: a name instead of an address, no port, a port one past 65535, a
    // negative port, no address, an IPv4 address with three parts, a space before the port, and
    // IPv6 without the brackets that set its colons apart from the port's.
    for (const char *bad : {"localhost:8238", "127.0.0.1", "127.0.0.1:65536", "127.0.0.1:-1", ":8238", "1.2.3:80",
                            "127.0.0.1: 80", "::1:80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseEndpoint(QString::fromLatin1(bad)));
    }
    EXPECT_FALSE(needsToken(QHostAddress("127.0.0.1")));
    EXPECT_FALSE(needsToken(QHostAddress("::1")));
    EXPECT_TRUE(needsToken(QHostAddress("192.168.1.20")));
    // The wildcard also listens on the LAN interfaces, so it needs a token although it covers
    // loopback too.
    EXPECT_TRUE(needsToken(QHostAddress(QHostAddress::AnyIPv4)));
}

TEST(LiveAccess, TheShownAddressIsOneAPhoneCanOpen)
{
    EXPECT_EQ(url(shownAddress(kLan, kLocal), 8238, "tok"), "http://192.168.1.20:8238/?token=tok");
    EXPECT_EQ(url(shownAddress(kEverywhere, kLocal), 8238, "tok"), "http://192.168.1.20:8238/?token=tok");
    // Without a token the whole query is left out, not just its value.
    EXPECT_EQ(url(shownAddress(kLoopback, kLocal), 8238, {}), "http://127.0.0.1:8238/");
    EXPECT_EQ(url(QHostAddress("::1"), 80, {}), "http://[::1]:80/");
}

TEST(LiveAccess, RequestsAreJudgedHostMethodTokenPath)
{
    struct Case {
        const char *name;
        Request request;
        int status;
        // Rows with an error status leave this at its default, and the loop compares it only for
        // 200.
        Resource resource = Resource::page;
    };
    const QByteArray host = "192.168.1.20:8238";
    // The last POST row breaks two rules and expects 405, so the method is judged before the
    // token. "secreT" differs from the token in case alone and must still fail.
    const Case cases[] = {
        {"the page", {"GET", "/", "secret", host}, 200, Resource::page},
        {"the script", {"GET", "/app.js", "secret", host}, 200, Resource::script},
        {"the style", {"GET", "/app.css", "secret", host}, 200, Resource::style},
        {"the live channel", {"GET", "/events", "secret", host}, 200, Resource::events},
        {"no token", {"GET", "/", std::nullopt, host}, 403},
        {"wrong token", {"GET", "/events", "secreT", host}, 403},
        {"foreign host with token", {"GET", "/", "secret", "evil.example:8238"}, 403},
        {"POST", {"OTHER", "/", "secret", host}, 405},
        {"POST without token", {"OTHER", "/", std::nullopt, host}, 405},
        {"no listing", {"GET", "/liveview/", "secret", host}, 404},
        {"no path tricks", {"GET", "/../app.js", "secret", host}, 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = judge(c.request, kLan, kLocal, "secret");
        EXPECT_EQ(verdict.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(verdict.resource, c.resource);
        }
    }
    // An empty expected token switches the token check off; the Host header must still fit.
    EXPECT_EQ(judge({"GET", "/", std::nullopt, "127.0.0.1:8238"}, kLoopback, kLocal, {}).status, 200)
        << "loopback without a token needs none";
}

} // namespace
