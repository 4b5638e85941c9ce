#include "anaf-sandbox/testca.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>
#include <random>
#include <stdexcept>

namespace vx::sandbox {

namespace {

struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

[[noreturn]] void fail(const std::string& what)
{
    std::string detail;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        detail = std::string(": ") + buf;
    }
    ERR_clear_error();
    throw std::runtime_error(what + detail);
}

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(n));
}

PKeyPtr newKey(KeyType type)
{
    EVP_PKEY* key = type == KeyType::EcP256 ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048);
    if (!key) fail("key generation failed");
    return PKeyPtr(key);
}

void setSerial(X509* cert, const std::string& hex)
{
    BIGNUM* bn = nullptr;
    if (hex.empty()) {
        bn = BN_new();
        if (!bn || !BN_rand(bn, 63, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY)) fail("serial generation failed");
    } else {
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw std::invalid_argument("serial number is not hexadecimal: " + hex);
        if (!BN_hex2bn(&bn, hex.c_str())) fail("invalid serial number " + hex);
    }
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
    BN_free(bn);
    if (!serial || !X509_set_serialNumber(cert, serial)) fail("cannot set serial number");
    ASN1_INTEGER_free(serial);
}

void setValidity(X509* cert, std::chrono::system_clock::time_point from, std::chrono::system_clock::time_point to)
{
    time_t a = std::chrono::system_clock::to_time_t(from);
    time_t b = std::chrono::system_clock::to_time_t(to);
    if (!ASN1_TIME_set(X509_getm_notBefore(cert), a) || !ASN1_TIME_set(X509_getm_notAfter(cert), b))
        fail("cannot set validity");
}

void setName(X509_NAME* name, const std::string& cn, const std::string& org)
{
    if (!org.empty())
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(org.c_str()), -1,
                                   -1, 0);
    if (!X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1,
                                    -1, 0))
        fail("cannot set subject name");
}

void addExt(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) fail("cannot build extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::chrono::system_clock::time_point fromAsn1(const ASN1_TIME* t)
{
    struct tm tm {};
    if (!ASN1_TIME_to_tm(t, &tm)) fail("invalid certificate time");
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const std::string& data)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// ---- IssuedCertificate ----

IssuedCertificate::IssuedCertificate(X509Ptr cert, PKeyPtr key) : cert_(std::move(cert)), key_(std::move(key)) {}

IssuedCertificate::IssuedCertificate(const IssuedCertificate& other) { *this = other; }

IssuedCertificate& IssuedCertificate::operator=(const IssuedCertificate& other)
{
    if (this == &other) return *this;
    if (other.cert_) X509_up_ref(other.cert_.get());
    if (other.key_) EVP_PKEY_up_ref(other.key_.get());
    cert_.reset(other.cert_.get());
    key_.reset(other.key_.get());
    return *this;
}

std::string IssuedCertificate::certPem() const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!cert_ || !PEM_write_bio_X509(bio.get(), cert_.get())) fail("cannot write certificate");
    return bioText(bio.get());
}

std::string IssuedCertificate::keyPem() const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!key_ || !PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr))
        fail("cannot write private key");
    return bioText(bio.get());
}

std::string IssuedCertificate::serialHex() const
{
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert_.get()), nullptr);
    char* hex = BN_bn2hex(bn);
    std::string out = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    if (out == "0") out = "00";
    return out;
}

std::chrono::system_clock::time_point IssuedCertificate::notBefore() const
{
    return fromAsn1(X509_get0_notBefore(cert_.get()));
}

std::chrono::system_clock::time_point IssuedCertificate::notAfter() const
{
    return fromAsn1(X509_get0_notAfter(cert_.get()));
}

std::string IssuedCertificate::subjectCommonName() const
{
    char buf[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert_.get()), NID_commonName, buf, sizeof buf);
    return buf;
}

void IssuedCertificate::writePem(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) const
{
    writeFile(certFile, certPem());
    writeFile(keyFile, keyPem());
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string IssuedCertificate::pkcs12(const std::string& password, const std::string& friendlyName, X509* caCert,
                                      bool legacy) const
{
    STACK_OF(X509)* chain = nullptr;
    if (caCert) {
        chain = sk_X509_new_null();
        sk_X509_push(chain, caCert);
    }
    int nid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
    PKCS12* p12 = PKCS12_create(password.c_str(), friendlyName.empty() ? nullptr : friendlyName.c_str(), key_.get(),
                                cert_.get(), chain, nid, nid, 0, 0, 0);
    sk_X509_free(chain);
    if (!p12) fail("cannot build PKCS#12");
    if (legacy && !PKCS12_set_mac(p12, password.c_str(), -1, nullptr, 0, 2048, EVP_sha1())) {
        PKCS12_free(p12);
        fail("cannot set PKCS#12 MAC");
    }
    BioPtr bio(BIO_new(BIO_s_mem()));
    int ok = i2d_PKCS12_bio(bio.get(), p12);
    PKCS12_free(p12);
    if (!ok) fail("cannot write PKCS#12");
    return bioText(bio.get());
}

void IssuedCertificate::writePkcs12(const std::filesystem::path& file, const std::string& password,
                                    const std::string& friendlyName, X509* caCert, bool legacy) const
{
    writeFile(file, pkcs12(password, friendlyName, caCert, legacy));
}

// ---- CertificateAuthority ----

CertificateAuthority CertificateAuthority::generate(const std::string& commonName)
{
    PKeyPtr key = newKey(KeyType::EcP256);
    X509Ptr cert(X509_new());
    X509_set_version(cert.get(), 2);
    setSerial(cert.get(), {});
    auto now = std::chrono::system_clock::now();
    setValidity(cert.get(), now - std::chrono::hours(24), now + std::chrono::hours(24 * 3650));
    setName(X509_get_subject_name(cert.get()), commonName, "Vorbalix Test");
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    X509_set_pubkey(cert.get(), key.get());
    addExt(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExt(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
    addExt(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) fail("cannot sign CA certificate");
    CertificateAuthority ca;
    ca.ca_ = IssuedCertificate(std::move(cert), std::move(key));
    return ca;
}

CertificateAuthority CertificateAuthority::load(const std::filesystem::path& dir)
{
    std::string certText = readFile(dir / "ca.crt");
    std::string keyText = readFile(dir / "ca.key");
    BioPtr cb(BIO_new_mem_buf(certText.data(), static_cast<int>(certText.size())));
    BioPtr kb(BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size())));
    X509Ptr cert(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
    PKeyPtr key(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
    if (!cert || !key) fail("cannot read the CA from " + dir.string());
    if (X509_check_private_key(cert.get(), key.get()) != 1) fail("ca.key does not belong to ca.crt in " + dir.string());
    CertificateAuthority ca;
    ca.ca_ = IssuedCertificate(std::move(cert), std::move(key));
    return ca;
}

CertificateAuthority CertificateAuthority::loadOrCreate(const std::filesystem::path& dir)
{
    if (std::filesystem::exists(dir / "ca.crt") && std::filesystem::exists(dir / "ca.key")) return load(dir);
    CertificateAuthority ca = generate();
    ca.save(dir);
    return ca;
}

void CertificateAuthority::save(const std::filesystem::path& dir) const
{
    std::filesystem::create_directories(dir);
    ca_.writePem(dir / "ca.crt", dir / "ca.key");
}

IssuedCertificate CertificateAuthority::issueServer(const std::vector<std::string>& hosts) const
{
    PKeyPtr key = newKey(KeyType::EcP256);
    X509Ptr cert(X509_new());
    X509_set_version(cert.get(), 2);
    setSerial(cert.get(), {});
    auto now = std::chrono::system_clock::now();
    setValidity(cert.get(), now - std::chrono::hours(24), now + std::chrono::hours(24 * 825));
    setName(X509_get_subject_name(cert.get()), hosts.empty() ? "localhost" : hosts.front(), "Vorbalix Test");
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_.cert()));
    X509_set_pubkey(cert.get(), key.get());
    std::string san;
    for (const std::string& h : hosts) {
        bool ip = !h.empty() && h.find_first_not_of("0123456789.") == std::string::npos;
        bool ip6 = h.find(':') != std::string::npos;
        san += (san.empty() ? "" : ",") + std::string(ip || ip6 ? "IP:" : "DNS:") + h;
    }
    addExt(cert.get(), ca_.cert(), NID_basic_constraints, "critical,CA:FALSE");
    addExt(cert.get(), ca_.cert(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExt(cert.get(), ca_.cert(), NID_ext_key_usage, "serverAuth");
    if (!san.empty()) addExt(cert.get(), ca_.cert(), NID_subject_alt_name, san);
    addExt(cert.get(), ca_.cert(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(cert.get(), ca_.key(), EVP_sha256())) fail("cannot sign server certificate");
    return IssuedCertificate(std::move(cert), std::move(key));
}

IssuedCertificate CertificateAuthority::issueClient(const ClientCertOptions& o) const
{
    PKeyPtr key = newKey(o.keyType);
    X509Ptr cert(X509_new());
    X509_set_version(cert.get(), 2);
    setSerial(cert.get(), o.serialHex);
    using clock = std::chrono::system_clock;
    clock::time_point from = o.notBefore == clock::time_point{} ? clock::now() - std::chrono::hours(24) : o.notBefore;
    clock::time_point to = o.notAfter == clock::time_point{} ? from + std::chrono::hours(24 * 365) : o.notAfter;
    setValidity(cert.get(), from, to);
    setName(X509_get_subject_name(cert.get()), o.commonName, o.organization);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_.cert()));
    X509_set_pubkey(cert.get(), key.get());
    addExt(cert.get(), ca_.cert(), NID_basic_constraints, "critical,CA:FALSE");
    addExt(cert.get(), ca_.cert(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExt(cert.get(), ca_.cert(), NID_ext_key_usage, "clientAuth");
    addExt(cert.get(), ca_.cert(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(cert.get(), ca_.key(), EVP_sha256())) fail("cannot sign client certificate");
    return IssuedCertificate(std::move(cert), std::move(key));
}

std::chrono::system_clock::time_point parseUtc(const std::string& text)
{
    struct tm tm {};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    bool ok = n == 3 || ((n == 6 || n == 7) && (sep == 'T' || sep == ' '));
    if (!ok || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        throw std::invalid_argument("not a date or date-time: " + text);
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace vx::sandbox
