#pragma once

// A throwaway certificate authority for the sandbox: it signs the server certificate of the three listeners and
// the client certificates that tests and the demo present to the certificate host.

#include <chrono>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>
#include <vector>

namespace vx::sandbox {

struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

enum class KeyType { EcP256, Rsa2048 };

// A certificate with its private key.
class IssuedCertificate {
public:
    IssuedCertificate() = default;
    IssuedCertificate(X509Ptr cert, PKeyPtr key);
    IssuedCertificate(const IssuedCertificate& other);
    IssuedCertificate& operator=(const IssuedCertificate& other);
    IssuedCertificate(IssuedCertificate&&) = default;
    IssuedCertificate& operator=(IssuedCertificate&&) = default;

    X509* cert() const { return cert_.get(); }
    EVP_PKEY* key() const { return key_.get(); }
    bool isNull() const { return !cert_; }

    std::string certPem() const;
    std::string keyPem() const;  // unencrypted PKCS#8
    // Serial number as upper-case hex, two digits per byte of its minimal big-endian form, no separators.
    std::string serialHex() const;
    std::chrono::system_clock::time_point notBefore() const;
    std::chrono::system_clock::time_point notAfter() const;
    std::string subjectCommonName() const;

    void writePem(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) const;
    // PKCS#12 with the CA certificate in the chain when given. `legacy` uses the SHA1/3DES encryption that older
    // readers expect instead of OpenSSL 3's AES/PBKDF2 defaults.
    std::string pkcs12(const std::string& password, const std::string& friendlyName, X509* caCert = nullptr,
                       bool legacy = false) const;
    void writePkcs12(const std::filesystem::path& file, const std::string& password, const std::string& friendlyName,
                     X509* caCert = nullptr, bool legacy = false) const;

private:
    X509Ptr cert_;
    PKeyPtr key_;
};

struct ClientCertOptions {
    std::string commonName = "Vorbalix Sandbox Client";
    std::string organization = "Vorbalix Test";
    std::string serialHex;                              // empty: a random 8-byte serial
    std::chrono::system_clock::time_point notBefore{};  // epoch (unset): now minus one day
    std::chrono::system_clock::time_point notAfter{};   // epoch (unset): notBefore plus 365 days
    KeyType keyType = KeyType::Rsa2048;
};

class CertificateAuthority {
public:
    // A new CA with a fresh key, valid from yesterday for ten years.
    static CertificateAuthority generate(const std::string& commonName = "Vorbalix Sandbox Test CA");
    // ca.crt and ca.key of the directory.
    static CertificateAuthority load(const std::filesystem::path& dir);
    // Loads the directory's CA when both files are there, otherwise generates one and saves it there.
    static CertificateAuthority loadOrCreate(const std::filesystem::path& dir);

    void save(const std::filesystem::path& dir) const;

    X509* cert() const { return ca_.cert(); }
    EVP_PKEY* key() const { return ca_.key(); }
    std::string certPem() const { return ca_.certPem(); }
    const IssuedCertificate& certificate() const { return ca_; }

    // Server certificate naming every host in its subject alternative names (IP addresses as IP entries).
    IssuedCertificate issueServer(const std::vector<std::string>& hosts = {"127.0.0.1", "localhost"}) const;
    IssuedCertificate issueClient(const ClientCertOptions& options) const;

private:
    IssuedCertificate ca_;
};

// Parses "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS]" or "YYYY-MM-DD HH:MM[:SS]" as UTC; throws std::invalid_argument.
std::chrono::system_clock::time_point parseUtc(const std::string& text);

}  // namespace vx::sandbox
