#include "platform/net/http.h"

#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>

#include <QFile>

#include "platform/core/settings.h"

namespace vx::net {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isToken(const QByteArray& s)
{
    if (s.isEmpty()) return false;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) return false;
    }
    return true;
}

bool hasLineBreak(const QByteArray& s) { return s.contains('\r') || s.contains('\n') || s.contains('\0'); }

struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct EasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// State of one exchange, shared with libcurl's and OpenSSL's callbacks.
struct Exchange {
    HttpClient* client = nullptr;
    CURL* curl = nullptr;
    QString certFolder;
    HttpResponse response;
    std::exception_ptr certError;
    QStringList certProblems;  // the certificate files that could not be offered, when one was asked for
    qsizetype maxBody = kMaxAnswerBytes;
    bool tooLarge = false;  // the body went past maxBody
};

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    const size_t len = size * count;
    auto* ex = static_cast<Exchange*>(user);
    try {
        QByteArray line(data, qsizetype(len));
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        readHeadLine(ex->response, line);
        return len;
    } catch (...) {
        return 0;  // aborts the transfer
    }
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    const size_t len = size * count;
    auto* ex = static_cast<Exchange*>(user);
    try {
        QByteArray& body = ex->response.body;
        if (body.isEmpty()) {
            // The whole body at once: growing it piece by piece would copy it
            // again and again and hold up to twice its size.
            curl_off_t announced = -1;
            curl_easy_getinfo(ex->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > ex->maxBody) {
                ex->tooLarge = true;
                return 0;
            }
            if (announced > 0) body.reserve(qsizetype(announced));
        }
        if (body.size() + qsizetype(len) > ex->maxBody) {
            ex->tooLarge = true;
            return 0;
        }
        body.append(data, qsizetype(len));
        return len;
    } catch (...) {
        return 0;
    }
}

// OpenSSL calls this on the client only when the server has asked for a
// certificate. Returning 0 fails the handshake.
int onCertificateRequest(SSL* ssl, void* user)
{
    auto* ex = static_cast<Exchange*>(user);
    try {
        HttpClient& client = *ex->client;
        if (!client.needClientCertificate) return 1;
        CertificateStore store(ex->certFolder);
        store.load();
        ex->certProblems = store.problems();
        if (store.isEmpty()) return 1;
        int index = -1;
        client.needClientCertificate(client, store.infos(), index);
        if (index == -1) return 1;
        if (index < 0 || index >= store.count())
            throw vx::Error(QStringLiteral("Certificatul ales (%1) nu este in lista celor %2 certificate oferite")
                                .arg(index)
                                .arg(store.count()));
        const Certificate& cert = store.at(index);
        if (SSL_use_certificate(ssl, cert.x509()) != 1 || SSL_use_PrivateKey(ssl, cert.privateKey()) != 1 ||
            (cert.chain() && SSL_set1_chain(ssl, cert.chain()) != 1))
            throw vx::Error(QStringLiteral("Certificatul ales nu poate fi folosit: ") + cert.info().filePath);
        return 1;
    } catch (...) {
        ex->certError = std::current_exception();
        return 0;
    }
}

CURLcode onSslContext(CURL*, void* sslctx, void* user)
{
    SSL_CTX_set_cert_cb(static_cast<SSL_CTX*>(sslctx), onCertificateRequest, user);
    return CURLE_OK;
}

// The system CA bundle followed by the extra one, for CURLOPT_CAINFO_BLOB
// (which takes the place of the bundle file; the CA folder stays in use).
QByteArray caBundle(CURL* curl, const QString& extraFile)
{
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Fisierul de certificate CA \"%1\" nu poate fi citit: %2")
                            .arg(extraFile, extra.errorString()));
    QByteArray bundle;
    char* defaultFile = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &defaultFile) == CURLE_OK && defaultFile) {
        QFile sys(QString::fromLocal8Bit(defaultFile));
        if (sys.open(QIODevice::ReadOnly)) bundle = sys.readAll() + '\n';
    }
    return bundle + extra.readAll();
}

void check(CURLcode rc, const char* what)
{
    if (rc != CURLE_OK)
        throw vx::Error(
            QStringLiteral("libcurl: %1: %2").arg(QLatin1String(what), QLatin1String(curl_easy_strerror(rc))));
}

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), userAgent_(defaultUserAgent()) { globalInit(); }

HttpClient::~HttpClient() = default;

QString HttpClient::defaultUserAgent() { return QStringLiteral("Vorbalix/" VX_VERSION); }

QString HttpClient::caFile() const { return caFile_ ? *caFile_ : Settings::anafCaFile(); }

QString HttpClient::certificateFolder() const { return certFolder_ ? *certFolder_ : Settings::certificateFolder(); }

HttpResponse HttpClient::request(const QString& method, const QString& url, const HttpHeaders& headers,
                                 const QByteArray& body, const QString& contentType)
{
    const QByteArray verb = method.toUpper().toLatin1();
    if (!isToken(verb)) throw vx::Error(QStringLiteral("Metoda HTTP invalida: ") + method);
    const bool sendsBody = !body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH";

    // Header lines; libcurl drops a header of its own given as "Name:".
    std::unique_ptr<curl_slist, SlistFree> list;
    auto add = [&list](const QByteArray& line) {
        curl_slist* l = curl_slist_append(list.get(), line.constData());
        if (!l) throw std::bad_alloc();
        list.release();
        list.reset(l);
    };
    auto given = [&headers](const char* name) { return headerValue(headers, QLatin1String(name)).has_value(); };
    for (const auto& [name, value] : headers) {
        const QByteArray n = name.toLatin1(), v = value.toUtf8();
        if (!isToken(n) || hasLineBreak(v)) throw vx::Error(QStringLiteral("Antet HTTP invalid: ") + name);
        add(v.isEmpty() ? n + ';' : n + ": " + v);  // "Name;" sends an empty value
    }
    if (!given("User-Agent") && userAgent_.isEmpty()) add("User-Agent:");
    if (!given("Accept") && !accept_.isEmpty()) add("Accept: " + accept_.toUtf8());
    if (!given("Content-Type") && sendsBody) {
        const QString type = contentType.isEmpty() ? contentType_ : contentType;
        if (hasLineBreak(type.toUtf8())) throw vx::Error(QStringLiteral("Tip de continut invalid: ") + type);
        add("Content-Type:" + (type.isEmpty() ? QByteArray() : ' ' + type.toUtf8()));
    }
    add("Expect:");  // no 100-continue round trip

    std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) throw vx::Error(QStringLiteral("libcurl nu poate fi initializat"));
    CURL* c = curl.get();

    Exchange ex;
    ex.client = this;
    ex.maxBody = maxAnswerBytes_;
    ex.curl = c;
    ex.certFolder = certificateFolder();
    char errbuf[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = userAgent_.toUtf8();
    const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    QByteArray bundle;
    if (const QString ca = caFile(); !ca.isEmpty()) bundle = caBundle(c, ca);

    check(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf), "ERRORBUFFER");
    check(curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData()), "URL");
    check(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"), "PROTOCOLS");
    check(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L), "NOSIGNAL");
    check(curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)), "HTTP_VERSION");
    check(curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""), "ACCEPT_ENCODING");
    check(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs_)), "CONNECTTIMEOUT");
    check(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs_)), "TIMEOUT");
    check(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, redirects_ == Redirects::Followed ? 1L : 0L), "FOLLOWLOCATION");
    check(curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L), "MAXREDIRS");
    check(curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"), "REDIR_PROTOCOLS");
    if (!userAgent_.isEmpty()) check(curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData()), "USERAGENT");
    check(curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get()), "HTTPHEADER");

    // TLS 1.2 or newer, peer and host name always verified.
    check(curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT)),
          "SSLVERSION");
    check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L), "SSL_VERIFYPEER");
    check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L), "SSL_VERIFYHOST");
    if (!bundle.isEmpty()) {
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_NOCOPY};
        check(curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob), "CAINFO_BLOB");
    }
    check(curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslContext), "SSL_CTX_FUNCTION");
    check(curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ex), "SSL_CTX_DATA");

    if (sendsBody) {
        check(curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())), "POSTFIELDSIZE");
        check(curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData()), "POSTFIELDS");
        if (verb != "POST") check(curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData()), "CUSTOMREQUEST");
    } else if (verb == "HEAD") {
        check(curl_easy_setopt(c, CURLOPT_NOBODY, 1L), "NOBODY");
    } else if (verb == "GET") {
        check(curl_easy_setopt(c, CURLOPT_HTTPGET, 1L), "HTTPGET");
    } else {
        check(curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData()), "CUSTOMREQUEST");
    }

    check(curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader), "HEADERFUNCTION");
    check(curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex), "HEADERDATA");
    check(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody), "WRITEFUNCTION");
    check(curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex), "WRITEDATA");

    const CURLcode rc = curl_easy_perform(c);
    if (ex.certError) std::rethrow_exception(ex.certError);
    if (rc != CURLE_OK) {
        // Whether the request went out whole (head and body): then the answer
        // did not come back whole, however much of it arrived (none, a status
        // line and part of the body, a body over the limit).
        long headBytes = 0;
        curl_off_t bodyBytes = 0;
        curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &headBytes);
        curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
        const bool sent = headBytes > 0 && (!sendsBody || bodyBytes >= curl_off_t(body.size()));
        const TransportError::Delivery delivery =
            sent ? TransportError::Delivery::SentWithoutAnswer : TransportError::Delivery::NotSent;
        if (ex.tooLarge)
            throw TransportError(QStringLiteral("Raspunsul serverului depaseste %1 MB; transferul a fost oprit.")
                                     .arg(maxAnswerBytes_ / (1024 * 1024)),
                                 delivery);
        QString text = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)).trimmed();
        // The server asked for a client certificate: the files that could
        // not be offered, and why, are most often the cause.
        if (!ex.certProblems.isEmpty())
            text += QStringLiteral(". Certificate care nu au putut fi folosite: ") +
                    ex.certProblems.join(QStringLiteral("; "));
        throw TransportError(text, delivery);
    }

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    ex.response.status = int(status);
    return std::move(ex.response);
}

}  // namespace vx::net
