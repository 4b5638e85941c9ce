// The report server's fault, read from the SOAP fault's detail.
#include <pugixml.hpp>

#include "services/quvwebreportservice.h"

namespace QuvWebReportService {
namespace {

// The "message" of the fault detail's Exception element, if there is one.
QString detailMessage(const QString& detailXml)
{
    pugi::xml_document doc;
    const QByteArray wrapped = "<d>" + detailXml.toUtf8() + "</d>";
    if (!doc.load_buffer(wrapped.constData(), size_t(wrapped.size()))) return {};
    for (pugi::xml_node n : doc.first_child().children()) {
        for (pugi::xml_node c : n.children()) {
            QString name = QString::fromUtf8(c.name());
            name = name.mid(name.indexOf(':') + 1);
            if (name == "message") return QString::fromUtf8(c.text().get());
        }
    }
    return {};
}

}  // namespace

Exception::Exception(const vx::soap::SoapFault& fault) : Exception(fault, detailMessage(fault.detail())) {}

Exception::Exception(const vx::soap::SoapFault& fault, const QString& message)
    : vx::soap::SoapFault(fault.faultCode(), fault.faultString(), fault.detail(), message),
      messageText_(message.isEmpty() ? fault.faultString() : message)
{
}

}  // namespace QuvWebReportService
