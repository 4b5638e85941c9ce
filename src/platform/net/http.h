#pragma once
// Synchronous HTTP(S) client on libcurl + OpenSSL.
//
// TLS 1.2 and 1.3 only; the server certificate and host name are always
// verified against the system CA store plus an optional extra CA file. The
// client certificate is chosen by needClientCertificate when, and only when,
// the server asks for one during the handshake.
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "platform/core/error.h"
#include "platform/net/certstore.h"

namespace vx::net {

// Header lines in the order sent or received; names keep their spelling.
using HttpHeaders = QList<QPair<QString, QString>>;

// First value of a header, the name compared without regard to case.
std::optional<QString> headerValue(const HttpHeaders& headers, const QString& name);

// The largest answer body taken in unless a client sets its own; a larger
// one ends the exchange with a TransportError instead of exhausting memory.
inline constexpr qsizetype kMaxAnswerBytes = qsizetype(100) * 1024 * 1024;

struct HttpResponse {
    int status = 0;
    QString statusText;  // reason phrase of the status line
    QString protocol;    // "HTTP/1.1"
    QByteArray body;
    QString contentType;
    HttpHeaders headers;  // of the final answer (interim and redirect answers dropped)

    // "HTTP/1.1 503 Service Unavailable"
    QString statusLine() const;
};

// Reads one line of an answer's head (status line or header field, line
// break removed) into response. A status line starts a new answer: the
// headers and body of an interim or redirect answer are dropped.
void readHeadLine(HttpResponse& response, const QByteArray& line);

// The charset parameter of a Content-Type value; empty when there is none.
QString charsetOf(const QString& contentType);

// The body as text in the charset the answer declares; UTF-8 when it declares
// none or one that is not known. A byte-order mark is dropped.
QString decodeBody(const HttpResponse& response);
QString decodeText(const QByteArray& bytes, const QString& charset);

// A failure of the exchange itself: no connection, TLS failure, time-out,
// an answer cut short. The message is libcurl's (or a gateway's status line,
// below); it never holds request headers or bodies.
class TransportError : public vx::Error {
public:
    // How far the request got. SentWithoutAnswer: the request went out whole
    // and no complete answer came back (none at all, or one cut short: a
    // reset, a time-out, a body that ended early, a gateway's 502 or 504), so
    // the server may have acted on it.
    enum class Delivery { NotSent, SentWithoutAnswer };

    explicit TransportError(const QString& message, Delivery delivery = Delivery::NotSent)
        : vx::Error(message), delivery_(delivery)
    {
    }
    Delivery delivery() const { return delivery_; }

private:
    Delivery delivery_;
};

// A gateway's word that the server behind it took the request but gave no
// complete answer: 502 (Bad Gateway) and 504 (Gateway Timeout). Such a status
// is no answer of that server; the request may have been acted on.
bool answerLostAtGateway(int status);

class HttpClient;

// Called inside the TLS handshake when the server asks for a client
// certificate and the store holds at least one. index comes in as -1; set it
// to a position in offered to send that certificate, leave it at -1 to send
// none. An exception thrown here fails the handshake and comes out of
// request() as it was thrown.
using NeedClientCertificate =
    std::function<void(HttpClient& sender, const QList<CertificateInfo>& offered, int& index)>;

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Empty: no User-Agent header at all.
    QString userAgent() const { return userAgent_; }
    void setUserAgent(const QString& agent) { userAgent_ = agent; }
    static QString defaultUserAgent();

    // Content type of a request body when request() is given none; empty:
    // no Content-Type header.
    QString contentType() const { return contentType_; }
    void setContentType(const QString& type) { contentType_ = type; }

    // Accept header; empty: libcurl's "*/*".
    QString accept() const { return accept_; }
    void setAccept(const QString& accept) { accept_ = accept; }

    // Extra trusted CA bundle (PEM). Unless set here, Settings::anafCaFile().
    QString caFile() const;
    void setCaFile(const QString& path) { caFile_ = path; }

    // Folder of the client certificates. Unless set here, Settings::certificateFolder().
    QString certificateFolder() const;
    void setCertificateFolder(const QString& path) { certFolder_ = path; }

    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    // Whole exchange; 0: no limit.
    int timeoutMs() const { return timeoutMs_; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // What becomes of a redirect answer: returned as the answer (the
    // default: a POST must not go on as a GET to an address nobody chose)
    // or, when a call asks, followed (at most 10, never from https to http).
    enum class Redirects { Followed, Returned };
    Redirects redirects() const { return redirects_; }
    void setRedirects(Redirects r) { redirects_ = r; }

    // The largest answer body taken in (kMaxAnswerBytes unless set): a call
    // whose answers are known to be small may take less.
    qsizetype maxAnswerBytes() const { return maxAnswerBytes_; }
    void setMaxAnswerBytes(qsizetype bytes) { maxAnswerBytes_ = bytes; }

    NeedClientCertificate needClientCertificate;

    // Sends one request and waits for the answer. Every status comes back as
    // a response; a failed exchange (an answer cut short included) throws
    // TransportError, or the exception of needClientCertificate. contentType overrides contentType() for this
    // request. Header names and values are checked: a line break or a NUL
    // throws vx::Error before anything is sent.
    HttpResponse request(const QString& method, const QString& url, const HttpHeaders& headers = {},
                         const QByteArray& body = {}, const QString& contentType = {});

    HttpResponse get(const QString& url, const HttpHeaders& headers = {}) { return request("GET", url, headers); }
    HttpResponse post(const QString& url, const QByteArray& body, const QString& contentType = {},
                      const HttpHeaders& headers = {})
    {
        return request("POST", url, headers, body, contentType);
    }

private:
    QString userAgent_;
    QString contentType_;
    QString accept_;
    std::optional<QString> caFile_;
    std::optional<QString> certFolder_;
    int connectTimeoutMs_ = 30000;
    int timeoutMs_ = 120000;
    Redirects redirects_ = Redirects::Returned;
    qsizetype maxAnswerBytes_ = kMaxAnswerBytes;
};

}  // namespace vx::net
