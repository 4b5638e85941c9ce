#pragma once

// ANAF's e-Transport business rules (data/anaf/etransport-validation-v2.0.2.sch), which ANAF applies to an upload
// that passed its schema while processing it: a failed fatal rule makes the state "nok", with the rule's text.

#include <string>
#include <vector>

#include "anaf-sandbox/ruleengine.h"

namespace vx::sandbox {

// The rules, one row for each assertion of the Schematron, in its order, their texts read at first use from the
// Schematron built into the sandbox; a row the Schematron does not hold raises std::logic_error.
const std::vector<rules::Assertion>& eTransportBusinessRules();

// Applies them to a declaration that passed the schema.
rules::Outcome checkETransportRules(const std::string& xml);

}  // namespace vx::sandbox
