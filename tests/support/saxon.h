#pragma once
// ANAF's published rules run as ANAF publishes them: its compiled XSLT 2.0 stylesheets (data/anaf/) with Saxon-HE
// from Debian (scripts/setup installs libsaxonhe-java and default-jre-headless), and their SVRL reports read back.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// A file ANAF publishes, as kept under data/anaf/.
std::string anafDataFile(const std::string& name);

struct XsltDocument {
    std::string name;  // for messages
    std::string text;
};

// Runs `stylesheet` over every document in one Java process (Saxon transforms a directory into a directory); the
// outputs come back in the documents' order, nothing for a document Saxon could not transform (its messages are in
// `log`). Throws std::runtime_error naming what to install when Java or Saxon-HE is missing, and with Saxon's
// messages when it transformed nothing.
std::vector<std::optional<std::string>> runSaxon(const std::string& stylesheet, const std::vector<XsltDocument>& docs,
                                                 std::string* log = nullptr);

// What an SVRL report finds: a failed assertion, or a rule's report that fired (`report`); `flag` is empty when the
// rule has none.
struct SvrlFailure {
    std::string id, flag;
    std::string text;  // blanks normalized
    bool report = false;
    bool operator==(const SvrlFailure&) const = default;
};

std::vector<SvrlFailure> svrlFailures(const std::string& svrl);

// The texts of the findings flagged "fatal": what makes ANAF refuse a document.
std::vector<std::string> fatalTexts(const std::vector<SvrlFailure>& failures);

// For each document, by the caller's name, its fatal findings as "<rule id>: <text>"; empty when the rules take it.
// Throws, with Saxon's messages, when a document cannot be evaluated.
std::map<std::string, std::vector<std::string>> fatalRuleFailures(const std::string& stylesheet,
                                                                  const std::map<std::string, std::string>& documents);

}  // namespace vx::test
