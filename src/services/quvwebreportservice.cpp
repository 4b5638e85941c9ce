/*
 * Builds the report server's SOAP requests and turns its answers into bytes or errors. Each data
 * type keeps its properties as an ordered list of element names with optional values, and writeTo
 * serialises only the assigned ones. Every operation goes through bytes, which calls invoke and
 * rejects an empty result. invoke passes the parameters to the SOAP client in the order given and
 * turns any SOAP fault into the server's Exception.
 */
#include "services/quvwebreportservice.h"

#include <cstring>

namespace QuvWebReportService {

// Every property starts unassigned, so a new object is written with no children until its setters
// are called.
Remotable::Remotable(std::vector<const char*> elements)
{
    props_.reserve(elements.size());
    for (const char* e : elements)
        props_.push_back({e, std::nullopt});
}

// Linear search by element name; a name the type does not declare gives false, the same answer as
// a declared but unassigned property.
bool Remotable::isSpecified(const char* property) const
{
    for (const Property& p : props_)
        if (std::strcmp(p.element, property) == 0)
            return p.value.has_value();
    return false;
}

// The element itself is appended even when no property is set, so the server still receives an
// empty element for that parameter.
void Remotable::writeTo(pugi::xml_node& parent, const char* elementName) const
{
    pugi::xml_node node = parent.append_child(elementName);
    for (const Property& p : props_) {
        // Unassigned properties are skipped rather than written as empty or nil elements.
        if (!p.value)
            continue;
        // The variant has four alternatives, so the final else branch is reached only for
        // QDateTime; bool, double and date-time go through the xsd formatters, and strings are
        // written unchanged.
        const QString text = std::visit(
            [](const auto& v) -> QString {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>)
                    return v;
                else if constexpr (std::is_same_v<T, bool>)
                    return vx::soap::xsdBoolean(v);
                else if constexpr (std::is_same_v<T, double>)
                    return vx::soap::xsdDouble(v);
                else
                    return vx::soap::xsdDateTime(v);
            },
            *p.value);
        node.append_child(p.element).text().set(text.toUtf8().constData());
    }
}

vx::soap::SoapResponse QuvWebReport::invoke(const char* operation, const std::vector<Param>& params)
{
    try {
        // The lambda fills the operation element: each parameter becomes one child, in the order
        // of the params vector.
        return client_.call(kNamespace, QString::fromLatin1(operation), kSoapAction, [&](pugi::xml_node& op) {
            for (const Param& p : params) {
                if (const auto* obj = std::get_if<const Remotable*>(&p.value))
                    (*obj)->writeTo(op, p.name);
                else
                    op.append_child(p.name).text().set(std::get<QString>(p.value).toUtf8().constData());
            }
        });
    } catch (const vx::soap::SoapFault& fault) {
        // Only SOAP faults are converted here, so the detail's message becomes the error text;
        // transport and other errors pass through unchanged.
        throw Exception(fault);
    }
}

QByteArray QuvWebReport::bytes(const char* operation, const std::vector<Param>& params)
{
    // A rendered report has content: a nil, absent or empty result is the
    // server's failure, never a document to save or print.
    const QByteArray result = invoke(operation, params).bytes("return");
    // For example, an empty printDoc answer raises an error naming "printDoc", so callers never
    // save a zero-byte file.
    if (result.isEmpty())
        throw vx::Error(QStringLiteral("Serverul de rapoarte nu a trimis niciun document (%1).")
                            .arg(QLatin1String(operation)));
    return result;
}

QByteArray QuvWebReport::printConfInstPlata(const accessClass& a, const parametersClassListaDocCuData& p)
{
    return bytes("printConfInstPlata", {{"accessPoint", &a}, {"paramsCall", &p}});
}

QByteArray QuvWebReport::printDoc(const accessClass& a, const parametersClass& p)
{
    return bytes("printDoc", {{"accessPoint", &a}, {"paramsCall", &p}});
}

QByteArray QuvWebReport::printDocFaraTip(const accessClass& a, const parametersClass& p)
{
    // The second element is named "parametersClass" here but "paramsCall" in printDoc, so each
    // operation keeps its own element names.
    return bytes("printDocFaraTip", {{"accessPoint", &a}, {"parametersClass", &p}});
}

QByteArray QuvWebReport::printFoaieParcurs(const accessClass& a, const parametersClass& p)
{
    return bytes("printFoaieParcurs", {{"accessPoint", &a}, {"parametersClass", &p}});
}

QByteArray QuvWebReport::printRaportUnParam(const accessClass& a, const parametersClass& p)
{
    return bytes("printRaportUnParam", {{"accessPoint", &a}, {"parametersClass", &p}});
}

QByteArray QuvWebReport::printRaportDoiParam(const accessClass& a, const QString& pTitluRaport, const QString& pWhere)
{
    return bytes("printRaportDoiParam", {{"accessPoint", &a}, {"pTitluRaport", pTitluRaport}, {"pWhere", pWhere}});
}

QByteArray QuvWebReport::printRaportDataList(const accessClass& a, const paramDataList& p)
{
    return bytes("printRaportDataList", {{"accessPoint", &a}, {"paramDataList", &p}});
}

QByteArray QuvWebReport::printRaportDataListOLD(const accessClass& a, const paramDataList& p)
{
    return bytes("printRaportDataListOLD", {{"accessPoint", &a}, {"paramDataList", &p}});
}

QByteArray QuvWebReport::printSalRaportFaraParam(const accessClass& a)
{
    return bytes("printSalRaportFaraParam", {{"accessPoint", &a}});
}

// Uses invoke directly, so an empty version string is returned as it is and is not treated as an
// error.
QString QuvWebReport::version() { return invoke("version", {}).text("return"); }

}  // namespace QuvWebReportService
