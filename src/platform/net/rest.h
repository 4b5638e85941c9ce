#pragma once
// REST-style requests on top of HttpClient: a client holds the base URL and
// the connection settings, a request the method, resource, parameters and
// body of one call, a response the answer. The request keeps what the caller
// set until the caller changes or clears it; nothing else carries over.
#include <QObject>

#include "platform/net/http.h"

namespace vx::net {

enum class RestMethod { Get, Post, Put, Delete, Patch, Head };
QString methodName(RestMethod method);

struct RestParam {
    enum Kind {
        Header,    // a request header; never encoded
        Query,     // appended to the query string
        Form,      // a field of a URL-encoded form body
        GetOrPost  // in the query string, except for a POST without a body: a form field
    };
    Kind kind = GetOrPost;
    QString name;
    QString value;
    // The name and value go out as given: delimiters such as '/', '&', '='
    // and '%' are not escaped (only what no URL can hold, e.g. a blank, is).
    bool doNotEncode = false;
};

class RestClient : public QObject {
    Q_OBJECT
public:
    explicit RestClient(const QString& baseUrl = {}, QObject* parent = nullptr);

    QString baseUrl() const { return baseUrl_; }
    void setBaseUrl(const QString& url) { baseUrl_ = url; }

    // Content type of a body that the request gives none for.
    QString contentType() const { return http_->contentType(); }
    void setContentType(const QString& type) { http_->setContentType(type); }

    QString userAgent() const { return http_->userAgent(); }
    void setUserAgent(const QString& agent) { http_->setUserAgent(agent); }

    QString accept() const { return http_->accept(); }
    void setAccept(const QString& accept) { http_->setAccept(accept); }

    // The transport: TLS trust, time-outs, certificate folder, redirects.
    HttpClient& http() { return *http_; }

    // The client certificate choice; sender is http().
    NeedClientCertificate needClientCertificate;

private:
    QString baseUrl_;
    HttpClient* http_;
};

class RestResponse : public QObject {
    Q_OBJECT
public:
    explicit RestResponse(QObject* parent = nullptr) : QObject(parent) {}

    int statusCode() const { return http_.status; }
    QString statusText() const { return http_.statusText; }
    QString statusLine() const { return http_.statusLine(); }
    QString contentType() const { return http_.contentType; }
    QByteArray rawBytes() const { return http_.body; }
    // The body as text in the charset the answer declares, UTF-8 by default.
    QString content() const { return content_; }
    const HttpHeaders& headers() const { return http_.headers; }
    const HttpResponse& httpResponse() const { return http_; }

    void clear();
    void assign(HttpResponse response);

private:
    HttpResponse http_;
    QString content_;
};

class RestRequest : public QObject {
    Q_OBJECT
public:
    // Without a response object the request answers into one of its own.
    explicit RestRequest(RestClient* client = nullptr, RestResponse* response = nullptr, QObject* parent = nullptr);

    RestClient* client() const { return client_; }
    void setClient(RestClient* client) { client_ = client; }
    RestResponse* response() const { return response_; }
    void setResponse(RestResponse* response);

    RestMethod method() const { return method_; }
    void setMethod(RestMethod method) { method_ = method; }

    // Path after the client's base URL, e.g. "/prod/ETRANSPORT/ws/v1/lista/5/123".
    QString resource() const { return resource_; }
    void setResource(const QString& resource) { resource_ = resource; }

    const QList<RestParam>& params() const { return params_; }
    void addParam(RestParam::Kind kind, const QString& name, const QString& value, bool doNotEncode = false);
    void addHeader(const QString& name, const QString& value) { addParam(RestParam::Header, name, value, true); }
    void clearParams() { params_.clear(); }

    QByteArray body() const { return body_; }
    QString bodyContentType() const { return bodyContentType_; }
    // Text travels as UTF-8. An empty contentType leaves the client's.
    void setBody(const QString& text, const QString& contentType = {});
    void setBody(const QByteArray& bytes, const QString& contentType = {});
    void clearBody();

    // The URL execute() would call, query string included.
    QString fullUrl() const;

    // Sends the request and fills the response. Statuses below 500 are
    // returned; 500 and above throw vx::Error with the status line (the
    // response is filled first), a gateway's 502 and 504 as a TransportError
    // of a request sent without answer. A transport failure throws
    // TransportError "REST request failed: <reason>"; an exception of the
    // certificate choice comes out unchanged.
    RestResponse& execute();

private:
    bool formBody() const;

    RestClient* client_;
    RestResponse* response_;
    RestMethod method_ = RestMethod::Get;
    QString resource_;
    QList<RestParam> params_;
    QByteArray body_;
    QString bodyContentType_;
    bool hasBody_ = false;
};

}  // namespace vx::net
