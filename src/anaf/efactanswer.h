#pragma once
// RO e-Factura's XML answers (upload and state): the attributes of the root
// element and of its child "Errors", whatever namespace prefix they carry.
#include <QString>
#include <pugixml.hpp>

namespace vx::anaf {

class XmlAnswer {
public:
    // Throws vx::Error "Raspunsul ANAF nu este un XML valid: ..." when text is
    // not well-formed XML.
    explicit XmlAnswer(const QString& text);

    // An attribute of the root element; empty when missing.
    QString root(const char* attr) const;
    // An attribute of the root's first "Errors" child; empty when missing.
    QString errors(const char* attr) const;

private:
    pugi::xml_document doc_;
};

}  // namespace vx::anaf
