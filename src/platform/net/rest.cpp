/*
 * Turns one RestRequest into one HttpClient exchange. execute() sorts the parameters into headers,
 * a form body or the query string (built by fullUrl()), sends them through the client's shared
 * HttpClient and stores the answer with its decoded text in the RestResponse. It then turns
 * statuses of 500 and above into exceptions. The HttpClient belongs to the RestClient and is
 * reused by every request made with that client. The certificate callback is copied onto it before
 * each send.
 */
#include "platform/net/rest.h"

#include <QUrl>

namespace vx::net {

QString methodName(RestMethod method)
{
    switch (method) {
        case RestMethod::Get:
            return QStringLiteral("GET");
        case RestMethod::Post:
            return QStringLiteral("POST");
        case RestMethod::Put:
            return QStringLiteral("PUT");
        case RestMethod::Delete:
            return QStringLiteral("DELETE");
        case RestMethod::Patch:
            return QStringLiteral("PATCH");
        case RestMethod::Head:
            return QStringLiteral("HEAD");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("GET");
}

RestClient::RestClient(const QString& baseUrl, QObject* parent)
    : QObject(parent), baseUrl_(baseUrl), http_(new HttpClient(this))
{
    http_->setObjectName(QStringLiteral("http"));
    // JSON is preferred, then XML (q 0.9), plain text (0.8), and anything else (0.5).
    http_->setAccept(QStringLiteral("application/json, application/xml;q=0.9, text/plain;q=0.8, */*;q=0.5"));
}

void RestResponse::clear()
{
    // Resets status to 0 and empties headers, body and text.
    http_ = {};
    content_.clear();
}

void RestResponse::assign(HttpResponse response)
{
    http_ = std::move(response);
    // Decoded once here, so content() does not decode the body again on each call.
    content_ = decodeBody(http_);
}

RestRequest::RestRequest(RestClient* client, RestResponse* response, QObject* parent)
    : QObject(parent), client_(client), response_(response ? response : new RestResponse(this))
{
}

void RestRequest::setResponse(RestResponse* response) { response_ = response ? response : new RestResponse(this); }

void RestRequest::addParam(RestParam::Kind kind, const QString& name, const QString& value, bool doNotEncode)
{
    params_.append(RestParam{kind, name, value, doNotEncode});
}

void RestRequest::setBody(const QString& text, const QString& contentType) { setBody(text.toUtf8(), contentType); }

void RestRequest::setBody(const QByteArray& bytes, const QString& contentType)
{
    body_ = bytes;
    bodyContentType_ = contentType;
    // hasBody_ is kept apart from body_ so that even an empty body set here counts as a body:
    // GetOrPost parameters then stay in the query, and form fields throw.
    hasBody_ = true;
}

void RestRequest::clearBody()
{
    body_.clear();
    bodyContentType_.clear();
    hasBody_ = false;
}

// Only a POST with no body set sends GetOrPost parameters as a form. For PUT or PATCH they stay in
// the query.
bool RestRequest::formBody() const { return method_ == RestMethod::Post && !hasBody_; }

namespace {

// An unencoded parameter keeps every character a URL may hold, the
// delimiters and '%' included; only what no URL can carry (blanks, control
// and non-ASCII characters, "<>\"\\^`{|}") is escaped, as a request with them
// could not be sent at all.
QByteArray asGiven(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        // Works on UTF-8 bytes: "a b/é" gives "a%20b/%C3%A9", where é is the bytes C3 A9, each
        // written as '%' and its high and low hex digit.
        if (u <= 0x20 || u >= 0x7f || QByteArrayView("<>\"\\^`{|}").contains(c))
            out += '%' + QByteArray(1, hex[u >> 4]) + hex[u & 15];
        else
            out += c;
    }
    return out;
}

QByteArray encoded(const RestParam& p)
{
    if (p.doNotEncode) return asGiven(p.name) + '=' + asGiven(p.value);
    // toPercentEncoding escapes everything except letters, digits and "-._~", e.g. "a/b&c" gives
    // "a%2Fb%26c".
    return QUrl::toPercentEncoding(p.name) + '=' + QUrl::toPercentEncoding(p.value);
}

QString joinUrl(const QString& base, const QString& resource)
{
    if (resource.isEmpty()) return base;
    if (base.isEmpty()) return resource;
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return resource.startsWith(QLatin1Char('/')) ? b + resource : b + QLatin1Char('/') + resource;
}

}  // namespace

QString RestRequest::fullUrl() const
{
    QByteArray query;
    for (const RestParam& p : params_) {
        // Header and Form parameters never go into the query. Query parameters always do, in the
        // order added.
        const bool inQuery = p.kind == RestParam::Query || (p.kind == RestParam::GetOrPost && !formBody());
        if (!inQuery) continue;
        if (!query.isEmpty()) query += '&';
        query += encoded(p);
    }
    QString url = joinUrl(client_ ? client_->baseUrl() : QString(), resource_);
    // A base or resource that already holds a query gets the parameters joined with '&'.
    if (!query.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QString::fromUtf8(query);
    return url;
}

RestResponse& RestRequest::execute()
{
    // Thrown before anything is built or sent.
    if (!client_) throw vx::Error(QStringLiteral("Cererea REST nu are client"));

    HttpHeaders headers;
    QByteArray form;
    for (const RestParam& p : params_) {
        if (p.kind == RestParam::Header) {
            // Header values go out as given, whatever doNotEncode says. HttpClient::request
            // rejects line breaks and NULs in them.
            headers.append({p.name, p.value});
        } else if (p.kind == RestParam::Form || (p.kind == RestParam::GetOrPost && formBody())) {
            // A Form parameter builds a form body whatever the method is, so a GET with Form
            // parameters and no body sends one.
            if (hasBody_)
                throw vx::Error(
                    QStringLiteral("Parametrul de formular \"%1\" nu poate insoti un corp al cererii").arg(p.name));
            if (!form.isEmpty()) form += '&';
            form += encoded(p);
        }
    }
    QByteArray body = body_;
    QString contentType = bodyContentType_;
    // A body that was set wins. Otherwise an empty content type lets HttpClient use the client's
    // contentType().
    if (!hasBody_ && !form.isEmpty()) {
        body = form;
        contentType = QStringLiteral("application/x-www-form-urlencoded");
    }

    HttpClient& http = client_->http();
    // Copied on every call, so a callback changed on the client takes effect on the next request.
    http.needClientCertificate = client_->needClientCertificate;
    // Cleared before sending, so after a throw the response holds no earlier answer.
    response_->clear();
    HttpResponse answer;
    try {
        answer = http.request(methodName(method_), fullUrl(), headers, body, contentType);
    } catch (const TransportError& e) {
        // Only TransportError is rewrapped, keeping its delivery. The header-check vx::Error and
        // the certificate callback's exception pass through unchanged.
        throw TransportError(QStringLiteral("REST request failed: ") + e.message(), e.delivery());
    }
    response_->assign(std::move(answer));
    const HttpResponse& r = response_->httpResponse();
    // The response is filled before these throws, so a caller can still read a 5xx body. Since
    // TransportError derives from vx::Error, a catch of vx::Error takes both.
    if (answerLostAtGateway(r.status))
        throw TransportError(r.statusLine(), TransportError::Delivery::SentWithoutAnswer);
    if (r.status >= 500) throw vx::Error(r.statusLine());
    return *response_;
}

}  // namespace vx::net
