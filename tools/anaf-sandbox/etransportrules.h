#pragma once

// What the sandbox reads from an e-Transport declaration that has passed ANAF's schema, and the check of its
// declarant against the upload's path (ANAF's business rules: etransportbusinessrules.h).

#include <string>
#include <vector>

#include "anaf-sandbox/etransport.h"

namespace vx::sandbox {

inline constexpr const char* kUitNotValidText = "Nu a fost identificat UIT-ul printre notificarile valide anterioare.";

// The two check digits of a UIT: the last two digits of the sum of the character codes of its first fourteen
// characters.
std::string uitCheckDigits(const std::string& first14);
bool hasValidCheckDigits(const std::string& uit);

struct DeclarationFacts {
    std::string kind;  // NOT, COR, DEL, CON, MVH
    std::string uit;   // the UIT acted on (empty for a first notification)
    std::string codDeclarant;
    TransportInfo info;
    // Faults of the document itself: a declarant other than the path's fiscal code.
    std::vector<std::string> faults;
};

// Reads a declaration that the schema accepted; `cif` is the fiscal code of the upload path.
DeclarationFacts readDeclaration(const std::string& xml, const std::string& cif);

}  // namespace vx::sandbox
