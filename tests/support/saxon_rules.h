#pragma once
// ANAF's business rules as ANAF publishes them (Schematron compiled to XSLT
// 2.0, under data/anaf/) run with Saxon-HE over a set of documents in one
// Java process. The result of each document is SVRL; a fatal failed assert
// and a fatal successful report are both a refusal.
#include <map>
#include <string>
#include <vector>

namespace vx::test {

// The refusals of each document, by the caller's name, each as
// "<rule id>: <rule text>" (blanks collapsed); empty when the rules accept it.
// Throws std::runtime_error when Java or Saxon-HE is missing (scripts/setup
// installs both) or when Saxon fails.
std::map<std::string, std::vector<std::string>> fatalRuleFailures(const std::string& xsltPath,
                                                                  const std::map<std::string, std::string>& documents);

}  // namespace vx::test
