/*
 * Checks net::RestClient and RestRequest against a TlsServer's echo, status and text routes. It
 * covers which statuses raise and as what, what request state survives between executes, where
 * each RestParam kind ends up, body and charset handling, how transport failures are wrapped, and
 * how the base URL and resource are joined. The fixture reuses one RestRequest for every execute
 * in a test, so the state between calls is part of what is checked.
 */
#include "platform/net/rest.h"

#include "fixture.h"
#include "platform/core/error.h"

namespace vx::test {
namespace {

using net::RestClient;
using net::RestMethod;
using net::RestParam;
using net::RestRequest;
using net::TransportError;

class RestTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        ASSERT_TRUE(server.isValid());
        // The base URL is set first. setUp then gives the underlying HttpClient the test CA file
        // and the certificate folder.
        client.setBaseUrl(server.url());
        setUp(client.http());
    }

    nlohmann::json echo()
    {
        // Sets the resource on every call and parses the response text as the echo route's JSON.
        request.setResource("/echo");
        return nlohmann::json::parse(request.execute().content().toStdString());
    }

    TlsServer server{{&pki().server}};
    RestClient client;
    RestRequest request{&client};
};

TEST_F(RestTest, ServerErrorsRaiseTheStatusLineOthersReturn)
{
    // A gateway's 502 and 504 tell of a request that went on and of an
    // answer that did not come back: raised as such.
    enum class Raised { No, AsError, AsSentWithoutAnswer };
    const struct {
        int status;
        Raised raised;
        const char* line;
    } cases[] = {{503, Raised::AsError, "HTTP/1.1 503 Service Unavailable"},
                 {500, Raised::AsError, "HTTP/1.1 500 Internal Server Error"},
                 {502, Raised::AsSentWithoutAnswer, "HTTP/1.1 502 Bad Gateway"},
                 {504, Raised::AsSentWithoutAnswer, "HTTP/1.1 504 Gateway Timeout"},
                 {499, Raised::No, nullptr},
                 {404, Raised::No, nullptr},
                 {401, Raised::No, nullptr},
                 {200, Raised::No, nullptr}};
    for (const auto& c : cases) {
        request.setResource(QString("/status/%1").arg(c.status));
        try {
            const net::RestResponse& r = request.execute();
            EXPECT_EQ(c.raised, Raised::No) << c.status;
            EXPECT_EQ(r.statusCode(), c.status);
            EXPECT_EQ(r.content(), QString("status %1").arg(c.status));
            EXPECT_FALSE(r.statusText().isEmpty());
        } catch (const TransportError& e) {
            EXPECT_EQ(c.raised, Raised::AsSentWithoutAnswer) << e.what();
            EXPECT_EQ(e.delivery(), TransportError::Delivery::SentWithoutAnswer);
            EXPECT_EQ(e.message(), c.line);
        } catch (const vx::Error& e) {
            EXPECT_EQ(c.raised, Raised::AsError) << e.what();
            EXPECT_EQ(e.message(), c.line);
        }
        // response() keeps the last status even when execute() threw, so a caller can still read
        // it after catching.
        EXPECT_EQ(request.response()->statusCode(), c.status);
    }
}

TEST_F(RestTest, NothingOfOneCallLeaksIntoTheNext)
{
    request.setMethod(RestMethod::Post);
    // The header is added through the request, and the second call shows that clearParams()
    // removes it too.
    request.addHeader("Authorization", "Bearer abc.def");
    request.setBody(QString("<doc/>"), "application/xml");
    auto first = echo();
    EXPECT_EQ(first["headers"].value("authorization", ""), "Bearer abc.def");
    EXPECT_EQ(first["body"], "<doc/>");
    EXPECT_EQ(first["headers"].value("content-type", ""), "application/xml");

    // clearParams() and clearBody() together leave nothing of the first call's header, body or
    // content type.
    request.clearParams();
    request.clearBody();
    request.setMethod(RestMethod::Get);
    auto second = echo();
    EXPECT_FALSE(second["headers"].contains("authorization")) << second.dump();
    EXPECT_EQ(second["method"], "GET");
    EXPECT_EQ(second["body"], "");
}

TEST_F(RestTest, ParametersGoWhereTheirKindSays)
{
    const struct {
        RestMethod method;
        bool body;
        RestParam param;
        const char* target;
        const char* sentBody;
    } cases[] = {
        {RestMethod::Get, false, {RestParam::Query, "d", "a/b:c", true}, "/echo?d=a/b:c", ""},
        {RestMethod::Get, false, {RestParam::Query, "d", "a/b:c", false}, "/echo?d=a%2Fb%3Ac", ""},
        {RestMethod::Get, false, {RestParam::Query, "d", "x%2Fy", true}, "/echo?d=x%2Fy", ""},  // not encoded twice
        {RestMethod::Get, false, {RestParam::Query, "d", "a&b=c", true}, "/echo?d=a&b=c", ""},
        {RestMethod::Get, false, {RestParam::Query, "d", "a b\xC8\x99", true}, "/echo?d=a%20b%C8%99", ""},
        {RestMethod::Get, false, {RestParam::GetOrPost, "zile", "60", true}, "/echo?zile=60", ""},
        {RestMethod::Post, true, {RestParam::GetOrPost, "standard", "UBL", true}, "/echo?standard=UBL", "<x/>"},
        {RestMethod::Post, false, {RestParam::GetOrPost, "grant_type", "a b", false}, "/echo", "grant_type=a%20b"},
        {RestMethod::Post, false, {RestParam::Form, "code", "1/2", true}, "/echo", "code=1/2"},
    };
    for (const auto& c : cases) {
        request.clearParams();
        request.clearBody();
        request.setMethod(c.method);
        if (c.body) request.setBody(QString("<x/>"), "application/xml");
        request.addParam(c.param.kind, c.param.name, c.param.value, c.param.doNotEncode);
        const auto j = echo();
        EXPECT_EQ(j["target"], c.target);
        EXPECT_EQ(j["body"], c.sentBody) << c.target;
        // When the parameters alone built a form body, the request must carry the form-urlencoded
        // type.
        if (!c.body && *c.sentBody) {
            EXPECT_EQ(j["headers"].value("content-type", ""), "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(RestTest, FormFieldsAndABodyDoNotMix)
{
    request.setMethod(RestMethod::Post);
    request.setBody(QString("<x/>"), "application/xml");
    request.addParam(RestParam::Form, "a", "1");
    // A POST with both form fields and a body is refused by execute().
    EXPECT_THROW(request.execute(), vx::Error);
}

TEST_F(RestTest, ContentFollowsTheDeclaredCharset)
{
    request.setResource("/text");
    // The text route answers in the charset named by this parameter. content() decodes it, while
    // rawBytes() keeps the bytes as received.
    request.addParam(RestParam::Query, "charset", "ISO-8859-1");
    EXPECT_EQ(request.execute().content(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(request.response()->rawBytes(), "\xE9t\xE9");
}

TEST_F(RestTest, BodyContentTypeFallsBackToTheClients)
{
    // A body given without a type takes the client's type and is sent as UTF-8.
    client.setContentType("application/xml");
    request.setMethod(RestMethod::Post);
    request.setBody(QString::fromUtf8("<a>\xC8\x99</a>"));
    const auto j = echo();
    EXPECT_EQ(j["headers"].value("content-type", ""), "application/xml");
    EXPECT_EQ(j["body"], "<a>\xC8\x99</a>");
}

TEST_F(RestTest, TransportFailureIsWrapped)
{
    // With the CA file cleared, the call to the test server fails in transport.
    client.http().setCaFile("");
    request.setResource("/echo");
    request.addHeader("Authorization", "Bearer SECRET-TOKEN");
    request.addParam(RestParam::Query, "client_secret", "SECRET-PASS");
    try {
        request.execute();
        ADD_FAILURE() << "accepted";
    } catch (const TransportError& e) {
        EXPECT_TRUE(e.message().startsWith("REST request failed: ")) << e.what();
        EXPECT_GT(e.message().size(), QString("REST request failed: ").size());
        // The wrapped message must not repeat the header or query secrets.
        EXPECT_FALSE(e.message().contains("SECRET")) << e.what();
    }
}

TEST(RestUrl, BaseAndResourceJoinWithOneSlash)
{
    const struct {
        const char* base;
        const char* resource;
        const char* url;
    } cases[] = {{"https://h", "/r/x", "https://h/r/x"},
                 {"https://h/", "/r", "https://h/r"},
                 {"https://h/api", "r", "https://h/api/r"},
                 {"https://h/", "", "https://h/"},
                 {"https://h", "/r?a=1", "https://h/r?a=1&q=2"}};
    for (const auto& c : cases) {
        RestClient client(c.base);
        RestRequest request(&client);
        request.setResource(c.resource);
        // Only the case whose expected URL carries q=2 adds a parameter.
        if (QString(c.url).contains("q=2")) request.addParam(RestParam::Query, "q", "2");
        EXPECT_EQ(request.fullUrl(), c.url);
    }
}

}  // namespace
}  // namespace vx::test
