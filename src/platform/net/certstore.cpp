#include "platform/net/certstore.h"

#include <algorithm>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/settings.h"

namespace vx::net {
namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

struct Pkcs12Free {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};

void freeChain(STACK_OF(X509) * chain) { sk_X509_pop_free(chain, X509_free); }

// The newest OpenSSL error as text, the queue cleared.
QString sslError()
{
    unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (!code) return QStringLiteral("format necunoscut");
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

QDateTime utcTime(const ASN1_TIME* t)
{
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

QString nameText(const X509_NAME* name)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
    char* data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, len);
}

QByteArray readFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    return f.readAll();
}

// Password of a file from the settings; nullopt when none is kept.
std::optional<QByteArray> storedPassword(const QString& fileName)
{
    const QString key = CertificateStore::passwordKey(fileName);
    const QString value = Settings::value(key, QStringLiteral("\x01"));
    if (value == QStringLiteral("\x01")) return std::nullopt;
    return value.toUtf8();
}

int pemPassword(char* buf, int size, int, void* user)
{
    auto* pw = static_cast<const std::optional<QByteArray>*>(user);
    if (!pw->has_value() || (*pw)->size() >= size) return -1;
    memcpy(buf, (*pw)->constData(), size_t((*pw)->size()));
    return int((*pw)->size());
}

// A PEM private key sealed with a password: PKCS#8 "ENCRYPTED PRIVATE KEY"
// or the older form's "Proc-Type: 4,ENCRYPTED".
bool isEncryptedKey(const QByteArray& keyData)
{
    return keyData.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || keyData.contains("Proc-Type: 4,ENCRYPTED");
}

bool isPkcs12(const QString& suffix) { return suffix == "p12" || suffix == "pfx"; }
bool isCertFile(const QString& suffix) { return suffix == "crt" || suffix == "pem" || suffix == "cer"; }

}  // namespace

Certificate Certificate::adopt(X509* cert, EVP_PKEY* key, STACK_OF(X509) * chain, const QString& filePath)
{
    Certificate c;
    c.cert_.reset(cert, X509_free);
    c.key_.reset(key, EVP_PKEY_free);
    if (chain && sk_X509_num(chain) > 0)
        c.chain_.reset(chain, freeChain);
    else if (chain)
        freeChain(chain);  // an empty chain is none
    c.info_.serialNum = CertificateStore::serialText(X509_get0_serialNumber(cert));
    c.info_.start = utcTime(X509_get0_notBefore(cert));
    c.info_.expiry = utcTime(X509_get0_notAfter(cert));
    c.info_.subject = nameText(X509_get_subject_name(cert));
    c.info_.issuer = nameText(X509_get_issuer_name(cert));
    c.info_.filePath = filePath;
    return c;
}

CertificateStore::CertificateStore(QString folder) : folder_(std::move(folder))
{
    if (folder_.isEmpty()) folder_ = Settings::certificateFolder();
}

QString CertificateStore::passwordKey(const QString& fileName)
{
    return QStringLiteral("certificates/password/") + fileName;
}

QString CertificateStore::serialText(const ASN1_INTEGER* serial)
{
    if (!serial) return {};
    // The DER content octets are the two's complement big-endian form; a
    // positive number may carry one leading 00 only to keep its sign.
    unsigned char* der = nullptr;
    int len = i2d_ASN1_INTEGER(serial, &der);
    if (len <= 2) {
        OPENSSL_free(der);
        return {};
    }
    // Tag and length (short or long form) come first.
    int off = 1;
    off += (der[1] & 0x80) ? 1 + (der[1] & 0x7f) : 1;
    QByteArray content(reinterpret_cast<const char*>(der + off), len - off);
    OPENSSL_free(der);
    if (content.size() > 1 && content.at(0) == 0) content.remove(0, 1);
    return QString::fromLatin1(content.toHex().toUpper());
}

void CertificateStore::loadLegacyAlgorithms()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading one provider by hand switches off the automatic default
        // one, so both are named.
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
    });
}

QList<CertificateInfo> CertificateStore::infos() const
{
    QList<CertificateInfo> out;
    out.reserve(certs_.size());
    for (const Certificate& c : certs_) out.append(c.info());
    return out;
}

void CertificateStore::load()
{
    loadLegacyAlgorithms();
    certs_.clear();
    problems_.clear();
    QDir dir(folder_);
    if (folder_.isEmpty() || !dir.exists()) return;
    QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::NoSort);
    std::sort(names.begin(), names.end());  // stable, locale-free order
    for (const QString& name : names) {
        const QFileInfo fi(dir.filePath(name));
        const QString suffix = fi.suffix().toLower();
        if (!isPkcs12(suffix) && !isCertFile(suffix)) continue;
        QString error;
        const QByteArray data = readFile(fi.filePath(), &error);
        if (data.isEmpty()) {
            problems_ << name + ": " + (error.isEmpty() ? QStringLiteral("fisier gol") : error);
            continue;
        }
        if (isPkcs12(suffix)) {
            take(readPkcs12(data, fi.filePath(), storedPassword(name)));
            continue;
        }
        // The key from <name>.key, or from the certificate file itself.
        const QString keyPath = dir.filePath(fi.completeBaseName() + ".key");
        if (!QFileInfo::exists(keyPath)) {
            take(readPem(data, fi.filePath(), data, QString(), storedPassword(name)));
            continue;
        }
        const QByteArray keyData = readFile(keyPath, &error);
        take(readPem(data, fi.filePath(), keyData, keyPath, storedPassword(QFileInfo(keyPath).fileName())));
    }
}

void CertificateStore::take(CertificateRead read)
{
    if (!read.certificate.isNull()) certs_.append(std::move(read.certificate));
    if (!read.problem.isEmpty()) problems_ << read.problem;
}

CertificateRead CertificateStore::readPkcs12(const QByteArray& data, const QString& path,
                                             const std::optional<QByteArray>& password)
{
    const QString fileName = QFileInfo(path).fileName();
    BioPtr bio(BIO_new_mem_buf(data.constData(), int(data.size())));
    std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) return {{}, fileName + ": " + sslError()};
    // The empty password first (PKCS12_parse also tries the absent one),
    // then the one kept in the settings.
    QList<QByteArray> passwords{QByteArray("")};
    if (password && !password->isEmpty()) passwords << *password;
    const bool hasMac = PKCS12_mac_present(p12.get());
    bool macMatched = !hasMac;
    for (const QByteArray& pw : passwords) {
        if (hasMac && !PKCS12_verify_mac(p12.get(), pw.constData(), int(pw.size())) &&
            !(pw.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0)))
            continue;
        macMatched = true;
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* ca = nullptr;
        if (!PKCS12_parse(p12.get(), pw.constData(), &key, &cert, &ca)) continue;
        if (!cert || !key) {
            X509_free(cert);
            EVP_PKEY_free(key);
            freeChain(ca);
            return {{}, fileName + ": fisierul nu contine o cheie privata"};
        }
        return {Certificate::adopt(cert, key, ca, path), {}};
    }
    const QString reason = sslError();
    // The password decides the seal (MAC): no match is a wrong password,
    // or none where one is needed.
    if (!macMatched && (!password || password->isEmpty()))
        return {{}, fileName + ": parola lipseste (fisierul are parola, iar setarile nu o au)"};
    if (!macMatched) return {{}, fileName + ": parola gresita"};
    return {{}, fileName + ": parola gresita sau format necunoscut (" + reason + ")"};
}

CertificateRead CertificateStore::readPem(const QByteArray& data, const QString& path, const QByteArray& keyData,
                                          const QString& keyPath, const std::optional<QByteArray>& keyPassword)
{
    const QString fileName = QFileInfo(path).fileName();
    // Leaf first, then the chain; a DER file holds the leaf alone.
    STACK_OF(X509)* certs = sk_X509_new_null();
    {
        BioPtr bio(BIO_new_mem_buf(data.constData(), int(data.size())));
        while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) sk_X509_push(certs, x);
        ERR_clear_error();
        if (sk_X509_num(certs) == 0) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(data.constData());
            if (X509* x = d2i_X509(nullptr, &p, long(data.size()))) sk_X509_push(certs, x);
        }
    }
    if (sk_X509_num(certs) == 0) {
        freeChain(certs);
        ERR_clear_error();
        return {};  // not a certificate file (a key or something else)
    }
    EVP_PKEY* key = nullptr;
    {
        BioPtr bio(BIO_new_mem_buf(keyData.constData(), int(keyData.size())));
        key = PEM_read_bio_PrivateKey(bio.get(), nullptr, pemPassword,
                                      const_cast<std::optional<QByteArray>*>(&keyPassword));
    }
    if (!key) {
        freeChain(certs);
        ERR_clear_error();
        const QString keyFile = keyPath.isEmpty() ? fileName : QFileInfo(keyPath).fileName();
        if (isEncryptedKey(keyData))
            return {{},
                    keyFile + (keyPassword && !keyPassword->isEmpty()
                                   ? QStringLiteral(": cheia privata este criptata, iar parola din setari este gresita")
                                   : QStringLiteral(": cheia privata este criptata, iar setarile nu au parola ei"))};
        if (!keyPath.isEmpty()) return {{}, keyFile + ": cheia privata nu poate fi citita"};
        return {{}, fileName + ": fisierul nu contine o cheie privata"};
    }
    X509* leaf = sk_X509_shift(certs);
    if (X509_check_private_key(leaf, key) != 1) {
        X509_free(leaf);
        EVP_PKEY_free(key);
        freeChain(certs);
        ERR_clear_error();
        return {{}, fileName + ": cheia privata nu corespunde certificatului"};
    }
    return {Certificate::adopt(leaf, key, certs, path), {}};
}

}  // namespace vx::net
