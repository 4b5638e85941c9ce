/*
 * Implements the ANAF client form. It builds a plain HttpClient behind NetHttpRequest, two
 * RestClient/RestRequest/RestResponse triples, an OAuth2 authenticator and the token update
 * statement. Every client's certificate request goes to one chooser that picks a certificate
 * listed in digital_certif and valid today. send hands submissions to submit and every other
 * request to transmit, which calls exchange. exchange picks the carrier named by the route and
 * copies status, content, optional raw bytes and media type into an AnafReply. transmit requires
 * the request journal to be readable and turns a submission's lost answer into an error that tells
 * the user to check the messages before sending again.
 */
#include "anaf/fprocanaf.h"

#include "anaf/anafanswer.h"
#include "anaf/anafjournal.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"

TfProcAnaf* fProcAnaf = nullptr;

using vx::Error;
using vx::data::FieldType;

namespace vx::anaf {

NetHttpRequest::NetHttpRequest(vx::net::HttpClient* client, QObject* parent) : QObject(parent), client_(client) {}

vx::net::HttpResponse NetHttpRequest::execute(const QByteArray& body)
{
    // Uses the method and URL stored on this object, so both must be set before each call, as
    // exchange does.
    return client_->request(method_, url_, {}, body);
}

}  // namespace vx::anaf

namespace vx::anaf {

// E.g. tag "upload" gives "(upload) Eroare la parsare Json".
QString parseMessage(const QString& tag) { return QStringLiteral("(%1) Eroare la parsare Json").arg(tag); }

QString hostUrl(TfProcAnaf::Route::Host host)
{
    using Host = TfProcAnaf::Route::Host;
    // Each host yields its configured base URL together with the settings key quoted in the error;
    // OAuth, and any value outside the switch, falls through to the OAuth URL.
    const auto [url, key] = [host]() -> std::pair<QString, const char*> {
        switch (host) {
        case Host::Api:
            return {vx::Settings::anafApiBaseUrl(), "anaf/apiBaseUrl"};
        case Host::Cert:
            return {vx::Settings::anafCertBaseUrl(), "anaf/certBaseUrl"};
        case Host::Public:
            return {vx::Settings::anafPublicBaseUrl(), "anaf/publicBaseUrl"};
        case Host::OAuth:
            break;
        }
        return {vx::Settings::anafOAuthBaseUrl(), "anaf/oauthBaseUrl"};
    }();
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("Adresa ANAF \"%1\" din setari (%2) nu foloseste https: cererea nu a fost "
                                   "trimisa, pentru ca ar fi trecut necriptata.")
                        .arg(url, QLatin1String(key)));
    return url;
}

QString messagesPlace(TfProcAnaf::Messages messages)
{
    // Only EFactura names the company's SPV message list; every other value names the "Mesaje
    // ANAF" list.
    return messages == TfProcAnaf::Messages::EFactura
               ? QStringLiteral("mesajele e-Factura ale firmei (lista mesajelor din SPV)")
               : QStringLiteral("lista \"Mesaje ANAF\"");
}

}  // namespace vx::anaf

namespace {

using vx::anaf::hostUrl;

// The media type of a Content-Type value: without parameters, lower case.
QString mediaTypeOf(const QString& contentType) { return contentType.section(';', 0, 0).trimmed().toLower(); }

}  // namespace

TfProcAnaf::TfProcAnaf(QObject* parent) : QObject(parent)
{
    setObjectName("fProcAnaf");
    fProcAnaf = this;
    // The clock chooseClientCertificate reads today's date from; it can be replaced.
    currentDate = [] { return QDate::currentDate(); };

    NetHTTPClient1 = new vx::net::HttpClient(this);
    NetHTTPClient1->setObjectName("NetHTTPClient1");
    NetHTTPRequest1 = new vx::anaf::NetHttpRequest(NetHTTPClient1, this);
    NetHTTPRequest1->setObjectName("NetHTTPRequest1");
    // All three clients hand certificate requests to chooseClientCertificate; the sender and
    // request pointers passed along are ignored by the handlers.
    NetHTTPClient1->needClientCertificate = [this](vx::net::HttpClient& sender,
                                                   const QList<vx::net::CertificateInfo>& offered, int& index) {
        NetHTTPClient1NeedClientCertificate(&sender, NetHTTPRequest1, offered, index);
    };

    FDMemTable1 = new vx::data::MemTable("FDMemTable1", this);

    dsDigitalCertif = vx::data::query(this, "dsDigitalCertif", dmCon ? dmCon->conQuv : nullptr,
                                      "select *\nfrom digital_certif\nwhere serial_no = :pSerialNo");
    dsDigitalCertif->addField("serial_no", FieldType::String, {.size = 100, .required = true});

    // Created without a base URL: execRest sets one from each RestCall before every request.
    RESTClient1 = new vx::net::RestClient(QString(), this);
    RESTClient1->setObjectName("RESTClient1");
    RESTResponse1 = new vx::net::RestResponse(this);
    RESTResponse1->setObjectName("RESTResponse1");
    RESTRequest1 = new vx::net::RestRequest(RESTClient1, RESTResponse1, this);
    RESTRequest1->setObjectName("RESTRequest1");
    RESTClient1->needClientCertificate = [this](vx::net::HttpClient&, const QList<vx::net::CertificateInfo>& offered,
                                                int& index) {
        RESTClient1NeedClientCertificate(RESTClient1, RESTRequest1, offered, index);
    };

    // The base URL given here is replaced by execRest on each request with the one hostUrl
    // returns.
    RESTClientAnaf = new vx::net::RestClient(vx::Settings::anafApiBaseUrl(), this);
    RESTClientAnaf->setObjectName("RESTClientAnaf");
    RESTResponseAnaf = new vx::net::RestResponse(this);
    RESTResponseAnaf->setObjectName("RESTResponseAnaf");
    RESTRequestAnaf = new vx::net::RestRequest(RESTClientAnaf, RESTResponseAnaf, this);
    RESTRequestAnaf->setObjectName("RESTRequestAnaf");
    RESTClientAnaf->needClientCertificate = [this](vx::net::HttpClient&,
                                                   const QList<vx::net::CertificateInfo>& offered, int& index) {
        RESTClientAnafNeedClientCertificate(RESTClientAnaf, RESTRequestAnaf, offered, index);
    };

    OAuth2AuthenticatorAnaf = new vx::anaf::OAuth2Authenticator(this);
    OAuth2AuthenticatorAnaf->setObjectName("OAuth2AuthenticatorAnaf");
    // Built from the OAuth base URL as it is at construction, so a later change of that setting
    // does not reach these endpoints.
    OAuth2AuthenticatorAnaf->authorizationEndpoint = vx::Settings::anafOAuthBaseUrl() + "/anaf-oauth2/v1/authorize";
    OAuth2AuthenticatorAnaf->accessTokenEndpoint = vx::Settings::anafOAuthBaseUrl() + "/anaf-oauth2/v1/token";
    OAuth2AuthenticatorAnaf->redirectionEndpoint = "https://localhost:50000/AnafApi/v1/CallBack";
    OAuth2AuthenticatorAnaf->responseType = "token";

    PgSQLUpd_oauth2_client = new vx::data::Statement("PgSQLUpd_oauth2_client", this);
    PgSQLUpd_oauth2_client->setConnection(dmCon ? dmCon->conQuv : nullptr);
    PgSQLUpd_oauth2_client->setSql(
        "update oauth2_client\nset at = :pAccessToken,\n    rt = :pRefreshToken\nwhere cid = :pCid");
}

TfProcAnaf::~TfProcAnaf()
{
    if (fProcAnaf == this)
        fProcAnaf = nullptr;
}

// ---------------------------------------------------------------------------
// Tokens and certificates

QString TfProcAnaf::GetUserAccessToken(const QString& pUser, const QString& pServiciu)
{
    // Reopens the shared dsOauth2Emitent with the user and service; once open, CloseOnExit closes
    // it again however the method leaves.
    vx::data::Dataset* ds = dmCon->dsOauth2Emitent;
    ds->close();
    ds->paramByName("pEmitent").setString(pUser);
    ds->paramByName("pServiciu").setString(pServiciu);
    ds->open();
    vx::data::CloseOnExit closer(ds);
    if (ds->isEmpty())
        throw Error(QStringLiteral("Userul \"%1\", nu are drepturi de acces la serviciul = \"%2\" "
                                   "(tabela oauth2_client_serviciu_em)")
                        .arg(pUser, pServiciu));
    // A token kept in unsavedTokens_ for this client id wins over the stored column at, so a token
    // not yet written to oauth2_client is still the one used.
    if (const auto kept = unsavedTokens_.find(ds->fieldByName("cid").asString()); kept != unsavedTokens_.end())
        return kept->second.accessToken;
    return ds->fieldByName("at").asString();
}

void TfProcAnaf::chooseClientCertificate(const QList<vx::net::CertificateInfo>& offered, int& index)
{
    vx::data::CloseOnExit closer(dsDigitalCertif);
    // Validity is judged against the start of today in local time. A certificate expiring at 10:00
    // today still passes, because its expiry is at or after 00:00. One that starts at 09:00 today
    // does not pass.
    const QDateTime todayStart(currentDate(), QTime(0, 0), Qt::LocalTime);
    for (int i = 0; i < offered.size(); ++i) {
        const vx::net::CertificateInfo& cert = offered.at(i);
        // Reopened for each offered certificate, looking it up by serial number; it counts only
        // when exactly one row has that serial and today's start lies inside its validity.
        dsDigitalCertif->close();
        dsDigitalCertif->paramByName("pSerialNo").setString(cert.serialNum);
        dsDigitalCertif->open();
        if (dsDigitalCertif->recordCount() == 1 && cert.start <= todayStart && cert.expiry >= todayStart) {
            index = i;
            return;
        }
    }
    // The first match wins. With no match, index is left as it came; only an index of -1 makes the
    // method throw, so a caller's preset choice stands.
    if (index == -1)
        throw Error(QStringLiteral("Nu exista nici un certificat valid"));
}

void TfProcAnaf::NetHTTPClient1NeedClientCertificate(QObject*, QObject*,
                                                     const QList<vx::net::CertificateInfo>& ACertificateList,
                                                     int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

void TfProcAnaf::RESTClient1NeedClientCertificate(QObject*, QObject*,
                                                  const QList<vx::net::CertificateInfo>& ACertificateList,
                                                  int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

void TfProcAnaf::RESTClientAnafNeedClientCertificate(QObject*, QObject*,
                                                     const QList<vx::net::CertificateInfo>& ACertificateList,
                                                     int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

QDateTime TfProcAnaf::DateResposeToDate(const QString& pDateRespose)
{
    return vx::anaf::dateResposeToDate(pDateRespose);
}

// ---------------------------------------------------------------------------
// Requests

vx::net::RestResponse& TfProcAnaf::execRest(vx::net::RestRequest& request, const RestCall& call)
{
    // Client and request keep their settings between calls, so each is set afresh here. Content
    // type and accept are set only when the call gives them; otherwise they are left as the client
    // has them.
    vx::net::RestClient& client = *request.client();
    client.http().setRedirects(call.redirects);
    client.setBaseUrl(call.baseUrl);
    if (call.body)
        client.setContentType(call.bodyType);
    if (call.accept)
        client.setAccept(*call.accept);
    request.setMethod(call.method);
    request.setResource(call.resource);
    // Params and body are cleared before being set, so nothing from the previous request on this
    // RestRequest is sent again.
    request.clearParams();
    if (call.bearer)
        request.addHeader("Authorization", "Bearer " + *call.bearer);
    for (const auto& [name, value] : call.params)
        request.addParam(vx::net::RestParam::GetOrPost, name, value, call.values == RestCall::Values::AsGiven);
    request.clearBody();
    if (call.body)
        request.setBody(*call.body, call.bodyType);
    return request.execute();
}

TfProcAnaf::AnafReply TfProcAnaf::send(const AnafRequest& q)
{
    if (q.effect == AnafRequest::Effect::Submission) return submit(q);
    return transmit(q);
}

TfProcAnaf::AnafReply TfProcAnaf::transmit(const AnafRequest& q)
{
    using vx::net::TransportError;
    const bool submission = q.effect == AnafRequest::Effect::Submission;
    // No request of any kind goes to ANAF while the journal of requests
    // cannot be read, not even one that only asks.
    vx::anaf::journal::requireReadable();
    try {
        AnafReply reply = exchange(q);
        // The direct path hands back every status: a gateway's word that
        // ANAF's answer was lost is no answer to a submission.
        if (submission && vx::net::answerLostAtGateway(reply.statusCode))
            throw TransportError(reply.statusLine, TransportError::Delivery::SentWithoutAnswer);
        return reply;
    } catch (const TransportError& e) {
        // Any other transport error, and any error on a request that only asks, passes through
        // unchanged.
        if (!submission || e.delivery() != TransportError::Delivery::SentWithoutAnswer)
            throw;
        // ANAF may have taken it: sending it again could give a second UIT or index.
        throw TransportError(e.message() +
                                 "\nCererea a fost trimisa, dar raspunsul complet al ANAF nu a sosit: este posibil "
                                 "ca ANAF sa o fi acceptat. Verificati " +
                                 vx::anaf::messagesPlace(q.messages) + " inainte de a trimite din nou.",
                             e.delivery());
    }
}

TfProcAnaf::AnafReply TfProcAnaf::exchange(const AnafRequest& q)
{
    // A dead company connection stops the action before ANAF is asked, not after.
    if (dmCon && dmCon->conQuv)
        dmCon->conQuv->ensureAlive();
    const bool post = q.method == QLatin1String("POST");
    AnafReply a;
    if (q.route.carrier == Route::Carrier::Direct) {
        // Query values are joined as given, without encoding, so q.params must already be encoded;
        // e.g. path "/x" with {a:1, b:2} gives "/x?a=1&b=2".
        QString url = hostUrl(q.route.host) + q.path;
        QStringList query;
        for (const auto& [name, value] : q.params)
            query << name + "=" + value;
        if (!query.isEmpty())
            url += "?" + query.join('&');
        // Content type and answer limit are set on every request because the client keeps them; a
        // GET goes with an empty body.
        NetHTTPClient1->setUserAgent(QString());
        NetHTTPClient1->setContentType(q.bodyType);
        NetHTTPClient1->setMaxAnswerBytes(q.answerLimit);
        NetHTTPRequest1->setMethod(q.method);
        NetHTTPRequest1->setUrl(url);
        const vx::net::HttpResponse r = NetHTTPRequest1->execute(post ? q.body : QByteArray());
        a.statusCode = r.status;
        a.statusText = r.statusText;
        a.statusLine = r.statusLine();
        // content is the body read as UTF-8; raw keeps the exact bytes only when the request asked
        // for Bytes::Kept.
        a.content = QString::fromUtf8(r.body);
        if (q.bytes == AnafRequest::Bytes::Kept)
            a.raw = r.body;
        a.mediaType = mediaTypeOf(r.contentType);
        return a;
    }
    RestCall call;
    call.baseUrl = hostUrl(q.route.host);
    // Any method other than POST goes as GET.
    call.method = post ? vx::net::RestMethod::Post : vx::net::RestMethod::Get;
    call.resource = q.path;
    call.bearer = q.bearer;
    call.params = q.params;
    // Only a POST carries a body; for a GET call.body stays unset, so execRest sets neither
    // content type nor body.
    if (post) {
        call.body = q.body;
        call.bodyType = q.bodyType;
    }
    call.accept = q.accept;
    // RestAnaf uses RESTClientAnaf; any other carrier that is not Direct uses RESTClient1.
    const bool anafClient = q.route.carrier == Route::Carrier::RestAnaf;
    (anafClient ? RESTClientAnaf : RESTClient1)->http().setMaxAnswerBytes(q.answerLimit);
    vx::net::RestRequest& request = anafClient ? *RESTRequestAnaf : *RESTRequest1;
    vx::net::RestResponse& r = *request.response();
    try {
        execRest(request, call);
    } catch (const vx::net::TransportError&) {
        throw;
    } catch (const Error&) {
        // A server error answered to a submission is ANAF's answer all the
        // same: the caller's journal keeps it (its body may carry a UIT).
        if (q.effect != AnafRequest::Effect::Submission || r.statusCode() < 500) throw;
    }
    a.statusCode = r.statusCode();
    a.statusText = r.statusText();
    a.statusLine = r.statusLine();
    a.content = r.content();
    if (q.bytes == AnafRequest::Bytes::Kept)
        a.raw = r.rawBytes();
    a.mediaType = mediaTypeOf(r.contentType());
    // The answer is the reply's now: the response kept no copy of a large one until the next request.
    r.clear();
    return a;
}
