#pragma once
// A real SMTP server for the tests: aiosmtpd on a free port of 127.0.0.1,
// plain, implicit TLS or STARTTLS, with a throwaway certificate for localhost.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class SmtpServer {
public:
    struct Options {
        QString mode = "plain";  // plain | implicit | starttls
        QString auth;            // "user:password": login required
        QString reject;          // recipients containing this are refused
    };

    explicit SmtpServer(const Options& options);
    SmtpServer() : SmtpServer(Options{}) {}
    ~SmtpServer();

    int port() const { return port_; }

    // The accepted messages in order: from, to (array), login, tls, subject,
    // body, attachments (array of {name, data}), data (raw).
    QList<QJsonObject> messages() const;
    // The user names of the login attempts the server received, in order.
    QStringList logins() const;

    // The certificate the TLS modes present (PEM), to trust it.
    static QString certificateFile();
    // A port of 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    QTemporaryDir out_;
    std::unique_ptr<QProcess> proc_;
    int port_ = 0;
};
