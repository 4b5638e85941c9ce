#pragma once
// A minimal SOAP 1.1 client for document/literal services: the caller writes
// the operation's parameter elements, the client wraps them in an envelope,
// posts it over the net layer's HttpClient (certificates always verified)
// and hands back the answer's operation element. A fault comes out as
// SoapFault.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "platform/core/error.h"

namespace vx::net {
class HttpClient;
struct HttpResponse;
}

namespace vx::soap {

inline constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSchemaInstanceNs = "http://www.w3.org/2001/XMLSchema-instance";

// A SOAP fault. detail holds the <detail> element's XML (may be empty).
class SoapFault : public vx::Error {
public:
    // message: the error's text when it should differ from the fault string
    // (a service's own message from the detail).
    SoapFault(const QString& faultCode, const QString& faultString, const QString& detail,
              const QString& message = {})
        : vx::Error(message.isEmpty() ? faultString : message),
          faultCode_(faultCode),
          faultString_(faultString),
          detail_(detail)
    {
    }
    const QString& faultCode() const { return faultCode_; }
    const QString& faultString() const { return faultString_; }
    const QString& detail() const { return detail_; }

private:
    QString faultCode_;
    QString faultString_;
    QString detail_;
};

// The answer of one call: the document and its operation element (the Body's
// first child).
struct SoapResponse {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node operation;

    // The text of a child of the operation element; empty when absent.
    QString text(const char* part) const;
    // A child's base64Binary content; empty when absent or nil.
    QByteArray bytes(const char* part) const;
    bool isNil(const char* part) const;
};

// XML Schema texts of the simple values.
QString xsdDateTime(const QDateTime& value);  // UTC with milliseconds: "2026-10-28T12:00:00.000Z"
QString xsdBoolean(bool value);
QString xsdDouble(double value);

// Reads the answer to operation: its envelope, a fault (thrown as SoapFault),
// a status outside 2xx or an empty Body (vx::Error).
SoapResponse readAnswer(const vx::net::HttpResponse& resp, const QString& operation);

class SoapClient {
public:
    SoapClient();
    ~SoapClient();
    SoapClient(const SoapClient&) = delete;
    SoapClient& operator=(const SoapClient&) = delete;

    // The address the requests are posted to.
    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }

    vx::net::HttpClient& http() { return *http_; }

    // Posts <ns:operation xmlns:ns="serviceNs"> with the children that
    // writeParams adds (unqualified) and returns the answer. Throws SoapFault
    // for a fault, vx::net::TransportError for a failed exchange and
    // vx::Error for any other answer that is not a SOAP envelope.
    SoapResponse call(const QString& serviceNs, const QString& operation, const QString& soapAction,
                      const std::function<void(pugi::xml_node& operation)>& writeParams);

    // The request body of the last call (for diagnostics and tests).
    const QByteArray& lastRequest() const { return lastRequest_; }

private:
    QString url_;
    std::unique_ptr<vx::net::HttpClient> http_;
    QByteArray lastRequest_;
};

}  // namespace vx::soap
