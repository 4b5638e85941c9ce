/*
 * Checks two parts of CertificateStore. serialText turns an ASN.1 INTEGER serial into hex text.
 * load() scans a folder and pairs each certificate with its private key, using passwords stored in
 * Settings under passwordKey(file name). The loaded entries come back through infos() and at(),
 * and each skipped file leaves one line in problems(). NetTest supplies a fresh temporary certs
 * folder and the shared test authorities.
 */
#include "platform/net/certstore.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>

#include "fixture.h"
#include "platform/core/settings.h"

namespace vx::test {
namespace {

using net::CertificateStore;

struct SerialCase {
    // The bytes are read as an unsigned big-endian magnitude, and negative then sets the sign
    // separately.
    const char* hex;  // magnitude, big-endian
    bool negative;
    const char* expected;
};

class SerialText : public testing::TestWithParam<SerialCase> {};

TEST_P(SerialText, TwoDigitsPerByteWithoutSignByte)
{
    const SerialCase& c = GetParam();
    const QByteArray bytes = QByteArray::fromHex(c.hex);
    // BN_bin2bn keeps no leading zero bytes, so "00A1B2" becomes the number 0xA1B2 before
    // serialText sees it. Both objects are freed after the check, in reverse order of creation.
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr);
    BN_set_negative(bn, c.negative);
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
    EXPECT_EQ(CertificateStore::serialText(serial), QString(c.expected));
    ASN1_INTEGER_free(serial);
    BN_free(bn);
}

INSTANTIATE_TEST_SUITE_P(Serials, SerialText,
                         testing::Values(SerialCase{"00A1B2", false, "A1B2"},  // leading zero byte dropped
                                         SerialCase{"01B2", false, "01B2"},    // odd digit count padded
                                         SerialCase{"80", false, "80"},        // DER sign byte 00 not shown
                                         SerialCase{"7F", false, "7F"}, SerialCase{"00", false, "00"},
                                         SerialCase{"0A1B2C3D4E5F60718293A4B5C6D7E8F901234567", false,
                                                    "0A1B2C3D4E5F60718293A4B5C6D7E8F901234567"},
                                         SerialCase{"01", true, "FF"}));  // negative: two's complement

class CertStoreTest : public NetTest {};

TEST_F(CertStoreTest, ReadsEveryKindInFileNameOrderAndSkipsUnreadableFiles)
{
    // Times with seconds and an explicit UTC spec check that validity dates are read to the second
    // and kept in UTC.
    const QDateTime start(QDate(2024, 3, 1), QTime(22, 30, 15), Qt::UTC);
    const QDateTime expiry(QDate(2027, 2, 28), QTime(23, 59, 59), Qt::UTC);
    CertSpec spec = CertSpec::client("Legacy SRL", QByteArray::fromHex("00A1B2"));
    spec.notBefore = start;
    spec.notAfter = expiry;
    const TestCert legacy = TestCert::create(spec, &pki().clientCa);
    spec = CertSpec::client("Parola SRL", QByteArray::fromHex("0102"));
    spec.key = CertSpec::Key::Rsa;
    const TestCert withPassword = TestCert::create(spec, &pki().clientCa);
    const TestCert pair =
        TestCert::create(CertSpec::client("Pereche SRL", QByteArray::fromHex("FF00")), &pki().clientCa);
    const TestCert encrypted = TestCert::create(CertSpec::client("Criptat SRL", QByteArray::fromHex("42")));

    legacy.writePkcs12(certPath("a_legacy.p12"), "", true);
    withPassword.writePkcs12(certPath("b_parola.pfx"), "secret", false);
    // The password is stored under the key for this file name. f_parola_necunoscuta.p12 gets no
    // stored password, so it has to be skipped.
    Settings::setValue(CertificateStore::passwordKey("b_parola.pfx"), "secret");
    pair.writeCertPem(certPath("c_pereche.crt"));
    pair.writeKeyPem(certPath("c_pereche.key"));
    // clientA's certificate is written without any key file, so it cannot be loaded.
    pki().clientA.writeCertPem(certPath("d_fara_cheie.crt"));
    writeFile(certPath("e_gunoi.p12"), "not a pkcs12 file");
    pair.writePkcs12(certPath("f_parola_necunoscuta.p12"), "other", false);
    encrypted.writeCertPem(certPath("g_criptat.pem"));
    encrypted.writeKeyPem(certPath("g_criptat.key"), "cheie");
    Settings::setValue(CertificateStore::passwordKey("g_criptat.key"), "cheie");
    // pair's certificate next to clientB's key: the key does not belong to the certificate, so the
    // file is skipped.
    pair.writeCertPem(certPath("h_cheie_straina.crt"));
    pki().clientB.writeKeyPem(certPath("h_cheie_straina.key"));
    // A file of another kind is expected in neither infos() nor problems(), as the problem count
    // of 4 shows.
    writeFile(certPath("readme.txt"), "ignored");

    CertificateStore store(certDir());
    store.load();

    QStringList files, serials, subjects;
    for (const net::CertificateInfo& info : store.infos()) {
        files << QFileInfo(info.filePath).fileName();
        serials << info.serialNum;
        subjects << info.subject;
    }
    // Only loaded certificates appear, sorted by file name. The .key files never appear on their
    // own; they are read together with the certificate file of the same base name.
    EXPECT_EQ(files, QStringList({"a_legacy.p12", "b_parola.pfx", "c_pereche.crt", "g_criptat.pem"}));
    // The leading zero byte of "00A1B2" is gone in the text, while "0102" keeps its leading zero
    // digit.
    EXPECT_EQ(serials, QStringList({"A1B2", "0102", "FF00", "42"}));
    EXPECT_EQ(subjects.value(0), "CN=Legacy SRL,O=Legacy SRL,C=RO");
    EXPECT_EQ(store.infos().value(0).issuer, "CN=Vorbalix Client CA,C=RO");
    EXPECT_EQ(store.infos().value(0).start, start);
    EXPECT_EQ(store.infos().value(0).expiry, expiry);
    EXPECT_EQ(store.infos().value(0).start.timeSpec(), Qt::UTC);
    // Every loaded entry must carry both the certificate and its private key.
    for (int i = 0; i < store.count(); ++i) EXPECT_TRUE(store.at(i).x509() && store.at(i).privateKey()) << i;

    const QString problems = store.problems().join('\n');
    EXPECT_EQ(store.problems().size(), 4) << problems.toStdString();
    for (const char* skipped : {"d_fara_cheie.crt", "e_gunoi.p12", "f_parola_necunoscuta.p12", "h_cheie_straina.crt"})
        EXPECT_TRUE(problems.contains(skipped)) << skipped;
}

// Each file that gives no certificate with its key says why, in words the
// user can act on.
TEST_F(CertStoreTest, EachSkippedFileSaysWhy)
{
    const TestCert c = TestCert::create(CertSpec::client("Firma SRL", QByteArray::fromHex("51")), &pki().clientCa);
    c.writePkcs12(certPath("a_gresita.p12"), "secret", false);
    // A wrong stored password and a missing one must give different messages, for PKCS#12 files
    // and for encrypted PEM keys alike.
    Settings::setValue(CertificateStore::passwordKey("a_gresita.p12"), "alta");
    c.writePkcs12(certPath("b_lipsa.pfx"), "secret", false);
    c.writeCertPem(certPath("c_criptat.crt"));
    c.writeKeyPem(certPath("c_criptat.key"), "cheie");
    c.writeCertPem(certPath("d_criptat.crt"));
    c.writeKeyPem(certPath("d_criptat.key"), "cheie");
    Settings::setValue(CertificateStore::passwordKey("d_criptat.key"), "alta");
    c.writeCertPem(certPath("e_fara_cheie.pem"));
    CertificateStore store(certDir());
    store.load();
    EXPECT_EQ(store.count(), 0);
    // For PEM pairs the message names the .key file, because that is the file whose password is
    // wrong or missing.
    EXPECT_EQ(store.problems(),
              QStringList({"a_gresita.p12: parola gresita",
                           "b_lipsa.pfx: parola lipseste (fisierul are parola, iar setarile nu o au)",
                           "c_criptat.key: cheia privata este criptata, iar setarile nu au parola ei",
                           "d_criptat.key: cheia privata este criptata, iar parola din setari este gresita",
                           "e_fara_cheie.pem: fisierul nu contine o cheie privata"}));
}

TEST_F(CertStoreTest, MissingFolderIsAnEmptyStore)
{
    // A folder that does not exist is not reported as a problem.
    CertificateStore store(tmp.filePath("nowhere"));
    store.load();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(store.problems().isEmpty());
}

TEST_F(CertStoreTest, FolderComesFromTheSettingsByDefault)
{
    // Built without a folder, the store reads the folder from the "certificates/folder" setting.
    // main.cpp gives each process its own settings file.
    Settings::setValue("certificates/folder", certDir());
    pki().clientA.writePkcs12(certPath("a.p12"), "", false);
    CertificateStore store;
    store.load();
    ASSERT_EQ(store.count(), 1);
    // "0A1B2C" is clientA's serial from the shared Pki.
    EXPECT_EQ(store.at(0).info().serialNum, "0A1B2C");
}

}  // namespace
}  // namespace vx::test
