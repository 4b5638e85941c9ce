#pragma once

// The sandbox's OAuth2 authorization server, callback page, RO e-Factura resources (upload, state, validation,
// PDF rendering), taxpayer service and time services. State lives in memory until reset().

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "anaf-sandbox/httpsserver.h"

namespace vx::sandbox {

class EFacturaService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // acceptToken makes a newly issued access token valid on the API host; clock is the sandbox's "now".
    EFacturaService(std::function<void(const std::string&)> acceptToken, Clock clock);

    // The public host: "/AnafApi/v1/CallBack" (shows the "code" it was called with, or that it is up),
    // "/anaf-oauth2/v1/authorize" (redirects to redirect_uri with a new code), "/anaf-oauth2/v1/token"
    // (authorization_code and refresh_token grants, JSON answer), "/{seg}/FCTEL/rest/validare/FACT1",
    // "/prod/FCTEL/rest/transformare/{FACT1|FCN}/DA", "/api/PlatitorTvaRest/v9/tva",
    // "/api/Time/current/zone" and "/api/timezone/Europe/Bucharest". nullopt: not one of them.
    std::optional<HttpResponse> handlePublic(const HttpRequest& req);
    // The API and certificate hosts: "/{seg}/FCTEL/rest/upload", "/{seg}/FCTEL/rest/stareMesaj",
    // "/{seg}/FCTEL/rest/validare/FACT1" and "/prod/FCTEL/rest/transformare/{FACT1|FCN}".
    std::optional<HttpResponse> handle(const HttpRequest& req);

    void reset();
    // The client the authorization server knows (client_id and client_secret).
    void setClient(const std::string& id, const std::string& secret);
    // The index the next upload gets (then counted up).
    int nextIndex() const;

private:
    std::optional<HttpResponse> common(const HttpRequest& req);
    HttpResponse token(const HttpRequest& req);
    HttpResponse upload(const std::map<std::string, std::string>& query, const std::string& body);

    std::function<void(const std::string&)> acceptToken_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::string clientId_, clientSecret_;
    std::map<std::string, std::string> codes_;    // authorization code -> client id
    std::map<std::string, std::string> refresh_;  // refresh token -> client id
    std::map<std::string, std::string> uploads_;  // upload index -> state
    int nextIndex_ = 4000001;
    int serial_ = 1;
};

inline constexpr size_t kMaxInvoiceBytes = 10 * 1024 * 1024;  // ANAF's "10 MB"

// name=value pairs of a query string or form body, decoded as a servlet does: '+' is a blank, %XX a byte.
std::map<std::string, std::string> parseForm(const std::string& text);

}  // namespace vx::sandbox
