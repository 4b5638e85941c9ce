/*
 * Starts a Python SMTP server per test and reads back what it accepted. The constructor builds the
 * script's arguments from Options, adding the shared certificate only for the TLS modes, and
 * blocks until the script prints a READY line with its port. Accepted messages and login names
 * arrive as files in a temporary folder that messages() and logins() read. openssl makes the
 * certificate once per process, on first use.
 */
#include "smtp_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace {

struct Certificate {
    QTemporaryDir dir;
    QString cert;
    QString key;
    Certificate()
    {
        cert = dir.filePath("cert.pem");
        key = dir.filePath("key.pem");
        QProcess p;
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                            "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        // Failure throws; since the static was never initialized, the next use tries again.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate");
    }
};

const Certificate& certificate()
{
    static Certificate c;
    return c;
}

}  // namespace

SmtpServer::SmtpServer(const Options& o) : proc_(std::make_unique<QProcess>())
{
    QStringList args{VX_SMTP_SERVER_PY, "--mode", o.mode, "--outdir", out_.path()};
    if (o.mode != "plain")
        args << "--cert" << certificate().cert << "--key" << certificate().key;
    if (!o.auth.isEmpty())
        args << "--auth" << o.auth;
    if (!o.reject.isEmpty())
        args << "--reject" << o.reject;
    proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_->start("/usr/bin/python3", args);
    QByteArray line;
    // Collects output until a whole line arrives, giving up after 15 s of silence. For example,
    // "READY 40123\n" yields port 40123 below.
    while (!line.endsWith('\n') && proc_->waitForReadyRead(15000))
        line += proc_->readAll();
    if (!line.startsWith("READY "))
        throw std::runtime_error("the test SMTP server did not start: " + line.toStdString());
    port_ = line.mid(6).trimmed().toInt();
}

SmtpServer::~SmtpServer()
{
    // Closes the script's input and gives it 5 s to exit on its own; only then is it killed.
    proc_->closeWriteChannel();
    if (!proc_->waitForFinished(5000)) {
        proc_->kill();
        proc_->waitForFinished(2000);
    }
}

QList<QJsonObject> SmtpServer::messages() const
{
    QList<QJsonObject> out;
    // Reads 1.json, 2.json and so on, stopping at the first number with no file.
    for (int i = 1;; ++i) {
        QFile f(QDir(out_.path()).filePath(QString::number(i) + ".json"));
        if (!f.open(QIODevice::ReadOnly))
            break;
        out << QJsonDocument::fromJson(f.readAll()).object();
    }
    return out;
}

QStringList SmtpServer::logins() const
{
    QFile f(QDir(out_.path()).filePath("logins.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString SmtpServer::certificateFile() { return certificate().cert; }

int SmtpServer::closedPort()
{
    // Binding port 0 lets the kernel pick a free port; closing the socket leaves that port with
    // nothing listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
