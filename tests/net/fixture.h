#pragma once
// Shared test material: one set of test authorities and certificates per
// process, and a fixture with a temporary folder for CA and client
// certificate files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>

#include <QDir>
#include <QTemporaryDir>

#include "platform/net/http.h"
#include "testpki.h"
#include "testserver.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test {

struct Pki {
    TestCert ca = TestCert::create(CertSpec::authority("Vorbalix Test CA"));
    TestCert server = TestCert::create(CertSpec::server(), &ca);
    TestCert clientCa = TestCert::create(CertSpec::authority("Vorbalix Client CA"));
    TestCert clientA = TestCert::create(CertSpec::client("Firma Unu SRL", QByteArray::fromHex("0A1B2C")), &clientCa);
    TestCert clientB = TestCert::create(CertSpec::client("Firma Doi SRL", QByteArray::fromHex("00C0FFEE")), &clientCa);

    static const Pki& get()
    {
        static const Pki pki;
        return pki;
    }
};

class NetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath("certs");
        caFile = tmp.filePath("ca.pem");
        pki().ca.writeCertPem(caFile);
    }

    static const Pki& pki() { return Pki::get(); }
    QString certDir() const { return tmp.filePath("certs"); }
    QString certPath(const QString& name) const { return tmp.filePath("certs/" + name); }

    // A client that trusts the test authority and reads certificates from certDir().
    void setUp(net::HttpClient& http) const
    {
        http.setCaFile(caFile);
        http.setCertificateFolder(certDir());
    }

    // The echo route's answer.
    static nlohmann::json echoed(const net::HttpResponse& r) { return nlohmann::json::parse(r.body.toStdString()); }

    QTemporaryDir tmp;
    QString caFile;
};

}  // namespace vx::test
