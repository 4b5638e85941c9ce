#include "testserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/certstore.h"

namespace vx::test {
namespace {

// Lower-cases byte by byte, and the unsigned char cast keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void echo(const httplib::Request& req, httplib::Response& res)
{
    nlohmann::json j;
    j["method"] = req.method;
    j["target"] = req.target;
    j["body"] = req.body;
    nlohmann::json headers = nlohmann::json::object();
    // Header names are lower-cased so tests can look them up whatever the client's spelling. A
    // repeated header keeps only its last value.
    for (const auto& [name, value] : req.headers) headers[lower(name)] = value;
    j["headers"] = headers;
    j["peer"] = "";
    j["peerSubject"] = "";
    if (req.ssl) {
        // The get1 call adds a reference, which X509_free releases below. When the client sent no
        // certificate, both peer fields stay empty.
        if (X509* peer = SSL_get1_peer_certificate(req.ssl)) {
            j["peer"] = vx::net::CertificateStore::serialText(X509_get0_serialNumber(peer)).toStdString();
            char buf[512] = {};
            X509_NAME_oneline(X509_get_subject_name(peer), buf, sizeof buf);
            j["peerSubject"] = buf;
            X509_free(peer);
        }
    }
    res.set_content(j.dump(), "application/json");
}

}  // namespace

TlsServer::TlsServer(const TlsServerOptions& o)
    : server_([o](SSL_CTX& ctx) {
          if (!o.cert || SSL_CTX_use_certificate(&ctx, o.cert->x509()) != 1 ||
              SSL_CTX_use_PrivateKey(&ctx, o.cert->key()) != 1)
              return false;
          // Security level 0 in both the context and the cipher string lets old protocol versions
          // and weak ciphers be negotiated.
          if (o.allowWeak) {
              SSL_CTX_set_security_level(&ctx, 0);
              SSL_CTX_set_cipher_list(&ctx, "DEFAULT:@SECLEVEL=0");
          }
          if (o.minVersion) SSL_CTX_set_min_proto_version(&ctx, o.minVersion);
          if (o.maxVersion) SSL_CTX_set_max_proto_version(&ctx, o.maxVersion);
          // The authority goes into the verification store and into the list of acceptable
          // authorities sent to clients. The handshake then fails if the client sends no
          // certificate.
          if (o.clientCa) {
              X509_STORE_add_cert(SSL_CTX_get_cert_store(&ctx), o.clientCa->x509());
              SSL_CTX_add_client_CA(&ctx, o.clientCa->x509());
              SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
          }
          return true;
      })
{
    // An invalid server keeps port_ at 0 and starts no thread, so isValid() reports false.
    if (!server_.is_valid()) return;
    const char* anyMethod = "/echo";
    server_.Get(anyMethod, echo);
    server_.Post(anyMethod, echo);
    server_.Put(anyMethod, echo);
    server_.Patch(anyMethod, echo);
    server_.Delete(anyMethod, echo);
    auto status = [](const httplib::Request& req, httplib::Response& res) {
        // The route's digit group gives the status, e.g. /status/404 answers 404 with the body
        // "status 404".
        const int code = std::stoi(req.matches[1]);
        res.status = code;
        res.set_content("status " + std::to_string(code), "text/plain");
    };
    server_.Get(R"(/status/(\d+))", status);
    server_.Post(R"(/status/(\d+))", status);
    server_.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
        const std::string charset = req.get_param_value("charset");
        res.set_content("\xE9t\xE9", charset.empty() ? "text/plain" : "text/plain; charset=" + charset);
    });
    // The socket listens once bound; connections wait in its backlog until
    // the thread starts accepting.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // bind_to_any_port returns a negative value on failure, and then no thread starts.
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
}

TlsServer::~TlsServer()
{
    if (thread_.joinable()) {
        while (!server_.is_running()) std::this_thread::yield();
        server_.stop();
        thread_.join();
    }
}

QString TlsServer::url(const QString& path, const QString& host) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(port_).arg(path);
}

RawServer::RawServer(QByteArray reply, End end) : reply_(std::move(reply)), end_(end)
{
    // Binding port 0 on loopback lets the kernel pick a free port, which getsockname then reads
    // back. Any failed step leaves port_ at 0 and starts no thread.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

RawServer::~RawServer()
{
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);  // wakes accept()
        ::close(listenFd_);
    }
    // The shutdown above makes the blocked accept() return an error, so run() exits and this join
    // can finish.
    if (thread_.joinable()) thread_.join();
}

QString RawServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void RawServer::run()
{
    for (;;) {
        // Connections are served strictly one after another, so a held connection delays later
        // clients, who wait in the backlog.
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        // Counted on accept, before any request bytes arrive.
        ++connections_;
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        size_t need = 0;
        for (;;) {
            // Once the blank line that ends the head appears, the target length becomes head plus
            // separator plus Content-Length. For example, a 40-byte head with "content-length: 5"
            // gives 40 + 4 + 5 = 49. Offset 15 skips the field name, and stoul skips the space and
            // stops at the line end.
            if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = lower(in.substr(0, headEnd));
                const size_t cl = head.find("content-length:");
                need = headEnd + 4 + (cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 15)));
            }
            if (headEnd != std::string::npos && in.size() >= need) break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // A closed or failed read also ends the wait, and the reply is still sent.
            if (n <= 0) break;
            in.append(buf, size_t(n));
        }
        ::send(fd, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
        if (end_ == End::Reset) {
            const linger abort{1, 0};  // closing sends a reset
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(fd);
            continue;
        }
        // Close half-closes the write side so the client sees the end of the reply. Both Close and
        // Hold then read until the client closes its side.
        if (end_ == End::Close) ::shutdown(fd, SHUT_WR);
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    }
}

}  // namespace vx::test
