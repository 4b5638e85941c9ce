// Reading a SOAP answer: the envelope, a fault, the operation's parts; and
// the XML Schema texts of simple values.
#include <sstream>

#include "platform/net/http.h"
#include "platform/soap/soap.h"

namespace vx::soap {

namespace {

// Local name of an element, without its prefix.
QString localName(const pugi::xml_node& n)
{
    // Elements are matched by local name only, so any prefix or none is accepted; "soap:Body"
    // gives "Body", and a name without a colon is returned whole.
    const QString name = QString::fromUtf8(n.name());
    const int colon = name.indexOf(':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// Returns the first element child with that local name, or a null node when there is none; pugixml
// reads a null node's text as an empty string.
pugi::xml_node child(const pugi::xml_node& parent, const QString& local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == local)
            return c;
    return {};
}

// Skips non-element children such as whitespace text or comments.
pugi::xml_node firstElement(const pugi::xml_node& parent)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

// Serializes the children only, without the element's own tags; a null node gives an empty string.
QString innerXml(const pugi::xml_node& n)
{
    std::ostringstream os;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        c.print(os, "", pugi::format_raw);
    return QString::fromStdString(os.str());
}

}  // namespace

QString SoapResponse::text(const char* part) const
{
    return QString::fromUtf8(child(operation, QString::fromLatin1(part)).text().get());
}

bool SoapResponse::isNil(const char* part) const
{
    const pugi::xml_node n = child(operation, QString::fromLatin1(part));
    // An absent part counts as nil, so bytes() returns empty for it.
    if (!n)
        return true;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const QString name = QString::fromUtf8(a.name());
        // The nil attribute is recognised under any prefix, such as xsi:nil, and only the literal
        // value "true" makes the part nil.
        if ((name == "nil" || name.endsWith(":nil")) && QString::fromUtf8(a.value()) == "true")
            return true;
    }
    return false;
}

QByteArray SoapResponse::bytes(const char* part) const
{
    if (isNil(part))
        return {};
    // base64Binary may come in lines and with blanks around (as MIME writes it).
    QByteArray encoded = text(part).toLatin1();
    // Strict decoding rejects whitespace, so line breaks and blanks are removed first.
    encoded.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw vx::Error(QStringLiteral("Raspunsul SOAP are un continut base64 invalid in \"%1\".")
                            .arg(QLatin1String(part)));
    return *decoded;
}

// ISODateWithMs on a UTC value ends the text with "Z".
QString xsdDateTime(const QDateTime& value) { return value.toUTC().toString(Qt::ISODateWithMs); }

QString xsdBoolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Seventeen significant digits let the text read back to the same double, e.g. 0.1 gives
// "0.10000000000000001".
QString xsdDouble(double value) { return QString::number(value, 'g', 17); }

SoapResponse readAnswer(const vx::net::HttpResponse& resp, const QString& operation)
{
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result parsed = doc->load_buffer(resp.body.constData(), size_t(resp.body.size()));
    // A parse failure leaves the envelope null, so it ends in the same "no SOAP message" error as
    // a document that is not an Envelope.
    const pugi::xml_node envelope = parsed ? firstElement(*doc) : pugi::xml_node();
    const pugi::xml_node answerBody = envelope && localName(envelope) == "Envelope" ? child(envelope, "Body")
                                                                                    : pugi::xml_node();
    if (!answerBody)
        throw vx::Error(QStringLiteral("Serverul SOAP a raspuns %1 fara un mesaj SOAP.").arg(resp.statusLine()));
    const pugi::xml_node first = firstElement(answerBody);
    // The fault is checked before the status because a fault may come with a non-2xx status; that
    // answer then surfaces as SoapFault, not as the generic status error.
    if (first && localName(first) == "Fault") {
        throw SoapFault(QString::fromUtf8(child(first, "faultcode").text().get()),
                        QString::fromUtf8(child(first, "faultstring").text().get()),
                        innerXml(child(first, "detail")));
    }
    if (resp.status < 200 || resp.status > 299)
        throw vx::Error(QStringLiteral("Serverul SOAP a raspuns %1.").arg(resp.statusLine()));
    // operation is used only in this message; the first element's name is not compared with it.
    if (!first)
        throw vx::Error(QStringLiteral("Raspunsul SOAP pentru %1 este gol.").arg(operation));
    // The response keeps the document alive through the shared pointer, so the operation node
    // stays valid as long as the response does.
    return SoapResponse{doc, first};
}

}  // namespace vx::soap
