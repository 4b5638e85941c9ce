// The report-server client against a small SOAP server of the test.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/dmcon.h"
#include "platform/shell/shell.h"
#include "services/fprocutile.h"
#include "services/quvwebreportservice.h"

namespace {

// Answers every POST on the report path: the PDF "bytes" named after the
// request's nrDoc, or a fault when nrDoc is "FAULT".
class ReportServer {
public:
    // The handlers are registered before binding, and the constructor waits until the listener
    // runs, so a request made right after construction finds the port open.
    ReportServer()
    {
        // Each request's body, SOAPAction header and whether its query string held WSDL are stored
        // under the mutex, since this handler runs on the server thread while the test reads the
        // lists from the main thread.
        server_.Post("/JavaReportService/QuvWebReportService", [this](const httplib::Request& req,
                                                                      httplib::Response& res) {
            {
                std::lock_guard lock(m_);
                requests_.push_back(req.body);
                actions_.push_back(req.get_header_value("SOAPAction"));
                query_.push_back(req.params.count("WSDL") ? "WSDL" : "");
            }
            pugi::xml_document doc;
            doc.load_string(req.body.c_str());
            // nrDoc is taken from anywhere in the body; a request without it, such as a version
            // call, yields the empty string and falls through to the PDF branch.
            const std::string nr = doc.select_node("//nrDoc").node().text().get();
            if (nr == "FAULT") {
                // "FAULT" gets HTTP 500 with a SOAP fault whose faultstring and detail message the
                // fault test compares field by field.
                res.status = 500;
                res.set_content(
                    "<?xml version='1.0'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<S:Body><S:Fault><faultcode>S:Server</faultcode><faultstring>report failed</faultstring>"
                    "<detail><ns2:Exception xmlns:ns2=\"http://quvWebReport/\"><message>Raportul nu exista"
                    "</message></ns2:Exception></detail></S:Fault></S:Body></S:Envelope>",
                    "text/xml; charset=utf-8");
                return;
            }
            // A result without content: nil, empty or left out.
            const std::map<std::string, std::string> noDocument = {
                {"NIL", "<return xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"},
                {"EMPTY", "<return></return>"},
                {"ABSENT", ""}};
            // "NIL", "EMPTY" and "ABSENT" answer with a return element that is nil, empty, or left
            // out altogether, each a response carrying no document.
            if (const auto it = noDocument.find(nr); it != noDocument.end()) {
                res.set_content("<?xml version='1.0'?><S:Envelope "
                                "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                                "<ns2:printDocResponse xmlns:ns2=\"http://quvWebReport/\">" +
                                    it->second + "</ns2:printDocResponse></S:Body></S:Envelope>",
                                "text/xml; charset=utf-8");
                return;
            }
            // By default the return holds base64 of "%PDF-1.4 " followed by nrDoc, so nrDoc "1001"
            // decodes to "%PDF-1.4 1001" and each saved file can be matched to the request that
            // produced it.
            std::string encoded = QByteArray::fromStdString("%PDF-1.4 " + nr).toBase64().toStdString();
            if (nr == "NOPDF") {
                encoded = "AA==";  // one byte, no document
            } else if (nr.starts_with("WRAPPED")) {
                // base64Binary as MIME writes it: lines of 76, blanks around.
                const std::string whole = QByteArray::fromStdString("%PDF-1.4 " + nr + std::string(100, '.'))
                                              .toBase64()
                                              .toStdString();
                // The wrapped text opens with a newline and spaces, ends with a space and a tab,
                // and breaks every 76 characters with CRLF, so the client must ignore all of that
                // whitespace while decoding.
                encoded = "\n  ";
                // For "WRAPPED" the source is 16 + 100 = 116 bytes, giving 156 base64 characters,
                // cut here into lines of 76, 76 and 4.
                for (size_t i = 0; i < whole.size(); i += 76)
                    encoded += whole.substr(i, 76) + "\r\n";
                encoded += " \t";
            }
            res.set_content("<?xml version='1.0'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<S:Body><ns2:printDocResponse xmlns:ns2=\"http://quvWebReport/\"><return>" +
                                encoded + "</return></ns2:printDocResponse></S:Body></S:Envelope>",
                            "text/xml; charset=utf-8");
        });
        // A report service that has moved: the request must not go on as a GET.
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            // The redirect answer is not recorded, and the report path records every request it
            // gets, so a client that followed it would raise the request count above zero.
            res.status = 302;
            res.set_header("Location", "/JavaReportService/QuvWebReportService");
        });
        // The listener takes any free port on loopback, and the fixture builds its URLs from the
        // number stored here.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Busy-waits on the listener thread, which sets the running flag once it starts serving.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ReportServer()
    {
        // stop must come before join: listen_after_bind only returns once the server is stopped,
        // so joining first would block forever.
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string request(size_t i)
    {
        std::lock_guard lock(m_);
        // at() throws std::out_of_range for an index past the requests seen so far, failing the
        // test instead of reading past the end.
        return requests_.at(i);
    }
    size_t count()
    {
        std::lock_guard lock(m_);
        return requests_.size();
    }
    std::string action(size_t i)
    {
        std::lock_guard lock(m_);
        return actions_.at(i);
    }
    std::string query(size_t i)
    {
        std::lock_guard lock(m_);
        return query_.at(i);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    // The three lists grow together inside one lock, so the same index names the body, action and
    // query of one request.
    std::vector<std::string> requests_, actions_, query_;
};

// The children of an element as "name=value" in order.
std::vector<std::string> children(const std::string& xml, const char* element)
{
    // Only the first element with the given name is used; when none exists the list comes back
    // empty, and a child holding elements rather than text gives an empty value.
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    std::vector<std::string> out;
    for (pugi::xml_node c : doc.select_node((std::string("//") + element).c_str()).node().children())
        out.push_back(std::string(c.name()) + "=" + c.text().get());
    return out;
}

class ReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Pointing XDG_DATA_HOME at a fresh temporary directory is what makes a bare file name
        // land directly in dataHome, as the first test checks.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // The login user, password and database set here reappear in the request's accessPoint,
        // and protocol plus "host:port" form the URL of the test server.
        con = new TdmCon;
        con->glUser = "QUV";
        con->glUserP = "qpx";
        con->conQuv->setDatabase("quv1");
        con->glJasProtocol = "http";
        con->glJasIP = QStringLiteral("127.0.0.1:%1").arg(server.port());
        proc = new TfProcUtile;
    }
    void TearDown() override
    {
        delete proc;
        delete con;
        dmCon = nullptr;
    }
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        // An unreadable or absent file yields "<missing>", so a failed comparison shows that word
        // instead of an empty value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dataHome;
    ReportServer server;
    TdmCon* con = nullptr;
    TfProcUtile* proc = nullptr;
};

TEST_F(ReportTest, RequestsTheDocumentAtNoonUtcWithTheLoginAndSavesThePdf)
{
    vx::shell::ShellRecorder shell;
    // The arguments become tipDoc, nrDoc, marcheazaListare and reportName in the request;
    // "Aviz_1001" names the file, and "print" with 1 copy asks for one shell call.
    const QString path = proc->printDocNume(QDate(2026, 10, 28), "AVIZ", "1001", true, "rptAviz", "Aviz_1001",
                                            "print", 1);
    // A bare name is saved as that name plus ".pdf" inside the data directory.
    EXPECT_EQ(path, dataHome.filePath("Aviz_1001.pdf"));
    EXPECT_EQ(fileBytes(path), "%PDF-1.4 1001");
    ASSERT_EQ(server.count(), 1u);
    // The SOAPAction header is an empty quoted string, and the request URL carries the WSDL query.
    EXPECT_EQ(server.action(0), "\"\"");
    EXPECT_EQ(server.query(0), "WSDL");
    const std::string req = server.request(0);
    EXPECT_NE(req.find("<ns1:printDoc xmlns:ns1=\"http://quvWebReport/\">"), std::string::npos) << req;
    // The accessPoint fields come out in alphabetical order, with fileType fixed to pdf.
    EXPECT_EQ(children(req, "accessPoint"),
              std::vector<std::string>({"dataBase=quv1", "fileType=pdf", "password=qpx", "reportName=rptAviz",
                                        "user=QUV"}));
    // The document date is sent as noon UTC of the given day, with milliseconds, so no time zone
    // offset can shift it onto a neighbouring day.
    EXPECT_EQ(children(req, "paramsCall"),
              std::vector<std::string>({"dataDoc=2026-10-28T12:00:00.000Z", "marcheazaListare=true", "nrDoc=1001",
                                        "tipDoc=AVIZ"}));
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].verb, "print");
    EXPECT_EQ(shell.calls()[0].target, path);
    // The verb is run on the saved file with its window hidden.
    EXPECT_EQ(shell.calls()[0].showCommand, vx::shell::ShowHidden);
}

TEST_F(ReportTest, PerformsTheVerbAsManyTimesAsCopiesAndOverwritesTheEarlierFile)
{
    const struct {
        const char* nrDoc;
        int copies;
        int calls;
    } cases[] = {{"1002-LONGER", 0, 0}, {"1003", 2, 2}, {"1004", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nrDoc);
        vx::shell::ShellRecorder shell;
        const QString path = proc->printDocNume(QDate(2026, 1, 5), "AVIZ", c.nrDoc, false, "rpt", "same", "open",
                                                c.copies);
        EXPECT_EQ(fileBytes(path), QByteArray("%PDF-1.4 ") + c.nrDoc);
        EXPECT_EQ(shell.calls().size(), c.calls);
    }
}

TEST_F(ReportTest, AFullPathIsUsedAloneAndABadNameIsRefusedBeforeTheServerIsAsked)
{
    QTemporaryDir other;
    vx::shell::ShellRecorder shell;
    // A name that is already a full path is used as given with ".pdf" appended, not put under the
    // data directory.
    EXPECT_EQ(proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "1", false, "rpt", other.filePath("x"), "open", 0),
              other.filePath("x.pdf"));
    EXPECT_THROW(proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "1", false, "rpt", "a|b", "open", 1), vx::Error);
    // Only the first call reached the server: the name holding '|' was refused before any request
    // was sent.
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(ReportTest, AServerFaultComesOutWithItsMessageAndNothingIsSaved)
{
    vx::shell::ShellRecorder shell;
    try {
        proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "FAULT", false, "rpt", "fault", "open", 1);
        FAIL() << "no fault";
    } catch (const QuvWebReportService::Exception& e) {
        EXPECT_EQ(e.message_(), "Raportul nu exista");
        EXPECT_EQ(e.faultString(), "report failed");
        EXPECT_EQ(e.message(), "Raportul nu exista");
    }
    // A fault leaves no file behind and runs no verb.
    EXPECT_FALSE(QFile::exists(dataHome.filePath("fault.pdf")));
    EXPECT_TRUE(shell.calls().isEmpty());
}

TEST_F(ReportTest, AResultWithoutContentIsAnErrorAndNothingIsSavedOrPrinted)
{
    // An earlier PDF of the same name stays as it was.
    vx::shell::ShellRecorder earlier;
    // With 0 copies this call writes the earlier PDF without any shell call; each answer without
    // content below must leave that file byte for byte as it was.
    const QString path = proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "1001", false, "rpt", "aviz", "open", 0);
    for (const char* nrDoc : {"NIL", "EMPTY", "ABSENT"}) {
        SCOPED_TRACE(nrDoc);
        vx::shell::ShellRecorder shell;
        try {
            proc->printDocNume(QDate(2026, 1, 5), "AVIZ", nrDoc, false, "rpt", "aviz", "print", 1);
            ADD_FAILURE() << "no error";
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(), "Serverul de rapoarte nu a trimis niciun document (printDoc).");
        }
        EXPECT_EQ(fileBytes(path), "%PDF-1.4 1001");
        EXPECT_TRUE(shell.calls().isEmpty());
    }
}

TEST_F(ReportTest, ContentInLinesIsReadWholeAndAResultThatIsNoPdfIsNeitherSavedNorPrinted)
{
    vx::shell::ShellRecorder shell;
    // The decoded file must equal the full source, which shows that every line and the whitespace
    // around it were handled.
    const QString path = proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "WRAPPED", false, "rpt", "aviz", "open", 1);
    EXPECT_EQ(fileBytes(path), "%PDF-1.4 WRAPPED" + QByteArray(100, '.'));
    EXPECT_EQ(shell.calls().size(), 1);

    vx::shell::ShellRecorder none;
    try {
        // "NOPDF" returns one byte that does not start like a PDF, so the earlier wrapped file
        // must survive unchanged and no verb runs.
        proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "NOPDF", false, "rpt", "aviz", "print", 1);
        ADD_FAILURE() << "no error";
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), "Serverul de rapoarte a trimis un document care nu este PDF (printDoc).");
    }
    EXPECT_EQ(fileBytes(path), "%PDF-1.4 WRAPPED" + QByteArray(100, '.'));
    EXPECT_TRUE(none.calls().isEmpty());
}

TEST_F(ReportTest, AnUnreachableServerIsATransportError)
{
    // Port 1 on loopback is not served here, so the connection fails and comes out as vx::Error.
    con->glJasIP = "127.0.0.1:1";
    EXPECT_THROW(proc->printDocNume(QDate(2026, 1, 5), "AVIZ", "1", false, "rpt", "x", "open", 1), vx::Error);
}

TEST_F(ReportTest, VersionAndAnAnswerThatIsNoSoapMessage)
{
    vx::soap::SoapClient client;
    QuvWebReportService::QuvWebReport service(client);
    // The URL has no WSDL query here, unlike the calls made through printDocNume.
    client.setUrl(QStringLiteral("http://127.0.0.1:%1/JavaReportService/QuvWebReportService").arg(server.port()));
    // The test server answers every operation with a printDoc response.
    EXPECT_EQ(service.version(), QString::fromLatin1(QByteArray("%PDF-1.4 ").toBase64()));
    EXPECT_NE(client.lastRequest().indexOf("<ns1:version xmlns:ns1=\"http://quvWebReport/\"/>"), -1)
        << client.lastRequest().toStdString();
    // No handler exists for this path, so the server answers 404; the client must report an HTTP
    // error naming that status rather than a SOAP fault.
    client.setUrl(QStringLiteral("http://127.0.0.1:%1/nowhere").arg(server.port()));
    try {
        service.printSalRaportFaraParam(QuvWebReportService::accessClass());
        FAIL() << "no error";
    } catch (const vx::soap::SoapFault&) {
        FAIL() << "not a fault";
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("404")) << e.message().toStdString();
    }
}

TEST_F(ReportTest, ARedirectIsTheAnswerNotAWayOn)
{
    vx::soap::SoapClient client;
    QuvWebReportService::QuvWebReport service(client);
    client.setUrl(QStringLiteral("http://127.0.0.1:%1/moved").arg(server.port()));
    try {
        service.version();
        FAIL() << "no error";
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("302")) << e.message().toStdString();
    }
    // The count stays at zero because only the report path records, which proves the client did
    // not follow the Location header.
    EXPECT_EQ(server.count(), 0u);
}

TEST(ReportTypes, OnlyAssignedPropertiesAreWrittenInDeclaredOrder)
{
    // The object is written as element "p" under a root "r", and only that element is printed,
    // without indentation.
    const auto write = [](const QuvWebReportService::Remotable& r) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("r");
        r.writeTo(root, "p");
        std::ostringstream os;
        doc.first_child().first_child().print(os, "", pugi::format_raw);
        return os.str();
    };
    QuvWebReportService::parametersClass p;
    // A fresh object has no property assigned, so nothing but the empty element is written.
    EXPECT_EQ(write(p), "<p/>");
    p.setTipDoc("AVIZ");
    EXPECT_EQ(write(p), "<p><tipDoc>AVIZ</tipDoc></p>");
    EXPECT_FALSE(p.isSpecified("marcheazaListare"));
    p.setMarcheazaListare(false);
    // marcheazaListare comes out before tipDoc although it was set later: the order is the
    // declared one, and a false value is still written once assigned.
    EXPECT_EQ(write(p), "<p><marcheazaListare>false</marcheazaListare><tipDoc>AVIZ</tipDoc></p>");

    QuvWebReportService::paramDataList d;
    // The characters < and & in the text are escaped in the output.
    d.setWhereClause("a < b & c");
    // The double is written with 17 significant digits, so 4.9745 appears as "4.9744999999999999",
    // its nearest binary value.
    d.setCursRaportare(4.9745);
    // A time at offset +3 hours is written in UTC: 23:59:59 minus 3 hours gives 20:59:59Z.
    d.setDataSf(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59), QTimeZone(3 * 3600)));
    EXPECT_EQ(write(d), "<p><cursRaportare>4.9744999999999999</cursRaportare><dataSf>2026-03-31T20:59:59.000Z"
                        "</dataSf><whereClause>a &lt; b &amp; c</whereClause></p>");

    QuvWebReportService::Exception2 e;
    e.setMessage_("m");
    // The property set through setMessage_ is written as element "message".
    EXPECT_EQ(write(e), "<p><message>m</message></p>");
}

}  // namespace
