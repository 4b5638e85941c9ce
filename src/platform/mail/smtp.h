#pragma once
// SMTP client on libcurl.
//
// The client keeps its settings from one message to the next. The TLS mode is
// one of: none (plain text throughout), implicit (TLS from the first byte,
// "smtps://") and explicit (plain greeting, then STARTTLS, which the server
// must accept). With TLS the server certificate and host name are verified
// against the system CA store plus an optional extra CA file.
//
// Login happens when a user name or a password is set and the server offers
// authentication; the password is never written to any message.
#include <QString>
#include <QStringList>

#include "platform/core/error.h"

namespace vx::mail {

enum class TlsMode { None, Implicit, Explicit };

enum class AuthType { Default };

struct MailMessage {
    QString from;         // sender address, "Name <a@b>" or "a@b"
    QString destination;  // recipients: addresses separated by ',', ';' or line breaks
    QString subject;
    QString body;         // plain text, any line breaks
    QString attachment;   // path of a file to attach; empty: none
};

// A failed exchange. connected() tells whether the session with the server
// had been established (greeting, TLS and login passed) before it failed.
class SmtpError : public vx::Error {
public:
    enum class Session { NotOpened, Opened };
    SmtpError(const QString& message, Session session) : vx::Error(message), session_(session) {}
    bool connected() const { return session_ == Session::Opened; }

private:
    Session session_;
};

// The addresses of an address-list text, in order: "Name <a@b>" gives "a@b".
QStringList parseAddressList(const QString& list);

// A header value as sent: line breaks folded to blanks, non-ASCII text as one
// or more RFC 2047 UTF-8 encoded words.
QByteArray encodeHeaderText(const QString& text);

class SmtpClient {
public:
    SmtpClient() = default;

    QString host() const { return host_; }
    void setHost(const QString& h) { host_ = h; }
    int port() const { return port_; }
    void setPort(int p) { port_ = p; }
    TlsMode tlsMode() const { return tls_; }
    void setTlsMode(TlsMode m) { tls_ = m; }
    AuthType authType() const { return auth_; }
    void setAuthType(AuthType a) { auth_ = a; }
    QString userName() const { return user_; }
    void setUserName(const QString& u) { user_ = u; }
    void setPassword(const QString& p) { password_ = p; }
    // Never plain text: without a TLS mode of its own the exchange switches
    // to TLS with STARTTLS (required), so no login or message goes out
    // unencrypted.
    bool requireTls() const { return requireTls_; }
    void setRequireTls(bool on) { requireTls_ = on; }
    // The mode the next exchange uses: tlsMode(), or explicit TLS when TLS is
    // required and no mode is set.
    TlsMode effectiveTlsMode() const;
    bool utf8() const { return utf8_; }
    void setUtf8(bool on) { utf8_ = on; }

    // Extra trusted CA bundle (PEM); empty: only the system store.
    QString caFile() const { return caFile_; }
    void setCaFile(const QString& path) { caFile_ = path; }

    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Each message uses its own connection, closed after it.
    bool connected() const { return false; }
    void disconnect() {}

    // Connects, logs in, sends the message and disconnects. Throws SmtpError
    // on any failure; nothing is sent when a check of the message fails.
    void send(const MailMessage& message);

    // "smtp://host:port" or, with implicit TLS, "smtps://host:port".
    QString url() const;

private:
    QString host_;
    int port_ = 25;
    TlsMode tls_ = TlsMode::None;
    AuthType auth_ = AuthType::Default;
    QString user_;
    QString password_;
    bool requireTls_ = false;
    bool utf8_ = false;
    QString caFile_;
    int connectTimeoutMs_ = 20000;
    int timeoutMs_ = 120000;
};

}  // namespace vx::mail
