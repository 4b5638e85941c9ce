#include "anaf-sandbox/xmlnames.h"

#include <cstring>

namespace vx::sandbox {

std::string localName(const char* qname)
{
    const char* colon = std::strchr(qname, ':');
    return colon ? colon + 1 : qname;
}

std::string namespaceOf(pugi::xml_node element)
{
    const std::string qname = element.name();
    const size_t colon = qname.find(':');
    const std::string decl = colon == std::string::npos ? "xmlns" : "xmlns:" + qname.substr(0, colon);
    for (pugi::xml_node n = element; n; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(decl.c_str())) return a.value();
    return {};
}

bool isElement(pugi::xml_node n, std::string_view ns, std::string_view name)
{
    return n.type() == pugi::node_element && localName(n.name()) == name && namespaceOf(n) == ns;
}

}  // namespace vx::sandbox
