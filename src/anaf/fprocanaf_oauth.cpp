// OAuth2 token maintenance, the taxpayer lookup and the time services.
#include <QLocale>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/ui/messagebox.h"

using vx::Error;
using vx::net::RestMethod;

namespace {

struct CloseOnExit {
    vx::data::Dataset* ds;
    ~CloseOnExit() { ds->close(); }
};

// The client row of an emitent and service: cid, cs, at, rt. Raises the
// no-client message (with prefix in front) when there is none.
struct ClientRow {
    QString cid, cs, rt;
};

ClientRow clientOf(const QString& pUser, const QString& pServiciu, const QString& prefix)
{
    vx::data::Dataset* ds = dmCon->dsOauth2Emitent;
    ds->close();
    CloseOnExit closer{ds};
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
    const QString type = r.contentType().section(';', 0, 0).trimmed().toLower();
    const QString body = r.content();
    if (type == QLatin1String("text/plain") || type == QLatin1String("text/html")) {
        const int at = body.indexOf(name + "=");
        if (at < 0)
            return std::nullopt;
        const int from = at + name.size() + 1;
        const int amp = body.indexOf('&', from);
        return body.mid(from, amp < 0 ? -1 : amp - from);
    }
    if (type == QLatin1String("application/json")) {
        try {
            const nlohmann::json j = nlohmann::json::parse(body.toStdString());
            const std::string key = name.toStdString();
            if (!j.is_object() || !j.contains(key))
                return std::nullopt;
            const nlohmann::json& v = j[key];
            return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString status(const vx::net::RestResponse& r) { return QString::number(r.statusCode()); }

}  // namespace

// ---------------------------------------------------------------------------
// OAuth2 tokens

void TfProcAnaf::resetRest1()
{
    RESTClient1->setBaseUrl(QString());
    RESTClient1->setContentType(QString());
    RESTClient1->setAccept(QString());
    RESTClient1->setUserAgent(vx::net::HttpClient::defaultUserAgent());
    RESTClient1->http().setFollowRedirects(true);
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
    call.bearer = GetUserAccessToken(dmCon->glUser, pServiciu);
    call.baseUrl = vx::Settings::anafApiBaseUrl() + "/TestOauth/jaxrs/hello";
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
    QString cbu;
    {
        vx::data::Dataset* ds = dmCon->dsOauth2ApiAnafQuv;
        ds->close();
        CloseOnExit closer{ds};
        ds->open();
        ds->first();
        cbu = ds->isEmpty() ? QString() : ds->fieldByName("cbu").asString();
    }

    // The callback server must answer before ANAF is asked.
    resetRest1();
    RestCall probe;
    probe.baseUrl = cbu;
    vx::net::RestResponse* r = &execRest(*RESTRequest1, probe);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE - Nu functioneaza CallBack URL. Status Code = " + status(*r) +
                    ", content = " + r->content());

    resetRest1();
    RestCall authorize;
    authorize.baseUrl = vx::Settings::anafOAuthBaseUrl();
    authorize.resource = "/anaf-oauth2/v1/authorize";
    authorize.params = {{"response_type", "code"},
                        {"token_content_type", "jwt"},
                        {"client_id", pClientId},
                        {"redirect_uri", cbu}};
    r = &execRest(*RESTRequest1, authorize);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE obtinere cod autorizare. Status Code = " + status(*r) +
                    ", content = " + r->content());
    const std::optional<QString> code = simpleValue(*r, "code");
    if (!code)
        throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit codul de autorizare.RaspunsANAF: " +
                    r->content());
    if (code->isEmpty()) {
        pAccessToken.clear();
        pRefreshToken.clear();
        return;
    }

    RestCall token;
    token.baseUrl = vx::Settings::anafOAuthBaseUrl();
    token.resource = "/anaf-oauth2/v1/token";
    token.method = RestMethod::Post;
    token.params = {{"response_type", "token"}, {"token_content_type", "jwt"}, {"code", *code},
                    {"client_id", pClientId},   {"client_secret", pClientSecret}, {"redirect_uri", cbu},
                    {"grant_type", "authorization_code"}};
    r = &execRest(*RESTRequest1, token);
    if (r->statusCode() != 200)
        throw Error("(GenerareTokenAnaf) - EROARE obtinere AccessToken si RefreshToken. Status Code = " +
                    status(*r) + ", content = " + r->content());
    const std::optional<QString> access = simpleValue(*r, "access_token");
    if (!access)
        throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken.");
    const std::optional<QString> refresh = simpleValue(*r, "refresh_token");
    if (!refresh)
        throw Error("(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken.");
    pAccessToken = *access;
    pRefreshToken = *refresh;
}

void TfProcAnaf::ReinnoireTokenAnaf(const QString& pUser, const QString& pServiciu, QString& pAccessToken,
                                    QString& pRefreshToken)
{
    const ClientRow c = clientOf(pUser, pServiciu, "(ReinnoireTokenAnaf) - ");
    if (c.cs.isEmpty())
        throw Error("(ReinnoireTokenAnaf) - Nu aveti completat Client Secret in tabela \"oauth2_client\". ");
    QString at, rt;
    try {
        GenerareTokenAnaf(c.cid, c.cs, at, rt);
    } catch (const std::exception& e) {
        throw Error(vx::exceptionMessage(e));
    }
    if (!at.isEmpty() && !rt.isEmpty()) {
        PgSQLUpd_oauth2_client->paramByName("pAccessToken").setString(at);
        PgSQLUpd_oauth2_client->paramByName("pRefreshToken").setString(rt);
        PgSQLUpd_oauth2_client->paramByName("pCid").setString(c.cid);
        PgSQLUpd_oauth2_client->execute();
    }
    pAccessToken = at;
    pRefreshToken = rt;
}

void TfProcAnaf::RefreshTokenAnaf(const QString& pUser, const QString& pServiciu, int& pStatusCode,
                                  QString& pStatusText, QString& pContent)
{
    vx::BusyCursor busy;
    const ClientRow c = clientOf(pUser, pServiciu, QString());
    RestCall call;
    call.baseUrl = vx::Settings::anafOAuthBaseUrl();
    call.resource = "/anaf-oauth2/v1/token";
    call.method = RestMethod::Post;
    call.params = {{"response_type", "token"},
                   {"client_id", c.cid},
                   {"client_secret", c.cs},
                   {"refresh_token", c.rt},
                   {"grant_type", "refresh_token"}};
    vx::net::RestResponse& r = execRest(*RESTRequestAnaf, call);
    if (r.statusCode() == 200) {
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(r.content().toStdString());
        } catch (const nlohmann::json::exception&) {
            throw Error("(RefreshTokenAnaf) Eroare la parsare Json");
        }
        if (!j.is_object())
            throw Error("Invalid class typecast");
        auto text = [&](const char* key) {
            return j.contains(key) && j[key].is_string() ? QString::fromStdString(j[key].get<std::string>())
                                                         : QString();
        };
        const QString at = text("access_token");
        if (at.isEmpty())
            throw Error("(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken");
        const QString rt = text("refresh_token");
        if (rt.isEmpty())
            throw Error("(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken");
        vx::data::Dataset* ds = dmCon->dsOauth2Client;
        ds->close();
        CloseOnExit closer{ds};
        ds->paramByName("pCid").setString(c.cid);
        ds->open();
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
    }
    pStatusCode = r.statusCode();
    pStatusText = r.statusText();
    pContent = r.content();
}

// ---------------------------------------------------------------------------
// Taxpayer lookup

void TfProcAnaf::GetInfAnaf(const QString& pCui, const QDate& pDataDoc, int& statusCode, QString& statusText,
                            QString& content)
{
    vx::BusyCursor busy;
    statusText.clear();
    content.clear();
    if (pCui.size() > 10)
        throw Error("cod fiscal mai mare de 10 cifre " + pCui);
    // A code of digits goes as a JSON number; anything else (a country
    // prefix, say) as a JSON string, so that the body stays valid JSON.
    static const QRegularExpression digits("^[0-9]+$");
    const QString cui = digits.match(pCui).hasMatch()
                            ? pCui
                            : QString::fromStdString(nlohmann::json(pCui.toStdString()).dump());
    const QString body = "[{\"cui\":" + cui + ", \"data\":\"" + pDataDoc.toString("yyyy-MM-dd") + "\"}]";
    NetHTTPClient1->setContentType("application/json");
    NetHTTPRequest1->setMethod("POST");
    NetHTTPRequest1->setUrl(dmCon->glUrlAnafContribuabili);
    const vx::net::HttpResponse r = NetHTTPRequest1->execute(body.toUtf8());
    statusCode = r.status;
    statusText = r.statusText;
    content = QString::fromUtf8(r.body);
}

void TfProcAnaf::GetInfDocAnaf(const QString&, const QDate&, int&, QString& statusText, QString& content)
{
    statusText.clear();
    content.clear();
}

// ---------------------------------------------------------------------------
// Time services

std::optional<QDateTime> TfProcAnaf::isoToUtc(const QString& text)
{
    static const QRegularExpression re(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?$");
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + "00").left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    QDateTime v(d, t, Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        const int sign = zone.startsWith('-') ? -1 : 1;
        const QString hm = zone.mid(1).remove(':');
        const int minutes = hm.left(2).toInt() * 60 + (hm.size() > 2 ? hm.mid(2, 2).toInt() : 0);
        v = v.addSecs(-sign * qint64(minutes) * 60);
    }
    return v;
}

void TfProcAnaf::getDateTime(const QString& url, const char* member, QDateTime& pDateTime, bool showBox)
{
    vx::BusyCursor busy;
    RestCall call;
    call.baseUrl = url;
    vx::net::RestResponse& r = execRest(*RESTRequest1, call);
    if (r.statusCode() != 200)
        return;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(r.content().toStdString());
    } catch (const nlohmann::json::exception&) {
        return;
    }
    if (!j.is_object() || !j.contains(member) || !j[member].is_string())
        return;
    const QString text = QString::fromStdString(j[member].get<std::string>());
    if (text.isEmpty())
        return;
    if (const std::optional<QDateTime> v = isoToUtc(text))
        pDateTime = *v;
    if (showBox) {
        const QLocale locale;
        vx::ui::MessageBox::showMessage("worldtimeapi = " + locale.toString(pDateTime.date(), QLocale::ShortFormat) +
                                        " " + locale.toString(pDateTime.time(), QLocale::LongFormat));
    }
}

void TfProcAnaf::GetDateTime_Timeapi(QDateTime& pDateTime)
{
    getDateTime(vx::Settings::value("anaf/timeApiBaseUrl", "https://timeapi.io") +
                    "/api/Time/current/zone?timeZone=Europe/Bucharest",
                "dateTime", pDateTime, false);
}

void TfProcAnaf::GetDateTime_Worldtimeapi(QDateTime& pDateTime)
{
    getDateTime(vx::Settings::value("anaf/worldTimeApiBaseUrl", "http://worldtimeapi.org") +
                    "/api/timezone/Europe/Bucharest",
                "datetime", pDateTime, true);
}
