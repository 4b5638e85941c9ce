// The mail sender against a real SMTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ostream>

#include "platform/mail/smtp.h"
#include "services/fprocutile.h"
#include "smtp_fixture.h"

// These overloads let gtest print QString and QStringList in failure messages; list items are
// joined with " ; ".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }

namespace {

// The defaults form a valid plain send with no login; port stays 0 until a test sets it from its
// server, and an empty attachment means none.
struct Mail {
    QString host = "127.0.0.1";
    int port = 0;
    bool ssl = false;
    QString password;
    QString user;
    QString from = "operator@firma.ro";
    QString destination = "client@partener.ro";
    QString subject = "UIT : 4T2D5A6B7C8D9E0F, nr. vehicul : B 123 ABC";
    QString body = "Firma SRL\nPartener : Client SA\nUIT : 4T2D5A6B7C8D9E0F";
    QString attachment;
};

class SendMailTest : public testing::Test {
protected:
    void send(const Mail& m)
    {
        // The fields are passed in the order SendMail_New takes them.
        proc.SendMail_New(m.host, m.port, m.ssl, m.password, m.user, m.from, m.destination, m.subject, m.body,
                          m.attachment);
    }
    // The six setting lines that follow the failure line.
    static QStringList settingLines(const Mail& m, const char* ssl = "0")
    {
        // After a failure the sender lists host, port, the SSL flag ("0" when off, "-1" when on),
        // user, from and destination; no line carries the password.
        return {"ERROR: HOST " + m.host,          "ERROR: PORT " + QString::number(m.port),
                QStringLiteral("ERROR: SSL  ") + ssl, "ERROR: USER " + m.user,
                "ERROR: FROM " + m.from,          "ERROR: DESTINATION " + m.destination};
    }

    TfProcUtile proc;
};

// --- argument checks -------------------------------------------------------

struct CheckCase {
    const char* name;
    // Each true flag empties that argument, or sets the port to 0, before sending.
    bool host, port, destination, subject, body;  // which argument is empty / 0
    QStringList lines;
};

TEST_F(SendMailTest, RefusedArgumentsGiveOneLineEachInOrderAndContactNoServer)
{
    SmtpServer server;
    // With everything missing, the five lines come in the fixed order host, port, recipient,
    // subject, body; other cases show that only the missing arguments are named.
    const CheckCase cases[] = {
        {"all", true, true, true, true, true,
         {"Lipseste denumire serviciu SMTP", "Lipseste portul de iesire pentru serviciul SMTP",
          "Lipseste destinatarul e-mail-ului", "Lipseste subiectul e-mail-ului", "Lipseste textul e-mail-ului"}},
        {"body", false, false, false, false, true, {"Lipseste textul e-mail-ului"}},
        {"port and recipient", false, true, true, false, false,
         {"Lipseste portul de iesire pentru serviciul SMTP", "Lipseste destinatarul e-mail-ului"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are preset so the checks below can show that a refused send clears
        // da_nu_transmis but leaves msgErrSendMail as it was.
        proc.msgErrSendMail = "earlier";
        proc.da_nu_transmis = true;
        Mail m;
        m.port = server.port();
        if (c.host) m.host.clear();
        if (c.port) m.port = 0;
        if (c.destination) m.destination.clear();
        if (c.subject) m.subject.clear();
        if (c.body) m.body.clear();
        send(m);
        EXPECT_EQ(proc.emailServerMessage, c.lines);
        EXPECT_FALSE(proc.da_nu_transmis);
        EXPECT_EQ(proc.msgErrSendMail, "earlier");
    }
    // No case reached the server, so across all three it holds no message.
    EXPECT_TRUE(server.messages().isEmpty());
}

// --- plain delivery --------------------------------------------------------

TEST_F(SendMailTest, DeliversSenderRecipientsSubjectAndBodyAsWritten)
{
    SmtpServer server;
    Mail m;
    m.port = server.port();
    // The recipient text mixes ';', ',' and a line break, and one entry has a display name; only
    // the three bare addresses must reach the envelope.
    m.destination = "client@partener.ro; Contabil <contabil@partener.ro>,\nalt@partener.ro";
    m.subject = QString::fromUtf8("UIT : 4T2D, document : Aviz, Ștefan Țară");
    // The line that starts with a dot must arrive unchanged; the body is compared after turning
    // CRLF back into LF.
    m.body = QString::fromUtf8("Firma SRL\nPartener : Înaltă Țesătorie\n.linie cu punct\n");
    send(m);
    ASSERT_TRUE(proc.da_nu_transmis) << proc.emailServerMessage.join("\n").toStdString();
    // A delivered message leaves "Conectat" as the only line.
    EXPECT_EQ(proc.emailServerMessage, QStringList{"Conectat"});
    const auto msgs = server.messages();
    ASSERT_EQ(msgs.size(), 1);
    const QJsonObject& got = msgs[0];
    EXPECT_EQ(got["from"].toString(), "operator@firma.ro");
    EXPECT_EQ(got["to"].toArray(), QJsonArray({"client@partener.ro", "contabil@partener.ro", "alt@partener.ro"}));
    EXPECT_EQ(got["subject"].toString(), m.subject);
    EXPECT_EQ(got["body"].toString().replace("\r\n", "\n"), m.body);
    EXPECT_FALSE(got["tls"].toBool());
    EXPECT_TRUE(got["attachments"].toArray().isEmpty());
}

TEST_F(SendMailTest, LineBreaksInTheSubjectCannotAddHeaders)
{
    SmtpServer server;
    Mail m;
    m.port = server.port();
    m.subject = "UIT\r\nBcc: intrus@rau.ro";
    send(m);
    ASSERT_TRUE(proc.da_nu_transmis);
    const QJsonObject got = server.messages().value(0);
    // The CRLF in the subject becomes a space, so the whole text stays one Subject header, no Bcc
    // header exists, and the recipients stay unchanged.
    EXPECT_EQ(got["subject"].toString(), "UIT Bcc: intrus@rau.ro");
    EXPECT_EQ(got["bcc_header"].toString(), "");
    EXPECT_EQ(got["to"].toArray(), QJsonArray({"client@partener.ro"}));
}

TEST_F(SendMailTest, AttachesTheFileByName)
{
    SmtpServer server;
    QTemporaryDir dir;
    Mail m;
    m.port = server.port();
    // The attachment's name in the message is the file's base name, space included.
    m.attachment = dir.filePath("Aviz 1001.pdf");
    QFile f(m.attachment);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("%PDF-1.4\n\x00\x01\xff binary", 22));
    f.close();
    send(m);
    ASSERT_TRUE(proc.da_nu_transmis) << proc.emailServerMessage.join("\n").toStdString();
    const QJsonArray att = server.messages().value(0)["attachments"].toArray();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(att[0].toObject()["name"].toString(), "Aviz 1001.pdf");
    // The data is compared through Latin-1 so that the NUL and 0xff bytes can be checked one for
    // one.
    EXPECT_EQ(att[0].toObject()["data"].toString().toLatin1(), QByteArray("%PDF-1.4\n\x00\x01\xff binary", 22));
}

// --- failed exchanges ------------------------------------------------------

TEST_F(SendMailTest, RefusedRecipientGivesConnectedTheServerMessageAndTheSettings)
{
    // Trusting the test server's certificate lets the STARTTLS case get past the handshake and
    // reach the refused recipient.
    proc.ScSMTPClient1.setCaFile(SmtpServer::certificateFile());
    for (bool ssl : {false, true}) {
        SCOPED_TRACE(ssl);
        // The secured flag needs a server that offers STARTTLS.
        SmtpServer server({.mode = ssl ? "starttls" : "plain", .auth = "operator:parola-secreta", .reject = "refuzat"});
        Mail m;
        m.port = server.port();
        m.ssl = ssl;
        m.user = "operator";
        m.password = "parola-secreta";
        m.destination = "refuzat@partener.ro";
        send(m);
        EXPECT_FALSE(proc.da_nu_transmis);
        // Eight lines: "Conectat", the server's error carrying its 550 code, then the six
        // settings.
        ASSERT_EQ(proc.emailServerMessage.size(), 8) << proc.emailServerMessage.join("\n").toStdString();
        EXPECT_EQ(proc.emailServerMessage[0], "Conectat");
        EXPECT_TRUE(proc.emailServerMessage[1].startsWith("ERROR: "));
        EXPECT_TRUE(proc.emailServerMessage[1].contains("550")) << proc.emailServerMessage[1].toStdString();
        EXPECT_EQ(proc.emailServerMessage.mid(2), settingLines(m, ssl ? "-1" : "0"));
        // msgErrSendMail is all the lines joined by single spaces with one trailing space, and the
        // password never appears in it.
        EXPECT_EQ(proc.msgErrSendMail, proc.emailServerMessage.join(' ') + ' ');
        EXPECT_FALSE(proc.msgErrSendMail.contains("parola-secreta"));
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST_F(SendMailTest, UnreachableServerGivesTheConnectionErrorFirstAndNoConnectedLine)
{
    Mail m;
    // Nothing listens on this port, so no "Conectat" line is written: seven lines, the error and
    // then the settings.
    m.port = SmtpServer::closedPort();
    send(m);
    EXPECT_FALSE(proc.da_nu_transmis);
    ASSERT_EQ(proc.emailServerMessage.size(), 7);
    EXPECT_TRUE(proc.emailServerMessage[0].startsWith("ERROR: ")) << proc.emailServerMessage[0].toStdString();
    EXPECT_EQ(proc.emailServerMessage.mid(1), settingLines(m));
}

TEST_F(SendMailTest, MissingAttachmentFailsTheExchangeAndNothingIsDelivered)
{
    SmtpServer server;
    Mail m;
    m.port = server.port();
    m.attachment = "/nonexistent/vorbalix/aviz.pdf";
    send(m);
    EXPECT_FALSE(proc.da_nu_transmis);
    // As for any failure once connected: "Conectat", the reason naming the file, the settings.
    EXPECT_EQ(proc.emailServerMessage,
              QStringList({"Conectat",
                           "ERROR: Atasamentul \"/nonexistent/vorbalix/aviz.pdf\" nu poate fi citit: No such file or "
                           "directory"}) +
                  settingLines(m));
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(SendMailTest, LoginWithTheRightPasswordOnlyAndThePasswordIsNeverWritten)
{
    SmtpServer server({.auth = "operator:corect"});
    // The shorter timeout keeps the first send from waiting out the default timeout while the
    // server stalls.
    proc.ScSMTPClient1.setTimeoutMs(4000);  // the test server stalls after a refused login
    Mail m;
    m.port = server.port();
    m.user = "operator";
    m.password = "gresit";
    send(m);
    EXPECT_FALSE(proc.da_nu_transmis);
    EXPECT_FALSE(proc.emailServerMessage.join('\n').contains("gresit"));
    m.password = "corect";
    send(m);
    ASSERT_TRUE(proc.da_nu_transmis) << proc.emailServerMessage.join("\n").toStdString();
    // Each call replaces emailServerMessage rather than adding to it, so the refused first attempt
    // leaves no lines behind.
    EXPECT_EQ(proc.emailServerMessage, QStringList{"Conectat"});  // only the second call's lines
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0]["login"].toString(), "operator");
}

// --- TLS mode chosen by the port ---------------------------------------------

struct SecureFlagCase {
    const char* name;
    bool ssl;
    const char* serverMode;
    bool delivered;  // else refused before the login
};

TEST_F(SendMailTest, SecureFlagRequiresTlsOnEveryPortAndNeverSendsTheLoginInClear)
{
    // The flag counts for its own call only: the last case, without it,
    // still goes out on the plain port as before.
    const SecureFlagCase cases[] = {
        {"secured, server with STARTTLS", true, "starttls", true},
        {"secured, plain server", true, "plain", false},
        {"not secured, plain server", false, "plain", true},
    };
    // The CA file lets the STARTTLS case verify the test server's certificate.
    proc.ScSMTPClient1.setCaFile(SmtpServer::certificateFile());
    for (const SecureFlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpServer server({.mode = c.serverMode, .auth = "operator:corect"});
        Mail m;
        m.host = "localhost";
        m.port = server.port();
        m.ssl = c.ssl;
        m.user = "operator";
        m.password = "corect";
        send(m);
        EXPECT_EQ(proc.da_nu_transmis, c.delivered) << proc.emailServerMessage.join("\n").toStdString();
        // After every case the client's own TLS mode is still None: the secured flag acts on that
        // call only and, unlike ports 465 and 587, does not change the mode.
        EXPECT_EQ(proc.ScSMTPClient1.tlsMode(), vx::mail::TlsMode::None);
        if (c.delivered) {
            EXPECT_EQ(proc.emailServerMessage, QStringList{"Conectat"});
            ASSERT_EQ(server.messages().size(), 1);
            EXPECT_EQ(server.messages()[0]["tls"].toBool(), c.ssl);
            EXPECT_EQ(server.logins(), QStringList{"operator"});
        } else {
            EXPECT_TRUE(server.messages().isEmpty());
            EXPECT_TRUE(server.logins().isEmpty()) << "the login went out over a plain connection";
            // Refusing before the login leaves no "Conectat" line: the error plus six settings
            // with SSL "-1", and the password nowhere in the message.
            ASSERT_EQ(proc.emailServerMessage.size(), 7) << proc.emailServerMessage.join("\n").toStdString();
            EXPECT_TRUE(proc.emailServerMessage[0].startsWith("ERROR: "));
            EXPECT_EQ(proc.emailServerMessage.mid(1), settingLines(m, "-1"));
            EXPECT_FALSE(proc.msgErrSendMail.contains("corect"));
        }
    }
}

struct TlsCase {
    int port;
    vx::mail::TlsMode mode;
    const char* serverMode;
};

TEST_F(SendMailTest, Ports465And587SetTheTlsModeThatLaterCallsKeep)
{
    // Port 465 sets implicit TLS and 587 sets STARTTLS.
    const TlsCase cases[] = {{465, vx::mail::TlsMode::Implicit, "implicit"},
                             {587, vx::mail::TlsMode::Explicit, "starttls"}};
    proc.ScSMTPClient1.setCaFile(SmtpServer::certificateFile());
    // The connect timeout bounds the first send of each case, which goes to a port where nothing
    // listens.
    proc.ScSMTPClient1.setConnectTimeoutMs(3000);
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.serverMode);
        Mail m;
        m.host = "localhost";
        // The first send fails, yet it has set the client's mode; the next sends go to other
        // ports, where the mode set by that first call still holds.
        m.port = c.port;  // nothing listens there: only the mode is set
        send(m);
        EXPECT_FALSE(proc.da_nu_transmis);
        EXPECT_EQ(proc.ScSMTPClient1.tlsMode(), c.mode);

        SmtpServer tls({.mode = c.serverMode});
        m.port = tls.port();
        send(m);
        ASSERT_TRUE(proc.da_nu_transmis) << proc.emailServerMessage.join("\n").toStdString();
        EXPECT_TRUE(tls.messages().value(0)["tls"].toBool());

        SmtpServer plain;
        m.port = plain.port();
        send(m);
        // With TLS still on, a plain server must not receive the message.
        EXPECT_FALSE(proc.da_nu_transmis) << "a plain server must not get the message once TLS is on";
        EXPECT_TRUE(plain.messages().isEmpty());
    }
}

TEST_F(SendMailTest, UntrustedServerCertificateIsRefused)
{
    SmtpServer tls({.mode = "implicit"});
    // This test never sets the CA file, and each test gets a fresh fixture, so the test server's
    // certificate is not trusted: the send fails before "Conectat" with seven lines and nothing
    // delivered.
    proc.ScSMTPClient1.setTlsMode(vx::mail::TlsMode::Implicit);
    Mail m;
    m.host = "localhost";
    m.port = tls.port();
    send(m);
    EXPECT_FALSE(proc.da_nu_transmis);
    EXPECT_EQ(proc.emailServerMessage.size(), 7) << proc.emailServerMessage.join("\n").toStdString();
    EXPECT_TRUE(tls.messages().isEmpty());
}

// --- headers built from data ------------------------------------------------

struct HeaderCase {
    const char* name;
    const char* from;
    bool sent;
    const char* fromHeader;  // as the server decodes it, when sent
};

// The header lines of a raw message, unfolded.
QStringList headerLines(const QString& raw)
{
    QStringList out;
    // Only the part before the first blank line (CRLF CRLF) is read, split on CRLF; a line
    // starting with a space or tab continues the previous header and is appended to it.
    for (const QString& line : raw.left(raw.indexOf("\r\n\r\n")).split("\r\n")) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !out.isEmpty())
            out.last() += line;
        else
            out << line;
    }
    return out;
}

TEST_F(SendMailTest, NoHeaderCanBeAddedThroughTheSendersAddressOrName)
{
    // A line break outside or inside the angle address is refused as an invalid address; one in
    // the display name becomes a space and the name is quoted, as is a name holding a comma.
    const HeaderCase cases[] = {
        {"line break after the address", "Firma <op@firma.ro>\r\nX-Injected: da\r\nBcc: intrus@rau.ro", false, ""},
        {"line break inside the address", "Firma <op@firma.ro\r\nBcc: intrus@rau.ro>", false, ""},
        {"line break in the name", "Firma\r\nBcc: intrus@rau.ro <op@firma.ro>", true,
         "\"Firma Bcc: intrus@rau.ro\" <op@firma.ro>"},
        {"separators in the name", "Firma, SRL <op@firma.ro>", true, "\"Firma, SRL\" <op@firma.ro>"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpServer server;
        Mail m;
        m.port = server.port();
        m.from = c.from;
        send(m);
        EXPECT_EQ(proc.da_nu_transmis, c.sent) << proc.emailServerMessage.join("\n").toStdString();
        if (!c.sent) {
            EXPECT_TRUE(server.messages().isEmpty());
            EXPECT_TRUE(proc.emailServerMessage.value(0).startsWith("ERROR: Adresa de e-mail nu este valida"))
                << proc.emailServerMessage.join("\n").toStdString();
            // For a refused sender there is no message, so the header checks below are skipped.
            continue;
        }
        ASSERT_EQ(server.messages().size(), 1);
        const QJsonObject got = server.messages()[0];
        // The envelope sender is the bare address, whatever display name surrounds it.
        EXPECT_EQ(got["from"].toString(), "op@firma.ro");
        EXPECT_EQ(got["to"].toArray(), QJsonArray({"client@partener.ro"}));
        EXPECT_EQ(got["bcc_header"].toString(), "");
        const QStringList headers = headerLines(got["data"].toString());
        // No case may produce a Bcc or X-Injected header line, whatever the case of its letters.
        EXPECT_EQ(headers.filter(QRegularExpression("^(Bcc|X-Injected):", QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  0)
            << headers.join("\n").toStdString();
        EXPECT_TRUE(headers.contains(QString("From: ") + c.fromHeader)) << headers.join("\n").toStdString();
    }
}

// --- helpers -----------------------------------------------------------------

TEST(AddressList, SplitsOnSeparatorsOutsideQuotesAndTakesTheAngleAddress)
{
    // ';', ',' and line breaks separate entries unless they sit inside quotes, the angle address
    // replaces its display name, and text holding only separators yields an empty list.
    const struct {
        const char* text;
        QStringList addresses;
    } cases[] = {
        {"a@x.ro", {"a@x.ro"}},
        {" a@x.ro ; b@y.ro,c@z.ro\r\nd@w.ro ", {"a@x.ro", "b@y.ro", "c@z.ro", "d@w.ro"}},
        {"\"Popescu, Ion\" <ion@x.ro>; Ana <ana@y.ro>", {"ion@x.ro", "ana@y.ro"}},
        {" ; ,\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx::mail::parseAddressList(c.text), c.addresses) << c.text;
}

TEST(AddressList, AnAddressThatWouldExtendTheSmtpCommandIsRefusedBeforeConnecting)
{
    vx::mail::SmtpClient client;
    client.setHost("127.0.0.1");
    // The port is closed, so the error can only be the address check: a connection attempt would
    // fail with a different error and connected() would not matter.
    client.setPort(SmtpServer::closedPort());
    try {
        // The recipient holds a '>' followed by a parameter that would extend the RCPT command; it
        // must be refused before connecting, with connected() false.
        client.send({"op@firma.ro", "a@x.ro> NOTIFY=NEVER", "s", "b", ""});
        FAIL() << "no error";
    } catch (const vx::mail::SmtpError& e) {
        EXPECT_FALSE(e.connected());
        EXPECT_TRUE(e.message().startsWith("Adresa de e-mail nu este valida")) << e.message().toStdString();
    }
}

}  // namespace
