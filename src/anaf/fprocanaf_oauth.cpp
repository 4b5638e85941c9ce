// OAuth2 tokens: the check of a stored token, the authorization-code grant,
// the renewal and the refresh of a client's tokens.
#include "anaf/anafanswer.h"
#include "anaf/fprocanaf_request.h"
#include "anaf/oauthanswer.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::net::RestMethod;

namespace {

using vx::data::CloseOnExit;

// The client row of an emitent and service: cid, cs, at, rt. Raises the
// no-client message (with prefix in front) when there is none.
struct ClientRow {
    // Only the client id, secret and refresh token are carried; RefreshTokenAnaf may replace rt
    // with the refresh token of a newer pair kept in unsavedTokens_.
    QString cid, cs, rt;
};

// The dataset is closed before its parameters are set, so the open runs the query for this emitent
// and service; the three strings are copied out before CloseOnExit goes out of scope, on return as
// on throw.
ClientRow clientOf(const QString& pUser, const QString& pServiciu, const QString& prefix)
{
    vx::data::Dataset* ds = dmCon->dsOauth2Emitent;
    ds->close();
    CloseOnExit closer(ds);
    ds->paramByName("pEmitent").setString(pUser);
    ds->paramByName("pServiciu").setString(pServiciu);
    ds->open();
    if (ds->isEmpty())
        throw Error(prefix + QStringLiteral("Userul \"%1\", nu are drepturi de acces la serviciul = \"%2\" "
                                            "(tabela oauth2_client_serviciu_em)")
                                 .arg(pUser, pServiciu));
    return {ds->fieldByName("cid").asString(), ds->fieldByName("cs").asString(), ds->fieldByName("rt").asString()};
}

// The simple value `name` of an answer; nullopt when the answer has none.
std::optional<QString> simpleValue(const vx::net::RestResponse& r, const QString& name)
{
    // Delegates to oauthValue, which is given the answer's content type along with its body.
    return vx::anaf::oauthValue(r.contentType(), r.content(), name);
}

QString status(const vx::net::RestResponse& r) { return QString::number(r.statusCode()); }

}  // namespace

// ---------------------------------------------------------------------------
// OAuth2 tokens

void TfProcAnaf::saveTokens(const QString& tag, const QString& cid, const TokenPair& tokens,
                            const std::function<void()>& save)
{
    // The save is tried at most twice: on a first failure the connection is dropped and the same
    // save runs again; if that fails too, the pair is kept in memory under the client id and an
    // Error is raised.
    try {
        save();
    } catch (const std::exception&) {
        // ANAF has issued the pair and takes the old refresh token no more:
        // once more on a fresh connection, else kept while the program runs.
        try {
            dmCon->conQuv->disconnect();
            save();
        } catch (const std::exception& e) {
            // RefreshTokenAnaf reads this map before the database row, so the next refresh sends
            // the newest refresh token even though the table still holds the old one.
            unsavedTokens_[cid] = tokens;
            throw Error(tag + "Tokenurile noi primite de la ANAF nu au putut fi salvate in tabela \"oauth2_client\": " +
                        vx::exceptionMessage(e) +
                        "\nSunt folosite pana la inchiderea programului; reinnoiti-le dupa ce baza de date "
                        "le poate salva.");
        }
    }
    // A save that succeeded on either try drops any pair kept for this client, so the table is
    // again where the refresh token comes from.
    unsavedTokens_.erase(cid);
}

void TfProcAnaf::resetRest1()
{
    // Every setting of the shared client, request and response goes back to empty or default, so a
    // base URL, parameter, body or method of the previous call cannot carry into the next one.
    RESTClient1->setBaseUrl(QString());
    RESTClient1->setContentType(QString());
    RESTClient1->setAccept(QString());
    RESTClient1->setUserAgent(vx::net::HttpClient::defaultUserAgent());
    RESTRequest1->setClient(RESTClient1);
    RESTRequest1->setResponse(RESTResponse1);
    RESTRequest1->setMethod(RestMethod::Get);
    RESTRequest1->setResource(QString());
    RESTRequest1->clearParams();
    RESTRequest1->clearBody();
    RESTResponse1->clear();
}

void TfProcAnaf::TestOAuthAnaf(const QString& pServiciu)
{
    vx::BusyCursor busy;
    RestCall call;
    // The access token is that of the logged-in user for the given service; any status other than
    // 200 fails with the answer body in the message.
    call.bearer = GetUserAccessToken(dmCon->glUser, pServiciu);
    call.baseUrl = vx::anaf::hostUrl(Route::Host::Api) + "/TestOauth/jaxrs/hello";
    call.params = {{"name", "Test Hello App!"}};
    vx::net::RestResponse& r = execRest(*RESTRequest1, call);
    if (r.statusCode() != 200)
        throw Error("(TestOAuthAnaf) Eroare verificare autorizare AccessToken. StatusCode=" + status(r) +
                    ", content=" + r.content());
}

void TfProcAnaf::GenerareTokenAnaf(const QString& pClientId, const QString& pClientSecret, QString& pAccessToken,
                                   QString& pRefreshToken)
{
    vx::BusyCursor busy;
    // An address the token would travel to in clear stops the grant before the callback is probed.
    const QString oauthBase = vx::anaf::hostUrl(Route::Host::OAuth);
    QString cbu;
    {
        vx::data::Dataset* ds = dmCon->dsOauth2ApiAnafQuv;
        ds->close();
        CloseOnExit closer(ds);
        ds->open();
        ds->first();
        cbu = ds->isEmpty() ? QString() : ds->fieldByName("cbu").asString();
    }

    // The callback server must answer before ANAF is asked.
    resetRest1();
    RestCall probe;
    probe.baseUrl = cbu;
    // r is a pointer so it can be moved on to the answer of each of the three calls in turn.
    vx::net::RestResponse* r = &execRest(*RESTRequest1, probe);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE - Nu functioneaza CallBack URL. Status Code = " + status(*r) +
                    ", content = " + r->content());

    resetRest1();
    // The only request that follows redirects: ANAF sends the browser on to
    // the callback address, whose page carries the code.
    RestCall authorize;
    authorize.redirects = vx::net::HttpClient::Redirects::Followed;
    authorize.baseUrl = oauthBase;
    authorize.resource = "/anaf-oauth2/v1/authorize";
    authorize.values = RestCall::Values::Encoded;
    authorize.params = {{"response_type", "code"},
                        {"token_content_type", "jwt"},
                        {"client_id", pClientId},
                        {"redirect_uri", cbu}};
    r = &execRest(*RESTRequest1, authorize);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE obtinere cod autorizare. Status Code = " + status(*r) +
                    ", content = " + r->content());
    // A missing code is an error, but a code present and empty is not: both outputs are cleared
    // and no token request is made, which ReinnoireTokenAnaf then takes as nothing to save.
    const std::optional<QString> code = simpleValue(*r, "code");
    if (!code)
        throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit codul de autorizare.RaspunsANAF: " +
                    r->content());
    if (code->isEmpty()) {
        pAccessToken.clear();
        pRefreshToken.clear();
        return;
    }

    // The code is exchanged for the pair; redirect_uri repeats the callback address used in the
    // authorize call, as the OAuth2 code grant requires.
    RestCall token;
    token.baseUrl = oauthBase;
    token.resource = "/anaf-oauth2/v1/token";
    token.method = RestMethod::Post;
    token.values = RestCall::Values::Encoded;
    token.params = {{"response_type", "token"},
                    {"token_content_type", "jwt"},
                    {"code", *code},
                    {"client_id", pClientId},
                    {"client_secret", pClientSecret},
                    {"redirect_uri", cbu},
                    {"grant_type", "authorization_code"}};
    r = &execRest(*RESTRequest1, token);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE obtinere AccessToken si RefreshToken. Status Code = " + status(*r) +
                    ", content = " + r->content());
    // A token is a non-empty text: anything else is no token, as for the refresh.
    const std::optional<QString> access = vx::anaf::tokenValue(r->contentType(), r->content(), "access_token");
    if (!access) throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken.");
    const std::optional<QString> refresh = vx::anaf::tokenValue(r->contentType(), r->content(), "refresh_token");
    if (!refresh) throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken.");
    // Outputs are written only after both tokens were found, so a failure leaves the caller's
    // strings unchanged.
    pAccessToken = *access;
    pRefreshToken = *refresh;
}

void TfProcAnaf::ReinnoireTokenAnaf(const QString& pUser, const QString& pServiciu, QString& pAccessToken,
                                    QString& pRefreshToken)
{
    const ClientRow c = clientOf(pUser, pServiciu, "(ReinnoireTokenAnaf) - ");
    // A client row without a secret is refused before any request leaves, since the token call
    // sends it.
    if (c.cs.isEmpty())
        throw Error("(ReinnoireTokenAnaf) - Nu aveti completat Client Secret in tabela \"oauth2_client\". ");
    QString at, rt;
    try {
        GenerareTokenAnaf(c.cid, c.cs, at, rt);
    } catch (const std::exception& e) {
        // Any exception from the grant is raised again as an Error with the same message, so
        // callers see one error type.
        throw Error(vx::exceptionMessage(e));
    }
    pAccessToken = at;
    pRefreshToken = rt;
    // The table is updated only when both tokens came back; the empty-code path of
    // GenerareTokenAnaf returns empty outputs and leaves the stored pair as it was.
    if (!at.isEmpty() && !rt.isEmpty())
        saveTokens("(ReinnoireTokenAnaf) - ", c.cid, {at, rt}, [&] {
            PgSQLUpd_oauth2_client->paramByName("pAccessToken").setString(at);
            PgSQLUpd_oauth2_client->paramByName("pRefreshToken").setString(rt);
            PgSQLUpd_oauth2_client->paramByName("pCid").setString(c.cid);
            PgSQLUpd_oauth2_client->execute();
        });
}

void TfProcAnaf::RefreshTokenAnaf(const QString& pUser, const QString& pServiciu, int& pStatusCode,
                                  QString& pStatusText, QString& pContent)
{
    vx::BusyCursor busy;
    // No prefix: the no-client message is raised without an operation tag here.
    ClientRow c = clientOf(pUser, pServiciu, QString());
    if (const auto kept = unsavedTokens_.find(c.cid); kept != unsavedTokens_.end())
        c.rt = kept->second.refreshToken;  // ANAF takes a refresh token once: the newest one
    RestCall call;
    call.baseUrl = vx::anaf::hostUrl(Route::Host::OAuth);
    call.resource = "/anaf-oauth2/v1/token";
    call.method = RestMethod::Post;
    call.values = RestCall::Values::Encoded;
    call.params = {{"response_type", "token"},
                   {"client_id", c.cid},
                   {"client_secret", c.cs},
                   {"refresh_token", c.rt},
                   {"grant_type", "refresh_token"}};
    // This call runs on RESTRequestAnaf, not on RESTRequest1, and renews the tokens without the
    // authorization-code grant.
    vx::net::RestResponse& r = execRest(*RESTRequestAnaf, call);
    // Only a 200 answer is read and saved; any other status returns status, text and body to the
    // caller with no exception.
    if (r.statusCode() == 200) {
        const vx::anaf::TokenAnswer tokens =
            vx::anaf::readTokenAnswer(r.content(), vx::anaf::parseMessage("RefreshTokenAnaf"));
        const QString at = tokens.accessToken;
        if (at.isEmpty())
            throw Error("(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken");
        const QString rt = tokens.refreshToken;
        if (rt.isEmpty())
            throw Error("(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken");
        // The triple is ANAF's whatever becomes of the save.
        pStatusCode = r.statusCode();
        pStatusText = r.statusText();
        pContent = r.content();
        saveTokens("(RefreshTokenAnaf) - ", c.cid, {at, rt}, [&] {
            vx::data::Dataset* ds = dmCon->dsOauth2Client;
            ds->close();
            CloseOnExit closer(ds);
            ds->paramByName("pCid").setString(c.cid);
            ds->open();
            // The stored row is edited in place; if setting a field or posting fails, the edit is
            // cancelled before rethrowing, so the dataset is not left in edit state when it is
            // closed or the save is tried again.
            ds->edit();
            try {
                ds->fieldByName("at").setString(at);
                ds->fieldByName("rt").setString(rt);
                ds->post();
            } catch (...) {
                if (ds->isEditing())
                    ds->cancel();
                throw;
            }
        });
    }
    // After a 200 these repeat the values set before the save; for any other status they are the
    // only place the answer reaches the caller.
    pStatusCode = r.statusCode();
    pStatusText = r.statusText();
    pContent = r.content();
}

