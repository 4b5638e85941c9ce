/*
 * Tests how the sandbox admits callers on its three listeners: the Api host wants a bearer token,
 * the Cert host a client certificate issued by its test CA, the Public host neither. Refusals are
 * checked by status, reason and JSON body, and by what the sandbox records in received(). A table
 * of Authorization headers runs as one parameterized case each. Single tests cover changing the
 * accepted tokens, foreign, expired and not yet valid certificates, the 404 body under a fixed
 * clock, and the trust and names of the server certificate.
 */
#include "anaf-sandbox/testca.h"
#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The list resource that the Api and Cert hosts serve and the Public host answers with 404.
const char* const kListPath = "/prod/ETRANSPORT/ws/v1/lista/5/12345678";

class AccessTest : public SandboxTest {};

struct AuthCase {
    const char* name;
    const char* header;  // nullptr: no Authorization header
    int status;
};

// Prints only the case name in failure output.
void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.name; }

class BearerTest : public AccessTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(BearerTest, ApiHostChecksTheBearerToken)
{
    httplib::Headers h;
    if (GetParam().header) h.emplace("Authorization", GetParam().header);
    auto r = client(Listener::Api)->Get(kListPath, h);
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, GetParam().status);
    // A refusal carries a JSON body with its status and a message, and is still recorded with
    // status 401.
    if (r->status == 401) {
        EXPECT_EQ(r->reason, "Unauthorized");
        json body = json::parse(r->body);
        EXPECT_EQ(body["status"], 401);
        EXPECT_FALSE(body["message"].get<std::string>().empty());
        EXPECT_EQ(sandbox().received().back().status, 401);
    }
}

// Only the exact accepted token after the scheme passes: the scheme matches in any case, but a
// suffix, an empty token, another scheme or none is refused; the name generator makes each case's
// name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Headers, BearerTest,
                         ::testing::Values(AuthCase{"NoHeader", nullptr, 401}, AuthCase{"EmptyToken", "Bearer ", 401},
                                           AuthCase{"WrongToken", "Bearer tok-bad", 401},
                                           AuthCase{"TokenWithSuffix", "Bearer tok-good2", 401},
                                           AuthCase{"BasicScheme", "Basic dG9rLWdvb2Q=", 401},
                                           AuthCase{"TokenWithoutScheme", "tok-good", 401},
                                           AuthCase{"Accepted", "Bearer tok-good", 200},
                                           AuthCase{"SchemeInLowerCase", "bearer tok-good", 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessTest, AcceptedTokensCanBeChanged)
{
    // Replaces the accepted set, so kToken is refused until reset() restores it.
    sandbox().setAcceptedTokens({"new-token"});
    EXPECT_EQ(get(Listener::Api, kListPath, kToken)->status, 401);
    EXPECT_EQ(get(Listener::Api, kListPath, "new-token")->status, 200);
    sandbox().reset();
    EXPECT_EQ(get(Listener::Api, kListPath, kToken)->status, 200);
}

TEST_F(AccessTest, CertificateHostNeedsAClientCertificateOfTheTestCa)
{
    // Without a certificate the handshake fails: no HTTP answer at all.
    auto none = client(Listener::Cert)->Get(kListPath);
    EXPECT_FALSE(none);

    // A certificate from an unrelated CA fails the handshake just as no certificate does.
    CertificateAuthority stranger = CertificateAuthority::generate("Another CA");
    IssuedCertificate foreign = stranger.issueClient({});
    EXPECT_FALSE(client(Listener::Cert, &foreign)->Get(kListPath));

    ClientCertOptions expired;
    // The validity window lies wholly in the past, from 48 to 24 hours ago; the next one only
    // starts a day ahead.
    expired.notBefore = std::chrono::system_clock::now() - 48h;
    expired.notAfter = std::chrono::system_clock::now() - 24h;
    IssuedCertificate old = sandbox().issueClientCertificate(expired);
    EXPECT_FALSE(client(Listener::Cert, &old)->Get(kListPath));

    ClientCertOptions future;
    future.notBefore = std::chrono::system_clock::now() + 24h;
    IssuedCertificate early = sandbox().issueClientCertificate(future);
    EXPECT_FALSE(client(Listener::Cert, &early)->Get(kListPath));

    EXPECT_TRUE(sandbox().received().empty()) << "refused handshakes carry no request";

    auto ok = client(Listener::Cert, &clientCert())->Get(kListPath);
    ASSERT_TRUE(ok) << httplib::to_string(ok.error());
    EXPECT_EQ(ok->status, 200);
    ASSERT_EQ(sandbox().received().size(), 1u);
    // Only the accepted request is recorded, with the serial of clientCert() and the listener's
    // name.
    EXPECT_EQ(sandbox().received()[0].clientCertSerial, "5A17C0DE");
    EXPECT_EQ(sandbox().received()[0].listener, "cert");
}

TEST_F(AccessTest, CertificateHostDoesNotAskForAToken)
{
    // The Cert host ignores Authorization, so even a bad token gets 200.
    auto r = client(Listener::Cert, &clientCert())->Get(kListPath, {{"Authorization", "Bearer tok-bad"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(AccessTest, ApiAndPublicHostsDoNotAskForACertificate)
{
    auto r = client(Listener::Api)->Get(kListPath, {{"Authorization", std::string("Bearer ") + kToken}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Without a client certificate the recorded serial stays empty.
    EXPECT_TRUE(sandbox().received().back().clientCertSerial.empty());
}

TEST_F(AccessTest, PublicHostHasNoETransportResources)
{
    auto r = get(Listener::Public, kListPath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

// ANAF's 404 answer: the time in UTC, the status, "Not Found" and the path; also for a path whose last part is
// empty, as ANAF's pages show for an upload, state or list path without its values.
TEST_F(AccessTest, UnknownResourceIsNotFoundWithAnafsBody)
{
    // A fixed clock makes the timestamp predictable: 123 ms past the second shows as ".123" with a
    // "+00:00" offset.
    sandbox().setClock([] { return parseUtc("2024-07-01T10:15:00") + 123ms; });
    // Unknown resources on all three listeners, plus upload, state and list paths whose last
    // segment is empty.
    for (const auto& [which, path] :
         std::vector<std::pair<Listener, std::string>>{{Listener::Api, "/prod/ETRANSPORT/ws/v1/nimic"},
                                                       {Listener::Api, "/test/ETRANSPORT/ws/v1/stareMesaj/"},
                                                       {Listener::Api, "/test/ETRANSPORT/ws/v1/upload/"},
                                                       {Listener::Cert, "/prod/ETRANSPORT/ws/v1/lista/5/"},
                                                       {Listener::Public, "/prod/FCTEL/rest/nimic"}}) {
        SCOPED_TRACE(path);
        auto r = get(which, path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->reason, "Not Found");
        EXPECT_EQ(json::parse(r->body), (json{{"timestamp", "2024-07-01T10:15:00.123+00:00"},
                                              {"status", 404},
                                              {"error", "Not Found"},
                                              {"path", path}}));
    }
}

TEST_F(AccessTest, ServerCertificateIsValidForLocalhostToo)
{
    // Connecting by the name localhost instead of the address needs the server certificate to name
    // localhost too.
    auto r = client(Listener::Api, nullptr, "localhost")
                 ->Get(kListPath, {{"Authorization", std::string("Bearer ") + kToken}});
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
}

TEST_F(AccessTest, ClientThatDoesNotTrustTheTestCaIsRefused)
{
    httplib::SSLClient c("127.0.0.1", sandbox().apiPort());
    // The client trusts only a freshly generated CA, so verifying the sandbox's certificate fails
    // and Get gives no result.
    X509_STORE* other = X509_STORE_new();
    X509_STORE_add_cert(other, CertificateAuthority::generate().cert());
    c.set_ca_cert_store(other);
    c.enable_server_certificate_verification(true);
    EXPECT_FALSE(c.Get(kListPath));
}

TEST_F(AccessTest, OauthTestResourceGreetsTheCaller)
{
    // The name parameter is URL-decoded before it is greeted: "%20" becomes a space.
    auto r = get(Listener::Api, "/TestOauth/jaxrs/hello?name=Vorbalix%20QA");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Hello Vorbalix QA");
}

}  // namespace
}  // namespace vx::sandbox::test
