/*
 * Runs one in-process sandbox that every suite shares: it is started once, then reset before each
 * test. TLS clients for its three listeners trust only the sandbox CA; the Cert listener always
 * gets the suite's client certificate, and only the Api listener gets a bearer token. The
 * e-Transport upload, stareMesaj and lista calls go through these clients and return parsed JSON,
 * throwing when the request fails or the status is not 200. Declaration holds sample XML text, and
 * each edit parses it with pugixml, changes it and writes it back, matching elements by local name
 * with any prefix ignored.
 */
#include "sandboxfixture.h"

#include <algorithm>
#include <openssl/x509.h>
#include <pugixml.hpp>
#include <sstream>

namespace vx::sandbox::test {

using json = nlohmann::json;

// Static, so the sandbox and its client certificate outlive each suite and are shared by all of
// them.
std::unique_ptr<AnafSandbox> SandboxTest::sandbox_;
std::unique_ptr<IssuedCertificate> SandboxTest::clientCert_;

// Builds a new store on each call, holding only the sandbox's CA certificate, so clients verify
// the server against it alone.
X509_STORE* caStore(const AnafSandbox& sandbox)
{
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, sandbox.ca().cert());
    return store;
}

void SandboxTest::SetUpTestSuite()
{
    // A later suite finds the sandbox already running and reuses it instead of starting a second
    // one.
    if (sandbox_) return;
    SandboxOptions o;
    // Only kToken is configured as an accepted bearer token for the API listener.
    o.acceptedTokens = {kToken};
    sandbox_ = std::make_unique<AnafSandbox>(o);
    sandbox_->start();
    ClientCertOptions c;
    // A fixed serial and an EC P-256 key for the single client certificate that every
    // Cert-listener request presents.
    c.serialHex = "5A17C0DE";
    c.keyType = KeyType::EcP256;
    clientCert_ = std::make_unique<IssuedCertificate>(sandbox_->issueClientCertificate(c));
}

void SandboxTest::TearDownTestSuite()
{
    // The sandbox lives until the program ends; every suite shares it.
}

// Tests share one sandbox that is never restarted between them, so each test starts by resetting
// it.
void SandboxTest::SetUp() { sandbox_->reset(); }

std::unique_ptr<httplib::SSLClient> SandboxTest::client(Listener which, const IssuedCertificate* cert,
                                                        const std::string& host) const
{
    // Any value other than Api or Cert selects the public listener.
    int port = which == Listener::Api    ? sandbox_->apiPort()
               : which == Listener::Cert ? sandbox_->certPort()
                                         : sandbox_->publicPort();
    // Given a certificate and key, the client presents them in the TLS handshake; without one it
    // connects with server authentication only.
    auto c = cert ? std::make_unique<httplib::SSLClient>(host, port, cert->cert(), cert->key())
                  : std::make_unique<httplib::SSLClient>(host, port);
    c->set_ca_cert_store(caStore(*sandbox_));
    c->enable_server_certificate_verification(true);
    // Connection timeout of 10 seconds and read timeout of 30 seconds.
    c->set_connection_timeout(10);
    c->set_read_timeout(30);
    c->set_tcp_nodelay(true);  // headers and body in separate writes would each wait for the delayed ACK
    return c;
}

static httplib::Headers authHeaders(Listener which, const std::string& token)
{
    httplib::Headers h;
    // The header goes only to the Api listener and only for a non-empty token, so passing an empty
    // token sends an unauthenticated request.
    if (which == Listener::Api && !token.empty()) h.emplace("Authorization", "Bearer " + token);
    return h;
}

httplib::Result SandboxTest::get(Listener which, const std::string& path, const std::string& token) const
{
    // The Cert listener is always reached with the suite's client certificate; the Api and public
    // listeners get none.
    auto c = client(which, which == Listener::Cert ? &clientCert() : nullptr);
    return c->Get(path.c_str(), authHeaders(which, token));
}

httplib::Result SandboxTest::post(Listener which, const std::string& path, const std::string& body,
                                  const std::string& token) const
{
    auto c = client(which, which == Listener::Cert ? &clientCert() : nullptr);
    return c->Post(path.c_str(), authHeaders(which, token), body, "application/xml");
}

static json parseAnswer(const httplib::Result& r)
{
    if (!r) throw std::runtime_error("request failed: " + httplib::to_string(r.error()));
    // The error message carries the status and body, e.g. "HTTP 401: ..." for a rejected token.
    if (r->status != 200) throw std::runtime_error("HTTP " + std::to_string(r->status) + ": " + r->body);
    return json::parse(r->body);
}

std::string indexOf(const json& answer)
{
    const json& i = answer.at("index_incarcare");
    // index_incarcare may come back as a string or a number; a number is turned into its JSON
    // text, so 42 becomes "42".
    return i.is_string() ? i.get<std::string>() : i.dump();
}

std::vector<std::string> errorTexts(const json& answer)
{
    std::vector<std::string> out;
    // A missing Errors member gives an empty list, and an entry without errorMessage contributes
    // an empty string.
    for (const json& e : answer.value("Errors", json::array())) out.push_back(e.value("errorMessage", ""));
    return out;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part)
{
    // Substring match: true if any text contains part anywhere.
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
}

json SandboxTest::upload(const std::string& xml, const std::string& cif, const std::string& seg) const
{
    // With cif "12345678" the path becomes "/<seg>/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2".
    return parseAnswer(post(Listener::Api, "/" + seg + "/ETRANSPORT/ws/v1/upload/ETRANSP/" + cif + "/2", xml));
}

json SandboxTest::stare(const std::string& index, const std::string& seg) const
{
    return parseAnswer(get(Listener::Api, "/" + seg + "/ETRANSPORT/ws/v1/stareMesaj/" + index));
}

json SandboxTest::lista(const std::string& days, const std::string& cif, const std::string& seg) const
{
    return parseAnswer(get(Listener::Api, "/" + seg + "/ETRANSPORT/ws/v1/lista/" + days + "/" + cif));
}

// ---- Declaration ----

namespace {

// Returns the first element in document order whose name, after any "prefix:", equals name, so
// "ns:notificare" matches "notificare"; returns a null node if none matches.
pugi::xml_node find(pugi::xml_node root, const std::string& name)
{
    return root.find_node([&](pugi::xml_node n) {
        std::string full = n.name();
        size_t colon = full.find(':');
        return n.type() == pugi::node_element && (colon == std::string::npos ? full : full.substr(colon + 1)) == name;
    });
}

// Every edit parses the current text, applies f and re-serializes with two-space indentation, so
// the result is reformatted even when f changes nothing; unparsable text throws.
template <typename F>
std::string edit(const std::string& text, F f)
{
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str())) throw std::runtime_error("test XML does not parse");
    f(doc);
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

}  // namespace

Declaration Declaration::notification(const std::string& cif)
{
    Declaration d;
    // The CIF is spliced into codDeclarant; the template has two goods lines, a partner, transport
    // data, route start and end locations and one transport document.
    d.text_ = R"(<?xml version="1.0" encoding="UTF-8"?>
<eTransport xmlns="mfp:anaf:dgti:eTransport:declaratie:v2" codDeclarant=")" +
              cif + R"(" refDeclarant="FACT 1001">
  <notificare codTipOperatiune="30">
    <bunuriTransportate codScopOperatiune="101" codTarifar="08031010" denumireMarfa="Banane proaspete"
        cantitate="1200.50" codUnitateMasura="KGM" greutateNeta="1200.50"
        greutateBruta="1260" valoareLeiFaraTva="6002.5"/>
    <bunuriTransportate codScopOperatiune="101" codTarifar="2203" denumireMarfa="Bere blonda"
        cantitate="300" codUnitateMasura="H87" greutateNeta="500" greutateBruta="540" valoareLeiFaraTva="1500"/>
    <partenerComercial codTara="RO" cod="87654321" denumire="Client Exemplu SRL"/>
    <dateTransport nrVehicul="B123ABC" nrRemorca1="B45XYZ" codTaraOrgTransport="RO" codOrgTransport="11223344"
        denumireOrgTransport="Transport Rapid SRL" dataTransport="2024-05-20"/>
    <locStartTraseuRutier>
      <locatie codJudet="40" denumireLocalitate="Bucuresti" denumireStrada="Calea Victoriei" numar="10"/>
    </locStartTraseuRutier>
    <locFinalTraseuRutier>
      <locatie codJudet="12" denumireLocalitate="Cluj-Napoca" denumireStrada="Str. Memorandumului"/>
    </locFinalTraseuRutier>
    <documenteTransport tipDocument="20" numarDocument="FACT 1001" dataDocument="2024-05-19"/>
  </notificare>
</eTransport>
)";
    return d;
}

Declaration Declaration::action(const std::string& element, const std::string& uit, const std::string& cif)
{
    Declaration d;
    std::string extra;
    // Only confirmare and modifVehicul get extra attributes; any other element name carries just
    // uit.
    if (element == "confirmare")
        extra = R"( tipConfirmare="10")";
    else if (element == "modifVehicul")
        extra = R"( nrVehicul="CJ99NEW" dataModificare="2024-05-21T08:30:00" observatii="Defectiune")";
    d.text_ = R"(<?xml version="1.0" encoding="UTF-8"?>
<eTransport xmlns="mfp:anaf:dgti:eTransport:declaratie:v2" codDeclarant=")" +
              cif + R"(">
  <)" + element +
              R"( uit=")" + uit + "\"" + extra + R"(/>
</eTransport>
)";
    return d;
}

// Changes only the first matching element, adding the attribute if it is absent; with no match the
// null node ignores the changes and the text is only re-serialized.
Declaration& Declaration::set(const std::string& element, const std::string& attr, const std::string& value)
{
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        pugi::xml_node n = find(doc, element);
        pugi::xml_attribute a = n.attribute(attr.c_str());
        if (!a) a = n.append_attribute(attr.c_str());
        a.set_value(value.c_str());
    });
    return *this;
}

Declaration& Declaration::setAll(const std::string& element, const std::string& attr, const std::string& value)
{
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        // Uses XPath on local-name() so every matching element is covered, whatever its prefix.
        for (pugi::xpath_node x : doc.select_nodes(("//*[local-name()='" + element + "']").c_str())) {
            pugi::xml_attribute a = x.node().attribute(attr.c_str());
            if (!a) a = x.node().append_attribute(attr.c_str());
            a.set_value(value.c_str());
        }
    });
    return *this;
}

Declaration& Declaration::removeAttribute(const std::string& element, const std::string& attr)
{
    // Removes the attribute from the first matching element only.
    text_ = edit(text_, [&](pugi::xml_document& doc) { find(doc, element).remove_attribute(attr.c_str()); });
    return *this;
}

Declaration& Declaration::removeElement(const std::string& element)
{
    // Repeats find after each removal until no element with that local name remains.
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        while (pugi::xml_node n = find(doc, element)) n.parent().remove_child(n);
    });
    return *this;
}

Declaration& Declaration::addChild(const std::string& parent, const std::string& name, const std::string& attr,
                                   const std::string& value)
{
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        // The new child has no prefix, so in this default-namespace document it falls into the
        // eTransport namespace.
        pugi::xml_node n = find(doc, parent).append_child(name.c_str());
        if (!attr.empty()) n.append_attribute(attr.c_str()).set_value(value.c_str());
    });
    return *this;
}

// Empties the first matching element of all its children, then gives it the single attribute, e.g.
// replacing a route end's locatie with a code attribute.
Declaration& Declaration::routeEnd(const std::string& element, const std::string& attr, const std::string& value)
{
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        pugi::xml_node n = find(doc, element);
        while (n.first_child()) n.remove_child(n.first_child());
        n.append_attribute(attr.c_str()).set_value(value.c_str());
    });
    return *this;
}

Declaration& Declaration::correction(const std::string& uit)
{
    text_ = edit(text_, [&](pugi::xml_document& doc) {
        // corectie is inserted as the first child of notificare, before the goods lines, carrying
        // the corrected uit.
        pugi::xml_node n = find(doc, "notificare").prepend_child("corectie");
        n.append_attribute("uit").set_value(uit.c_str());
    });
    return *this;
}

// Returns a copy, so later edits do not change strings already handed out.
std::string Declaration::xml() const { return text_; }

}  // namespace vx::sandbox::test
