/*
 * Exercises the test certificate authority. One generated CA is kept in a function-local static
 * and shared by the tests. It issues client and server certificates whose serials, dates, names,
 * keys and signatures are checked with OpenSSL calls. Written PEM and PKCS#12 files are read back
 * from a temporary directory that each test creates and removes at its end. Directory-backed
 * loading is checked to reuse the saved CA and to throw when the key does not belong to its
 * certificate, and parseUtc is checked on the date forms it accepts and refuses.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include "anaf-sandbox/testca.h"

namespace vx::sandbox {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Creates a fresh, uniquely named directory and deletes it with all its contents when the object
// leaves scope, so each test writes its files apart from the others.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six trailing X characters in place, so the template must be a
        // writable array, not a string literal.
        char tmpl[] = "/tmp/vx-sandbox-certs-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readAll(const fs::path& f)
{
    std::ifstream in(f, std::ios::binary);
    // Reads the whole file as raw bytes; binary mode keeps DER data such as a PKCS#12 file
    // unchanged.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const CertificateAuthority& testCa()
{
    // Generated on first use and reused by every test in the process, so the key generation runs
    // once; tests that need a different CA call generate directly.
    static CertificateAuthority ca = CertificateAuthority::generate();
    return ca;
}

// Builds a store that trusts only ca and runs full chain verification of cert against it. Returns
// true only when X509_verify_cert gives 1, and both OpenSSL objects are freed on every path.
bool signedBy(X509* cert, X509* ca)
{
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return ok;
}

struct SerialCase {
    std::string given;
    std::string expected;
};

// Makes gtest print the given serial in failure output and case descriptions instead of the raw
// struct bytes.
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.given; }

class SerialTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialTest, ClientSerialIsWrittenAsMinimalUpperCaseHex)
{
    ClientCertOptions o;
    o.serialHex = GetParam().given;
    o.keyType = KeyType::EcP256;
    EXPECT_EQ(testCa().issueClient(o).serialHex(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Serials, SerialTest,
                         ::testing::Values(SerialCase{"1A2B3C4D", "1A2B3C4D"}, SerialCase{"a1b2", "A1B2"},
                                           SerialCase{"00A1B2", "A1B2"},  // leading zero bytes are not part of it
                                           SerialCase{"80", "80"},        // high bit set: no sign byte in the text
                                           SerialCase{"ABC", "0ABC"}));   // two digits per byte

TEST(CertificateAuthority, ClientCertificateCarriesTheChosenDatesAndIsSignedByTheCa)
{
    ClientCertOptions o;
    o.commonName = "Operator Test";
    o.notBefore = parseUtc("2020-01-02T03:04:05");
    o.notAfter = parseUtc("2030-06-07 08:09:10");
    IssuedCertificate c = testCa().issueClient(o);
    EXPECT_EQ(c.notBefore(), o.notBefore);
    EXPECT_EQ(c.notAfter(), o.notAfter);
    EXPECT_EQ(c.subjectCommonName(), "Operator Test");
    EXPECT_TRUE(signedBy(c.cert(), testCa().cert()));
    EXPECT_EQ(X509_check_private_key(c.cert(), c.key()), 1);
    // A freshly generated CA with its own key must not verify the same certificate, so the check
    // depends on the issuing key and not only on names.
    EXPECT_FALSE(signedBy(c.cert(), CertificateAuthority::generate().cert()));
    // A random serial when none is given, different each time.
    EXPECT_NE(testCa().issueClient({}).serialHex(), testCa().issueClient({}).serialHex());
}

TEST(CertificateAuthority, ServerCertificateNamesLoopbackAddressAndLocalhost)
{
    IssuedCertificate s = testCa().issueServer();
    // The server certificate must match the IPv4 loopback address and the name localhost, and must
    // not match an unrelated host name.
    EXPECT_EQ(X509_check_ip_asc(s.cert(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(s.cert(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(s.cert(), "example.org", 0, 0, nullptr), 1);
    EXPECT_TRUE(signedBy(s.cert(), testCa().cert()));
}

TEST(CertificateAuthority, RejectsASerialThatIsNotHex)
{
    ClientCertOptions o;
    o.serialHex = "12G4";
    // 'G' is not a hex digit, so issueClient must refuse the options with invalid_argument.
    EXPECT_THROW(testCa().issueClient(o), std::invalid_argument);
}

TEST(CertificateAuthority, LoadOrCreateKeepsTheCaOfTheDirectory)
{
    TempDir dir;
    CertificateAuthority first = CertificateAuthority::loadOrCreate(dir.path());
    ASSERT_TRUE(fs::exists(dir.path() / "ca.crt"));
    ASSERT_TRUE(fs::exists(dir.path() / "ca.key"));
    // The second call on the same directory finds ca.crt and ca.key and must load them rather than
    // generate a new CA. As a result the PEM text matches, and certificates from the reloaded CA
    // verify against the first.
    CertificateAuthority again = CertificateAuthority::loadOrCreate(dir.path());
    EXPECT_EQ(first.certPem(), again.certPem());
    IssuedCertificate c = again.issueClient({});
    EXPECT_TRUE(signedBy(c.cert(), first.cert()));
}

TEST(CertificateAuthority, LoadRefusesAKeyOfAnotherCa)
{
    TempDir dir;
    testCa().save(dir.path());
    // Overwrites the saved key with the key of an unrelated certificate and leaves ca.crt in
    // place, so load must detect that the pair does not belong together and throw runtime_error.
    std::ofstream(dir.path() / "ca.key") << CertificateAuthority::generate().certificate().keyPem();
    EXPECT_THROW(CertificateAuthority::load(dir.path()), std::runtime_error);
}

class Pkcs12Test : public ::testing::TestWithParam<bool> {};

TEST_P(Pkcs12Test, FileOpensWithItsPasswordAndHoldsKeyCertificateAndCa)
{
    TempDir dir;
    ClientCertOptions o;
    o.serialHex = "0BADF00D";
    IssuedCertificate c = testCa().issueClient(o);
    fs::path file = dir.path() / "client.p12";
    c.writePkcs12(file, "parola", "Client", testCa().cert(), GetParam());

    std::string data = readAll(file);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(data.size()));
    ASSERT_NE(p12, nullptr);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    // A wrong password must fail to parse before the right one is tried on the same parsed
    // structure.
    EXPECT_EQ(PKCS12_parse(p12, "wrong", &key, &cert, &chain), 0);
    ASSERT_EQ(PKCS12_parse(p12, "parola", &key, &cert, &chain), 1);
    // The wrappers take ownership of the parsed certificate and key so they are freed on return;
    // the chain is freed by hand below.
    IssuedCertificate back{X509Ptr(cert), PKeyPtr(key)};
    EXPECT_EQ(back.serialHex(), "0BADF00D");
    EXPECT_EQ(X509_check_private_key(back.cert(), back.key()), 1);
    // The chain holds exactly one certificate, the CA passed to writePkcs12.
    ASSERT_EQ(sk_X509_num(chain), 1);
    EXPECT_EQ(X509_cmp(sk_X509_value(chain, 0), testCa().cert()), 0);
    sk_X509_pop_free(chain, X509_free);
    PKCS12_free(p12);
}

// Runs the PKCS#12 test once for each value of the last writePkcs12 argument, false and then true.
INSTANTIATE_TEST_SUITE_P(DefaultAndLegacy, Pkcs12Test, ::testing::Bool());

TEST(CertificateAuthority, PemPairReadsBack)
{
    TempDir dir;
    IssuedCertificate c = testCa().issueClient({});
    c.writePem(dir.path() / "c.crt", dir.path() / "c.key");
    FILE* cf = fopen((dir.path() / "c.crt").c_str(), "r");
    FILE* kf = fopen((dir.path() / "c.key").c_str(), "r");
    ASSERT_TRUE(cf && kf);
    IssuedCertificate back{X509Ptr(PEM_read_X509(cf, nullptr, nullptr, nullptr)),
                           PKeyPtr(PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr))};
    fclose(cf);
    fclose(kf);
    EXPECT_EQ(back.serialHex(), c.serialHex());
    EXPECT_EQ(X509_check_private_key(back.cert(), back.key()), 1);
    // The private key file must not be readable by the group.
    EXPECT_EQ(fs::status(dir.path() / "c.key").permissions() & fs::perms::group_read, fs::perms::none);
}

TEST(ParseUtc, AcceptsDatesAndDateTimesOnly)
{
    // 86400 seconds is one day after the epoch. 01:02:03 gives 3600 + 120 + 3 = 3723, and a time
    // without seconds gives 3720, with a space accepted as separator like T.
    EXPECT_EQ(parseUtc("1970-01-02"), system_clock::from_time_t(86400));
    EXPECT_EQ(parseUtc("1970-01-01T01:02:03"), system_clock::from_time_t(3723));
    EXPECT_EQ(parseUtc("1970-01-01 01:02"), system_clock::from_time_t(3720));
    // Refused in turn: an empty string, month 13, an unknown date-time separator, free text and
    // hour 25.
    for (const char* bad : {"", "2024-13-01", "2024-01-01X10:00", "yesterday", "2024-01-01T25:00:00"})
        EXPECT_THROW(parseUtc(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace vx::sandbox
