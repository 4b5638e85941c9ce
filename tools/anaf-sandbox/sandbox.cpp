/*
 * Runs three HTTPS listeners that share one server certificate issued by the sandbox's CA, and
 * sends each request through handle. handle first looks for a scripted answer, then falls back to
 * route. route checks the bearer token on the API listener, then tries the hello resource, the
 * e-Transport service, the e-Factura service and finally a 404. On the public listener, paths
 * under /__control go to control instead, which parses a JSON body and calls the same public
 * methods tests use in-process. mutex_ guards the scripts, recorded requests, tokens and clock,
 * and is never held while a service or a clock function runs.
 */
#include "anaf-sandbox/sandbox.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <stdexcept>

#include "anaf-sandbox/anafdate.h"

namespace vx::sandbox {

using json = nlohmann::ordered_json;

namespace {

// An ASCII case-insensitive comparison for header names and the auth scheme: the lengths must
// agree first, and each char is cast to unsigned char so tolower never sees a negative value.
bool iequals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Picks whether the TLS context demands a client certificate (cert listener) or asks for none (api
// and public listeners).
enum class ClientCert { NotAsked, Required };

// Builds a TLS 1.2+ server context from the issued certificate and key; on any load failure the
// context is freed and OpenSSL's error queue cleared so later calls do not see stale errors.
SSL_CTX* serverContext(const IssuedCertificate& server, const CertificateAuthority& ca, ClientCert clientCert)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) throw std::runtime_error("cannot create TLS context");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate(ctx, server.cert()) != 1 || SSL_CTX_use_PrivateKey(ctx, server.key()) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        ERR_clear_error();
        throw std::runtime_error("cannot load the server certificate");
    }
    // A session id context is set because OpenSSL refuses to resume sessions on a context that
    // verifies peers without one; sizeof - 1 leaves out the terminating NUL.
    static const unsigned char sessionContext[] = "vx-anaf-sandbox";
    SSL_CTX_set_session_id_context(ctx, sessionContext, sizeof sessionContext - 1);
    if (clientCert == ClientCert::Required) {
        // The test CA becomes the only trust anchor for client certificates, and its subject is
        // advertised so clients know which certificate to send; the name stack passes to the
        // context.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca.cert());
        STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
        sk_X509_NAME_push(names, X509_NAME_dup(X509_get_subject_name(ca.cert())));
        SSL_CTX_set_client_CA_list(ctx, names);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        SSL_CTX_set_verify_depth(ctx, 4);
    }
    return ctx;
}

// The error body shape used for 401 answers: status, error, message and path.
json errorJson(int status, const std::string& error, const std::string& message, const std::string& path)
{
    return json{{"status", status}, {"error", error}, {"message", message}, {"path", path}};
}

// ANAF's answer to a path that names no resource.
HttpResponse notFound(std::chrono::system_clock::time_point now, const std::string& path)
{
    return HttpResponse::json(
        404, json{{"timestamp", utcTimestamp(now)}, {"status", 404}, {"error", "Not Found"}, {"path", path}}.dump());
}

// Whitespace is dropped before decoding, and a length that is not a multiple of 4 is rejected.
// EVP_DecodeBlock counts padding as decoded zero bytes, so those are cut off: "QQ==" gives n = 3,
// pad = 2, and a result of one byte. Empty input yields an empty string.
std::string base64Decode(const std::string& in)
{
    std::string clean;
    for (char c : in)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.size() % 4 != 0) throw std::invalid_argument("bodyBase64 is not valid base64");
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) throw std::invalid_argument("bodyBase64 is not valid base64");
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') pad = clean.size() >= 2 && clean[clean.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// Turns one control-interface JSON object into a ScriptedAnswer; absent keys take the struct's
// defaults. A wrong JSON type (for example a non-string header value) throws from nlohmann, which
// control turns into a 400.
ScriptedAnswer scriptFromJson(const json& j)
{
    if (!j.is_object()) throw std::invalid_argument("a scripted answer must be a JSON object");
    ScriptedAnswer a;
    a.listener = j.value("listener", "");
    if (!a.listener.empty() && a.listener != "api" && a.listener != "cert" && a.listener != "public")
        throw std::invalid_argument("listener must be api, cert or public");
    a.method = j.value("method", "");
    a.pathPattern = j.value("path", "*");
    a.count = j.value("count", 1);
    a.status = j.value("status", 200);
    if (a.status < 100 || a.status > 999) throw std::invalid_argument("status must be a three-digit HTTP status");
    a.reason = j.value("reason", "");
    // bodyBase64 wins over body when both are present, so binary bodies can be scripted.
    a.body = j.contains("bodyBase64") ? base64Decode(j.at("bodyBase64").get<std::string>()) : j.value("body", "");
    a.contentType = j.value("contentType", "application/json");
    a.delayMs = j.value("delayMs", 0);
    const std::string cut = j.value("cut", "");
    if (cut == "body")
        a.cut = HttpResponse::Cut::Body;
    else if (cut == "close")
        a.cut = HttpResponse::Cut::Close;
    else if (cut == "reset")
        a.cut = HttpResponse::Cut::Reset;
    else if (!cut.empty())
        throw std::invalid_argument("cut must be body, close or reset");
    a.taken = j.value("taken", false);
    // A taken answer that names no body keeps the real answer's body: {"taken":true,"status":500}
    // sends the normal body with status 500.
    a.keepBody = a.taken && !j.contains("body") && !j.contains("bodyBase64");
    a.trimBody = j.value("trimBody", 0);
    if (a.trimBody < 0) throw std::invalid_argument("trimBody must not be negative");
    if (j.contains("headers")) {
        for (const auto& [k, v] : j.at("headers").items()) a.headers.emplace_back(k, v.get<std::string>());
    }
    return a;
}

// {"index"?, "stare"?, "errors"?: [..], "refusal"?: "rights"|"index"|"limit", "count"?}
ScriptedState scriptedStateFromJson(const json& j)
{
    if (!j.is_object()) throw std::invalid_argument("a scripted state must be a JSON object");
    ScriptedState s;
    const std::string refusal = j.value("refusal", "");
    if (refusal == "rights")
        s = ScriptedState::noRights();
    else if (refusal == "index")
        s = ScriptedState::notYourIndex(j.value("index", ""));
    else if (refusal == "limit")
        s = ScriptedState::dailyLimit();
    else if (!refusal.empty())
        throw std::invalid_argument("refusal must be rights, index or limit");
    s.stare = j.value("stare", s.stare);
    if (j.contains("errors")) s.errors = j.at("errors").get<std::vector<std::string>>();
    s.count = j.value("count", 0);
    if (s.stare.empty() && s.errors.empty()) throw std::invalid_argument("a scripted state needs stare or errors");
    return s;
}

// Headers become a JSON object keyed by name, so when a name repeats, only the last value is kept.
json requestJson(const RecordedRequest& r)
{
    json headers = json::object();
    for (const auto& [k, v] : r.headers) headers[k] = v;
    return json{{"listener", r.listener},
                {"method", r.method},
                {"path", r.path},
                {"query", r.query},
                {"headers", headers},
                {"body", r.body},
                {"clientCertSerial", r.clientCertSerial},
                {"status", r.status},
                {"scripted", r.scripted}};
}

}  // namespace

std::string listenerName(Listener l)
{
    switch (l) {
        case Listener::Api:
            return "api";
        case Listener::Cert:
            return "cert";
        case Listener::Public:
            return "public";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// A glob match that remembers only the latest '*' and, on a mismatch, retries with that star
// swallowing one more character. For "/a*c" on "/abc", the star first takes nothing, 'c' fails
// against 'b', then the star takes "b" and 'c' matches. Trailing stars match the empty rest, so
// "*" matches "".
bool globMatch(const std::string& pattern, const std::string& text)
{
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Returns the first header whose name matches case-insensitively.
std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// The CA lives in memory when certDir is empty, otherwise it is loaded or created there. Both
// services read time through now(), so setClock and setClockOffset reach them. e-Factura gets a
// callback that adds each token it issues to the accepted set under the mutex.
AnafSandbox::AnafSandbox(SandboxOptions options)
    : options_(std::move(options)),
      ca_(options_.certDir.empty() ? CertificateAuthority::generate()
                                   : CertificateAuthority::loadOrCreate(options_.certDir)),
      eTransport_([this] { return now(); }),
      eFactura_(
          [this](const std::string& token) {
              std::lock_guard lock(mutex_);
              tokens_.insert(token);
          },
          [this] { return now(); }),
      tokens_(options_.acceptedTokens)
{
    std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
    if (std::find(hosts.begin(), hosts.end(), options_.host) == hosts.end() && options_.host != "0.0.0.0" &&
        !options_.host.empty())
        hosts.push_back(options_.host);
    serverCert_ = ca_.issueServer(hosts);
    if (!options_.certDir.empty())
        serverCert_.writePem(options_.certDir / "server.crt", options_.certDir / "server.key");
    eTransport_.setProcessingDelay(options_.processingDelay);
}

AnafSandbox::~AnafSandbox() { stop(); }

// Does nothing when already running. The api and public listeners share the plain context; only
// the cert listener demands client certificates.
void AnafSandbox::start()
{
    if (running_) return;
    SSL_CTX* plain = serverContext(serverCert_, ca_, ClientCert::NotAsked);
    SSL_CTX* withClientCert = nullptr;
    try {
        withClientCert = serverContext(serverCert_, ca_, ClientCert::Required);
        api_ = std::make_unique<HttpsServer>(plain, [this](const HttpRequest& r) { return handle(Listener::Api, r); });
        cert_ = std::make_unique<HttpsServer>(withClientCert,
                                              [this](const HttpRequest& r) { return handle(Listener::Cert, r); });
        public_ =
            std::make_unique<HttpsServer>(plain, [this](const HttpRequest& r) { return handle(Listener::Public, r); });
        api_->start(options_.host, options_.apiPort);
        cert_->start(options_.host, options_.certPort);
        public_->start(options_.host, options_.publicPort);
    } catch (...) {
        SSL_CTX_free(plain);
        SSL_CTX_free(withClientCert);
        api_.reset();
        cert_.reset();
        public_.reset();
        throw;
    }
    SSL_CTX_free(plain);  // the servers hold their own references
    SSL_CTX_free(withClientCert);
    running_ = true;
}

// Stops whichever listeners exist and keeps their objects, so the port getters still answer after
// stop; a later start replaces them.
void AnafSandbox::stop()
{
    if (api_) api_->stop();
    if (cert_) cert_->stop();
    if (public_) public_->stop();
    running_ = false;
}

// Each port reads 0 until start has created that listener.
int AnafSandbox::apiPort() const { return api_ ? api_->port() : 0; }

int AnafSandbox::certPort() const { return cert_ ? cert_->port() : 0; }

int AnafSandbox::publicPort() const { return public_ ? public_->port() : 0; }

static std::string baseUrl(const std::string& host, int port)
{
    std::string h = host.empty() || host == "0.0.0.0" ? "127.0.0.1" : host;
    return "https://" + h + ":" + std::to_string(port);
}

std::string AnafSandbox::apiBaseUrl() const { return baseUrl(options_.host, apiPort()); }

std::string AnafSandbox::certBaseUrl() const { return baseUrl(options_.host, certPort()); }

std::string AnafSandbox::publicBaseUrl() const { return baseUrl(options_.host, publicPort()); }

void AnafSandbox::writeCaCertificate(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ca_.certPem();
    // The stream state is checked after writing, which also catches a file that could not be
    // opened.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

IssuedCertificate AnafSandbox::issueClientCertificate(const ClientCertOptions& options) const
{
    return ca_.issueClient(options);
}

void AnafSandbox::script(const ScriptedAnswer& answer)
{
    std::lock_guard lock(mutex_);
    scripts_.push_back(answer);
}

size_t AnafSandbox::pendingScripts() const
{
    std::lock_guard lock(mutex_);
    return scripts_.size();
}

std::vector<RecordedRequest> AnafSandbox::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void AnafSandbox::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

void AnafSandbox::setAcceptedTokens(const std::set<std::string>& tokens)
{
    std::lock_guard lock(mutex_);
    tokens_ = tokens;
}

std::set<std::string> AnafSandbox::acceptedTokens() const
{
    std::lock_guard lock(mutex_);
    return tokens_;
}

void AnafSandbox::setProcessingDelay(std::chrono::milliseconds delay) { eTransport_.setProcessingDelay(delay); }

void AnafSandbox::setClock(std::function<std::chrono::system_clock::time_point()> clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void AnafSandbox::setClockOffset(std::chrono::milliseconds offset)
{
    std::lock_guard lock(mutex_);
    clockOffset_ = offset;
}

// The clock and offset are copied under the lock and the clock is called after the lock is
// released, so a clock function that calls back into the sandbox cannot deadlock on the
// non-recursive mutex.
std::chrono::system_clock::time_point AnafSandbox::now() const
{
    std::function<std::chrono::system_clock::time_point()> clock;
    std::chrono::milliseconds offset;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
        offset = clockOffset_;
    }
    return (clock ? clock() : std::chrono::system_clock::now()) + offset;
}

// Shared state is cleared under the lock; the services are reset after it is released, and the
// processing delay goes back to the start option.
void AnafSandbox::reset()
{
    {
        std::lock_guard lock(mutex_);
        scripts_.clear();
        received_.clear();
        tokens_ = options_.acceptedTokens;
        clock_ = nullptr;
        clockOffset_ = std::chrono::milliseconds(0);
    }
    eTransport_.reset();
    eTransport_.setProcessingDelay(options_.processingDelay);
    eFactura_.reset();
}

// Control requests are answered before recording, so they never show up in received(). The exact
// match plus the "/__control/" prefix keeps a path like "/__controlx" out of the control
// interface.
HttpResponse AnafSandbox::handle(Listener which, const HttpRequest& req)
{
    if (which == Listener::Public && (req.path == "/__control" || req.path.rfind("/__control/", 0) == 0))
        return control(req);

    RecordedRequest rec;
    rec.listener = listenerName(which);
    rec.method = req.method;
    rec.path = req.path;
    rec.query = req.query;
    rec.headers = req.headers;
    rec.body = req.body;
    rec.clientCertSerial = req.clientCertSerial;

    std::optional<HttpResponse> answer;
    std::optional<ScriptedAnswer> taken;  // the request is taken, its answer replaced
    {
        std::lock_guard lock(mutex_);
        // Scripts are tried in the order they were added, and the first whose listener, method and
        // path glob all match is used for this request.
        for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
            if ((!it->listener.empty() && it->listener != rec.listener) ||
                (!it->method.empty() && it->method != req.method) || !globMatch(it->pathPattern, req.path))
                continue;
            HttpResponse r;
            r.status = it->status;
            r.reason = it->reason;
            r.contentType = it->contentType;
            r.headers = it->headers;
            r.body = it->body;
            r.delayMs = it->delayMs;
            r.cut = it->cut;
            if (it->taken)
                taken = *it;
            else
                answer = r;
            // A count of 0 or less is never decremented, so that script answers every match until
            // reset; erasing is safe because the loop breaks straight away.
            if (it->count > 0 && --it->count == 0) scripts_.erase(it);
            break;
        }
    }
    rec.scripted = answer.has_value() || taken.has_value();
    // Without a script, or with a taken one, the request goes through the normal routing, so a
    // taken request still changes service state.
    if (!answer) answer = route(which, req);
    if (taken) {
        answer->status = taken->status;
        answer->reason = taken->reason;
        if (!taken->keepBody) {
            answer->body = taken->body;
            answer->contentType = taken->contentType;
        }
        // trimBody is clamped to the body's size: a 10-byte body with trimBody 4 sends 6 bytes,
        // and with trimBody 20 it sends none.
        answer->body.resize(answer->body.size() - std::min<size_t>(answer->body.size(), size_t(taken->trimBody)));
        for (const auto& h : taken->headers) answer->headers.push_back(h);
        answer->delayMs = taken->delayMs;
        answer->cut = taken->cut;
    }
    // The recorded status is the one actually sent, after any taken override.
    rec.status = answer->status;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(rec));
    }
    return *answer;
}

// The public listener needs no credentials and serves only e-Factura's public resources. The cert
// listener skips the token check because its TLS context already demanded a client certificate
// from the test CA.
HttpResponse AnafSandbox::route(Listener which, const HttpRequest& req)
{
    if (which == Listener::Public) {
        if (std::optional<HttpResponse> r = eFactura_.handlePublic(req)) return *r;
        return notFound(now(), req.path);
    }

    if (which == Listener::Api) {
        std::string auth = req.header("Authorization");
        std::string token;
        // The scheme is matched case-insensitively, and a header that is just "Bearer " yields no
        // token, so it is refused like a missing one.
        if (auth.size() > 7 && iequals(auth.substr(0, 7), "Bearer ")) token = auth.substr(7);
        bool ok;
        {
            std::lock_guard lock(mutex_);
            ok = !token.empty() && tokens_.count(token) > 0;
        }
        if (!ok) {
            // A missing header and a wrong token get different messages but the same 401 status
            // and WWW-Authenticate challenge.
            std::string msg = auth.empty() ? "Lipseste tokenul de acces" : "Token invalid sau expirat";
            HttpResponse r = HttpResponse::json(401, errorJson(401, "Unauthorized", msg, req.path).dump());
            r.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"anaf-sandbox\"");
            return r;
        }
    }

    if (req.path == "/TestOauth/jaxrs/hello" && req.method == "GET") {
        std::string name;
        // The query is split on '&'; when several "name=" pairs appear the last wins,
        // percent-decoded: "a=1&name=Ion%20P" answers "Hello Ion P".
        for (size_t pos = 0; pos < req.query.size();) {
            size_t amp = req.query.find('&', pos);
            std::string kv = req.query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
            if (kv.rfind("name=", 0) == 0) name = percentDecode(kv.substr(5));
            pos = amp == std::string::npos ? req.query.size() : amp + 1;
        }
        return HttpResponse::text(200, "Hello " + name);
    }
    if (std::optional<HttpResponse> r = eTransport_.handle(req)) return *r;
    if (std::optional<HttpResponse> r = eFactura_.handle(req)) return *r;
    return notFound(now(), req.path);
}

HttpResponse AnafSandbox::control(const HttpRequest& req)
{
    // Eleven characters cover "/__control/", so "/__control" itself leaves an empty resource,
    // which falls through to the 404. Trailing slashes are dropped: "/__control/script/" becomes
    // "script".
    std::string what = req.path.size() > 10 ? req.path.substr(11) : std::string();
    while (!what.empty() && what.back() == '/') what.pop_back();
    const std::string& m = req.method;
    auto ok = [](json extra = json::object()) {
        extra["ok"] = true;
        return HttpResponse::json(200, extra.dump());
    };
    // Malformed JSON, a missing key and any validation error from the helpers all come back as a
    // 400 carrying the exception's message.
    try {
        json body = req.body.empty() ? json::object() : json::parse(req.body);
        if (what == "ports" && m == "GET")
            return ok({{"api", apiPort()}, {"cert", certPort()}, {"public", publicPort()}});
        if (what == "ca" && m == "GET") {
            HttpResponse r = HttpResponse::text(200, caCertPem());
            r.contentType = "application/x-pem-file";
            return r;
        }
        if (what == "reset" && m == "POST") {
            reset();
            return ok();
        }
        if (what == "script" && m == "POST") {
            // Every element of an array is parsed before any is queued, so one bad element leaves
            // the queue unchanged.
            std::vector<ScriptedAnswer> list;
            if (body.is_array())
                for (const json& j : body) list.push_back(scriptFromJson(j));
            else
                list.push_back(scriptFromJson(body));
            for (const ScriptedAnswer& a : list) script(a);
            return ok({{"pending", pendingScripts()}});
        }
        if (what == "script" && m == "GET") return ok({{"pending", pendingScripts()}});
        if (what == "received" && m == "GET") {
            json list = json::array();
            for (const RecordedRequest& r : received()) list.push_back(requestJson(r));
            return HttpResponse::json(200, list.dump());
        }
        if (what == "received" && m == "DELETE") {
            clearReceived();
            return ok();
        }
        if (what == "tokens" && m == "GET") return ok({{"tokens", acceptedTokens()}});
        if (what == "tokens" && m == "POST") {
            setAcceptedTokens(body.at("tokens").get<std::set<std::string>>());
            return ok({{"tokens", acceptedTokens()}});
        }
        if (what == "processing-delay" && m == "POST") {
            setProcessingDelay(std::chrono::milliseconds(body.at("ms").get<long long>()));
            return ok();
        }
        if (what == "clock" && m == "POST") {
            setClockOffset(std::chrono::milliseconds(body.at("offsetMs").get<long long>()));
            // The answer shows the shifted time as ANAF formats it, so the caller can check the
            // offset took effect.
            return ok({{"now", anafDate(now())}});
        }
        if (what == "state" && m == "GET") return HttpResponse::json(200, eTransport_.snapshot().dump());
        if (what == "etransport-state" && m == "POST") {
            // The body's index both keys the scripted state and, for an "index" refusal, fills the
            // preset.
            eTransport_.scriptState(body.value("index", ""), scriptedStateFromJson(body));
            return ok();
        }
    } catch (const std::exception& e) {
        return HttpResponse::json(400, json{{"ok", false}, {"error", e.what()}}.dump());
    }
    // Any resource or method pair not handled above, including the bare "/__control", gets a 404
    // naming the method and path.
    return HttpResponse::json(
        404, json{{"ok", false}, {"error", "unknown control resource " + req.method + " " + req.path}}.dump());
}

}  // namespace vx::sandbox
