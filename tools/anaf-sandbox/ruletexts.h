#pragma once

// The texts of a rule table, read from the Schematron the table follows, so that the table itself holds only the
// tests.

#include <vector>

#include "anaf-sandbox/ruleengine.h"

namespace vx::sandbox::rules {

// Gives each row of `table` the text of its assertion in `schematron` (the Schematron's XML): the assertion of the
// row's pattern and rule (counted from 1, the context as the row writes it) that has the row's id, or, having no
// id, names it first in its text as "[id]". A row the Schematron does not hold, or a text holding other markup
// than <value-of/> and <name/>, raises std::logic_error.
void takeTexts(std::vector<Assertion>& table, const char* schematron);

}  // namespace vx::sandbox::rules
