/*
 * Drives a running sandbox through its scripting interface and through raw TLS connections. It
 * checks that scripted answers are matched by listener, method and path, used up by count, and
 * served before the token check. It also checks that received requests are logged in order, and
 * that the HTTP control endpoints on the public listener accept, refuse and report as expected.
 * The fixture's control helper sends to /__control/ on the public listener, while rawExchange
 * writes exact bytes to the API listener. That lets the sandbox's own handling of chunked bodies,
 * Expect: 100-continue, keep-alive and malformed requests be seen byte for byte.
 */
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// A list request on the prod environment used as the default target; scripts with a pattern
// covering lista match it.
const char* const kListPath = "/prod/ETRANSPORT/ws/v1/lista/5/12345678";

class ControlTest : public SandboxTest {
protected:
    // Dispatches on the method name: GET and DELETE map to the matching client call, and any other
    // method is sent as a POST with a JSON body.
    httplib::Result control(const std::string& method, const std::string& what, const std::string& body = {})
    {
        auto c = client(Listener::Public);
        std::string path = "/__control/" + what;
        if (method == "GET") return c->Get(path.c_str());
        if (method == "DELETE") return c->Delete(path.c_str());
        return c->Post(path.c_str(), body, "application/json");
    }

    // Writes raw bytes on a TLS connection to the API host and reads until the server closes it.
    std::string rawExchange(const std::string& bytes)
    {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        // Peer verification uses the sandbox CA's store, so the handshake fails unless the API
        // listener presents a certificate that chains to that CA.
        SSL_CTX_set_cert_store(ctx, caStore(sandbox()));
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        BIO* bio = BIO_new_ssl_connect(ctx);
        // Connects by address to the API port; the TLS handshake happens inside BIO_do_connect.
        std::string target = "127.0.0.1:" + std::to_string(sandbox().apiPort());
        BIO_set_conn_hostname(bio, target.c_str());
        std::string out;
        // If connecting or writing fails, nothing is read and the empty string is returned, the
        // same result as a server that sends nothing.
        if (BIO_do_connect(bio) == 1 && BIO_write(bio, bytes.data(), static_cast<int>(bytes.size())) > 0) {
            char buf[4096];
            int n;
            while ((n = BIO_read(bio, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        }
        BIO_free_all(bio);
        SSL_CTX_free(ctx);
        // Empties the thread's OpenSSL error queue, which may hold errors from a reset or cut
        // connection, so later TLS calls in the same thread start clean.
        ERR_clear_error();
        return out;
    }

    // The fixture's accepted token as a header line ending in CRLF, ready to be joined into a raw
    // request head.
    static std::string auth() { return std::string("Authorization: Bearer ") + kToken + "\r\n"; }
};

TEST_F(ControlTest, ScriptedAnswerGoesOutWithItsOwnReasonPhrase)
{
    ScriptedAnswer a;
    a.pathPattern = "*/lista/*";
    a.status = 503;
    a.reason = "Serviciu indisponibil - mentenanta programata";
    a.body = "<html>mentenanta</html>";
    a.contentType = "text/html; charset=ISO-8859-2";
    a.headers = {{"Retry-After", "120"}};
    // script queues the answer; with no count set it is used for one matching request.
    sandbox().script(a);

    auto r = get(Listener::Api, kListPath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->reason, "Serviciu indisponibil - mentenanta programata");
    EXPECT_EQ(r->body, "<html>mentenanta</html>");
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=ISO-8859-2");
    EXPECT_EQ(r->get_header_value("Retry-After"), "120");

    auto next = get(Listener::Api, kListPath);
    EXPECT_EQ(next->status, 200) << "a scripted answer is used once by default";
    EXPECT_EQ(next->reason, "OK");
}

TEST_F(ControlTest, ScriptedReasonPhraseCannotBreakTheStatusLine)
{
    ScriptedAnswer a;
    a.status = 418;
    // The reason holds a CRLF followed by a header line. The answer must keep status 418, and the
    // injected text must never arrive as a header of its own.
    a.reason = "Line one\r\nX-Injected: yes";
    sandbox().script(a);
    auto r = get(Listener::Api, kListPath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 418);
    EXPECT_FALSE(r->has_header("X-Injected"));
}

TEST_F(ControlTest, ScriptsMatchByListenerMethodAndPathInOrder)
{
    ScriptedAnswer onCert;
    onCert.listener = "cert";
    onCert.status = 429;
    ScriptedAnswer onPost;
    onPost.method = "POST";
    onPost.pathPattern = "/prod/ETRANSPORT/ws/v1/upload/*";
    onPost.status = 500;
    onPost.count = 2;
    ScriptedAnswer always;
    always.pathPattern = "/test/*";
    always.status = 403;
    always.count = 0;
    // Queued in this order: one script limited to the cert listener, one for POST uploads on any
    // listener with count 2, and one with count 0 for /test/ paths.
    for (const auto& s : {onCert, onPost, always}) sandbox().script(s);

    EXPECT_EQ(get(Listener::Api, kListPath)->status, 200);   // no script for API GET on prod
    EXPECT_EQ(get(Listener::Cert, kListPath)->status, 429);  // cert host only
    EXPECT_EQ(get(Listener::Cert, kListPath)->status, 200);  // used up
    std::string up = "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2";
    EXPECT_EQ(post(Listener::Api, up, "<x/>")->status, 500);
    EXPECT_EQ(post(Listener::Cert, up, "<x/>")->status, 500);
    EXPECT_EQ(post(Listener::Api, up, "<x/>")->status, 200);  // count 2 used up
    // Count 0 never runs out: all three requests get 403 and the script is still pending
    // afterwards, so only reset removes it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get(Listener::Api, "/test/ETRANSPORT/ws/v1/lista/1/1")->status, 403);
    EXPECT_EQ(sandbox().pendingScripts(), 1u);
    sandbox().reset();
    EXPECT_EQ(sandbox().pendingScripts(), 0u);
}

TEST_F(ControlTest, ScriptedAnswersComeBeforeTheTokenCheck)
{
    ScriptedAnswer a;
    a.status = 200;
    a.body = R"({"stare":"ok","dateResponse":"202401010000"})";
    sandbox().script(a);
    // The empty token would normally be refused. A 200 here shows scripts are consulted before
    // authorization, and the log marks the entry as scripted.
    auto r = get(Listener::Api, "/prod/ETRANSPORT/ws/v1/stareMesaj/1", "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, a.body);
    EXPECT_TRUE(sandbox().received().back().scripted);
}

TEST(GlobMatch, MatchesWholePaths)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {{"*", "", true},
                 {"*", "/a/b", true},
                 {"/prod/*", "/prod/ETRANSPORT/x", true},
                 {"/prod/*", "/test/ETRANSPORT/x", false},
                 {"*/lista/*", "/prod/ETRANSPORT/ws/v1/lista/5/123", true},
                 {"*/lista/*", "/prod/ETRANSPORT/ws/v1/listare", false},
                 {"/a?c", "/abc", true},
                 {"/a?c", "/ac", false},
                 {"/exact", "/exact/more", false},
                 {"*a*b*c", "xaybzc", true},
                 {"*a*b*c", "xaybzcd", false}};
    // '*' matches any run of characters, including none, and '?' matches exactly one character.
    // The pattern must cover the whole text, so '/exact' does not match a longer path and '*a*b*c'
    // fails when the text goes on past the last c.
    for (const Case& c : cases) EXPECT_EQ(globMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST_F(ControlTest, ReceivedRequestsAreKeptInOrderWithAllTheirParts)
{
    // The body holds multibyte UTF-8 sequences, so the log is checked to keep the body byte for
    // byte.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x>Bucure\xC8\x99ti \xC8\x9A</x>";
    auto c = client(Listener::Api);
    c->Post("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2",
            {{"Authorization", std::string("Bearer ") + kToken}, {"X-Trace", "unu"}}, xml, "application/xml");
    // The query string is split from the path and kept undecoded, including a key with no value.
    // The wrong token gives 401, and the request is still logged.
    c->Get("/prod/ETRANSPORT/ws/v1/stareMesaj/42?a=1&b=x%20y&c", {{"Authorization", "Bearer nope"}});
    get(Listener::Cert, kListPath);

    auto log = sandbox().received();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].listener, "api");
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2");
    EXPECT_EQ(log[0].body, xml);
    // Header lookup in the log ignores case: the lowercase name finds the Authorization header
    // that was sent.
    EXPECT_EQ(log[0].header("authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(log[0].header("Content-Type"), "application/xml");
    EXPECT_EQ(log[0].header("X-Trace"), "unu");
    EXPECT_EQ(log[0].status, 200);

    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, "/prod/ETRANSPORT/ws/v1/stareMesaj/42");
    EXPECT_EQ(log[1].query, "a=1&b=x%20y&c");
    EXPECT_TRUE(log[1].body.empty());
    EXPECT_EQ(log[1].status, 401);

    EXPECT_EQ(log[2].listener, "cert");
    EXPECT_FALSE(log[2].hasHeader("Authorization"));

    sandbox().clearReceived();
    EXPECT_TRUE(sandbox().received().empty());
}

TEST_F(ControlTest, ResetForgetsUploadsButIndexesKeepCounting)
{
    json first = upload(Declaration::notification().xml());
    sandbox().reset();
    // After reset the earlier index has no state, and a one-day list answers with its no-messages
    // error.
    EXPECT_FALSE(stare(indexOf(first)).contains("stare"));
    EXPECT_EQ(lista("1")["Errors"][0]["errorMessage"], "Nu exista mesaje in ultimele 1 zile");
    json again = upload(Declaration::notification().xml());
    // The index counter survives reset, so a new upload never reuses an index handed out before.
    EXPECT_NE(again["index_incarcare"], first["index_incarcare"]);
}

TEST_F(ControlTest, HttpControlScriptsAndReadsBack)
{
    json scripts = json::array({
        {{"path", "*/stareMesaj/*"},
         {"status", 429},
         {"reason", "Prea multe cereri"},
         {"body", "limita"},
         {"contentType", "text/plain"}},
        {{"path", "*/lista/*"}, {"status", 200}, {"bodyBase64", "eyJtZXNhamUiOltdfQ=="}},
    });
    // The script endpoint takes a JSON array and answers with the number of scripts now pending.
    auto r = control("POST", "script", scripts.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body)["pending"], 2);

    auto s = get(Listener::Api, "/prod/ETRANSPORT/ws/v1/stareMesaj/7");
    EXPECT_EQ(s->status, 429);
    EXPECT_EQ(s->reason, "Prea multe cereri");
    EXPECT_EQ(s->body, "limita");
    EXPECT_EQ(get(Listener::Api, kListPath)->body, R"({"mesaje":[]})");

    auto log = control("GET", "received");
    ASSERT_TRUE(log);
    json l = json::parse(log->body);
    // Only the two API requests are logged, not the control calls themselves.
    ASSERT_EQ(l.size(), 2u) << "control requests are not recorded";
    EXPECT_EQ(l[0]["path"], "/prod/ETRANSPORT/ws/v1/stareMesaj/7");
    EXPECT_EQ(l[0]["status"], 429);
    EXPECT_EQ(l[0]["scripted"], true);
    EXPECT_EQ(l[0]["headers"]["Authorization"], std::string("Bearer ") + kToken);

    EXPECT_EQ(control("DELETE", "received")->status, 200);
    EXPECT_EQ(json::parse(control("GET", "received")->body).size(), 0u);
}

TEST_F(ControlTest, ScriptedAnswersThatDoNotArriveWhole)
{
    // Three one-shot scripts for the same path, used in order by the three raw exchanges below: a
    // body cut short, then a reset, then a close.
    json scripts = json::array({
        {{"path", "*/lista/*"}, {"body", "0123456789"}, {"cut", "body"}},
        {{"path", "*/lista/*"}, {"status", 200}, {"body", "nimic"}, {"cut", "reset"}},
        {{"path", "*/lista/*"}, {"status", 200}, {"body", "nimic"}, {"cut", "close"}},
    });
    ASSERT_EQ(control("POST", "script", scripts.dump())->status, 200);
    const std::string request = std::string("GET ") + kListPath + " HTTP/1.1\r\nHost: x\r\n" + auth() + "\r\n";
    // The head promises ten bytes; five come, then the connection closes.
    const std::string cut = rawExchange(request);
    EXPECT_NE(cut.find("Content-Length: 10\r\n"), std::string::npos) << cut;
    EXPECT_EQ(cut.substr(cut.find("\r\n\r\n") + 4), "01234");
    // Nothing at all: the request was read, and the connection reset, or closed.
    EXPECT_EQ(rawExchange(request), "");
    EXPECT_EQ(rawExchange(request), "");
    const auto seen = sandbox().received();
    ASSERT_EQ(seen.size(), 3u);
    // All three requests were read and logged, and the middle one, answered by a reset, is still
    // marked as scripted.
    EXPECT_TRUE(seen[1].scripted);
}

// A request taken as usual whose answer does not come back readable: the
// upload is kept and its UIT issued, the answer's status and body are the
// script's (a body cut short keeps a Content-Length that matches it).
TEST_F(ControlTest, ATakenRequestGetsTheScriptedAnswer)
{
    const std::string up = "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2";
    // With taken set, the request is processed as a normal upload and only the answer is altered.
    // trimBody 20 shortens the real answer, a status alone keeps the real body under 503, and a
    // body with a content type replaces the answer outright.
    json scripts = json::array({
        {{"path", "*/upload/*"}, {"taken", true}, {"trimBody", 20}},
        {{"path", "*/upload/*"}, {"taken", true}, {"status", 503}},
        {{"path", "*/upload/*"}, {"taken", true}, {"body", "<html>poarta</html>"}, {"contentType", "text/html"}},
    });
    ASSERT_EQ(control("POST", "script", scripts.dump())->status, 200);
    const std::string xml = Declaration::notification().xml();
    auto cut = post(Listener::Api, up, xml);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->status, 200);
    // The shortened body is no longer valid JSON yet still holds the UIT key, and Content-Length
    // equals its shortened size.
    EXPECT_EQ(cut->get_header_value("Content-Length"), std::to_string(cut->body.size()));
    EXPECT_FALSE(json::accept(cut->body)) << cut->body;
    EXPECT_NE(cut->body.find("\"UIT\""), std::string::npos) << cut->body;
    auto failed = post(Listener::Api, up, xml);
    EXPECT_EQ(failed->status, 503);
    EXPECT_EQ(json::parse(failed->body)["ExecutionStatus"], 0);
    auto page = post(Listener::Api, up, xml);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<html>poarta</html>");
    // All three uploads were stored despite the altered answers.
    EXPECT_EQ(sandbox().eTransport().uploads().size(), 3u);
    EXPECT_TRUE(sandbox().received()[0].scripted);
}

TEST_F(ControlTest, HttpControlSetsTokensDelayAndClock)
{
    // Replaces the accepted tokens, so the fixture's default token gets 401 until reset.
    EXPECT_EQ(control("POST", "tokens", R"({"tokens":["abc","def"]})")->status, 200);
    EXPECT_EQ(get(Listener::Api, kListPath, "def")->status, 200);
    EXPECT_EQ(get(Listener::Api, kListPath, kToken)->status, 401);

    // A one-hour processing delay keeps a new upload 'in prelucrare'. Moving the clock two hours
    // ahead passes the delay, so the state turns 'ok'.
    EXPECT_EQ(control("POST", "processing-delay", R"({"ms":3600000})")->status, 200);
    json up = json::parse(post(Listener::Api, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2",
                               Declaration::notification().xml(), "abc")
                              ->body);
    std::string statePath = "/prod/ETRANSPORT/ws/v1/stareMesaj/" + indexOf(up);
    EXPECT_EQ(json::parse(get(Listener::Api, statePath, "abc")->body)["stare"], "in prelucrare");
    auto clock = control("POST", "clock", R"({"offsetMs":7200000})");
    ASSERT_EQ(clock->status, 200);
    // The clock answer gives the shifted current time as a twelve-character string.
    EXPECT_EQ(json::parse(clock->body)["now"].get<std::string>().size(), 12u);
    EXPECT_EQ(json::parse(get(Listener::Api, statePath, "abc")->body)["stare"], "ok");

    // Reset restores the default token and a zero processing delay.
    EXPECT_EQ(control("POST", "reset")->status, 200);
    EXPECT_EQ(get(Listener::Api, kListPath, kToken)->status, 200);
    EXPECT_EQ(sandbox().eTransport().processingDelay(), 0ms);
}

TEST_F(ControlTest, HttpControlScriptsStateAnswers)
{
    const std::string index = indexOf(upload(Declaration::notification().xml()));
    // A refusal for an index replaces that upload's state with the rights error. A stare given
    // without an index is applied to the later upload below.
    EXPECT_EQ(control("POST", "etransport-state", json{{"index", index}, {"refusal", "rights"}}.dump())->status, 200);
    json s = stare(index);
    EXPECT_FALSE(s.contains("stare"));
    EXPECT_EQ(s["Errors"][0]["errorMessage"], "Nu exista niciun CIF petru care sa aveti drept");

    EXPECT_EQ(control("POST", "etransport-state", R"({"stare":"XML cu erori nepreluat de sistem"})")->status, 200);
    EXPECT_EQ(stare(indexOf(upload(Declaration::notification().xml())))["stare"], "XML cu erori nepreluat de sistem");

    // An unknown refusal kind, or an index with nothing to set, is answered 400.
    EXPECT_EQ(control("POST", "etransport-state", R"({"index":"1","refusal":"other"})")->status, 400);
    EXPECT_EQ(control("POST", "etransport-state", R"({"index":"1"})")->status, 400);
}

TEST_F(ControlTest, HttpControlDescribesItself)
{
    // The ports answer names each listener's actual port, and the ca resource serves the sandbox
    // CA certificate as PEM.
    json ports = json::parse(control("GET", "ports")->body);
    EXPECT_EQ(ports["api"], sandbox().apiPort());
    EXPECT_EQ(ports["cert"], sandbox().certPort());
    EXPECT_EQ(ports["public"], sandbox().publicPort());
    EXPECT_EQ(control("GET", "ca")->body, sandbox().caCertPem());

    upload(Declaration::notification().xml());
    json state = json::parse(control("GET", "state")->body);
    ASSERT_EQ(state["uits"].size(), 1u);
    EXPECT_EQ(state["uits"][0]["stare"], "activ");
}

TEST_F(ControlTest, HttpControlRefusesWhatItCannotUse)
{
    struct Case {
        const char* method;
        const char* what;
        const char* body;
        int status;
    } cases[] = {{"POST", "script", "{not json", 400},
                 {"POST", "script", R"({"status":"x"})", 400},
                 {"POST", "script", R"({"status":42})", 400},
                 {"POST", "script", R"({"listener":"elsewhere"})", 400},
                 {"POST", "script", R"({"bodyBase64":"@@@"})", 400},
                 {"POST", "script", R"({"cut":"half"})", 400},
                 {"POST", "tokens", R"({"tok":[]})", 400},
                 {"POST", "processing-delay", R"({"ms":"soon"})", 400},
                 {"POST", "nothing", "", 404},
                 {"GET", "reset", "", 404}};
    // Malformed control bodies get 400, unknown resources or a wrong method get 404, and none of
    // the refused script bodies may leave a pending script.
    for (const Case& c : cases) {
        auto r = control(c.method, c.what, c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.method << " " << c.what << " " << c.body;
    }
    EXPECT_EQ(sandbox().pendingScripts(), 0u);
}

// The listeners' own HTTP handling, byte by byte.

TEST_F(ControlTest, ChunkedRequestBodyIsJoined)
{
    std::string xml = Declaration::notification().xml();
    std::string chunked;
    // Splits the body into chunks of up to 100 bytes, each with a hex size line and a chunk
    // extension the server must skip. The final zero chunk is followed by a trailer header before
    // the blank line.
    for (size_t i = 0; i < xml.size(); i += 100) {
        std::string part = xml.substr(i, 100);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        chunked += std::string(size) + ";ext=1\r\n" + part + "\r\n";
    }
    chunked += "0\r\nX-Trailer: t\r\n\r\n";
    std::string answer = rawExchange(
        "POST /prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2 HTTP/1.1\r\n"
        "Host: x\r\n" +
        auth() + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked);
    // rfind at position 0 checks that the answer starts with this status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"ExecutionStatus\":0"), std::string::npos) << answer;
    EXPECT_EQ(sandbox().received().back().body, xml);
}

TEST_F(ControlTest, ExpectContinueIsAnsweredBeforeTheBody)
{
    std::string answer =
        rawExchange("POST /prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2 HTTP/1.1\r\nHost: x\r\n" + auth() +
                    "Expect: 100-continue\r\nContent-Length: 4\r\nConnection: close\r\n\r\n"
                    "<x/>");
    // The interim 100 Continue comes first, followed at once by the final answer.
    EXPECT_EQ(answer.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u) << answer;
}

TEST_F(ControlTest, KeepAliveConnectionServesRequestsInTurn)
{
    std::string req = "GET " + std::string(kListPath) + " HTTP/1.1\r\nHost: x\r\n" + auth() + "\r\n";
    std::string last = "GET /nowhere HTTP/1.1\r\nHost: x\r\n" + auth() + "Connection: close\r\n\r\n";
    // Three requests pipelined on one connection; the last one closes it, so rawExchange returns
    // after the third answer, and the answers must come in request order.
    std::string answer = rawExchange(req + req + last);
    size_t first = answer.find("HTTP/1.1 200 OK");
    size_t second = answer.find("HTTP/1.1 200 OK", first + 1);
    size_t third = answer.find("HTTP/1.1 404 Not Found");
    EXPECT_TRUE(first != std::string::npos && second != std::string::npos && third != std::string::npos &&
                first < second && second < third)
        << answer;
    EXPECT_EQ(sandbox().received().size(), 3u);
}

TEST_F(ControlTest, MalformedRequestsGetBadRequest)
{
    // Each is refused while parsing: an invalid request line, an unsupported version, a header
    // without a colon, a non-numeric length, an unsupported transfer coding, and a non-hex chunk
    // size.
    for (std::string bad : {std::string("NONSENSE\r\n\r\n"), std::string("GET / HTTP/2.0\r\n\r\n"),
                            std::string("GET / HTTP/1.1\r\nNoColonHere\r\n\r\n"),
                            std::string("POST / HTTP/1.1\r\nContent-Length: many\r\n\r\n"),
                            std::string("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"),
                            std::string("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")}) {
        std::string answer = rawExchange(bad);
        EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << bad << " -> " << answer;
    }
    // Requests that fail to parse are never logged.
    EXPECT_TRUE(sandbox().received().empty());
}

TEST_F(ControlTest, StopEndsADelayedAnswerAndOpenConnections)
{
    SandboxOptions o;
    // A separate sandbox, so stopping it leaves the fixture's instance running.
    AnafSandbox local(o);
    local.start();
    ScriptedAnswer slow;
    // A ten-minute delay on a script with no path set; in this test it holds the only request,
    // which goes to the public listener.
    slow.delayMs = 600000;
    local.script(slow);
    std::thread waiting([&] {
        httplib::SSLClient c("127.0.0.1", local.publicPort());
        c.set_ca_cert_store(caStore(local));
        c.set_read_timeout(600);
        auto r = c.Get("/anything");
        EXPECT_FALSE(r) << "the connection closes without an answer";
    });
    // Waits up to about ten seconds (2000 × 5 ms) for the request to be logged, so stop is called
    // while the answer is being held back.
    for (int i = 0; i < 2000 && local.received().empty(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(local.received().empty());
    local.stop();  // returns although the answer's delay is ten minutes
    waiting.join();
    EXPECT_FALSE(local.running());
}

}  // namespace
}  // namespace vx::sandbox::test
