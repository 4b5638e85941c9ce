#pragma once

// A small HTTP/1.1 server over TLS. cpp-httplib's server always writes the standard reason phrase of a status, and
// the sandbox must answer with any reason phrase a test asks for, so the listeners speak HTTP themselves; they keep
// to what the ANAF client needs: Content-Length and chunked request bodies, "Expect: 100-continue", keep-alive.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vx::sandbox {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: path plus query
    std::string path;     // percent-decoded path
    std::string query;    // raw query string, without '?'
    std::string version;  // "HTTP/1.1"
    HeaderList headers;   // in the order received, names as sent
    std::string body;
    std::string clientCertSerial;  // upper-case hex of the verified client certificate, empty without one

    // First header of that name (case-insensitive), empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string reason;  // empty: the standard phrase of the status
    std::string contentType;
    HeaderList headers;
    std::string body;
    int delayMs = 0;  // wait before answering (ends early when the server stops)
    // How the answer ends, for a client whose request went out but whose
    // answer does not come back whole: Body sends the head (with the whole
    // body's Content-Length) and the first half of the body, then closes;
    // Close answers nothing and closes; Reset answers nothing and resets the
    // connection.
    enum class Cut { None, Body, Close, Reset };
    Cut cut = Cut::None;

    static HttpResponse json(int status, const std::string& body);
    static HttpResponse text(int status, const std::string& body);
};

// Standard reason phrase of a status code ("Unknown" for codes it does not know).
std::string standardReason(int status);

// Percent-decodes a URL component; '+' stays as it is.
std::string percentDecode(const std::string& s);

class HttpsServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Takes a reference on ctx. The handler runs on connection threads, concurrently.
    HttpsServer(SSL_CTX* ctx, Handler handler);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Binds host:port (port 0: an ephemeral port) and starts accepting in a background thread; returns the port.
    // Throws std::runtime_error when the address cannot be bound.
    int start(const std::string& host, int port);
    // Closes the listener and every open connection, and waits for their threads.
    void stop();
    int port() const { return port_; }

    // Waits up to ms milliseconds; returns false when the server is stopping.
    bool sleepFor(int ms);

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(Connection* conn);
    // Closes the connection at once with a reset (TCP RST) instead of a close.
    void reset(Connection* conn);
    enum class Reap { Finished, All };
    void reap(Reap which);

    SSL_CTX* ctx_;
    Handler handler_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace vx::sandbox
