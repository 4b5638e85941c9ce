/*
 * Checks HttpClient's TLS behaviour against TlsServer instances built from the shared test
 * authorities. The fixture hands its client to the base fixture's setUp before each test. The
 * tests then vary the server's protocol limits, the names in its certificate, the trusted
 * authority file and whether a client certificate is required. Client-certificate tests install a
 * needClientCertificate handler that records the offered certificates and returns an index, and
 * then compare the choice with the peer serial that the echo route reports.
 */
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <stdexcept>

#include "fixture.h"
#include "platform/core/error.h"
#include "platform/net/http.h"
#include "platform/net/rest.h"

namespace vx::test {
namespace {

using net::CertificateInfo;
using net::HttpClient;
using net::TransportError;

class TlsTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        setUp(http);
    }
    HttpClient http;
};

// One protocol pin: min and max set both ends of the server's range, and accepted says whether the
// client should get a 200 or a TransportError.
struct VersionCase {
    const char* name;
    int min, max;
    bool accepted;
};

class TlsVersions : public TlsTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(TlsVersions, OnlyTls12AndNewerAreSpoken)
{
    const VersionCase& c = GetParam();
    // Weak settings stay on, so any refusal of TLS 1.0 or 1.1 comes from the client, not from the
    // server's security level.
    TlsServer server({&pki().server, nullptr, c.min, c.max, true});
    ASSERT_TRUE(server.isValid());
    if (c.accepted)
        EXPECT_EQ(http.get(server.url("/status/200")).status, 200);
    else
        EXPECT_THROW(http.get(server.url("/status/200")), TransportError);
}

INSTANTIATE_TEST_SUITE_P(Versions, TlsVersions,
                         testing::Values(VersionCase{"tls10", TLS1_VERSION, TLS1_VERSION, false},
                                         VersionCase{"tls11", TLS1_1_VERSION, TLS1_1_VERSION, false},
                                         VersionCase{"tls12", TLS1_2_VERSION, TLS1_2_VERSION, true},
                                         VersionCase{"tls13", TLS1_3_VERSION, TLS1_3_VERSION, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal above is the client's doing: a client that allows TLS 1.1
// gets through to the same server.
TEST_F(TlsTest, Tls11ServerAnswersAClientThatAllowsIt)
{
    TlsServer server({&pki().server, nullptr, TLS1_1_VERSION, TLS1_1_VERSION, true});
    CURL* c = curl_easy_init();
    const QByteArray url = server.url("/status/200").toUtf8(), ca = caFile.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // The minimum and the maximum are ORed into one value, which pins curl to TLS 1.1 exactly.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_1) | long(CURL_SSLVERSION_MAX_TLSv1_1));
    // Like the server, curl must drop to security level 0 before OpenSSL will negotiate TLS 1.1.
    curl_easy_setopt(c, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
    // The unary plus turns the capture-less lambda into a plain function pointer, the form the
    // variadic setopt needs. Returning s * n accepts and discards every body chunk.
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    EXPECT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
    EXPECT_EQ(status, 200);
}

TEST_F(TlsTest, WrongHostNameIsRefused)
{
    const TestCert other = TestCert::create(CertSpec::server({"other.example"}, {}), &pki().ca);
    TlsServer server({&other});
    try {
        http.get(server.url("/status/200"));
        ADD_FAILURE() << "accepted";
    } catch (const TransportError& e) {
        // The error must name the host that was dialled.
        EXPECT_TRUE(e.message().contains("127.0.0.1")) << e.what();
    }
}

TEST_F(TlsTest, UntrustedAuthorityIsRefused)
{
    TlsServer server({&pki().server});
    const TestCert stranger = TestCert::create(CertSpec::authority("Alta CA"));
    stranger.writeCertPem(tmp.filePath("stranger.pem"));
    // Neither an empty CA setting nor a file holding only an unrelated authority lets the server's
    // chain verify.
    for (const QString& ca : {QString(), tmp.filePath("stranger.pem")}) {
        http.setCaFile(ca);
        EXPECT_THROW(http.get(server.url("/status/200")), TransportError) << ca.toStdString();
    }
    // With the right authority the same server answers, so the refusals above came from trust
    // alone.
    http.setCaFile(caFile);
    EXPECT_EQ(http.get(server.url("/status/200")).status, 200);
}

TEST_F(TlsTest, UnreadableCaFileIsAnError)
{
    TlsServer server({&pki().server});
    http.setCaFile(tmp.filePath("missing.pem"));
    // A TransportError would mean the request went out, which counts as a failure. The expected
    // result is another vx::Error that names the unreadable file.
    try {
        http.get(server.url("/status/200"));
        ADD_FAILURE() << "accepted";
    } catch (const TransportError&) {
        ADD_FAILURE() << "sent";
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("missing.pem")) << e.what();
    }
}

// A server that wants a client certificate from the client authority; the
// store holds a.p12 (client A) and b.crt/b.key (client B).
class ClientCertTest : public TlsTest {
protected:
    void SetUp() override
    {
        TlsTest::SetUp();
        // Client A's bundle uses the legacy algorithms with an empty password, and client B's key
        // is written unencrypted.
        pki().clientA.writePkcs12(certPath("a.p12"), "", true);
        pki().clientB.writeCertPem(certPath("b.crt"));
        pki().clientB.writeKeyPem(certPath("b.key"));
        // server is a member constructed before SetUp runs, so this only checks that it came up.
        ASSERT_TRUE(server.isValid());
    }

    // A handler that records what it was offered and answers `choice`.
    void choose(int choice)
    {
        // Each call must come from this client with no choice made yet. The handler keeps the last
        // list offered and answers with the fixed choice.
        http.needClientCertificate = [this, choice](HttpClient& sender, const QList<CertificateInfo>& offered,
                                                    int& index) {
            ++calls;
            EXPECT_EQ(&sender, &http);
            EXPECT_EQ(index, -1);
            this->offered = offered;
            index = choice;
        };
    }

    TlsServer server{{&pki().server, &pki().clientCa}};
    int calls = 0;
    QList<CertificateInfo> offered;
};

class ClientCertVersions : public ClientCertTest, public testing::WithParamInterface<int> {};

TEST_P(ClientCertVersions, ChosenCertificateReachesTheServer)
{
    // A second server pinned to a single version, so that selection is checked under both TLS 1.2
    // and TLS 1.3.
    TlsServer versioned({&pki().server, &pki().clientCa, GetParam(), GetParam()});
    for (int choice : {1, 0}) {
        choose(choice);
        const auto j = echoed(http.get(versioned.url("/echo")));
        // Choice 1 must reach the server as client B's serial and choice 0 as client A's, matching
        // the order of the offered list checked below.
        EXPECT_EQ(j["peer"], choice == 1 ? "C0FFEE" : "0A1B2C");
    }
    // The handler runs once per request, so no choice is remembered between requests.
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].serialNum, "0A1B2C");
    EXPECT_EQ(offered[0].subject, "CN=Firma Unu SRL,O=Firma Unu SRL,C=RO");
    EXPECT_EQ(offered[1].serialNum, "C0FFEE");
    // The PEM entry is identified by its certificate file.
    EXPECT_TRUE(offered[1].filePath.endsWith("b.crt"));
}

INSTANTIATE_TEST_SUITE_P(Versions, ClientCertVersions, testing::Values(TLS1_2_VERSION, TLS1_3_VERSION),
                         [](const auto& info) { return info.param == TLS1_2_VERSION ? "tls12" : "tls13"; });

// It does not derive from vx::Error, so it shows that other exception types also pass through the
// client.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(ClientCertTest, HandlerExceptionComesOutUnchanged)
{
    net::RestClient rest(server.url());
    setUp(rest.http());
    net::RestRequest request(&rest);
    request.setResource("/echo");
    auto throwing = [](auto exception) {
        return [exception](HttpClient&, const QList<CertificateInfo>&, int&) { throw exception; };
    };

    http.needClientCertificate = throwing(vx::Error("Nu exista nici un certificat valid"));
    // The REST client gets the same handler so that both request paths are checked.
    rest.needClientCertificate = http.needClientCertificate;
    for (auto send : {std::function<void()>([&] { http.get(server.url("/echo")); }),
                      std::function<void()>([&] { request.execute(); })}) {
        try {
            send();
            ADD_FAILURE() << "accepted";
        } catch (const TransportError& e) {
            // The handler's error must not be wrapped in a TransportError, and its message must
            // arrive unchanged.
            ADD_FAILURE() << "wrapped: " << e.what();
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(), "Nu exista nici un certificat valid");
        }
    }

    http.needClientCertificate = throwing(Refusal("refuz"));
    try {
        http.get(server.url("/echo"));
        ADD_FAILURE() << "accepted";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), "refuz");
    }
}

TEST_F(ClientCertTest, NoChoiceSendsNoCertificate)
{
    choose(-1);
    // Index -1 sends no certificate, so the server that insists on one refuses the handshake.
    EXPECT_THROW(http.get(server.url("/echo")), TransportError);
    EXPECT_EQ(calls, 1);

    // A server that does not insist gets the request without one.
    TlsServer optional({&pki().server});
    // The handler is still set, but this server does not ask, so no peer certificate is reported.
    EXPECT_EQ(echoed(http.get(optional.url("/echo")))["peer"], "");
}

TEST_F(ClientCertTest, HandlerIsNotCalledWithoutAskingServerOrCertificates)
{
    choose(0);
    TlsServer plain({&pki().server});
    EXPECT_EQ(echoed(http.get(plain.url("/echo")))["peer"], "");
    EXPECT_EQ(calls, 0);

    // With a folder that holds no certificates, the handler is skipped even though the server
    // asks, and the handshake fails.
    http.setCertificateFolder(tmp.filePath("empty"));
    EXPECT_THROW(http.get(server.url("/echo")), TransportError);
    EXPECT_EQ(calls, 0);
}

TEST_F(ClientCertTest, IndexOutsideTheListIsAnError)
{
    // With two certificates offered, 2 lies past the end and -2 lies below the "none" value -1.
    // Each must give a vx::Error that names the index rather than a transport failure.
    for (int choice : {2, -2}) {
        choose(choice);
        try {
            http.get(server.url("/echo"));
            ADD_FAILURE() << "accepted";
        } catch (const TransportError& e) {
            ADD_FAILURE() << e.what();
        } catch (const vx::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::number(choice))) << e.what();
        }
    }
}

TEST_F(ClientCertTest, ChainTravelsWithTheCertificate)
{
    // The server trusts the client root only; the intermediate comes from the PKCS#12 file.
    CertSpec spec = CertSpec::authority("Vorbalix Client Intermediate");
    const TestCert intermediate = TestCert::create(spec, &pki().clientCa);
    const TestCert leaf =
        TestCert::create(CertSpec::client("Firma Trei SRL", QByteArray::fromHex("0333")), &intermediate);
    // Removing the other bundle and certificate leaves c.p12 as the only complete entry, so choice
    // 0 selects it.
    QFile::remove(certPath("a.p12"));
    QFile::remove(certPath("b.crt"));
    // The bundle uses the current algorithms and carries the intermediate, which the server needs
    // to reach the root it trusts.
    leaf.writePkcs12(certPath("c.p12"), "", false, {&intermediate});
    choose(0);
    EXPECT_EQ(echoed(http.get(server.url("/echo")))["peer"], "0333");
}

}  // namespace
}  // namespace vx::test
