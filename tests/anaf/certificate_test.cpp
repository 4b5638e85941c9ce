// The client-certificate choice and the components of the ANAF client.
#include <openssl/pem.h>

#include <QFile>

#include "anaf-sandbox/testca.h"
#include "anaf_fixture.h"
#include "platform/core/settings.h"
#include "platform/net/certstore.h"

namespace vx::anaf::test {
namespace {

using vx::net::CertificateInfo;

// Fed to the handlers through currentDate so validity does not depend on the machine's clock.
const QDate kToday(2024, 10, 28);

// Local wall time turned into UTC, so the boundary cases sit at local midnight in any time zone.
QDateTime local(const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::LocalTime).toUTC(); }

CertificateInfo cert(const QString& serial, const QDateTime& start, const QDateTime& expiry)
{
    CertificateInfo c;
    // Only the serial and validity window are filled; the choice reads no other field.
    c.serialNum = serial;
    c.start = start;
    c.expiry = expiry;
    return c;
}

class CertificateChoice : public AnafTest {
protected:
    void SetUp() override
    {
        AnafTest::SetUp();
        proc_->currentDate = [] { return kToday; };
        // DUBLU is listed twice and aa04 only in lower case, for the duplicate and letter-case
        // cases.
        vx::test::sql(db(), "insert into digital_certif (serial_no) values ('AA01'), ('AA02'), ('AA03'), ('DUBLU'), "
                            "('DUBLU'), ('aa04')");
    }

    // The index each of the three handlers chooses, or the error they raise.
    QString choose(const QList<CertificateInfo>& offered)
    {
        QStringList outcomes;
        using Handler = void (TfProcAnaf::*)(QObject*, QObject*, const QList<CertificateInfo>&, int&);
        for (Handler h : {&TfProcAnaf::NetHTTPClient1NeedClientCertificate, &TfProcAnaf::RESTClient1NeedClientCertificate,
                          &TfProcAnaf::RESTClientAnafNeedClientCertificate}) {
            // Starts at -1 so an untouched index would show as "-1" instead of passing as 0.
            int index = -1;
            const QString err = errorOf([&] { (proc_.get()->*h)(nullptr, nullptr, offered, index); });
            outcomes << (err == "<no error>" ? QString::number(index) : err);
            // Each handler must leave the certificate list dataset closed, whether it chose or
            // raised.
            EXPECT_FALSE(proc_->dsDigitalCertif->isActive());
        }
        // When the three handlers agree the result is one value; a disagreement shows as "a | b".
        outcomes.removeDuplicates();
        return outcomes.join(" | ");
    }
};

TEST_F(CertificateChoice, ValidTodayAndListedOnce)
{
    const QDateTime yearAgo = local(kToday.addYears(-1), QTime(9, 0));
    const QDateTime inAYear = local(kToday.addYears(1), QTime(9, 0));
    const QDateTime midnight = local(kToday, QTime(0, 0));
    struct Case {
        const char* what;
        CertificateInfo c;
        const char* outcome;
    } cases[] = {
        {"valid", cert("AA01", yearAgo, inAYear), "0"},
        {"starts at midnight today", cert("AA01", midnight, inAYear), "0"},
        {"starts later today", cert("AA01", local(kToday, QTime(0, 0, 1)), inAYear), "Nu exista nici un certificat valid"},
        {"starts tomorrow", cert("AA01", local(kToday.addDays(1), QTime(0, 0)), inAYear),
         "Nu exista nici un certificat valid"},
        {"expires at midnight today", cert("AA01", yearAgo, midnight), "0"},
        {"expires later today", cert("AA01", yearAgo, local(kToday, QTime(23, 59, 59))), "0"},
        {"expired yesterday", cert("AA01", yearAgo, local(kToday.addDays(-1), QTime(23, 59, 59))),
         "Nu exista nici un certificat valid"},
        {"listed twice", cert("DUBLU", yearAgo, inAYear), "Nu exista nici un certificat valid"},
        {"not listed", cert("BB01", yearAgo, inAYear), "Nu exista nici un certificat valid"},
        {"listed in other letter case", cert("AA04", yearAgo, inAYear), "Nu exista nici un certificat valid"},
    };
    // The window is compared against local midnight of today: a start after midnight refuses, an
    // expiry at or after midnight accepts, and the serial must be listed exactly once with the
    // same letter case.
    for (const Case& c : cases)
        EXPECT_EQ(choose({c.c}), c.outcome) << c.what;
}

TEST_F(CertificateChoice, FirstAcceptableInTheOfferedOrder)
{
    const QDateTime from = local(kToday.addDays(-10), QTime(0, 0));
    const QDateTime to = local(kToday.addDays(10), QTime(0, 0));
    // DUBLU is refused as listed twice and BB01 as not listed, so AA03 at index 2 wins even though
    // AA02 after it would also qualify.
    EXPECT_EQ(choose({cert("DUBLU", from, to), cert("BB01", from, to), cert("AA03", from, to),
                      cert("AA02", from, to)}),
              "2");
    EXPECT_EQ(choose({}), "Nu exista nici un certificat valid");
}

TEST_F(CertificateChoice, NoQualifyingCertificateFailsTheRequest)
{
    const DeclKey k = newDeclaration("T-CERT");
    vx::test::sql(db(), "insert into digital_certif (serial_no) values ('" + std::string(kSerial) + "')");
    for (Route route : {Route::Certificate, Route::Direct}) {
        // On the two certificate routes, the failed choice raises before any answer is recorded,
        // so got stays empty.
        EXPECT_EQ(errorOf([&] { call(Op::Upload, route, k, ""); }), "Nu exista nici un certificat valid")
            << routeName(route);
        EXPECT_TRUE(got.statusText.isEmpty() && got.content.isEmpty());
    }
    // No action row is written for the refused calls.
    EXPECT_TRUE(actions(k, "actiune").empty());
    // The bearer route asks for no certificate.
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
}

// A call that needs a client certificate, from a folder whose files cannot be
// used: the error gives the transport's text, then each file and why. A file
// whose name holds "=" takes its password from the settings.
TEST_F(AnafTest, CertificateFilesThatCannotBeUsedAreNamedInTheCallsError)
{
    QTemporaryDir folder;
    vx::sandbox::ClientCertOptions o;
    o.serialHex = "0DEF0001";
    const vx::sandbox::IssuedCertificate c = sandbox().issueClientCertificate(o);
    const std::filesystem::path dir = folder.path().toStdString();
    // The stored password differs from the file's, for the wrong-password line.
    c.writePkcs12(dir / "a_parola_gresita.p12", "secret", "a");
    vx::Settings::setValue(vx::net::CertificateStore::passwordKey("a_parola_gresita.p12"), "alta");
    // No password is stored for this one, so the file's own password is missing.
    c.writePkcs12(dir / "b_fara_parola.pfx", "secret", "b");
    {
        QFile crt(folder.filePath("c_criptat.crt"));
        ASSERT_TRUE(crt.open(QIODevice::WriteOnly));
        crt.write(QByteArray::fromStdString(c.certPem()));
        BIO* bio = BIO_new_file(folder.filePath("c_criptat.key").toUtf8().constData(), "w");
        ASSERT_TRUE(bio);
        // The key is written encrypted with a password that the settings never receive.
        PEM_write_bio_PKCS8PrivateKey(bio, c.key(), EVP_aes_256_cbc(), "cheie", 5, nullptr, nullptr);
        BIO_free(bio);
        QFile alone(folder.filePath("d_fara_cheie.pem"));
        ASSERT_TRUE(alone.open(QIODevice::WriteOnly));
        alone.write(QByteArray::fromStdString(c.certPem()));
    }
    vx::Settings::setValue("certificates/folder", folder.path());
    // The serial is listed so that the failure comes from the files and not from the serial check.
    vx::test::sql(db(), "insert into digital_certif (serial_no) values ('0DEF0001')");
    for (Route route : {Route::Certificate, Route::Direct}) {
        SCOPED_TRACE(routeName(route));
        const DeclKey k = newDeclaration(route == Route::Direct ? "T-CERTD" : "T-CERTC");
        const QString error = errorOf([&] { call(Op::Upload, route, k, ""); });
        const qsizetype transport = error.indexOf("certificate required");
        const qsizetype files = error.indexOf("Certificate care nu au putut fi folosite: ");
        EXPECT_GE(transport, 0) << error.toStdString();
        // The transport's text must come before the list of unusable files.
        EXPECT_GT(files, transport) << error.toStdString();
        for (const char* line : {"a_parola_gresita.p12: parola gresita",
                                 "b_fara_parola.pfx: parola lipseste (fisierul are parola, iar setarile nu o au)",
                                 "c_criptat.key: cheia privata este criptata, iar setarile nu au parola ei",
                                 "d_fara_cheie.pem: fisierul nu contine o cheie privata"})
            EXPECT_TRUE(error.contains(line)) << line << "\n" << error.toStdString();
    }

    // The password of "CN=Firma SRL.p12", kept in the settings, opens it.
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    c.writePkcs12(dir / "CN=Firma SRL.p12", "secret", "firma");
    vx::Settings::setValue(vx::net::CertificateStore::passwordKey("CN=Firma SRL.p12"), "secret");
    // The reload shows that a key containing "=" survives a round trip through the settings
    // storage.
    vx::Settings::reload();
    EXPECT_EQ(vx::Settings::value(vx::net::CertificateStore::passwordKey("CN=Firma SRL.p12")), "secret");
    const Answer a = call(Op::Upload, Route::Direct, newDeclaration("T-CERTN"), "");
    EXPECT_EQ(a.statusCode, 200) << a.content.toStdString();
    ASSERT_FALSE(received().empty());
    // The sandbox saw the issued certificate's serial, so the file named with "=" was the one
    // used.
    EXPECT_EQ(received().back().clientCertSerial, "0DEF0001");
}

TEST_F(AnafTest, ComponentsCarryTheirNames)
{
    EXPECT_EQ(proc_->objectName(), "fProcAnaf");
    EXPECT_EQ(fProcAnaf, proc_.get());
    // No window: the operations reach the user through the hooks the program installs.
    EXPECT_FALSE(proc_->isWidgetType());
    // Each component must exist as a named child.
    for (const char* name : {"NetHTTPClient1", "NetHTTPRequest1", "FDMemTable1", "dsDigitalCertif", "RESTClient1",
                             "RESTRequest1", "RESTResponse1", "RESTClientAnaf", "RESTRequestAnaf", "RESTResponseAnaf",
                             "OAuth2AuthenticatorAnaf", "PgSQLUpd_oauth2_client"})
        EXPECT_NE(proc_->findChild<QObject*>(name), nullptr) << name;

    EXPECT_EQ(dm_->objectName(), "dmProcAnaf");
    EXPECT_EQ(dmProcAnaf, dm_.get());
    // The log dataset's SQL text and its field count are part of the component's definition.
    EXPECT_EQ(dm_->dsAnafETranspActiuni->sql(), "select *\nfrom anaf_e_transp_actiuni\n;");
    EXPECT_EQ(dm_->dsAnafETranspActiuni->fieldCount(), 19);
    EXPECT_EQ(dm_->dsAnafETranspActiunicand->name(), "dsAnafETranspActiunicand");
    EXPECT_EQ(dm_->updateEtranspActiuneStare->params().count(), 8);
    EXPECT_EQ(proc_->DateResposeToDate("202410281530"), QDateTime(QDate(2024, 10, 28), QTime(15, 30), Qt::UTC));
}

TEST_F(AnafTest, TheActionLogOpensWithoutReadingItsRows)
{
    // The demo log has rows; the append dataset reads none of them.
    ASSERT_NE(vx::test::sqlValue(db(), "select count(*) from anaf_e_transp_actiuni"), "0");
    dm_->dsAnafETranspActiuni->close();
    dm_->dsAnafETranspActiuni->open();
    // The log already has rows, yet open and refresh both read none, so appending never loads
    // history.
    EXPECT_EQ(dm_->dsAnafETranspActiuni->recordCount(), 0);
    dm_->dsAnafETranspActiuni->refresh();
    EXPECT_EQ(dm_->dsAnafETranspActiuni->recordCount(), 0);
}

}  // namespace
}  // namespace vx::anaf::test
