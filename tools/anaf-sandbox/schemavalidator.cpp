#include "anaf-sandbox/schemavalidator.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <stdexcept>

namespace vx::sandbox {

extern const char* const kETransportSchemaText;  // generated from the schema file at build time

namespace {

std::string trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Collects libxml2's structured errors as "lineNumber: L; columnNumber: C; message".
void collect(void* userData, xmlErrorPtr error)
{
    auto* out = static_cast<std::vector<std::string>*>(userData);
    std::string where = "lineNumber: " + std::to_string(error->line);
    if (error->int2 > 0) where += "; columnNumber: " + std::to_string(error->int2);
    out->push_back(where + "; " + trimmed(error->message));
}

void ignoreGeneric(void*, const char*, ...) {}

}  // namespace

struct SchemaValidator::Impl {
    xmlSchemaPtr schema = nullptr;
};

SchemaValidator::SchemaValidator(const std::string& schemaText) : impl_(std::make_unique<Impl>())
{
    xmlInitParser();  // once, before any thread parses
    std::vector<std::string> faults;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schemaText.data(), static_cast<int>(schemaText.size()));
    if (parser) {
        xmlSchemaSetParserStructuredErrors(parser, collect, &faults);
        impl_->schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    if (!impl_->schema)
        throw std::runtime_error("invalid XML schema" + (faults.empty() ? std::string() : ": " + faults.front()));
}

SchemaValidator::~SchemaValidator()
{
    if (impl_->schema) xmlSchemaFree(impl_->schema);
}

std::vector<std::string> SchemaValidator::validate(const std::string& xml) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> faults;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) return {"cannot create an XML parser"};
    // The parser reports through the thread's handlers (libxml2 keeps them per thread).
    xmlSetStructuredErrorFunc(&faults, collect);
    xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
    // No network, no external entities, no DTD loading: the document is data from outside.
    xmlDocPtr doc = xmlCtxtReadMemory(parser, xml.data(), static_cast<int>(xml.size()), "upload.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (!doc || !parser->wellFormed) {
        if (faults.empty()) faults.push_back("lineNumber: 1; the document is not well-formed XML");
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(parser);
        return faults;
    }
    xmlFreeParserCtxt(parser);
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(impl_->schema);
    xmlSchemaSetValidStructuredErrors(valid, collect, &faults);
    int rc = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    if (rc != 0 && faults.empty()) faults.push_back("lineNumber: 1; the document does not match the schema");
    return faults;
}

const SchemaValidator& eTransportSchema()
{
    static const SchemaValidator validator(kETransportSchemaText);
    return validator;
}

}  // namespace vx::sandbox
