#pragma once

// Validation of XML documents against an XML Schema (libxml2). The schema is parsed once; validate() may be
// called from several threads.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::sandbox {

class SchemaValidator {
public:
    // Parses the schema text; throws std::runtime_error when it is not a valid schema.
    explicit SchemaValidator(const std::string& schemaText);
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    // The faults of the document, in the order found, each as "lineNumber: L; ..." text; empty: the document is
    // well-formed and valid. A document that is not well-formed gives the parser's faults.
    std::vector<std::string> validate(const std::string& xml) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

// ANAF's e-Transport v2 schema, built into the program from data/anaf/schema_ETR_v2.xsd.
const SchemaValidator& eTransportSchema();

}  // namespace vx::sandbox
