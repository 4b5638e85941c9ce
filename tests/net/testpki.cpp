/*
 * Builds X.509 certificates and keys in memory with the OpenSSL API and turns them into PEM text
 * or PKCS#12 bundles for the tests. CertSpec's factory functions fill in the fields for the usual
 * kinds, and TestCert::create turns a spec into a key pair and a certificate signed by the given
 * issuer or by itself. The key and certificate sit in shared_ptrs that use the OpenSSL free
 * functions as deleters, so copies of a TestCert share the same objects. Each checked OpenSSL
 * failure becomes a std::runtime_error carrying the library's queued error text.
 */
#include "testpki.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdexcept>

#include <QFile>

namespace vx::test {
namespace {

// Takes only the oldest queued OpenSSL error, and the 256-byte buffer cuts off longer texts.
[[noreturn]] void fail(const char* what)
{
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    throw std::runtime_error(std::string(what) + ": " + buf);
}

// Copies the memory BIO's contents and then frees the BIO, so callers must not touch it
// afterwards.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    QByteArray out(data, len);
    BIO_free(bio);
    return out;
}

EVP_PKEY* newKey(CertSpec::Key kind)
{
    // Rsa gives a 2048-bit key, and Ec, the default, gives a P-256 key.
    EVP_PKEY* key = kind == CertSpec::Key::Rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    if (!key) fail("key generation");
    return key;
}

void setTime(ASN1_TIME* field, const QDateTime& t)
{
    if (!ASN1_TIME_set(field, time_t(t.toSecsSinceEpoch()))) fail("ASN1_TIME_set");
}

// Both issuer and subject go into the context because the subject key identifier is hashed from
// the subject's public key and the authority key identifier is copied from the issuer certificate.
void addExt(X509* cert, X509* issuer, int nid, const QString& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.toUtf8().constData());
    if (!ext) fail("X509V3_EXT_conf_nid");
    // X509_add_ext keeps its own copy, so the extension is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

}  // namespace

CertSpec CertSpec::authority(const QString& name)
{
    CertSpec s;
    s.commonName = name;
    s.ca = true;
    return s;
}

CertSpec CertSpec::server(const QStringList& dnsNames, const QStringList& ips)
{
    CertSpec s;
    // The first DNS name becomes the common name, and with none the common name is "server".
    s.commonName = dnsNames.value(0, QStringLiteral("server"));
    s.dnsNames = dnsNames;
    s.ipAddresses = ips;
    return s;
}

CertSpec CertSpec::client(const QString& name, const QByteArray& serial)
{
    CertSpec s;
    s.commonName = name;
    s.organization = name;
    s.serial = serial;
    return s;
}

TestCert TestCert::create(const CertSpec& spec, const TestCert* issuer)
{
    TestCert tc;
    tc.key_.reset(newKey(spec.key), EVP_PKEY_free);
    tc.cert_.reset(X509_new(), X509_free);
    X509* x = tc.cert_.get();
    // Version field 2 means X.509 v3, which the extensions added below require.
    X509_set_version(x, 2);

    QByteArray serial = spec.serial;
    // An empty spec serial gets 16 random bytes.
    if (serial.isEmpty()) {
        serial.resize(16);
        RAND_bytes(reinterpret_cast<unsigned char*>(serial.data()), int(serial.size()));
        // Clearing the top bit keeps the DER integer positive without a leading zero pad byte.
        // Setting 0x10 keeps the first byte non-zero, so BN_bin2bn keeps all 16 bytes. For
        // example, a first byte of 0x85 becomes 0x15.
        serial[0] = char(serial[0] & 0x7f) | 0x10;
    }
    // The bytes are read as a big-endian unsigned magnitude.
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()), int(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Without explicit dates the certificate is valid from a day ago until a year from now.
    setTime(X509_getm_notBefore(x), spec.notBefore.isValid() ? spec.notBefore : now.addDays(-1));
    setTime(X509_getm_notAfter(x), spec.notAfter.isValid() ? spec.notAfter : now.addDays(365));

    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("RO"), -1, -1, 0);
    if (!spec.organization.isEmpty())
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(spec.organization.toUtf8().constData()), -1,
                                   -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(spec.commonName.toUtf8().constData()), -1, -1, 0);
    // A self-signed certificate uses its own subject as issuer name and its own key as signer.
    X509* signerCert = issuer ? issuer->x509() : x;
    EVP_PKEY* signerKey = issuer ? issuer->key() : tc.key_.get();
    X509_set_issuer_name(x, X509_get_subject_name(signerCert));
    // The public key must be set before the extensions, because the subject key identifier is
    // computed from it.
    X509_set_pubkey(x, tc.key_.get());

    addExt(x, signerCert, NID_basic_constraints, spec.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExt(x, signerCert, NID_subject_key_identifier, "hash");
    // Only issued certificates get an authority key identifier. It reads the issuer's subject key
    // identifier, which every certificate made here carries.
    if (issuer) addExt(x, signerCert, NID_authority_key_identifier, "keyid:always");
    if (spec.ca) {
        addExt(x, signerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExt(x, signerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExt(x, signerCert, NID_ext_key_usage, "serverAuth,clientAuth");
    }
    QStringList alt;
    for (const QString& d : spec.dnsNames) alt << "DNS:" + d;
    for (const QString& ip : spec.ipAddresses) alt << "IP:" + ip;
    if (!alt.isEmpty()) addExt(x, signerCert, NID_subject_alt_name, alt.join(','));

    // Signing comes last because the signature covers every field set above.
    if (!X509_sign(x, signerKey, EVP_sha256())) fail("X509_sign");
    return tc;
}

QByteArray TestCert::certPem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509());
    return bioText(bio);
}

QByteArray TestCert::keyPem(const QByteArray& password) const
{
    BIO* bio = BIO_new(BIO_s_mem());
    // Without a password no cipher is passed, so the key is written unencrypted.
    const EVP_CIPHER* cipher = password.isEmpty() ? nullptr : EVP_aes_256_cbc();
    if (!PEM_write_bio_PrivateKey(bio, key(), cipher, nullptr, 0, nullptr,
                                  password.isEmpty() ? nullptr : const_cast<char*>(password.constData())))
        fail("PEM_write_bio_PrivateKey");
    return bioText(bio);
}

QByteArray TestCert::pkcs12(const QByteArray& password, bool legacy, const QList<const TestCert*>& chain) const
{
    // The stack only borrows the chain certificates, and sk_X509_free below frees the stack
    // without freeing them.
    STACK_OF(X509)* ca = nullptr;
    if (!chain.isEmpty()) {
        ca = sk_X509_new_null();
        for (const TestCert* c : chain) sk_X509_push(ca, c->x509());
    }
    // A zero NID leaves the algorithm choice to OpenSSL's defaults. Legacy mode forces the old
    // password-based algorithms and a single MAC iteration.
    const int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
    const int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0;
    const int macIter = legacy ? 1 : 0;  // 0: the default 2048 rounds
    // The old algorithms live in the legacy provider; a private library
    // context keeps it out of the process-wide one the code under test uses.
    OSSL_LIB_CTX* libctx = nullptr;
    if (legacy) {
        libctx = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(libctx, "legacy");
        OSSL_PROVIDER_load(libctx, "default");
    }
    PKCS12* p12 = PKCS12_create_ex(password.constData(), "test", key(), x509(), ca, keyNid, certNid, 0, macIter, 0,
                                   libctx, nullptr);
    sk_X509_free(ca);
    // Frees the private library context when the function leaves, including when fail() throws. In
    // the non-legacy case it holds null.
    struct CtxFree {
        OSSL_LIB_CTX* ctx;
        ~CtxFree() { OSSL_LIB_CTX_free(ctx); }
    } ctxFree{libctx};
    if (!p12) fail("PKCS12_create");
    unsigned char* der = nullptr;
    // i2d_PKCS12 allocates the DER buffer itself, and OPENSSL_free releases it after the copy into
    // the QByteArray.
    const int len = i2d_PKCS12(p12, &der);
    PKCS12_free(p12);
    QByteArray out(reinterpret_cast<const char*>(der), len);
    OPENSSL_free(der);
    return out;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // Truncates any existing file, and either a failed open or a short write throws.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void TestCert::writeCertPem(const QString& path) const { writeFile(path, certPem()); }
void TestCert::writeKeyPem(const QString& path, const QByteArray& password) const { writeFile(path, keyPem(password)); }
void TestCert::writePkcs12(const QString& path, const QByteArray& password, bool legacy,
                           const QList<const TestCert*>& chain) const
{
    writeFile(path, pkcs12(password, legacy, chain));
}

}  // namespace vx::test
