/*
 * Serves the sandbox's imitation of ANAF's HTTP endpoints: authorization codes and tokens, the VAT
 * payer lookup, time queries, e-Factura uploads with their status, and validation and conversion.
 * handlePublic and handle each try their own routes, then fall through to common, and return
 * nothing for a request no route takes. State is shared under mutex_: codes issued by authorize
 * and consumed by token, rotating refresh tokens, and accepted uploads keyed by an increasing
 * index that the status query reads back. A code must come from authorize before token can
 * exchange it, and each code or refresh token works only once.
 */
#include "anaf-sandbox/efactura.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

#include "anaf-sandbox/anafdate.h"
#include "anaf-sandbox/invoicerules.h"
#include "anaf-sandbox/traceid.h"

namespace vx::sandbox {

using json = nlohmann::json;

namespace {

// ANAF's answer when it cannot process a document; here: the invoice rules could not be run.
const char* const kTechnicalError = "A aparut o eroare tehnica. Cod: CIUS-RO";

// Only &, <, > and the double quote are replaced, which is enough for messages placed inside
// double-quoted attributes; an apostrophe passes through unchanged.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The XML answer of an upload at `date`: the new index, or ExecutionStatus 1 with the errors.
HttpResponse uploadAnswer(const std::string& date, const std::string& index, const std::vector<std::string>& errors)
{
    HttpResponse r;
    r.contentType = "application/xml";
    r.body = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
             "\n"
             R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse=")" +
             date + "\" ";
    // A success is a self-closing header carrying the index. A refusal instead opens the element
    // and adds one Errors child per message before closing it.
    if (errors.empty()) {
        r.body += R"(ExecutionStatus="0" index_incarcare=")" + index + R"("/>)";
        return r;
    }
    r.body += R"(ExecutionStatus="1">)";
    for (const std::string& e : errors) r.body += R"(<Errors errorMessage=")" + xmlEscape(e) + R"("/>)";
    r.body += "</header>";
    return r;
}

// A request refused before it is read: status 400 and a JSON body.
HttpResponse badRequest(std::chrono::system_clock::time_point now, const std::string& message)
{
    // The timestamp is the Bucharest wall clock in the DD-MM-YYYY form used by e-Factura's
    // refusals.
    return HttpResponse::json(
        400, json{{"timestamp", anafTimestamp(now)}, {"status", 400}, {"error", "Bad Request"}, {"message", message}}
                 .dump());
}

}  // namespace

// Pairs are split on '&'. Empty segments such as the middle of "a=1&&b" are skipped, a key without
// '=' maps to an empty value, and a repeated key keeps its last value.
std::map<std::string, std::string> parseForm(const std::string& text)
{
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string::npos) amp = text.size();
        // As a servlet reads a form or a query: '+' is a blank, then the escapes.
        std::string kv = text.substr(pos, amp - pos);
        std::replace(kv.begin(), kv.end(), '+', ' ');
        const size_t eq = kv.find('=');
        if (!kv.empty())
            out[percentDecode(kv.substr(0, eq))] = eq == std::string::npos ? "" : percentDecode(kv.substr(eq + 1));
        // On the last pair amp equals the text's size, so pos passes the end and the loop stops; a
        // trailing '&' also stops it.
        pos = amp + 1;
    }
    return out;
}

// acceptToken receives each access token this service issues, and clock supplies the time for
// uploads. The built-in client pair can be replaced with setClient.
EFacturaService::EFacturaService(std::function<void(const std::string&)> acceptToken, Clock clock)
    : acceptToken_(std::move(acceptToken)),
      clock_(std::move(clock)),
      // the client of the demo company database
      clientId_("7e1f3a5c9b2d4e6f8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b"),
      clientSecret_("3b5f1cfe8b7863888ca152073889cf21fa25c19ebe02d0ddc7d5c80e474034e6")
{
}

// serial_ and the client pair are kept, so tokens issued after a reset still get fresh numbers,
// while upload indexes start over.
void EFacturaService::reset()
{
    std::lock_guard lock(mutex_);
    codes_.clear();
    refresh_.clear();
    uploads_.clear();
    nextIndex_ = 4000001;
}

void EFacturaService::setClient(const std::string& id, const std::string& secret)
{
    std::lock_guard lock(mutex_);
    clientId_ = id;
    clientSecret_ = secret;
}

// The index that the next accepted upload will receive.
int EFacturaService::nextIndex() const
{
    std::lock_guard lock(mutex_);
    return nextIndex_;
}

HttpResponse EFacturaService::token(const HttpRequest& req)
{
    const auto f = parseForm(req.body);
    auto get = [&](const char* k) {
        auto it = f.find(k);
        return it == f.end() ? std::string() : it->second;
    };
    auto refuse = [](const std::string& error) { return HttpResponse::json(400, json{{"error", error}}.dump()); };
    std::lock_guard lock(mutex_);
    // Missing fields read as empty strings, so without the emptiness test a form with no
    // credentials would match an empty configured client.
    if (get("client_id") != clientId_ || get("client_secret") != clientSecret_ || clientId_.empty())
        return refuse("invalid_client");
    const std::string grant = get("grant_type");
    // Both grants erase what they consume, so exchanging the same code or refresh token twice gets
    // invalid_grant the second time; each refresh returns a new refresh token.
    if (grant == "authorization_code") {
        auto it = codes_.find(get("code"));
        if (it == codes_.end()) return refuse("invalid_grant");
        codes_.erase(it);
    } else if (grant == "refresh_token") {
        auto it = refresh_.find(get("refresh_token"));
        if (it == refresh_.end()) return refuse("invalid_grant");
        refresh_.erase(it);
    } else {
        return refuse("unsupported_grant_type");
    }
    // serial_ also numbers authorization codes, so codes and tokens never share a number; the
    // access and refresh token of one answer share n.
    const std::string n = std::to_string(serial_++);
    const std::string at = "sandbox-at-" + n, rt = "sandbox-rt-" + n;
    refresh_[rt] = clientId_;
    // The access token is handed over before the answer is built, so it is already known by the
    // time the caller receives it.
    acceptToken_(at);
    return HttpResponse::json(
        200,
        json{{"access_token", at}, {"refresh_token", rt}, {"token_type", "Bearer"}, {"expires_in", 7776000}}.dump());
}

std::optional<HttpResponse> EFacturaService::handlePublic(const HttpRequest& req)
{
    const auto q = parseForm(req.query);
    auto param = [&](const char* k) {
        auto it = q.find(k);
        return it == q.end() ? std::string() : it->second;
    };
    // The callback echoes the code it was given, which lets the end of an authorization be read
    // from the page.
    if (req.path == "/AnafApi/v1/CallBack" && req.method == "GET")
        return HttpResponse::text(200, q.count("code") ? "code=" + param("code") : "callback activ");
    if (req.path == "/anaf-oauth2/v1/authorize" && req.method == "GET") {
        std::string code;
        {
            std::lock_guard lock(mutex_);
            // Refused when the client is wrong, when no client is set, or when response_type is
            // not "code"; redirect_uri is not checked.
            if (param("client_id") != clientId_ || clientId_.empty() || param("response_type") != "code")
                return HttpResponse::json(400, json{{"error", "invalid_request"}}.dump());
            code = "sandbox-code-" + std::to_string(serial_++);
            codes_[code] = clientId_;
        }
        HttpResponse r = HttpResponse::text(302, "");
        const std::string uri = param("redirect_uri");
        // The code is appended with '?' or '&' depending on whether the URI already has a query:
        // "cb?s=1" becomes "cb?s=1&code=sandbox-code-7".
        r.headers.emplace_back("Location", uri + (uri.find('?') == std::string::npos ? "?" : "&") + "code=" + code);
        return r;
    }
    if (req.path == "/anaf-oauth2/v1/token" && req.method == "POST") return token(req);
    if (req.path == "/api/PlatitorTvaRest/v9/tva" && req.method == "POST") {
        json found = json::array(), notFound = json::array();
        try {
            for (const json& e : json::parse(req.body)) {
                // Only an entry whose cui is a JSON number is found, with a name built from that
                // number. A string cui goes to notFound as it is and a missing one as null; an
                // entry that is not an object makes value throw, and the request gets 400.
                if (e.value("cui", json()).is_number())
                    found.push_back({{"date_generale",
                                      {{"cui", e["cui"]},
                                       {"data", e.value("data", "")},
                                       {"denumire", "CONTRIBUABIL " + e["cui"].dump() + " SRL"}}}});
                else
                    notFound.push_back(e.value("cui", json()));
            }
        } catch (const json::exception&) {
            return HttpResponse::json(400, json{{"message", "Cerere invalida"}}.dump());
        }
        return HttpResponse::json(
            200, json{{"cod", 200}, {"message", "SUCCESS"}, {"found", found}, {"notFound", notFound}}.dump());
    }
    // Both time endpoints answer with fixed values rather than clock_, so their answers never
    // change.
    if (req.path == "/api/Time/current/zone" && req.method == "GET")
        return HttpResponse::json(
            200, json{{"timeZone", "Europe/Bucharest"}, {"dateTime", "2024-10-28T16:05:12.1234567"}}.dump());
    if (req.path == "/api/timezone/Europe/Bucharest" && req.method == "GET")
        return HttpResponse::json(
            200, json{{"timezone", "Europe/Bucharest"}, {"datetime", "2024-10-28T16:05:12.123456+02:00"}}.dump());
    // Paths not handled here may still be validation or conversion requests.
    return common(req);
}

std::optional<HttpResponse> EFacturaService::handle(const HttpRequest& req)
{
    // The first path segment is captured but not checked, so any prefix reaches the same upload
    // and status handlers.
    static const std::regex uploadPath("^/([^/]+)/FCTEL/rest/upload$");
    static const std::regex stare("^/([^/]+)/FCTEL/rest/stareMesaj$");
    std::smatch m;
    const auto q = parseForm(req.query);
    if (req.method == "POST" && std::regex_match(req.path, m, uploadPath)) return upload(q, req.body);
    if (req.method == "GET" && std::regex_match(req.path, m, stare)) {
        const auto id = q.find("id_incarcare");
        std::string state;
        {
            std::lock_guard lock(mutex_);
            auto it = id == q.end() ? uploads_.end() : uploads_.find(id->second);
            // Stored states are always "ok" or "nok", so an empty state means the id was missing
            // or unknown.
            if (it != uploads_.end()) state = it->second;
        }
        HttpResponse r;
        r.contentType = "application/xml";
        // A known upload answers with its state and a download id made of "9" followed by the
        // index, for instance 94000001 for 4000001.
        r.body =
            state.empty()
                ? R"(<header xmlns="mfp:anaf:dgti:efactura:stareMesajFactura:v1"><Errors errorMessage="Nu exista factura cu id_incarcare= )" +
                      (id == q.end() ? std::string() : id->second) + R"("/></header>)"
                : R"(<header xmlns="mfp:anaf:dgti:efactura:stareMesajFactura:v1" stare=")" + state +
                      R"(" id_descarcare="9)" + id->second + R"("/>)";
        return r;
    }
    return common(req);
}

// The parameters are checked as ANAF does: standard and cif are required (400), as is a body; standard is UBL, CN,
// CII or RASP, cif a number, extern, autofactura and executare "DA" when given. A document that is not the
// standard's is refused at once; an invoice that breaks the rules is taken and its state comes back "nok". CII
// documents are not read: the sandbox refuses them as not valid.
HttpResponse EFacturaService::upload(const std::map<std::string, std::string>& q, const std::string& body)
{
    // The time is read once so that a refusal and an acceptance carry the same date.
    const auto now = clock_();
    auto param = [&](const char* k) { return q.count(k) ? std::optional<std::string>(q.at(k)) : std::nullopt; };
    const auto standard = param("standard"), cif = param("cif");
    // Missing standard or cif, then an empty body, get the JSON 400 before any other check; the
    // checks below answer in the upload XML instead.
    if (!standard || !cif) return badRequest(now, "Parametrii standard si cif sunt obligatorii");
    if (body.empty()) return badRequest(now, "Trebuie sa aveti atasat in request un fisier de tip xml");
    std::vector<std::string> refusal;
    static const std::regex digits("[0-9]+");
    // The else-if chain records at most one parameter refusal: the first failing check wins, and
    // the size limit is looked at only when every parameter passes.
    if (*standard != "UBL" && *standard != "CN" && *standard != "CII" && *standard != "RASP")
        refusal.push_back("Valorile acceptate pentru parametrul standard sunt UBL, CN, CII sau RASP");
    else if (!std::regex_match(*cif, digits))
        refusal.push_back("CIF introdus= " + *cif + " nu este un numar");
    else if (param("extern").value_or("DA") != "DA")
        refusal.push_back("Daca parametrul extern trebuie completat, valoarea acceptata este DA");
    else if (param("autofactura").value_or("DA") != "DA")
        refusal.push_back("Daca parametrul autofacturare trebuie completat, valoarea acceptata este DA");
    else if (param("executare").value_or("DA") != "DA")
        refusal.push_back("Daca parametrul executare trebuie completat, valoarea acceptata este DA");
    else if (body.size() > kMaxInvoiceBytes)
        refusal.push_back("Marime fisier transmis mai mare de 10 MB.");
    std::string state = "ok";
    if (refusal.empty()) {
        std::vector<std::string> faults;
        // RASP bodies are checked as reply messages. Anything else goes to the invoice rules,
        // where a document that is not an invoice is refused with its faults, a rule run that
        // fails gives the technical error, and an invoice with faults is accepted with state
        // "nok".
        if (*standard == "RASP") {
            faults = replyMessageFaults(body);
        } else {
            InvoiceCheck check = checkInvoice(body);
            if (!check.isInvoice)
                faults = check.faults;
            else if (!check.error.empty())
                refusal.push_back(kTechnicalError);
            else if (!check.faults.empty())
                state = "nok";
        }
        for (const std::string& f : faults) refusal.push_back("Fisierul transmis nu este valid. " + f);
    }
    // A refused upload gets no index and does not advance nextIndex_.
    if (!refusal.empty()) return uploadAnswer(anafDate(now), "", refusal);
    std::string index;
    {
        std::lock_guard lock(mutex_);
        // Indexes grow by one for each accepted upload; after reset the first one is 4000001.
        index = std::to_string(nextIndex_++);
        uploads_[index] = state;
    }
    return uploadAnswer(anafDate(now), index, {});
}

namespace {

// A validation's or a conversion's answer: "ok", or "nok" with the messages. "stare" comes first: callers recognise a
// valid invoice by the answer's first member.
HttpResponse verdict(const json& messages)
{
    nlohmann::ordered_json answer;
    answer["stare"] = messages.empty() ? "ok" : "nok";
    if (!messages.empty()) answer["Messages"] = messages;
    // Each answer gets a new trace id.
    answer["trace_id"] = traceId();
    return HttpResponse::json(200, answer.dump());
}

// What a validation and a conversion refuse before reading the invoice: a standard other than FACT1 and FCN, a body
// over 5 MB.
std::optional<std::string> refusedRequest(const std::string& standard, const std::string& body)
{
    // The standard is checked before the size, so a body that breaks both is refused for its
    // standard.
    if (standard != "FACT1" && standard != "FCN")
        return "Valorile acceptate pentru parametrul standard sunt FACT1 si FCN";
    if (body.size() > kMaxValidationBytes) return "Marime fisier transmis mai mare de 5 MB.";
    return std::nullopt;
}

}  // namespace

// A conversion without its standard (".../transformare/") names no resource: ANAF answers 404.
std::optional<HttpResponse> EFacturaService::common(const HttpRequest& req)
{
    // Validation takes any first path segment, but conversion matches only under /prod. Because
    // [^/]+ needs at least one character, a conversion with an empty standard matches nothing and
    // returns nullopt.
    static const std::regex validare("^/([^/]+)/FCTEL/rest/validare/([^/]+)$");
    static const std::regex transformare("^/prod/FCTEL/rest/transformare/([^/]+)(/DA)?$");
    std::smatch m;
    // Only POST reaches validation or conversion; every other method returns nullopt here.
    if (req.method != "POST") return std::nullopt;
    if (std::regex_match(req.path, m, validare)) {
        json messages = json::array();
        // A refused request and a failed rule run each give one message. Otherwise every fault
        // becomes a message, with the schematron prefix for an invoice and "E: " for a document
        // that is not one.
        if (const auto refused = refusedRequest(m[2], req.body))
            messages.push_back({{"message", *refused}});
        else if (const InvoiceCheck check = checkInvoice(req.body); !check.error.empty())
            messages.push_back({{"message", kTechnicalError}});
        else
            for (const std::string& f : check.faults)
                messages.push_back({{"message", (check.isInvoice ? kSchematronMessagePrefix : "E: ") + f}});
        return verdict(messages);
    }
    if (std::regex_match(req.path, m, transformare)) {
        // A conversion needs an accepted standard and a body containing at least one '<'. It then
        // returns a minimal PDF that names the standard, and the optional /DA suffix does not
        // change it.
        if (const auto refused = refusedRequest(m[1], req.body)) return verdict(json::array({{{"message", *refused}}}));
        if (req.body.find('<') == std::string::npos) return verdict(json::array({{{"message", "XML invalid"}}}));
        HttpResponse r;
        r.contentType = "application/pdf";
        r.body = "%PDF-1.4\n% sandbox " + m[1].str() + "\n%%EOF\n";
        return r;
    }
    return std::nullopt;
}

}  // namespace vx::sandbox
