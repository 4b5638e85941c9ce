// Feeds arbitrary bytes to the readers of the user's certificate files as
// the folder loader runs them: as a PKCS#12 file, as a certificate file that
// holds its own key (PEM, or DER with no key) and as a certificate file with
// a key file beside it. Encrypted files open with the password "parola".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/certstore.h"

namespace {

using vx::net::CertificateRead;
using vx::net::CertificateStore;

// A certificate comes with its key and nothing to complain of; no certificate
// always says why, except for a file that holds none (allowNothing).
void check(const CertificateRead& read, const QString& path, bool allowNothing)
{
    if (read.certificate.isNull()) {
        if (read.problem.isEmpty() && !allowNothing) std::abort();
        return;
    }
    const vx::net::CertificateInfo& info = read.certificate.info();
    if (!read.problem.isEmpty() || !read.certificate.privateKey() || info.filePath != path) std::abort();
    if (read.certificate.chain() && sk_X509_num(read.certificate.chain()) == 0) std::abort();  // an empty chain is none
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool legacy = (CertificateStore::loadLegacyAlgorithms(), true);
    (void)legacy;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> password = QByteArray("parola");
    const QString p12 = QStringLiteral("/certs/a.p12"), crt = QStringLiteral("/certs/a.crt"),
                  key = QStringLiteral("/certs/a.key");

    check(CertificateStore::readPkcs12(bytes, p12, password), p12, false);
    check(CertificateStore::readPkcs12(bytes, p12, std::nullopt), p12, false);
    check(CertificateStore::readPem(bytes, crt, bytes, QString(), password), crt, true);
    // A key file beside the certificate file: the input from its first
    // private key on (none: an empty key file).
    const qsizetype keyAt = bytes.indexOf("PRIVATE KEY-----");
    const qsizetype split = keyAt < 0 ? bytes.size() : std::max<qsizetype>(0, bytes.lastIndexOf("-----BEGIN", keyAt));
    const CertificateRead pair = CertificateStore::readPem(bytes.left(split), crt, bytes.mid(split), key, password);
    check(pair, crt, true);
    if (pair.certificate.isNull() && !pair.problem.isEmpty() && !pair.problem.startsWith(QLatin1String("a.")))
        std::abort();  // a problem names its file
    return 0;
}
