// ANAF's e-Transport business rules in the sandbox, held to ANAF's own published files: the rule table against the
// Schematron, and the sandbox's answers against ANAF's compiled rules run with Saxon over the same documents.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>

#include "anaf-sandbox/etransportbusinessrules.h"
#include "anaf-sandbox/etransportcodelists.h"
#include "anaf-sandbox/ruletexts.h"
#include "sandboxfixture.h"
#include "rulecomparison.h"
#include "saxon.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

// Saxon gives no verdict: a test of the rules fails to evaluate on the document.
const char* const kNoVerdict = "no verdict";

// Both the Schematron side and the table side go through this, so line breaks and runs of blanks
// in either source never cause a mismatch; only the words and their order are compared.
std::string normalized(const std::string& s) { return rules::normalizeSpace(s); }

// A rule of the Schematron as the table must hold it.
struct SchematronAssertion {
    // The pattern's id attribute, such as "Rulesmodel" or "Codesmodel", which groups the rules.
    std::string pattern;
    // The 1-based position of the rule within its pattern. Every rule element is counted, even one
    // without assertions, so the number matches the Schematron's layout.
    int rule;
    std::string context, id, flag, text;
    // The defaulted comparison checks every field. A row with the right text but the wrong rule
    // number, context or flag still fails the match.
    bool operator==(const SchematronAssertion&) const = default;
};

// Lets gtest print both sides of a failed EXPECT_EQ as one readable line instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SchematronAssertion& a)
{
    return os << a.pattern << " rule " << a.rule << " [" << a.context << "] " << a.id << " " << a.flag << ": "
              << a.text;
}

// The assertion's text with "{select}" where it inserts a value and "{name}" for <name/>.
std::string textWithPlaceholders(pugi::xml_node assertion)
{
    // Only the assertion's direct children are read. Text nodes are copied as they are, and
    // value-of and name become placeholders. Any other child element, and anything nested inside
    // one, is dropped.
    std::string out;
    for (pugi::xml_node c : assertion.children()) {
        const std::string tag = c.name();
        if (c.type() == pugi::node_pcdata)
            out += c.value();
        else if (tag == "value-of")
            out += "{" + std::string(c.attribute("select").value()) + "}";
        else if (tag == "name")
            out += "{name}";
    }
    // Normalizing after joining collapses the blanks around each placeholder. For example, "Value
    // <value-of select='@x'/> is wrong" becomes "Value {@x} is wrong".
    return normalized(out);
}

// The table must list the Schematron's assertions one for one, with equal pattern, rule number,
// context, id, flag and text. Its order must also match, since the comparison is by index.
TEST(ETransportBusinessRules, TableHoldsEveryAssertionOfAnafsSchematronInItsOrder)
{
    pugi::xml_document sch;
    // The ASSERT stops the test if the published file cannot be loaded, rather than comparing the
    // table with an empty list.
    ASSERT_TRUE(sch.load_file(vx::test::anafDataFile("etransport-validation-v2.0.2.sch").c_str()));
    std::vector<SchematronAssertion> published;
    for (pugi::xml_node pattern : sch.document_element().children("pattern")) {
        // The count restarts for each pattern, so rule numbers are local to their pattern, as the
        // table's numbers are.
        int number = 0;
        for (pugi::xml_node rule : pattern.children("rule")) {
            ++number;
            for (pugi::xml_node a : rule.children("assert")) {
                // The context goes through normalized here too, because contexts in the Schematron
                // may span lines.
                SchematronAssertion s{pattern.attribute("id").value(),
                                      number,
                                      normalized(rule.attribute("context").value()),
                                      a.attribute("id").value(),
                                      a.attribute("flag").value(),
                                      textWithPlaceholders(a)};
                std::smatch id;  // an assertion that lost its id still names its rule in its text
                // For example, an assertion with no id attribute whose text holds "[BR-012]" gets
                // the id "BR-012". If the text names no rule, the id stays empty.
                if (s.id.empty() && std::regex_search(s.text, id, std::regex("\\[(BR-[0-9]+)\\]"))) s.id = id[1];
                published.push_back(s);
            }
        }
    }
    std::vector<SchematronAssertion> table;
    for (const rules::Assertion& a : eTransportBusinessRules())
        table.push_back(
            {a.pattern, a.rule, normalized(a.context), a.id, a.flag == rules::Flag::Fatal ? "fatal" : "", a.text});
    // This pins the exact number of rows, so a row dropped from both sources at once would still
    // be noticed.
    EXPECT_EQ(table.size(), 61u);
    // Sizes are compared with ASSERT first, so the indexed loop below never reads past the end of
    // published.
    ASSERT_EQ(table.size(), published.size());
    // The comparison goes element by element, so a right row in the wrong place fails at its
    // index. The printer above then shows both rows.
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i], published[i]);
}

// A row the Schematron does not hold (no such pattern, rule or id, or another context) stops the rules at their
// first use, naming the row, rather than answering without a text.
TEST(ETransportBusinessRules, RowTheSchematronDoesNotHoldIsRefused)
{
    // The raw text is read in binary mode, without translating line ends, because takeTexts is
    // given the Schematron as a C string rather than a parsed tree.
    std::ifstream in(vx::test::anafDataFile("etransport-validation-v2.0.2.sch"), std::ios::binary);
    const std::string sch{std::istreambuf_iterator<char>(in), {}};
    // An empty string here means the file was missing or unreadable. Without this check the
    // refusals below could come from having no Schematron at all.
    ASSERT_FALSE(sch.empty());
    // The test condition never matters here, because only the text lookup is exercised, so each
    // row's condition simply holds.
    const auto holds = [](const rules::Node&) { return true; };
    // Each row is wrong in one way: an unknown id, another rule number, another context, a rule
    // number past the pattern's rules, or another pattern.
    const std::vector<rules::Assertion> rows = {
        {"Rulesmodel", 1, "//@uit", "BR-999", rules::Flag::Fatal, holds},
        {"Rulesmodel", 2, "xx:eTransport", "BR-019", rules::Flag::Fatal, holds},
        {"Rulesmodel", 1, "xx:eTransport", "BR-019", rules::Flag::Fatal, holds},
        {"Rulesmodel", 22, "//@uit", "BR-019", rules::Flag::Fatal, holds},
        {"Pricesmodel", 1, "//@uit", "BR-019", rules::Flag::Fatal, holds},
    };
    for (const rules::Assertion& row : rows) {
        // Each row gets a table of its own, so a refusal of one row cannot hide whether another
        // row is refused.
        std::vector<rules::Assertion> table{row};
        std::string refusal;
        // If takeTexts does not throw, refusal stays empty. The find below then fails and reports
        // the row that slipped through.
        try {
            rules::takeTexts(table, sch.c_str());
        } catch (const std::logic_error& e) {
            refusal = e.what();
        }
        // For example, the first row must be named as "Rulesmodel rule 1 BR-999" somewhere in the
        // exception message.
        const std::string named = std::string(row.pattern) + " rule " + std::to_string(row.rule) + " " + row.id;
        EXPECT_NE(refusal.find(named), std::string::npos) << named << ": " << refusal;
        // Even after the throw, the row must be left without a text, so nothing half-filled
        // survives a refusal.
        EXPECT_EQ(table.front().text, "") << named;
    }
}

// The code lists the BR-CL rows test are the lists written in the Schematron's "contains(' A B C ', ...)".
TEST(ETransportBusinessRules, CodeListsAreTheListsOfAnafsSchematron)
{
    // BR-CL-001 and BR-CL-010 are both checked against kCountryCodes, so one constant must equal
    // two lists in the Schematron.
    const std::map<std::string, std::string> lists = {
        {"BR-CL-001", kCountryCodes},     {"BR-CL-010", kCountryCodes},       {"BR-CL-002", kCountyCodes},
        {"BR-CL-003", kUnitCodes},        {"BR-CL-004", kOperationCodes},     {"BR-CL-005", kPurposeCodes},
        {"BR-CL-006", kBorderPointCodes}, {"BR-CL-007", kCustomsOfficeCodes}, {"BR-CL-008", kConfirmationCodes},
        {"BR-CL-009", kDocumentCodes}};
    pugi::xml_document sch;
    ASSERT_TRUE(sch.load_file(vx::test::anafDataFile("etransport-validation-v2.0.2.sch").c_str()));
    std::set<std::string> compared;
    // Only the pattern with id "Codesmodel" is searched. Assertions in other patterns are not
    // compared here.
    for (pugi::xml_node rule :
         sch.document_element().find_child_by_attribute("pattern", "id", "Codesmodel").children("rule"))
        for (pugi::xml_node a : rule.children("assert")) {
            // The list is cut out of the test expression. For example, "... and contains(' A B ',
            // ...)" yields " A B ", with its outer blanks kept, and this must equal the constant
            // exactly.
            const std::string id = a.attribute("id").value(), test = a.attribute("test").value();
            const std::string opening = "and contains('";
            const size_t from = test.find(opening);
            // An assertion in this pattern without the contains(...) form stops the test, because
            // its list could not be extracted.
            ASSERT_NE(from, std::string::npos) << id << ": " << test;
            const size_t to = test.find('\'', from + opening.size());
            ASSERT_NE(to, std::string::npos) << id << ": " << test;
            // This catches a list in the Schematron that the map lacks.
            ASSERT_TRUE(lists.count(id)) << id << " is a code list the sandbox does not test";
            EXPECT_EQ(lists.at(id), test.substr(from + opening.size(), to - from - opening.size())) << id;
            compared.insert(id);
        }
    // The size check catches the opposite case: a map entry that no assertion in the pattern
    // matched.
    EXPECT_EQ(compared.size(), lists.size());
}

class BusinessRulesTest : public SandboxTest {
public:
    // A UIT of a first notification the sandbox took as valid, for the actions on a UIT.
    std::string liveUit()
    {
        // This uploads the default notification. If the sandbox refuses it, the expectation fails,
        // and the UIT falls back to "".
        json a = send(Declaration::notification().xml());
        EXPECT_EQ(a["ExecutionStatus"], 0) << "the notification that gives a UIT";
        return a.value("UIT", "");
    }

    // Upload and state call on one connection kept open: many documents go through this test.
    json send(const std::string& xml, const std::string& cif = kCif)
    {
        // The cif goes into the upload path, so a case with its own declarant code, such as
        // "01234567", is uploaded under that code.
        return answer(api().Post(("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/" + cif + "/2").c_str(), auth(), xml,
                                 "application/xml"));
    }
    json state(const json& uploaded)
    {
        // The state is looked up by the index taken from the upload's answer, so it must be called
        // with what send returned.
        return answer(api().Get(("/prod/ETRANSPORT/ws/v1/stareMesaj/" + indexOf(uploaded)).c_str(), auth()));
    }

private:
    static httplib::Headers auth() { return {{"Authorization", std::string("Bearer ") + kToken}}; }
    static json answer(const httplib::Result& r)
    {
        // Any transport failure or non-200 status throws, so the test stops at that call instead
        // of parsing an error body as JSON.
        if (!r || r->status != 200) throw std::runtime_error("the sandbox did not answer 200");
        return json::parse(r->body);
    }
    httplib::SSLClient& api()
    {
        // The client is created on the first call and then reused. With keep-alive set, every
        // upload and state call in this test shares one connection.
        if (!api_) {
            api_ = client(Listener::Api);
            api_->set_keep_alive(true);
        }
        return *api_;
    }
    // The fixture owns the client; it lives as long as the test object.
    std::unique_ptr<httplib::SSLClient> api_;
};

struct RuleCase {
    const char* name;
    // The rule is compared as a C string, so kNoVerdict works as a third value next to "" and a
    // rule id.
    const char* rule;  // the rule ANAF refuses the document by; "" when ANAF takes it; kNoVerdict
    // The document is built lazily and receives the fixture, so cases that need a live UIT upload
    // their notification only when the document is built.
    std::function<std::string(BusinessRulesTest&)> xml;
    // Defaults to kCif; only a case that changes the declarant code overrides it.
    const char* cif = kCif;
};

Declaration notif() { return Declaration::notification(); }

// A notification of operation `op` with a partner of `country` and every article for `purpose`.
Declaration operation(const char* op, const char* country, const char* purpose)
{
    // The partner code is the country followed by "4711", e.g. "DE4711". setAll gives every
    // article the same purpose, so no article is left with the default purpose.
    return notif()
        .set("notificare", "codTipOperatiune", op)
        .set("partenerComercial", "codTara", country)
        .set("partenerComercial", "cod", std::string(country) + "4711")
        .setAll("bunuriTransportate", "codScopOperatiune", purpose);
}

Declaration delivery(const char* country = "DE") { return operation("20", country, "101"); }
Declaration importFrom(const char* country = "TR")
{
    // Import and export use the same operation helper, then give the route end a customs-office
    // code, so the base case has one.
    return operation("40", country, "9999").routeEnd("locStartTraseuRutier", "codBirouVamal", "402801");
}
Declaration exportTo(const char* country = "CH")
{
    return operation("50", country, "9999").routeEnd("locFinalTraseuRutier", "codBirouVamal", "132901");
}

std::string wrongCheckDigits(std::string uit)
{
    // The character at index 15 is bumped by one, wrapping '9' to '0': "...4..." becomes
    // "...5...". This ensures it differs from the live UIT. The UIT must have at least 16
    // characters.
    uit[15] = uit[15] == '9' ? '0' : static_cast<char>(uit[15] + 1);
    return uit;
}

template <typename F>
std::function<std::string(BusinessRulesTest&)> doc(F f)
{
    // f is called inside the returned function, so each document is built fresh when the case
    // runs. The fixture argument is ignored.
    return [f](BusinessRulesTest&) { return f().xml(); };
}

std::vector<RuleCase> cases()
{
    // The lambda is invoked at once; the string is built once and then captured by value in the
    // case that uses it.
    const std::string longLocality = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "Ță";  // 100 characters, 200 bytes
        return s;
    }();
    using T = BusinessRulesTest;
    // The cases are grouped by the expected verdict. The main test indexes its results by this
    // order, so cases can be reordered only as whole entries.
    return {
        // ANAF refuses
        {"export to an EU country", "BR-006", doc([] { return exportTo("DE"); })},
        {"export to Northern Ireland", "BR-006", doc([] { return exportTo("XI"); })},
        {"import from a Romanian partner", "BR-006", doc([] { return importFrom("RO"); })},
        {"Romanian partner on an intra-community delivery", "BR-004",
         doc([] { return delivery("RO").set("partenerComercial", "cod", "87654321"); })},
        {"intra-community acquisition from Switzerland", "BR-004", doc([] { return operation("10", "CH", "101"); })},
        {"call-off stock sent to the United Kingdom", "BR-004", doc([] { return operation("24", "GB", "9999"); })},
        {"national transport for a Hungarian partner", "BR-005",
         doc([] { return notif().set("partenerComercial", "codTara", "HU"); })},
        {"national partner code with the RO prefix", "BR-007",
         doc([] { return notif().set("partenerComercial", "cod", "RO87654321"); })},
        {"national partner without a code", "BR-007",
         doc([] { return notif().removeAttribute("partenerComercial", "cod"); })},
        {"national partner code with a leading zero", "BR-007",
         doc([] { return notif().set("partenerComercial", "cod", "0876543"); })},
        {"declarant code with a leading zero", "BR-002", doc([] { return Declaration::notification("01234567"); }),
         "01234567"},
        {"national transport with an earlier notification", "BR-025",
         [](T& t) { return notif().addChild("notificare", "notificareAnterioara", "uit", t.liveUit()).xml(); }},
        {"intra-community delivery starting at a border point", "BR-212",
         doc([] { return delivery().routeEnd("locStartTraseuRutier", "codPtf", "16"); })},
        {"national transport starting at a border point", "BR-212",
         doc([] { return notif().routeEnd("locStartTraseuRutier", "codPtf", "16"); })},
        {"import ending at a border point", "BR-213",
         doc([] { return importFrom().routeEnd("locFinalTraseuRutier", "codPtf", "16"); })},
        {"national transport ending at a border point", "BR-213",
         doc([] { return notif().routeEnd("locFinalTraseuRutier", "codPtf", "16"); })},
        {"intra-community delivery leaving through a customs office", "BR-046",
         doc([] { return delivery().routeEnd("locFinalTraseuRutier", "codBirouVamal", "132901"); })},
        {"national transport from a customs office", "BR-046",
         doc([] { return notif().routeEnd("locStartTraseuRutier", "codBirouVamal", "402801"); })},
        {"Romanian organiser with the RO prefix on a delivery", "BR-043",
         doc([] { return delivery().set("dateTransport", "codOrgTransport", "RO11223344"); })},
        {"Romanian organiser without a code on an export", "BR-043",
         doc([] { return exportTo().removeAttribute("dateTransport", "codOrgTransport"); })},
        {"Romanian organiser as PF on an import", "BR-043",
         doc([] { return importFrom().set("dateTransport", "codOrgTransport", "PF"); })},
        {"operation type with a blank keeps the organiser rule", "BR-043", doc([] {
             // The operation code keeps a leading blank, " 30". The organiser code "RO1" must
             // still trigger BR-043.
             return notif().set("notificare", "codTipOperatiune", " 30").set("dateTransport", "codOrgTransport", "RO1");
         })},
        {"net weight above gross", "BR-020",
         doc([] { return notif().set("bunuriTransportate", "greutateNeta", "1300"); })},
        {"net weight above gross on both lines", "BR-020",
         doc([] { return notif().setAll("bunuriTransportate", "greutateNeta", "999999999999.99"); })},
        {"intra-community acquisition for a national purpose", "BR-068",
         doc([] { return operation("10", "DE", "704"); })},
        {"intra-community delivery for purpose 201", "BR-069",
         doc([] { return delivery().setAll("bunuriTransportate", "codScopOperatiune", "201"); })},
        {"national transport for purpose 301", "BR-070",
         doc([] { return notif().set("bunuriTransportate", "codScopOperatiune", "301"); })},
        {"import for a commercial purpose", "BR-205",
         doc([] { return importFrom().set("bunuriTransportate", "codScopOperatiune", "101"); })},
        {"lohn entry for a commercial purpose", "BR-205", doc([] { return operation("12", "IT", "101"); })},
        {"article without NC code", "BR-206",
         doc([] { return notif().removeAttribute("bunuriTransportate", "codTarifar"); })},
        {"article without net weight", "BR-207",
         doc([] { return delivery().removeAttribute("bunuriTransportate", "greutateNeta"); })},
        {"foreign-currency value without a rate", "BR-208",
         doc([] { return notif().removeAttribute("bunuriTransportate", "valoareLeiFaraTva"); })},
        {"other document without a remark", "BR-026",
         doc([] { return notif().set("documenteTransport", "tipDocument", "9999"); })},
        {"one-letter locality", "BR-214", doc([] { return notif().set("locatie", "denumireLocalitate", "L"); })},
        {"one-letter street", "BR-215", doc([] { return notif().set("locatie", "denumireStrada", "X"); })},
        {"one-letter locality between blanks", "BR-214",
         doc([] { return notif().set("locatie", "denumireLocalitate", " B "); })},
        {"empty route start", "BR-210", doc([] {
             // The route start gets a codPtf through routeEnd, and that attribute is removed
             // again. This leaves the element in place without the code.
             return notif()
                 .routeEnd("locStartTraseuRutier", "codPtf", "1")
                 .removeAttribute("locStartTraseuRutier", "codPtf");
         })},
        {"empty route end", "BR-211", doc([] {
             // This is the same construction as the empty route start, applied to the route end.
             return notif()
                 .routeEnd("locFinalTraseuRutier", "codPtf", "1")
                 .removeAttribute("locFinalTraseuRutier", "codPtf");
         })},
        {"route start with an address and a border point", "BR-210",
         doc([] { return operation("10", "AT", "101").set("locStartTraseuRutier", "codPtf", "16"); })},
        {"route end with a border point and a customs office", "BR-211",
         doc([] { return exportTo().set("locFinalTraseuRutier", "codPtf", "16"); })},
        {"correction with wrong check digits", "BR-019",
         [](T& t) { return notif().correction(wrongCheckDigits(t.liveUit())).xml(); }},
        {"deletion with wrong check digits", "BR-019",
         [](T& t) { return Declaration::action("stergere", wrongCheckDigits(t.liveUit())).xml(); }},
        {"vehicle change with wrong check digits", "BR-019",
         [](T& t) { return Declaration::action("modifVehicul", wrongCheckDigits(t.liveUit())).xml(); }},
        {"earlier notification with wrong check digits", "BR-019",
         [](T& t) {
             // The earlier notification carries a UIT that differs from a live one only at index
             // 15.
             return delivery()
                 .addChild("notificare", "notificareAnterioara", "uit", wrongCheckDigits(t.liveUit()))
                 .xml();
         }},
        {"partner country no longer in ISO 3166-1", "BR-CL-001",
         doc([] { return exportTo().set("partenerComercial", "codTara", "AN"); })},
        {"organiser country not in ISO 3166-1", "BR-CL-010",
         doc([] { return notif().set("dateTransport", "codTaraOrgTransport", "XL"); })},
        {"county code with a leading zero", "BR-CL-002", doc([] { return notif().set("locatie", "codJudet", "040"); })},
        {"unit of measure BUC", "BR-CL-003",
         doc([] { return notif().set("bunuriTransportate", "codUnitateMasura", "BUC"); })},
        {"operation type with a leading zero", "BR-CL-004",
         doc([] { return notif().set("notificare", "codTipOperatiune", "030"); })},
        {"purpose with a leading zero", "BR-CL-005",
         doc([] { return notif().set("bunuriTransportate", "codScopOperatiune", "0101"); })},
        {"border point with a leading zero", "BR-CL-006",
         doc([] { return operation("10", "AT", "101").routeEnd("locStartTraseuRutier", "codPtf", "04"); })},
        {"customs office with a leading zero", "BR-CL-007",
         doc([] { return importFrom().set("locStartTraseuRutier", "codBirouVamal", "0402801"); })},
        {"confirmation type with a leading zero", "BR-CL-008",
         [](T& t) {
             // The confirmation targets a live UIT. Only its confirmation type is wrong, so
             // BR-CL-008 is the rule under test.
             return Declaration::action("confirmare", t.liveUit()).set("confirmare", "tipConfirmare", "010").xml();
         }},
        {"document type with a leading zero", "BR-CL-009",
         doc([] { return notif().set("documenteTransport", "tipDocument", "010"); })},
        {"quantity padded with blanks", "BR-036",
         doc([] { return notif().set("bunuriTransportate", "cantitate", "  123456789012.5"); })},

        // ANAF takes
        {"national transport", "", doc(notif)},
        {"intra-community delivery to Germany", "", doc([] { return delivery(); })},
        {"delivery to Greece written EL", "", doc([] { return delivery("EL"); })},
        {"intra-community delivery with an earlier notification", "",
         [](T& t) { return delivery().addChild("notificare", "notificareAnterioara", "uit", t.liveUit()).xml(); }},
        {"import through a customs office", "", doc([] { return importFrom(); })},
        {"import through a border point", "",
         doc([] { return operation("40", "TR", "9999").routeEnd("locStartTraseuRutier", "codPtf", "16"); })},
        {"export through a customs office", "", doc([] { return exportTo(); })},
        {"export starting at a customs office", "",  // BR-216 fails, but carries no flag
         doc([] { return exportTo().routeEnd("locStartTraseuRutier", "codBirouVamal", "402801"); })},
        {"entry for storage without NC code, net weight or value", "", doc([] {
             // With operation "60", all three article attributes may be removed without a refusal.
             return operation("60", "DE", "9999")
                 .removeAttribute("bunuriTransportate", "codTarifar")
                 .removeAttribute("bunuriTransportate", "greutateNeta")
                 .removeAttribute("bunuriTransportate", "valoareLeiFaraTva");
         })},
        {"private person partner", "", doc([] { return notif().set("partenerComercial", "cod", "PF"); })},
        {"Romanian organiser with the RO prefix on a national transport", "",  // BR-209 never applies
         doc([] { return notif().set("dateTransport", "codOrgTransport", "RO11223344"); })},
        {"other document with its remark", "", doc([] {
             // The remark is what keeps the "9999" document type from being refused, unlike the
             // BR-026 case.
             return notif()
                 .set("documenteTransport", "tipDocument", "9999")
                 .set("documenteTransport", "observatii", "aviz intern");
         })},
        {"two documents with remarks", "", doc([] {
             // Both documents get the same date and remark through setAll, so neither one lacks a
             // remark.
             return notif()
                 .addChild("notificare", "documenteTransport", "tipDocument", "10")
                 .setAll("documenteTransport", "dataDocument", "2024-05-19")
                 .setAll("documenteTransport", "observatii", "copie");
         })},
        {"locality of 100 characters with diacritics", "",
         [longLocality](T&) { return notif().set("locatie", "denumireLocalitate", longLocality).xml(); }},
        {"post-accident declaration", "", doc([] { return notif().set("eTransport", "declPostAvarie", "D"); })},
        {"correction", "", [](T& t) { return notif().correction(t.liveUit()).xml(); }},
        {"deletion", "", [](T& t) { return Declaration::action("stergere", t.liveUit()).xml(); }},
        {"confirmation", "", [](T& t) { return Declaration::action("confirmare", t.liveUit()).xml(); }},
        {"vehicle change", "", [](T& t) { return Declaration::action("modifVehicul", t.liveUit()).xml(); }},

        // ANAF's rules cannot be evaluated: normalize-space() meets two remarks
        {"other document while two documents carry remarks", kNoVerdict, doc([] {
             // This is the two-document layout above, but the first document is changed to type
             // "9999". Saxon then returns no report for it.
             return notif()
                 .set("documenteTransport", "tipDocument", "9999")
                 .addChild("notificare", "documenteTransport", "tipDocument", "10")
                 .setAll("documenteTransport", "dataDocument", "2024-05-19")
                 .setAll("documenteTransport", "observatii", "copie");
         })},
    };
}

// Each document passes the schema and is uploaded; the state the sandbox answers must be ANAF's verdict: "ok" when
// no fatal assertion fails, otherwise "nok" with exactly the texts of the failed fatal assertions.
TEST_F(BusinessRulesTest, SandboxAnswersEveryDocumentAsAnafsCompiledRules)
{
    // cases() is called once here. Its order fixes the index that links docs, states and Saxon's
    // reports.
    const std::vector<RuleCase> all = cases();
    std::vector<vx::test::XsltDocument> docs;
    std::vector<json> states;
    int refused = 0;
    // A case's xml call may upload a notification of its own for a UIT, before the case's document
    // is sent.
    for (const RuleCase& c : all) {
        const std::string xml = c.xml(*this);
        json a = send(xml, c.cif);
        // Every document must first pass the schema. A business-rule case refused earlier would
        // test nothing.
        ASSERT_EQ(a["ExecutionStatus"], 0) << c.name << ": the schema refuses it\n" << a.dump() << "\n" << xml;
        states.push_back(state(a));
        docs.push_back({c.name, xml});
        // Any non-empty rule counts here, including kNoVerdict.
        refused += std::string(c.rule).empty() ? 0 : 1;
    }
    // This is a floor on the number of refused cases, so a shrunken case list is noticed.
    EXPECT_GE(refused, 42);

    std::string log;
    // All documents go to Saxon in one run with ANAF's compiled XSL. reports[i] belongs to
    // docs[i], and log collects Saxon's output for failure messages.
    const auto reports = vx::test::runSaxon(vx::test::anafDataFile("etransport-validation-v2.0.2.xsl"), docs, &log);
    for (size_t i = 0; i < all.size(); ++i) {
        const RuleCase& c = all[i];
        SCOPED_TRACE(c.name);
        const json& s = states[i];
        // An empty report means Saxon gave no verdict. Only a kNoVerdict case may end here. The
        // sandbox must then reject the XML as a whole, and the rule check must report an error
        // instead of failures.
        if (!reports[i]) {
            EXPECT_STREQ(c.rule, kNoVerdict) << log;
            EXPECT_EQ(s["stare"], "XML cu erori nepreluat de sistem") << s.dump();
            EXPECT_FALSE(checkETransportRules(docs[i].text).error.empty());
            continue;
        }
        // From here on, Saxon gave a verdict, so a case marked kNoVerdict fails.
        ASSERT_STRNE(c.rule, kNoVerdict);
        const auto svrl = vx::test::svrlFailures(*reports[i]);
        // Both sides are sorted, so the order in which assertions fail does not matter; only the
        // set of texts and their counts do.
        const std::vector<std::string> fatal = sorted(vx::test::fatalTexts(svrl));
        // The state is "ok" exactly when no fatal assertion failed, whatever assertions without a
        // flag report.
        EXPECT_EQ(s["stare"], fatal.empty() ? "ok" : "nok") << s.dump();
        EXPECT_EQ(sorted(errorTexts(s)), fatal) << docs[i].text;
        // the rules themselves, failures without a flag included
        EXPECT_EQ(flagged(checkETransportRules(docs[i].text)), flagged(svrl));
        // and the document is the case it says it is
        std::set<std::string> ids;
        // Only fatal failures decide the case. An assertion that fails without a flag, like BR-216
        // in the export case, never makes a taken case count as refused.
        for (const auto& f : svrl)
            if (f.flag == "fatal") ids.insert(f.id);
        // A taken case must fail no fatal assertion. A refused case must fail at least its named
        // rule, and it may fail others too.
        if (std::string(c.rule).empty())
            EXPECT_TRUE(ids.empty());
        else
            EXPECT_TRUE(ids.count(c.rule)) << "fails " << ::testing::PrintToString(ids);
    }
}

}  // namespace
}  // namespace vx::sandbox::test
