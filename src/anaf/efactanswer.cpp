/*
 * Parses an ANAF e-Factura XML answer once with pugixml. It then reads attributes from the root
 * element and from the first child element whose local name is Errors. An unparseable text throws
 * from the constructor, so every XmlAnswer that exists holds a parsed document.
 */
#include "anaf/efactanswer.h"

#include <QByteArray>
#include <cstring>

#include "platform/core/error.h"

namespace vx::anaf {

namespace {

// The local part of an element name ("ns2:Errors" -> "Errors").
bool isNamed(const pugi::xml_node& node, const char* local)
{
    const char* name = node.name();
    // strrchr takes the last colon, so "a:b:Errors" matches too; a name with no prefix is compared
    // whole.
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

}  // namespace

XmlAnswer::XmlAnswer(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const pugi::xml_parse_result r = doc_.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!r)
        throw vx::Error(QStringLiteral("Raspunsul ANAF nu este un XML valid: %1 (pozitia %2)")
                            .arg(QString::fromUtf8(r.description()))
                            .arg(r.offset));
}

QString XmlAnswer::root(const char* attr) const
{
    return QString::fromUtf8(doc_.document_element().attribute(attr).value());
}

QString XmlAnswer::errors(const char* attr) const
{
    for (pugi::xml_node child : doc_.document_element().children())
        if (child.type() == pugi::node_element && isNamed(child, "Errors"))
            return QString::fromUtf8(child.attribute(attr).value());
    return {};
}

}  // namespace vx::anaf
