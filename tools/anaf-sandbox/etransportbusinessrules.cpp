/*
 * Encodes ANAF's e-Transport Schematron as a table of assertions. Each row holds a pattern name, a
 * rule number, a context expression, an assertion id, a flag and a predicate over the context
 * node; the predicate returns true when the assertion holds. table() builds the rows.
 * eTransportBusinessRules() builds them once into a function-local static, fills in their texts
 * from the Schematron text, and returns that same vector on every later call.
 * checkETransportRules() passes the rows, the e-Transport namespace and the XML to
 * rules::evaluate, which produces the outcome.
 */
#include "anaf-sandbox/etransportbusinessrules.h"

#include "anaf-sandbox/etransport.h"
#include "anaf-sandbox/etransportcodelists.h"
#include "anaf-sandbox/etransportrules.h"
#include "anaf-sandbox/ruletexts.h"

namespace vx::sandbox {

// Read only once, on the first call to eTransportBusinessRules(), where takeTexts takes each row's
// text from it.
extern const char* const kETransportSchematronText;  // generated from the Schematron file at build time

namespace {

using rules::Flag;
using rules::in;
using rules::inCodeList;
using rules::matches;
using rules::Node;
using rules::normalizeSpace;

// The Schematron's patterns.
const char* const Type = "Typemodel";
const char* const Rules = "Rulesmodel";
const char* const Codes = "Codesmodel";

// Its variables.
const std::regex kTinRegex("^(([1-9][0-9]{12})|([1-9][0-9]{1,9}))$");
const std::regex kUitRegex("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
// Tariff codes may have exactly four, six or eight digits. BR-034 accepts a value that matches any
// one of the three.
const std::regex kCtr4Regex("^\\d{4}$"), kCtr6Regex("^\\d{6}$"), kCtr8Regex("^\\d{8}$");
const std::regex kAutoRegex("[0-9A-Z]{2,20}");
const std::regex kDateModifRegex("(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})");
// BR-007 and BR-209 accept "PF" in place of a fiscal code. BR-201 tests declPostAvarie against
// "D".
const std::regex kPf("PF"), kD("D");

// The list holds 28 codes, including RO and XI. BR-004 excludes RO on its own, so membership here
// alone does not mean "another country".
bool isEu(const std::string& code)
{
    return in(code, {"AT", "BE", "BG", "CZ", "CY", "DE", "DK", "EE", "EL", "ES", "FI", "HR", "HU", "IE",
                     "IT", "FR", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SI", "SE", "SK", "XI"});
}

// BR-214, BR-215: $STR100-REGEX, '^.{2,100}$', on normalize-space(.): from 2 to 100 characters.
bool str100(const Node& n)
{
    // Measures the space-normalized value, so leading, trailing and repeated blanks do not count.
    // For example, " a " normalizes to "a", which has length 1 and fails.
    const size_t length = rules::stringLength(n.normalized());
    return length >= 2 && length <= 100;
}

// BR-031, BR-032, BR-033: a registration number, normalize-space(.) matching $AUTO-REGEX.
bool registrationNumber(const Node& n) { return matches(n.normalized(), kAutoRegex); }

// BR-202, BR-203, BR-204: normalize-space(xx:modifVehicul/@a), "" without it.
std::string vehicleChange(const Node& n, const char* attr)
{
    // A missing modifVehicul child or a missing attribute gives "". BR-202 and BR-204 then fail,
    // and BR-203 tests its regex against the empty string.
    return normalizeSpace(n.childAttr("modifVehicul", attr).value_or(""));
}

// BR-CL-001 to BR-CL-010: the value is one of `list`'s codes.
std::function<bool(const Node&)> inList(const char* list)
{
    // The lambda keeps only the list pointer, which refers to a namespace-scope constant. It tests
    // the raw value(), not the normalized one.
    return [list](const Node& n) { return inCodeList(n.value(), list); };
}

// Adds the flags as integers, so the result is true for exactly one. For example, a border point
// plus an address gives 2 and fails.
bool exactlyOne(bool a, bool b, bool c) { return int(a) + int(b) + int(c) == 1; }

// BR-068, BR-069, BR-070, BR-205: for operation `op`, the purpose is one of `purposes`.
bool purposeOf(const Node& n, std::initializer_list<const char*> ops, std::initializer_list<const char*> purposes)
{
    // The operation is taken as written with single(), while the purpose is normalized first. An
    // operation outside ops makes the assertion hold whatever the purpose. For example, operation
    // "20" with purpose "9999" fails BR-069 but passes BR-068.
    const std::string op = n.single("codTipOperatiune");
    return !in(op, ops) || in(normalizeSpace(n.attr("codScopOperatiune")), purposes);
}

// BR-206, BR-207, BR-208: outside operations 60 and 70 the attribute is there.
bool presentOutside6070(const Node& n, const char* attr)
{
    // Operations 60 and 70 may omit codTarifar, greutateNeta and valoareLeiFaraTva. Every other
    // operation must carry all three.
    return n.has(attr) || in(n.single("codTipOperatiune"), {"60", "70"});
}

// BR-027 to BR-042: "xs:decimal(.) > 0" (or >= 0), at most two decimals, at most twelve whole digits.
bool positive(const Node& n) { return rules::compareDecimal(n.value(), "0") > 0; }
// Counts what follows the first ".". "1.5" leaves 1 character and passes; "1.505" leaves 3 and
// fails.
bool twoDecimals(const Node& n) { return rules::stringLength(rules::substringAfter(n.value(), ".")) <= 2; }
// Counts what precedes the first ".". "1234567890123.5" has 13 whole digits and fails.
bool twelveDigits(const Node& n) { return rules::stringLength(rules::substringBefore(n.value(), ".")) <= 12; }

// BR-210, BR-211: a route end names exactly one of border point, customs office, address.
bool oneRouteEnd(const Node& n) { return exactlyOne(n.has("codBirouVamal"), n.hasChild("locatie"), n.has("codPtf")); }

// Rows follow the Schematron's order. Rows that share a pattern and rule number share one context,
// as BR-004 to BR-046 do under rule 7.
std::vector<rules::Assertion> table()
{
    // Warnings are left out: BT-TY-001 to BT-TY-004 and BT-TY-200 only name the kind of document.
    return {
        {Type, 5, "xx:eTransport", "BT-TY-005", Flag::Fatal,
         [](const Node& n) {
             // Counts the four kinds of body element. A document with none of them, or with both
             // notificare and stergere, fails BT-TY-005.
             return int(n.hasChild("notificare")) + int(n.hasChild("stergere")) + int(n.hasChild("confirmare")) +
                        int(n.hasChild("modifVehicul")) ==
                    1;
         }},

        // The rules only see documents the schema took, whose UITs are sixteen ASCII characters: there the
        // Schematron's sum of character codes is the sandbox's own check-digit test.
        {Rules, 1, "//@uit", "BR-019", Flag::Fatal, [](const Node& n) { return hasValidCheckDigits(n.value()); }},

        {Rules, 2, "xx:eTransport", "BR-002", Flag::Fatal,
         [](const Node& n) { return matches(normalizeSpace(n.attr("codDeclarant")), kTinRegex); }},
        {Rules, 2, "xx:eTransport", "BR-201", Flag::Fatal,
         [](const Node& n) {
             // declPostAvarie is optional. When it is present, its normalized value is tested
             // against "D".
             return !n.has("declPostAvarie") || matches(normalizeSpace(n.attr("declPostAvarie")), kD);
         }},
        {Rules, 2, "xx:eTransport", "BR-202", Flag::Fatal,
         [](const Node& n) { return !n.hasChild("modifVehicul") || !vehicleChange(n, "dataModificare").empty(); }},
        {Rules, 2, "xx:eTransport", "BR-203", Flag::Fatal,
         [](const Node& n) {
             // Runs only when a modifVehicul child exists. An absent date fails both this rule and
             // BR-202.
             return !n.hasChild("modifVehicul") || matches(vehicleChange(n, "dataModificare"), kDateModifRegex);
         }},
        {Rules, 2, "xx:eTransport", "BR-204", Flag::Fatal,
         [](const Node& n) { return !n.hasChild("modifVehicul") || !vehicleChange(n, "nrVehicul").empty(); }},

        // The operation type is compared as written here ("//@codTipOperatiune = '30'"), not normalized.
        {Rules, 3, "//@codTaraOrgTransport", "BR-043", Flag::Fatal,
         [](const Node& n) {
             // Applies only to a Romanian transport organizer when no codTipOperatiune anywhere
             // equals "30"; codOrgTransport must then be a fiscal code. A foreign organizer, or
             // operation 30 anywhere in the document, makes the assertion hold.
             return !(n.value() == "RO" && !n.anyEquals("codTipOperatiune", "30")) ||
                    matches(n.single("codOrgTransport"), kTinRegex);
         }},
        // Never applied: rule 3 has the same context and comes first.
        {Rules, 4, "//@codTaraOrgTransport", "BR-209", Flag::Fatal,
         [](const Node& n) {
             return !(n.value() == "RO" && n.anyEquals("codTipOperatiune", "30")) ||
                    matches(n.single("codOrgTransport"), kTinRegex) || matches(n.single("codOrgTransport"), kPf);
         }},

        {Rules, 5,
         "xx:notificare/xx:corectie | xx:notificare/xx:notificareAnterioara | xx:stergere | xx:confirmare | "
         "xx:modifVehicul",
         "BR-008", Flag::Fatal, [](const Node& n) { return !normalizeSpace(n.attr("uit")).empty(); }},
        // Never applied: rule 1 has the same context and comes first.
        {Rules, 6, "//@uit", "BR-003", Flag::Fatal, [](const Node& n) { return matches(n.normalized(), kUitRegex); }},

        {Rules, 7, "@codTipOperatiune", "BR-004", Flag::Fatal,
         [](const Node& n) {
             // Operations 10 to 24, 60 and 70 need a partner country that isEu accepts and that is
             // not RO, read as written with single().
             return !in(n.normalized(), {"10", "12", "14", "20", "22", "24", "60", "70"}) ||
                    (isEu(n.single("codTara")) && n.single("codTara") != "RO");
         }},
        {Rules, 7, "@codTipOperatiune", "BR-005", Flag::Fatal,
         [](const Node& n) { return n.normalized() != "30" || n.single("codTara") == "RO"; }},
        {Rules, 7, "@codTipOperatiune", "BR-006", Flag::Fatal,
         [](const Node& n) {
             // Operations 40 and 50 need a partner country outside the isEu list.
             return !in(n.normalized(), {"40", "50"}) || !isEu(n.single("codTara"));
         }},
        {Rules, 7, "@codTipOperatiune", "BR-007", Flag::Fatal,
         [](const Node& n) {
             // For operation 30, the partner's cod must be a fiscal code or match "PF".
             return n.normalized() != "30" || matches(n.single("cod"), kTinRegex) || matches(n.single("cod"), kPf);
         }},
        {Rules, 7, "@codTipOperatiune", "BR-025", Flag::Fatal,
         [](const Node& n) {
             // Operations 30 to 70 may not refer to a previous notification.
             return !in(n.normalized(), {"30", "40", "50", "60", "70"}) || !n.exists("notificareAnterioara");
         }},
        {Rules, 7, "@codTipOperatiune", "BR-212", Flag::Fatal,
         [](const Node& n) {
             // For these operations, the route start may not carry a border point.
             return !in(n.normalized(), {"20", "22", "24", "30", "50", "70"}) ||
                    !n.exists("locStartTraseuRutier", "codPtf");
         }},
        {Rules, 7, "@codTipOperatiune", "BR-213", Flag::Fatal,
         [](const Node& n) {
             // For these operations, the route end may not carry a border point. The operation
             // list differs from BR-212's.
             return !in(n.normalized(), {"12", "14", "30", "40", "60"}) || !n.exists("locFinalTraseuRutier", "codPtf");
         }},
        {Rules, 7, "@codTipOperatiune", "BR-046", Flag::Fatal,
         [](const Node& n) {
             // Every codBirouVamal that all() collects counts, so a single customs office anywhere
             // fails these operations.
             return !in(n.normalized(), {"10", "20", "30", "60", "70"}) || n.all("codBirouVamal").empty();
         }},

        {Rules, 8, "xx:bunuriTransportate", "BR-218", Flag::Fatal,
         [](const Node& n) { return n.has("greutateBruta") && !n.attr("greutateBruta").empty(); }},
        // Without a gross weight, xs:decimal(()) compares as false.
        {Rules, 8, "xx:bunuriTransportate", "BR-020", Flag::Fatal,
         [](const Node& n) {
             // When both weights are present, gross must be at least net. For example, gross
             // "10.5" and net "10.50" compare equal and pass.
             return !n.has("greutateNeta") ||
                    (n.has("greutateBruta") &&
                     rules::compareDecimal(n.attr("greutateBruta"), n.attr("greutateNeta")) >= 0);
         }},
        {Rules, 8, "xx:bunuriTransportate", "BR-068", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(
                 n, {"10"},
                 {"101", "201", "301", "401", "501", "601", "703", "801", "802", "901", "1001", "1101", "9901"});
         }},
        {Rules, 8, "xx:bunuriTransportate", "BR-069", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(n, {"20"}, {"101", "301", "703", "801", "802", "9901"});
         }},
        {Rules, 8, "xx:bunuriTransportate", "BR-070", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(n, {"30"}, {"101", "704", "705", "9901"});
         }},
        {Rules, 8, "xx:bunuriTransportate", "BR-205", Flag::Fatal,
         [](const Node& n) {
             // Every operation without its own purpose list must use purpose 9999.
             return purposeOf(n, {"12", "14", "22", "24", "40", "50", "60", "70"}, {"9999"});
         }},
        {Rules, 8, "xx:bunuriTransportate", "BR-206", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "codTarifar"); }},
        {Rules, 8, "xx:bunuriTransportate", "BR-207", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "greutateNeta"); }},
        {Rules, 8, "xx:bunuriTransportate", "BR-208", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "valoareLeiFaraTva"); }},

        // The remark may be on any element; several remarks in the document give no verdict.
        {Rules, 9, "//@tipDocument", "BR-026", Flag::Fatal,
         [](const Node& n) { return n.normalized() != "9999" || !n.single("observatii").empty(); }},

        {Rules, 10, "//@cantitate", "BR-027", Flag::Fatal, positive},
        {Rules, 10, "//@cantitate", "BR-035", Flag::Fatal, twoDecimals},
        {Rules, 10, "//@cantitate", "BR-036", Flag::Fatal, twelveDigits},
        {Rules, 11, "//@greutateNeta", "BR-028", Flag::Fatal, positive},
        {Rules, 11, "//@greutateNeta", "BR-037", Flag::Fatal, twoDecimals},
        {Rules, 11, "//@greutateNeta", "BR-038", Flag::Fatal, twelveDigits},
        {Rules, 12, "//@greutateBruta", "BR-029", Flag::Fatal, positive},
        {Rules, 12, "//@greutateBruta", "BR-039", Flag::Fatal, twoDecimals},
        {Rules, 12, "//@greutateBruta", "BR-040", Flag::Fatal, twelveDigits},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-030", Flag::Fatal,
         [](const Node& n) { return rules::compareDecimal(n.value(), "0") >= 0; }},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-041", Flag::Fatal, twoDecimals},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-042", Flag::Fatal, twelveDigits},

        {Rules, 14, "//@nrVehicul", "BR-031", Flag::Fatal, registrationNumber},
        {Rules, 15, "//@nrRemorca1", "BR-032", Flag::Fatal, registrationNumber},
        {Rules, 16, "//@nrRemorca2", "BR-033", Flag::Fatal, registrationNumber},
        {Rules, 17, "//@codTarifar", "BR-034", Flag::Fatal,
         [](const Node& n) {
             const std::string v = n.normalized();
             // Five or seven digits match none of the three regexes and fail.
             return matches(v, kCtr4Regex) || matches(v, kCtr6Regex) || matches(v, kCtr8Regex);
         }},
        {Rules, 18, "//@denumireLocalitate", "BR-214", Flag::Fatal, str100},
        {Rules, 19, "//@denumireStrada", "BR-215", Flag::Fatal, str100},

        // BR-216 and BR-217 close their tag before "flag" and "id", which become part of their text: their failure
        // is reported without a flag, so it refuses nothing. The operation type is compared as written.
        {Rules, 20, "//xx:locStartTraseuRutier", "BR-210", Flag::Fatal, oneRouteEnd},
        {Rules, 20, "//xx:locStartTraseuRutier", "BR-216", Flag::None,
         [](const Node& n) { return !(n.has("codBirouVamal") && !n.anyEquals("codTipOperatiune", "40")); }},
        {Rules, 21, "//xx:locFinalTraseuRutier", "BR-211", Flag::Fatal, oneRouteEnd},
        {Rules, 21, "//xx:locFinalTraseuRutier", "BR-217", Flag::None,
         [](const Node& n) { return !(n.has("codBirouVamal") && !n.anyEquals("codTipOperatiune", "50")); }},

        {Codes, 1, "//@codTara", "BR-CL-001", Flag::Fatal, inList(kCountryCodes)},
        {Codes, 2, "//@codTaraOrgTransport", "BR-CL-010", Flag::Fatal, inList(kCountryCodes)},
        {Codes, 3, "//@codJudet", "BR-CL-002", Flag::Fatal, inList(kCountyCodes)},
        {Codes, 4, "//@codUnitateMasura", "BR-CL-003", Flag::Fatal, inList(kUnitCodes)},
        {Codes, 5, "//@codTipOperatiune", "BR-CL-004", Flag::Fatal, inList(kOperationCodes)},
        {Codes, 6, "//@codScopOperatiune", "BR-CL-005", Flag::Fatal, inList(kPurposeCodes)},
        {Codes, 7, "//@codPtf", "BR-CL-006", Flag::Fatal, inList(kBorderPointCodes)},
        {Codes, 8, "//@codBirouVamal", "BR-CL-007", Flag::Fatal, inList(kCustomsOfficeCodes)},
        {Codes, 9, "//@tipConfirmare", "BR-CL-008", Flag::Fatal, inList(kConfirmationCodes)},
        {Codes, 10, "//@tipDocument", "BR-CL-009", Flag::Fatal, inList(kDocumentCodes)},
    };
}

}  // namespace

const std::vector<rules::Assertion>& eTransportBusinessRules()
{
    // Runs only on the first call. If takeTexts throws, the static stays uninitialized and the
    // next call runs the lambda again.
    static const std::vector<rules::Assertion> rows = [] {
        std::vector<rules::Assertion> t = table();
        rules::takeTexts(t, kETransportSchematronText);
        return t;
    }();
    return rows;
}

rules::Outcome checkETransportRules(const std::string& xml)
{
    // Each call reuses the cached rows; only the XML differs between calls.
    return rules::evaluate(eTransportBusinessRules(), kETransportNamespace, xml);
}

}  // namespace vx::sandbox
