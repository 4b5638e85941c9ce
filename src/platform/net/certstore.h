#pragma once
// The user's client certificates: every PKCS#12 file (*.p12, *.pfx) and every
// PEM pair (<name>.crt or <name>.pem with <name>.key) of one folder, offered to
// servers that ask for a client certificate. Only certificates that come with
// their private key are kept; a file that cannot be read is skipped and noted
// in problems().
#include <memory>
#include <openssl/x509.h>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vx::net {

struct CertificateInfo {
    QString serialNum;  // upper-case hex, two digits per byte, most significant first
    QDateTime start;    // validity bounds, UTC, as the certificate states them
    QDateTime expiry;
    QString subject;  // RFC 2253 form, e.g. "CN=Firma SRL,O=Firma SRL,C=RO"
    QString issuer;
    QString filePath;  // file the certificate was read from
};

// One certificate with its private key and the chain that travels with it.
class Certificate {
public:
    Certificate() = default;
    const CertificateInfo& info() const { return info_; }
    X509* x509() const { return cert_.get(); }
    EVP_PKEY* privateKey() const { return key_.get(); }
    STACK_OF(X509) * chain() const { return chain_.get(); }
    bool isNull() const { return !cert_; }

    // Takes over one reference of each (chain may be null; an empty chain counts as none).
    static Certificate adopt(X509* cert, EVP_PKEY* key, STACK_OF(X509) * chain, const QString& filePath);

private:
    CertificateInfo info_;
    std::shared_ptr<X509> cert_;
    std::shared_ptr<EVP_PKEY> key_;
    std::shared_ptr<STACK_OF(X509)> chain_;
};

// What one certificate file gave: its certificate with the key, or the line
// that says why it gave none ("<file name>: <reason>"). Both are empty for a
// file that holds no certificate at all (a key file, for one).
struct CertificateRead {
    Certificate certificate;
    QString problem;
};

class CertificateStore {
public:
    // An empty folder means the one the settings name (Settings::certificateFolder()).
    explicit CertificateStore(QString folder = {});

    QString folder() const { return folder_; }

    // Reads the folder afresh. A missing folder gives an empty store.
    void load();

    int count() const { return int(certs_.size()); }
    bool isEmpty() const { return certs_.isEmpty(); }
    const Certificate& at(int i) const { return certs_.at(i); }
    QList<CertificateInfo> infos() const;
    // One line per file that was skipped: "<file name>: <reason>".
    const QStringList& problems() const { return problems_; }

    // Settings key of the password of a certificate or key file.
    static QString passwordKey(const QString& fileName);

    // Serial number in the offered form: two upper-case hex digits per byte
    // of its shortest big-endian encoding, no sign byte, no separators.
    static QString serialText(const ASN1_INTEGER* serial);

    // The readers of one file's bytes, which load() runs on every file it
    // takes; path names the file in the certificate and in the problem.
    // A PKCS#12 file is tried with the empty password, then with password.
    static CertificateRead readPkcs12(const QByteArray& data, const QString& path,
                                      const std::optional<QByteArray>& password);
    // A certificate file: PEM certificates (leaf first, then its chain) or one
    // DER certificate. Its private key is PEM, from keyData read from keyPath,
    // or from the certificate file itself when keyPath is empty; an encrypted
    // key is opened with keyPassword.
    static CertificateRead readPem(const QByteArray& data, const QString& path, const QByteArray& keyData,
                                   const QString& keyPath, const std::optional<QByteArray>& keyPassword);

    // Makes PKCS#12 files sealed with the older algorithms (RC2, 3DES)
    // readable; called by load(), safe to call more than once.
    static void loadLegacyAlgorithms();

private:
    void take(CertificateRead read);

    QString folder_;
    QList<Certificate> certs_;
    QStringList problems_;
};

}  // namespace vx::net
