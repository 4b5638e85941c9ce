/*
 * Builds the request envelope with pugixml: a declaration, then Envelope, Body and the operation
 * element, whose content writeParams fills. The result is serialized, kept in lastRequest_ and
 * posted through the client's own HttpClient. readAnswer turns the HTTP answer into the
 * SoapResponse.
 */
#include "platform/soap/soap.h"

#include <sstream>

#include "platform/net/http.h"

namespace vx::soap {

SoapClient::SoapClient() : http_(std::make_unique<vx::net::HttpClient>()) {}

SoapClient::~SoapClient() = default;

SoapResponse SoapClient::call(const QString& serviceNs, const QString& operation, const QString& soapAction,
                              const std::function<void(pugi::xml_node&)>& writeParams)
{
    pugi::xml_document request;
    pugi::xml_node decl = request.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node env = request.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    env.append_attribute("xmlns:xsi") = kSchemaInstanceNs;
    pugi::xml_node body = env.append_child("SOAP-ENV:Body");
    // The operation gets prefix ns1, declared on itself as serviceNs. Children that writeParams
    // adds without a prefix are in no namespace.
    pugi::xml_node op = body.append_child(("ns1:" + operation).toUtf8().constData());
    op.append_attribute("xmlns:ns1") = serviceNs.toUtf8().constData();
    if (writeParams)
        writeParams(op);
    std::ostringstream os;
    // format_raw with an empty indent writes no line breaks or indentation, so lastRequest_ holds
    // exactly the bytes posted.
    request.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    lastRequest_ = QByteArray::fromStdString(os.str());

    const vx::net::HttpResponse resp =
        http_->post(url_, lastRequest_, QStringLiteral("text/xml; charset=UTF-8"),
                    {{QStringLiteral("SOAPAction"), '"' + soapAction + '"'}});

    return readAnswer(resp, operation);
}

}  // namespace vx::soap
