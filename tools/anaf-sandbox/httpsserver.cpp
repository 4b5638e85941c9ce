/*
 * A small HTTPS/1.1 server built on OpenSSL and POSIX sockets. start() binds and listens, then
 * runs acceptLoop on its own thread, which polls the listening socket and a wake pipe. Each
 * accepted socket gets a Connection with its own thread running serve(). serve() completes the TLS
 * handshake, reads requests through TlsReader and readRequest, and passes each one with the client
 * certificate serial to the handler. It writes the response while honouring its delay and cut
 * modes. stop() sets stopping_ under mutex_, wakes the accept thread and sleepers, shuts down
 * connection sockets, and joins every thread through reap().
 */
#include "anaf-sandbox/httpsserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::sandbox {

namespace {

// Limits on header bytes and body bytes per request, and the receive and send timeout set on each
// accepted socket.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;
constexpr int kIdleSeconds = 60;

bool iequals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& s)
{
    // Trims only spaces and tabs.
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string oneLine(std::string s)
{
    // Turns CR and LF into spaces so a reason or header value cannot end its header line early.
    // For example, "a\r\nX: y" becomes "a  X: y".
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

// Buffered reading from a TLS connection.
class TlsReader {
public:
    explicit TlsReader(SSL* ssl) : ssl_(ssl) {}

    // A line without its CRLF; false at end of stream or when the line grows past `limit`.
    bool readLine(std::string& line, size_t limit)
    {
        // The limit applies to buffered bytes that contain no CRLF. A complete line already in the
        // buffer is returned whatever its length.
        for (;;) {
            size_t pos = buf_.find("\r\n");
            if (pos != std::string::npos) {
                line = buf_.substr(0, pos);
                // Bytes after the CRLF stay in buf_ for the body or for the next request on a
                // kept-alive connection.
                buf_.erase(0, pos + 2);
                return true;
            }
            if (buf_.size() > limit || !fill()) return false;
        }
    }

    bool readExact(std::string& out, size_t n)
    {
        // Reads until at least n bytes are buffered. Bytes beyond n remain for the next read.
        while (buf_.size() < n)
            if (!fill()) return false;
        out.append(buf_, 0, n);
        buf_.erase(0, n);
        return true;
    }

private:
    bool fill()
    {
        char chunk[16384];
        // A result of zero or less, from a close, an error or the receive timeout on the socket,
        // ends reading.
        int n = SSL_read(ssl_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    SSL* ssl_;
    std::string buf_;
};

bool writeAll(SSL* ssl, const std::string& data)
{
    size_t off = 0;
    while (off < data.size()) {
        // Writes at most 1 MiB per call and advances by the count each call reports.
        int n = SSL_write(ssl, data.data() + off, static_cast<int>(std::min<size_t>(data.size() - off, 1 << 20)));
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Closed means the stream ended before a request began. Bad means a malformed or cut-off request,
// which serve answers with 400.
enum class ReadResult { Ok, Closed, Bad };

ReadResult readRequest(TlsReader& in, SSL* ssl, HttpRequest& req)
{
    std::string line;
    // Tolerate empty lines between requests.
    do {
        // End of stream here, before any request line, is a normal close rather than an error.
        if (!in.readLine(line, kMaxHead)) return ReadResult::Closed;
    } while (line.empty());

    size_t sp1 = line.find(' ');
    // Splits at the first and the last space. For example, "GET /a?b=1 HTTP/1.1" gives method
    // "GET", target "/a?b=1" and version "HTTP/1.1".
    size_t sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return ReadResult::Bad;
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    req.version = line.substr(sp2 + 1);
    if (req.version.rfind("HTTP/1.", 0) != 0 || req.target.empty()) return ReadResult::Bad;
    size_t q = req.target.find('?');
    // Only the path is percent-decoded; the query keeps its raw text.
    req.path = percentDecode(req.target.substr(0, q));
    req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);

    // Header bytes are counted without their CRLFs, starting with the request line, against
    // kMaxHead.
    size_t headBytes = line.size();
    for (;;) {
        if (!in.readLine(line, kMaxHead)) return ReadResult::Bad;
        if (line.empty()) break;
        headBytes += line.size();
        if (headBytes > kMaxHead) return ReadResult::Bad;
        size_t colon = line.find(':');
        if (colon == std::string::npos) return ReadResult::Bad;
        // Duplicate headers are all kept in order, and header() returns the first one.
        req.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }

    // Sends the interim response before the body is read. The result of the write is ignored.
    if (iequals(req.header("Expect"), "100-continue") && req.version == "HTTP/1.1")
        writeAll(ssl, "HTTP/1.1 100 Continue\r\n\r\n");

    // Transfer-Encoding takes precedence over Content-Length, and only exactly "chunked" is
    // accepted.
    std::string te = req.header("Transfer-Encoding");
    if (!te.empty()) {
        if (!iequals(te, "chunked")) return ReadResult::Bad;
        for (;;) {
            if (!in.readLine(line, 1024)) return ReadResult::Bad;
            size_t n = 0;
            try {
                // The chunk size is hex, with any ";" extension dropped. For example, "1a;x=y"
                // gives 26.
                n = std::stoul(line.substr(0, line.find(';')), nullptr, 16);
            } catch (...) {
                return ReadResult::Bad;
            }
            if (n == 0) break;
            // Each chunk's data must be followed by an empty line, checked with a 2-byte limit.
            // The running body size is checked against kMaxBody before reading.
            if (req.body.size() + n > kMaxBody || !in.readExact(req.body, n) || !in.readLine(line, 2) || !line.empty())
                return ReadResult::Bad;
        }
        // Trailer lines are read and discarded until the empty line.
        do {  // trailers
            if (!in.readLine(line, kMaxHead)) return ReadResult::Bad;
        } while (!line.empty());
    } else if (req.hasHeader("Content-Length")) {
        size_t n = 0;
        try {
            // stoul skips leading blanks and stops at trailing junk, so "12abc" reads as 12. "-1"
            // wraps to a huge value, which the kMaxBody check refuses.
            n = std::stoul(req.header("Content-Length"));
        } catch (...) {
            return ReadResult::Bad;
        }
        if (n > kMaxBody || !in.readExact(req.body, n)) return ReadResult::Bad;
    }
    return ReadResult::Ok;
}

std::string peerSerial(SSL* ssl)
{
    X509* peer = SSL_get0_peer_certificate(ssl);
    // Returns empty both when there is no client certificate and when its verification failed.
    if (!peer || SSL_get_verify_result(ssl) != X509_V_OK) return {};
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(peer), nullptr);
    char* hex = BN_bn2hex(bn);
    std::string out = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    return out;
}

enum class Persist { Close, KeepAlive };

std::string renderResponse(const HttpResponse& res, Persist persist)
{
    // A reason set by the handler replaces the standard one. Either way it passes through oneLine.
    std::string reason = oneLine(res.reason.empty() ? standardReason(res.status) : res.reason);
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason + "\r\n";
    if (!res.contentType.empty()) out += "Content-Type: " + oneLine(res.contentType) + "\r\n";
    for (const auto& [k, v] : res.headers) out += oneLine(k) + ": " + oneLine(v) + "\r\n";
    // Content-Length always comes from the body. Headers the handler added are written as well,
    // even when they repeat these.
    out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += persist == Persist::KeepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += res.body;
    return out;
}

}  // namespace

// Names compare case-insensitively. The first match wins, and a missing header gives "".
std::string HttpRequest::header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

// Tells an absent header apart from one whose value is empty.
bool HttpRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

HttpResponse HttpResponse::json(int status, const std::string& body)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = body;
    return r;
}

HttpResponse HttpResponse::text(int status, const std::string& body)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = body;
    return r;
}

std::string standardReason(int status)
{
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Unknown";
    }
}

std::string percentDecode(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // Converts only a "%" followed by two hex digits. "a%2" at the end, or "%zz", stays
            // literal.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

HttpsServer::HttpsServer(SSL_CTX* ctx, Handler handler) : ctx_(ctx), handler_(std::move(handler))
{
    // Takes its own reference on the context, which the destructor releases.
    SSL_CTX_up_ref(ctx_);
}

HttpsServer::~HttpsServer()
{
    stop();
    SSL_CTX_free(ctx_);
}

int HttpsServer::start(const std::string& host, int port)
{
    // A second start() without a stop() throws.
    if (listenFd_ >= 0) throw std::runtime_error("server already started");
    // A client that drops the connection must not kill the process with SIGPIPE.
    struct sigaction old {};
    // Replaces only the default action, leaving any handler the process already installed.
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res)
        throw std::runtime_error("cannot resolve " + host);
    int fd = -1;
    std::string err;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Uses the first address that both binds and listens. The last error is kept for the
        // message below.
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 64) == 0) break;
        err = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    if (fd < 0) throw std::runtime_error("cannot listen on " + host + ":" + service + ": " + err);

    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Reads back the bound port, which the kernel chose when port was 0.
    port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    // acceptLoop polls the read end of this pipe, and stop() writes a byte to its write end.
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot create pipe");
    }
    listenFd_ = fd;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the lock so that a server started again after stop() accepts connections.
        stopping_ = false;
    }
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return port_;
}

void HttpsServer::stop()
{
    // Does nothing when the server is not running, so the destructor may call it after an explicit
    // stop().
    if (listenFd_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    char c = 1;
    // The byte wakes poll in acceptLoop, which then returns. Joining it before closing listenFd_
    // means no connection is added while the rest are torn down.
    [[maybe_unused]] ssize_t w = ::write(wakePipe_[1], &c, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listenFd_);
    listenFd_ = -1;
    {
        std::lock_guard lock(mutex_);
        // shutdown wakes serve threads blocked in SSL_read or SSL_write. The descriptors stay open
        // until reap closes them.
        for (auto& conn : connections_)
            if (conn->fd >= 0) ::shutdown(conn->fd, SHUT_RDWR);
    }
    reap(Reap::All);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    // Marks the pipe as closed so that a later start() creates a fresh one.
    wakePipe_[0] = wakePipe_[1] = -1;
}

bool HttpsServer::sleepFor(int ms)
{
    std::unique_lock lock(mutex_);
    // Returns true when the full delay passed. It returns false as soon as stop() sets stopping_,
    // and serve then drops the connection without answering.
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void HttpsServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The one-second timeout lets finished connections be reaped even when no client connects.
        int n = ::poll(fds, 2, 1000);
        if (n < 0 && errno != EINTR) return;
        // Any event on the wake pipe ends the loop.
        if (fds[1].revents) return;
        reap(Reap::Finished);
        if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        timeval tv{kIdleSeconds, 0};
        // A peer idle for kIdleSeconds makes SSL_read or SSL_write fail, which ends its
        // connection.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(mutex_);
        // A socket accepted while stopping is closed rather than served.
        if (stopping_) {
            ::close(fd);
            return;
        }
        auto conn = std::make_unique<Connection>();
        conn->fd = fd;
        Connection* raw = conn.get();
        connections_.push_back(std::move(conn));
        // The thread starts after the Connection is in the list, and gets a raw pointer that stays
        // valid until reap removes the Connection and joins the thread.
        raw->thread = std::thread([this, raw] { serve(raw); });
    }
}

void HttpsServer::reap(Reap which)
{
    // Connections are removed under the lock but joined outside it, because a serve thread needs
    // mutex_ in reset() and in its stopping_ check to finish.
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (which == Reap::All || (*it)->done) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& conn : finished) {
        if (conn->thread.joinable()) conn->thread.join();
        // A reset connection already has fd -1, so its socket is not closed a second time.
        if (conn->fd >= 0) ::close(conn->fd);
    }
}

void HttpsServer::reset(Connection* conn)
{
    // SO_LINGER with a zero timeout makes close() send a TCP reset instead of a normal close.
    const linger abort{1, 0};
    setsockopt(conn->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    // The descriptor is closed and cleared under mutex_, so stop() does not call shutdown on a
    // descriptor that is already closed.
    std::lock_guard lock(mutex_);
    ::close(conn->fd);
    conn->fd = -1;
}

void HttpsServer::serve(Connection* conn)
{
    SSL* ssl = SSL_new(ctx_);
    bool wasReset = false;
    // A failed handshake skips directly to freeing the SSL object.
    if (ssl && SSL_set_fd(ssl, conn->fd) == 1 && SSL_accept(ssl) == 1) {
        std::string serial = peerSerial(ssl);
        TlsReader in(ssl);
        for (;;) {
            HttpRequest req;
            ReadResult r = readRequest(in, ssl, req);
            if (r == ReadResult::Closed) break;
            if (r == ReadResult::Bad) {
                writeAll(ssl, renderResponse(HttpResponse::text(400, "Bad Request"), Persist::Close));
                break;
            }
            req.clientCertSerial = serial;
            HttpResponse res;
            try {
                res = handler_(req);
            } catch (const std::exception& e) {
                res = HttpResponse::text(500, e.what());
            }
            // The delay comes before any cut or write.
            if (res.delayMs > 0 && !sleepFor(res.delayMs)) break;
            if (res.cut == HttpResponse::Cut::Reset) {
                wasReset = true;
                break;
            }
            if (res.cut == HttpResponse::Cut::Close)
                break;
            if (res.cut == HttpResponse::Cut::Body) {
                std::string out = renderResponse(res, Persist::Close);
                // Cuts off the second half of the body, rounding the dropped part up. For example,
                // a 5-byte body keeps 2 bytes while Content-Length still says 5.
                out.resize(out.size() - (res.body.size() - res.body.size() / 2));
                writeAll(ssl, out);
                break;
            }
            std::string conn_hdr = req.header("Connection");
            // An HTTP/1.1 connection stays open unless the client sends close. HTTP/1.0 stays open
            // only with keep-alive.
            bool keepAlive = req.version == "HTTP/1.1" ? !iequals(conn_hdr, "close") : iequals(conn_hdr, "keep-alive");
            {
                std::lock_guard lock(mutex_);
                if (stopping_) keepAlive = false;
            }
            // A failed write or a closing response ends the connection.
            if (!writeAll(ssl, renderResponse(res, keepAlive ? Persist::KeepAlive : Persist::Close)) || !keepAlive)
                break;
        }
        if (wasReset)
            reset(conn);  // no close_notify: the peer meets a reset
        else
            SSL_shutdown(ssl);
    }
    // Clears this thread's OpenSSL error queue so errors from this connection are not left behind.
    ERR_clear_error();
    SSL_free(ssl);
    // Marks the connection for the next reap(Reap::Finished), which joins this thread and closes
    // its descriptor.
    conn->done = true;
}

}  // namespace vx::sandbox
