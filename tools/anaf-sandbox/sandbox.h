#pragma once

// A stand-in for ANAF's web services on 127.0.0.1, over TLS with a test CA of its own:
//  - the API host: the resources behind an OAuth2 bearer token (only the accepted tokens pass, others get 401);
//  - the certificate host: the same resources, reached only with a client certificate signed by the test CA;
//  - the public host: no authentication; it carries the control interface under /__control.
// Tests drive it in-process; scripts run the anaf-sandbox executable and use the HTTP control interface.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "anaf-sandbox/efactura.h"
#include "anaf-sandbox/etransport.h"
#include "anaf-sandbox/httpsserver.h"
#include "anaf-sandbox/testca.h"

namespace vx::sandbox {

enum class Listener { Api, Cert, Public };
std::string listenerName(Listener l);  // "api", "cert", "public"

struct SandboxOptions {
    std::string host = "127.0.0.1";
    int apiPort = 0;  // 0: an ephemeral port
    int certPort = 0;
    int publicPort = 0;
    // Empty: the CA lives in memory only. Otherwise ca.crt/ca.key are loaded from it (or created and saved there),
    // and server.crt/server.key are written next to them.
    std::filesystem::path certDir;
    std::set<std::string> acceptedTokens = {"demo-token"};
    std::chrono::milliseconds processingDelay{0};
};

// An answer given instead of the normal one to the next matching requests.
struct ScriptedAnswer {
    std::string listener;           // "api", "cert", "public"; empty: any
    std::string method;             // empty: any
    std::string pathPattern = "*";  // glob on the path: '*' any run of characters, '?' one character
    int count = 1;                  // how many requests it answers; 0 or less: every one until reset
    int status = 200;
    std::string reason;  // empty: the standard phrase
    std::string body;
    std::string contentType = "application/json";
    HeaderList headers;
    int delayMs = 0;
    HttpResponse::Cut cut = HttpResponse::Cut::None;  // an answer that does not arrive whole
    // The request is taken as usual (ANAF issues what it issues) and only its
    // answer is replaced: its status by `status`, its body by `body` unless
    // `keepBody`, then `trimBody` bytes are cut off the end of the body (the
    // Content-Length matches what is sent: the transfer is complete).
    bool taken = false;
    bool keepBody = false;
    int trimBody = 0;
};

struct RecordedRequest {
    std::string listener;
    std::string method, path, query;
    HeaderList headers;
    std::string body;
    std::string clientCertSerial;
    int status = 0;         // status of the answer given
    bool scripted = false;  // answered by a scripted answer

    std::string header(const std::string& name) const;  // case-insensitive, empty when absent
    bool hasHeader(const std::string& name) const;
};

bool globMatch(const std::string& pattern, const std::string& text);

class AnafSandbox {
public:
    explicit AnafSandbox(SandboxOptions options = {});
    ~AnafSandbox();
    AnafSandbox(const AnafSandbox&) = delete;
    AnafSandbox& operator=(const AnafSandbox&) = delete;

    // Opens the three listeners (background threads); throws std::runtime_error when a port cannot be bound.
    void start();
    void stop();
    bool running() const { return running_; }

    int apiPort() const;
    int certPort() const;
    int publicPort() const;
    std::string apiBaseUrl() const;  // "https://127.0.0.1:<port>"
    std::string certBaseUrl() const;
    std::string publicBaseUrl() const;

    const CertificateAuthority& ca() const { return ca_; }
    std::string caCertPem() const { return ca_.certPem(); }
    void writeCaCertificate(const std::filesystem::path& file) const;
    IssuedCertificate issueClientCertificate(const ClientCertOptions& options) const;

    // Control interface.
    void script(const ScriptedAnswer& answer);
    size_t pendingScripts() const;
    std::vector<RecordedRequest> received() const;
    void clearReceived();
    void setAcceptedTokens(const std::set<std::string>& tokens);
    std::set<std::string> acceptedTokens() const;
    void setProcessingDelay(std::chrono::milliseconds delay);
    // The sandbox's notion of "now" (upload times, dateResponse, list windows, processing delay); empty: the system
    // clock. The offset is added to whichever clock is in force.
    void setClock(std::function<std::chrono::system_clock::time_point()> clock);
    void setClockOffset(std::chrono::milliseconds offset);
    std::chrono::system_clock::time_point now() const;
    // Forgets scripts, received requests, uploads and UITs; tokens, delay and clock go back to the start options.
    void reset();

    ETransportService& eTransport() { return eTransport_; }
    EFacturaService& eFactura() { return eFactura_; }

    // The HTTP control interface (public host, /__control/...); exposed for tests.
    HttpResponse control(const HttpRequest& req);

private:
    HttpResponse handle(Listener which, const HttpRequest& req);
    HttpResponse route(Listener which, const HttpRequest& req);

    SandboxOptions options_;
    CertificateAuthority ca_;
    IssuedCertificate serverCert_;
    ETransportService eTransport_;
    EFacturaService eFactura_;
    std::unique_ptr<HttpsServer> api_, cert_, public_;
    bool running_ = false;

    mutable std::mutex mutex_;
    std::vector<ScriptedAnswer> scripts_;
    std::vector<RecordedRequest> received_;
    std::set<std::string> tokens_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    std::chrono::milliseconds clockOffset_{0};
};

}  // namespace vx::sandbox
