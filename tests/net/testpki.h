#pragma once
// Test certificates made on the fly with the OpenSSL API: certificate
// authorities, server certificates for 127.0.0.1/localhost and client
// certificates, written out as PEM files or PKCS#12 bundles.
#include <memory>
#include <openssl/types.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vx::test {

struct CertSpec {
    QString commonName = QStringLiteral("Vorbalix Test");
    QString organization;
    QStringList dnsNames;     // subjectAltName DNS entries
    QStringList ipAddresses;  // subjectAltName IP entries
    QByteArray serial;        // big-endian magnitude; empty: 16 random bytes
    QDateTime notBefore;      // invalid: a day ago
    QDateTime notAfter;       // invalid: a year from now
    bool ca = false;
    enum class Key { Ec, Rsa } key = Key::Ec;

    // The usual kinds.
    static CertSpec authority(const QString& name);
    static CertSpec server(const QStringList& dnsNames = {QStringLiteral("localhost")},
                           const QStringList& ips = {QStringLiteral("127.0.0.1")});
    static CertSpec client(const QString& name, const QByteArray& serial = {});
};

class TestCert {
public:
    // Signed by issuer, or self-signed when there is none.
    static TestCert create(const CertSpec& spec, const TestCert* issuer = nullptr);

    X509* x509() const { return cert_.get(); }
    EVP_PKEY* key() const { return key_.get(); }

    QByteArray certPem() const;
    // Encrypted with AES-256 when a password is given.
    QByteArray keyPem(const QByteArray& password = {}) const;
    // PKCS#12 with certificate, key and chain. legacy: the older RC2-40 /
    // 3DES algorithms (as made by "openssl pkcs12 -export -legacy").
    QByteArray pkcs12(const QByteArray& password, bool legacy, const QList<const TestCert*>& chain = {}) const;

    // Helpers that write files; they throw std::runtime_error on failure.
    void writeCertPem(const QString& path) const;
    void writeKeyPem(const QString& path, const QByteArray& password = {}) const;
    void writePkcs12(const QString& path, const QByteArray& password, bool legacy,
                     const QList<const TestCert*>& chain = {}) const;

private:
    std::shared_ptr<X509> cert_;
    std::shared_ptr<EVP_PKEY> key_;
};

void writeFile(const QString& path, const QByteArray& data);

}  // namespace vx::test
