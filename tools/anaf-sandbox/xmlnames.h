#pragma once

// Names of the XML the sandbox reads with pugixml, which keeps names as written ("prefix:local") and leaves
// namespaces to the reader.

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vx::sandbox {

// A name without its prefix.
std::string localName(const char* qname);

// The namespace of an element, from the xmlns declarations in force on it; "" when none is.
std::string namespaceOf(pugi::xml_node element);

// An element named `name` in namespace `ns`.
bool isElement(pugi::xml_node n, std::string_view ns, std::string_view name);

}  // namespace vx::sandbox
