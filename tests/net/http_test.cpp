/*
 * Checks net::HttpClient and its helpers. decodeBody and charsetOf turn response bytes into text.
 * RawServer sends fixed raw replies to test status-line parsing, header handling, redirects and
 * answer size limits. HttpClientTest talks TLS to a TlsServer whose certificate comes from the
 * shared Pki. Several tests check TransportError::delivery(), which tells a request that never
 * left (NotSent) from one that went out without a complete answer (SentWithoutAnswer).
 */
#include "platform/net/http.h"

#include "fixture.h"
#include "platform/core/error.h"

namespace vx::test {
namespace {

using net::HttpClient;
using net::HttpResponse;
using net::TransportError;

// contentType is the raw header value, bytes the body as received, and expected the text
// decodeBody must produce.
struct DecodeCase {
    const char* contentType;
    QByteArray bytes;
    QString expected;
};

class DecodeBody : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBody, UsesTheDeclaredCharsetOrUtf8)
{
    HttpResponse r;
    r.contentType = GetParam().contentType;
    r.body = GetParam().bytes;
    EXPECT_EQ(net::decodeBody(r), GetParam().expected);
}

const QString ete = QString::fromUtf8("\xC3\xA9t\xC3\xA9");  // "été"

INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeBody,
    testing::Values(DecodeCase{"text/plain; charset=ISO-8859-1", "\xE9t\xE9", ete},
                    DecodeCase{"text/plain;CHARSET=\"latin1\"", "\xE9t\xE9", ete},
                    DecodeCase{"text/xml; charset=windows-1250", "\xBA\xFE", QString::fromUtf8("\xC5\x9F\xC5\xA3")},
                    DecodeCase{"application/json", "\xC8\x99", QString::fromUtf8("\xC8\x99")},  // UTF-8 by default
                    DecodeCase{"", "\xC8\x99", QString::fromUtf8("\xC8\x99")},
                    DecodeCase{"text/plain; charset=no-such-charset", "\xC8\x99", QString::fromUtf8("\xC8\x99")},
                    DecodeCase{"application/json; charset=utf-8", "\xEF\xBB\xBF{}", "{}"}));  // BOM dropped

TEST(CharsetOf, ReadsOnlyTheCharsetParameter)
{
    // charset is found after another parameter, with the spaces around '=' and the quotes trimmed.
    // A parameter that only ends in "charset" does not count.
    EXPECT_EQ(net::charsetOf("text/html; q=1; charset = \"UTF-8\" "), "UTF-8");
    EXPECT_EQ(net::charsetOf("text/html"), "");
    EXPECT_EQ(net::charsetOf("text/html; notcharset=x"), "");
}

struct StatusCase {
    // reply is sent byte for byte by RawServer, whatever the request was. The other fields are
    // what the parsed response must hold.
    QByteArray reply;
    const char* protocol;
    int status;
    const char* statusText;
    const char* statusLine;
    QByteArray body;
};

class StatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, ComesFromTheFinalAnswerAsSent)
{
    const StatusCase& c = GetParam();
    RawServer server(c.reply);
    HttpClient http;
    // Uses POST with a body so that a 100 Continue interim reply is plausible.
    const HttpResponse r = http.request("POST", server.url(), {}, "x");
    EXPECT_EQ(r.protocol, c.protocol);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.statusText, c.statusText);
    EXPECT_EQ(r.statusLine(), c.statusLine);
    EXPECT_EQ(r.body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StatusLine,
    testing::Values(StatusCase{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi", "HTTP/1.1", 200, "OK",
                               "HTTP/1.1 200 OK", "hi"},
                    StatusCase{"HTTP/1.1 299 Totul e bine\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1", 299,
                               "Totul e bine", "HTTP/1.1 299 Totul e bine", ""},
                    StatusCase{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nz",
                               "HTTP/1.1", 201, "Created", "HTTP/1.1 201 Created", "z"},
                    StatusCase{"HTTP/1.0 503 Service Unavailable\r\n\r\nbusy", "HTTP/1.0", 503, "Service Unavailable",
                               "HTTP/1.0 503 Service Unavailable", "busy"},
                    StatusCase{"HTTP/1.1 204\r\n\r\n", "HTTP/1.1", 204, "", "HTTP/1.1 204", ""}));

TEST(HttpClientHeaders, ReceivedHeadersKeepTheFinalAnswerOnly)
{
    RawServer server(
        "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nX-Final: da\r\n"
        "Content-Length: 0\r\n\r\n");
    HttpClient http;
    const HttpResponse r = http.get(server.url());
    EXPECT_EQ(r.contentType, "text/plain; charset=ISO-8859-1");
    // Header lookup ignores case. A header sent only with the interim answer must be absent.
    EXPECT_EQ(net::headerValue(r.headers, "x-final"), "da");
    EXPECT_FALSE(net::headerValue(r.headers, "X-Interim"));
}

TEST(HttpClientRedirects, ReturnedUnlessACallAsksForThemToBeFollowed)
{
    RawServer target("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\ntinta");
    // The Location header points at the second server. By default both GET and POST get the 302
    // itself back, with its body.
    RawServer moved(("HTTP/1.1 302 Found\r\nLocation: " + target.url("/aici") + "\r\nContent-Length: 5\r\n\r\nmutat")
                        .toUtf8());
    HttpClient http;
    for (const auto& [method, body] : {std::pair{"GET", ""}, std::pair{"POST", "x"}}) {
        const HttpResponse r = http.request(method, moved.url(), {}, body);
        EXPECT_EQ(r.status, 302) << method;
        EXPECT_EQ(r.body, "mutat") << method;
    }
    // Only after this switch does a GET end at the target.
    http.setRedirects(HttpClient::Redirects::Followed);
    EXPECT_EQ(http.get(moved.url()).body, "tinta");
}

class HttpClientTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        ASSERT_TRUE(server.isValid());
        // Runs after NetTest::SetUp has written ca.pem, since setUp(http) points the client at
        // that file.
        setUp(http);
    }

    TlsServer server{{&pki().server}};
    HttpClient http;
};

TEST_F(HttpClientTest, ServerErrorIsReturnedNotRaised)
{
    // A 5xx status comes back as an ordinary response here. RestClient, tested in rest_test.cpp,
    // raises for these instead.
    const HttpResponse r = http.get(server.url("/status/503"));
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.statusText, "Service Unavailable");
    EXPECT_EQ(r.statusLine(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(r.body, "status 503");
}

TEST_F(HttpClientTest, UserAgentIsSentOnlyWhenSet)
{
    auto seen = [this] { return echoed(http.get(server.url("/echo")))["headers"].value("user-agent", "<none>"); };
    EXPECT_EQ(seen(), HttpClient::defaultUserAgent().toStdString());
    // An empty agent removes the header completely rather than sending it empty.
    http.setUserAgent("");
    EXPECT_EQ(seen(), "<none>");
    http.setUserAgent("Agent/1.0");
    EXPECT_EQ(seen(), "Agent/1.0");
}

TEST_F(HttpClientTest, ContentTypeGoesWithABodyOnly)
{
    const struct {
        const char* method;
        QString clientType;
        QString requestType;
        QByteArray body;
        const char* seen;  // nullptr: no header
    } cases[] = {
        {"POST", "application/xml", "", "<a/>", "application/xml"},
        {"POST", "application/xml", "text/plain", "x", "text/plain"},
        {"POST", "", "", "x", nullptr},  // no default form type
        {"GET", "application/xml", "", "", nullptr},
        {"PUT", "application/json", "", "{}", "application/json"},
    };
    for (const auto& c : cases) {
        http.setContentType(c.clientType);
        const auto j = echoed(http.request(c.method, server.url("/echo"), {}, c.body, c.requestType));
        EXPECT_EQ(j["method"], c.method);
        EXPECT_EQ(j["body"], c.body.toStdString()) << c.method;
        if (c.seen)
            EXPECT_EQ(j["headers"].value("content-type", ""), c.seen) << c.method;
        else
            EXPECT_FALSE(j["headers"].contains("content-type")) << c.method << " " << j.dump();
    }
}

TEST_F(HttpClientTest, LargeBodyArrivesWhole)
{
    // 3 MiB is 3,145,728 bytes. Every 997th byte gets a letter that varies with its position, so
    // lost, repeated or reordered chunks change the echoed body.
    QByteArray body(3 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < body.size(); i += 997) body[i] = char('a' + i % 26);
    const HttpResponse r = http.post(server.url("/echo"), body, "application/octet-stream");
    EXPECT_EQ(r.statusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(echoed(r)["body"].get<std::string>(), body.toStdString());
}

TEST(HttpClientLimits, AnAnswerBodyOverTheLimitIsRefused)
{
    // One byte over the default limit. The error text gives the limit in MB.
    const qsizetype size = net::kMaxAnswerBytes + 1;
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n" +
                     QByteArray(size, 'x'));
    HttpClient http;
    try {
        http.get(server.url());
        ADD_FAILURE() << "accepted";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.message(), "Raspunsul serverului depaseste 100 MB; transferul a fost oprit.");
        EXPECT_EQ(e.delivery(), TransportError::Delivery::SentWithoutAnswer);  // the answer was not read whole
    }
}

TEST(HttpClientLimits, AClientTakesNoMoreThanItsOwnLimit)
{
    // 2 MiB is 2,097,152 bytes. Both with Content-Length and with a body that ends only when the
    // connection closes, exactly 2,097,152 bytes pass and 2,097,153 are refused.
    const qsizetype limit = 2 * 1024 * 1024;
    // Announced or not (the body then ends with the connection), at the limit and a byte past it.
    for (const bool announced : {true, false}) {
        for (const qsizetype size : {limit, limit + 1}) {
            SCOPED_TRACE(std::to_string(size) + (announced ? " announced" : " not announced"));
            RawServer server("HTTP/1.1 200 OK\r\n" +
                             (announced ? "Content-Length: " + QByteArray::number(size) + "\r\n"
                                        : QByteArray("Connection: close\r\n")) +
                             "\r\n" + QByteArray(size, 'x'));
            HttpClient http;
            http.setMaxAnswerBytes(limit);
            try {
                EXPECT_EQ(http.get(server.url()).body.size(), size);
                // The try branch may be reached only at the limit, and the catch branch only one
                // byte past it.
                EXPECT_EQ(size, limit);
            } catch (const TransportError& e) {
                EXPECT_EQ(size, limit + 1);
                EXPECT_EQ(e.message(), "Raspunsul serverului depaseste 2 MB; transferul a fost oprit.");
                EXPECT_EQ(e.delivery(), TransportError::Delivery::SentWithoutAnswer);
            }
        }
    }
}

TEST_F(HttpClientTest, HeaderInjectionIsRefusedBeforeSending)
{
    // The cases are CR LF inside a value, CR LF inside a name, an empty name, and a NUL character
    // inside a value.
    const net::HttpHeaders bad[] = {{{"Authorization", "Bearer a\r\nX-Evil: 1"}},
                                    {{"X-Name\r\nX-Evil", "1"}},
                                    {{"", "1"}},
                                    {{"X-Null", QString("a") + QChar(0) + "b"}}};
    for (const auto& headers : bad) {
        try {
            http.get(server.url("/echo"), headers);
            ADD_FAILURE() << "accepted " << headers.first().first.toStdString();
        } catch (const TransportError&) {
            ADD_FAILURE() << "sent";
        } catch (const vx::Error& e) {
            EXPECT_TRUE(e.message().startsWith("Antet HTTP invalid")) << e.what();
        }
    }
}

TEST_F(HttpClientTest, ConnectionRefusedIsATransportError)
{
    int port;
    {
        // The server binds a port and is destroyed at the end of this block, leaving a port with
        // nobody listening.
        RawServer closed("");
        port = closed.port();
    }
    EXPECT_THROW(http.get(QString("http://127.0.0.1:%1/").arg(port)), TransportError);
}

TEST_F(HttpClientTest, ARequestThatWentOutWithoutACompleteAnswerIsToldApart)
{
    using Delivery = TransportError::Delivery;
    using End = RawServer::End;
    int closedPort;
    {
        RawServer closed("");
        closedPort = closed.port();
    }
    // The head announces 10 body bytes but only 3 follow, which is where "7 bytes remaining" comes
    // from.
    const QByteArray cutHead = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc";
    RawServer silent("");  // reads the request whole, then closes
    RawServer cut(cutHead);
    RawServer reset("", End::Reset);
    RawServer stalledBody(cutHead, End::Hold);
    RawServer stalled("", End::Hold);
    // A 200,000-byte body makes the POST cases send more than a trivial amount before the failure
    // shows.
    const QByteArray big(200000, 'x');
    const struct {
        const char* what;
        const char* method;
        QString url;
        QByteArray body;
        Delivery delivery;
        const char* message;  // a part of the transport's text
    } cases[] = {
        {"no answer, POST", "POST", silent.url(), big, Delivery::SentWithoutAnswer, "Empty reply from server"},
        {"no answer, GET", "GET", silent.url(), {}, Delivery::SentWithoutAnswer, "Empty reply from server"},
        {"nobody listens", "POST", QString("http://127.0.0.1:%1/").arg(closedPort), big, Delivery::NotSent, ""},
        {"200, body cut short", "POST", cut.url(), "x", Delivery::SentWithoutAnswer,
         "transfer closed with 7 bytes remaining to read"},
        {"reset after the request", "POST", reset.url(), "x", Delivery::SentWithoutAnswer, "reset"},
        {"time-out after the status line", "POST", stalledBody.url(), "x", Delivery::SentWithoutAnswer, "timed out"},
        {"time-out before any answer", "POST", stalled.url(), "x", Delivery::SentWithoutAnswer, "timed out"},
    };
    // A short timeout lets the Hold servers trip the time-out cases quickly.
    http.setTimeoutMs(500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            http.request(c.method, c.url, {}, c.body);
            ADD_FAILURE() << "answered";
        } catch (const TransportError& e) {
            EXPECT_EQ(e.delivery(), c.delivery);
            // The "nobody listens" case has an empty expected fragment, which every message
            // contains, so only its delivery is checked.
            EXPECT_TRUE(e.message().contains(c.message)) << e.what();
        }
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpoken)
{
    writeFile(tmp.filePath("secret.txt"), "x");
    EXPECT_THROW(http.get("file://" + tmp.filePath("secret.txt")), TransportError);
}

}  // namespace
}  // namespace vx::test
