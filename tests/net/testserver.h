#pragma once
// Servers on 127.0.0.1 for the network tests: an HTTPS server (cpp-httplib)
// with a chosen certificate, protocol range and optional client-certificate
// requirement, and a plain socket server that answers canned bytes.
#include <atomic>
#include <httplib.h>
#include <thread>

#include <QByteArray>
#include <QString>

#include "testpki.h"

namespace vx::test {

struct TlsServerOptions {
    const TestCert* cert = nullptr;      // server certificate, signed by a test authority
    const TestCert* clientCa = nullptr;  // when set, a client certificate from this authority is required
    int minVersion = 0;                  // TLS1_2_VERSION etc.; 0: OpenSSL's default
    int maxVersion = 0;
    bool allowWeak = false;  // security level 0 (old protocol versions and ciphers)
};

// Routes every server answers:
//   /echo            any method: JSON {method, target, headers{lower-case name: value}, body, peer, peerSubject}
//   /status/<code>   that status with the body "status <code>"
//   /text?charset=X  "\xE9t\xE9" (Latin-1) declared with charset X
class TlsServer {
public:
    explicit TlsServer(const TlsServerOptions& options);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool isValid() const { return port_ > 0; }
    int port() const { return port_; }
    QString url(const QString& path = {}, const QString& host = QStringLiteral("127.0.0.1")) const;

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

// Accepts plain connections one after another; to each it sends `reply`
// after the request head (and a Content-Length body) has arrived, and then,
// as `end` says, closes, resets the connection, or keeps it open until the
// client closes it.
class RawServer {
public:
    enum class End { Close, Reset, Hold };
    explicit RawServer(QByteArray reply, End end = End::Close);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    QString url(const QString& path = QStringLiteral("/")) const;
    // Connections accepted so far.
    int connections() const { return connections_; }

private:
    void run();

    QByteArray reply_;
    End end_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace vx::test
