// ANAF's e-Transport business rules on both sides of each of their conditions. The documents are generated from
// what the rules name: every operation type with every route end, earlier notification, missing article attribute,
// purpose and partner country; every member of each code list and one outside it; each numeric and length bound at,
// just inside and just outside (equal weights, two and three decimals counted with blanks). Each document the schema
// takes is judged by ANAF's compiled rules run with Saxon and by the sandbox, both in its rules and through an
// upload and its state: the verdicts and the texts must be ANAF's.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "anaf-sandbox/etransportbusinessrules.h"
#include "anaf-sandbox/etransportcodelists.h"
#include "anaf-sandbox/etransportrules.h"
#include "anaf-sandbox/schemavalidator.h"
#include "sandboxfixture.h"
#include "rulecomparison.h"
#include "saxon.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

std::vector<std::string> codes(const char* list)
{
    std::istringstream in(list);
    std::vector<std::string> out;
    for (std::string code; in >> code;) out.push_back(code);
    return out;
}

const std::set<std::string> kEu = {"AT", "BE", "BG", "CZ", "CY", "DE", "DK", "EE", "EL", "ES", "FI", "HR", "HU", "IE",
                                   "IT", "FR", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SI", "SE", "SK", "XI"};

// A valid first notification of operation `op`: a partner where the operation may have one, a purpose the
// operation allows, addresses at both route ends.
Declaration operation(const std::string& op)
{
    Declaration d = Declaration::notification().set("notificare", "codTipOperatiune", op);
    if (op == "30") return d;
    const std::string country = op == "40" || op == "50" ? "TR" : "DE";
    return d.set("partenerComercial", "codTara", country)
        .set("partenerComercial", "cod", country + "4711")
        .setAll("bunuriTransportate", "codScopOperatiune", op == "10" || op == "20" ? "101" : "9999");
}

// A UIT whose check digits are right, for an earlier notification.
std::string wellFormedUit()
{
    const std::string first14 = "0123456789ACDE";
    return first14 + uitCheckDigits(first14);
}

struct Generated {
    std::string name, xml;
};

class Table {
public:
    void add(std::string name, const Declaration& d) { docs_.push_back({std::move(name), d.xml()}); }
    std::vector<Generated> docs_;
};

// Operation types: the rules that name them (BR-004..007, BR-025, BR-043, BR-046, BR-068..070, BR-205..208,
// BR-212, BR-213, BR-216, BR-217), each operation with every member of the lists they name and one outside.
void operations(Table& t)
{
    for (const std::string& op : codes(kOperationCodes)) {
        const std::string at = "op " + op + ": ";
        t.add(at + "as built", operation(op));
        t.add(at + "start at a border point", operation(op).routeEnd("locStartTraseuRutier", "codPtf", "16"));
        t.add(at + "end at a border point", operation(op).routeEnd("locFinalTraseuRutier", "codPtf", "16"));
        t.add(at + "start at a customs office",
              operation(op).routeEnd("locStartTraseuRutier", "codBirouVamal", "402801"));
        t.add(at + "end at a customs office",
              operation(op).routeEnd("locFinalTraseuRutier", "codBirouVamal", "132901"));
        t.add(at + "earlier notification",
              operation(op).addChild("notificare", "notificareAnterioara", "uit", wellFormedUit()));
        for (const char* attr : {"codTarifar", "greutateNeta", "valoareLeiFaraTva"})
            t.add(at + "article without " + attr, operation(op).removeAttribute("bunuriTransportate", attr));
        for (const std::string& purpose : codes(kPurposeCodes))
            t.add(at + "purpose " + purpose, operation(op).setAll("bunuriTransportate", "codScopOperatiune", purpose));
        std::set<std::string> partners = kEu;
        partners.insert({"CH", "GB", "TR"});
        for (const std::string& country : partners)
            t.add(at + "partner from " + country,
                  operation(op)
                      .set("partenerComercial", "codTara", country)
                      .set("partenerComercial", "cod", country == "RO" ? "87654321" : "4711"));
        t.add(at + "partner code PF", operation(op).set("partenerComercial", "cod", "PF"));
        t.add(at + "partner code with the RO prefix", operation(op).set("partenerComercial", "cod", "RO87654321"));
        for (const char* organiser : {"RO11223344", "PF", "0123"})
            t.add(at + "Romanian organiser " + organiser,
                  operation(op).set("dateTransport", "codOrgTransport", organiser));
        t.add(at + "German organiser", operation(op)
                                           .set("dateTransport", "codTaraOrgTransport", "DE")
                                           .set("dateTransport", "codOrgTransport", "DE123"));
    }
}

// Route ends: each kind alone, two kinds, none (BR-210, BR-211), and every border point and customs office.
void routeEnds(Table& t)
{
    for (const char* end : {"locStartTraseuRutier", "locFinalTraseuRutier"}) {
        const std::string at = std::string(end) + ": ";
        t.add(at + "address and border point", operation("40").set(end, "codPtf", "16"));
        t.add(at + "address and customs office", operation("40").set(end, "codBirouVamal", "402801"));
        t.add(at + "border point and customs office",
              operation("40").routeEnd(end, "codPtf", "16").set(end, "codBirouVamal", "402801"));
        t.add(at + "nothing", operation("40").routeEnd(end, "codPtf", "1").removeAttribute(end, "codPtf"));
    }
}

// Every member of each code list (BR-CL-001..010) and one outside it.
void codeLists(Table& t)
{
    auto each = [&](const char* list, std::vector<std::string> outside, auto build) {
        std::vector<std::string> values = codes(list);
        values.insert(values.end(), outside.begin(), outside.end());
        for (const std::string& v : values) build(v);
    };
    each(kCountryCodes, {"AN"}, [&](const std::string& v) {
        t.add("partner country " + v, operation("50").set("partenerComercial", "codTara", v));
        t.add("organiser country " + v, Declaration::notification().set("dateTransport", "codTaraOrgTransport", v));
    });
    each(kCountyCodes, {"0", "41", "040"}, [&](const std::string& v) {
        t.add("county " + v, Declaration::notification().set("locatie", "codJudet", v));
    });
    each(kUnitCodes, {"BUC", "ZZZ"}, [&](const std::string& v) {
        t.add("unit " + v, Declaration::notification().set("bunuriTransportate", "codUnitateMasura", v));
    });
    each(kOperationCodes, {"030", "80"}, [&](const std::string& v) {
        t.add("operation " + v, Declaration::notification().set("notificare", "codTipOperatiune", v));
    });
    each(kPurposeCodes, {"0101", "102"}, [&](const std::string& v) {
        t.add("purpose " + v, Declaration::notification().set("bunuriTransportate", "codScopOperatiune", v));
    });
    each(kBorderPointCodes, {"0", "39", "04"}, [&](const std::string& v) {
        t.add("border point " + v, operation("10").routeEnd("locStartTraseuRutier", "codPtf", v));
    });
    each(kCustomsOfficeCodes, {"402800", "0402801"}, [&](const std::string& v) {
        t.add("customs office " + v, operation("40").routeEnd("locStartTraseuRutier", "codBirouVamal", v));
    });
    each(kConfirmationCodes, {"40", "010"}, [&](const std::string& v) {
        t.add("confirmation " + v,
              Declaration::action("confirmare", wellFormedUit()).set("confirmare", "tipConfirmare", v));
    });
    each(kDocumentCodes, {"40", "010"}, [&](const std::string& v) {
        t.add("transport document " + v, Declaration::notification().set("documenteTransport", "tipDocument", v));
        t.add("transport document " + v + " with a remark", Declaration::notification()
                                                                .set("documenteTransport", "tipDocument", v)
                                                                .set("documenteTransport", "observatii", "aviz"));
    });
}

// Numbers: positive or not negative, at most two decimals and twelve whole digits counted on the value as written
// (BR-027..042); net against gross weight (BR-020).
void numbers(Table& t)
{
    const std::vector<std::string> values = {"0",
                                             "0.00",
                                             "0.01",
                                             "1",
                                             "1.1",
                                             "1.12",
                                             "1.1 ",
                                             "1.12 ",
                                             " 1.12",
                                             "1 ",
                                             " 1",
                                             "1.12  ",
                                             "1.0 ",
                                             "1. ",
                                             ".5",
                                             ".12 ",
                                             "999999999999.99",
                                             " 999999999999.99",
                                             "999999999999.99 ",
                                             "999999999999",
                                             " 999999999999",
                                             "999999999999 ",
                                             "000000000001.5"};
    for (const char* attr : {"cantitate", "greutateNeta", "greutateBruta", "valoareLeiFaraTva"})
        for (const std::string& v : values)
            t.add(std::string(attr) + " '" + v + "'",
                  Declaration::notification()
                      .setAll("bunuriTransportate", "greutateBruta", "999999999999.99")
                      .setAll("bunuriTransportate", attr, v));
    // The first article weighs 1260 gross.
    for (const char* net : {"1260", "1260.00", "1260 ", " 1260.0", "1259.99", "1260.01", "1261"})
        t.add(std::string("net weight '") + net + "' of gross 1260",
              Declaration::notification().set("bunuriTransportate", "greutateNeta", net));
    for (const char* gross : {"1200.50", "1200.5 ", "1200.49", "1200.51"})
        t.add(std::string("gross weight '") + gross + "' of net 1200.50",
              Declaration::notification().set("bunuriTransportate", "greutateBruta", gross));
}

// Texts: localities and streets of 2 to 100 characters after blanks are normalized (BR-214, BR-215), registration
// numbers (BR-031..033), NC codes (BR-034).
void texts(Table& t)
{
    const std::string hundred(100, 'L');
    for (const char* attr : {"denumireLocalitate", "denumireStrada"})
        for (const std::string& v : {std::string("L"), std::string(" L "), std::string("Lu"), std::string("L  u"),
                                     hundred, " " + hundred + " ", std::string(99, 'L'), std::string("Ța")})
            t.add(std::string(attr) + " of " + std::to_string(v.size()) + " bytes '" + v.substr(0, 5) + "'",
                  Declaration::notification().set("locatie", attr, v));
    for (const char* attr : {"nrVehicul", "nrRemorca1"})
        for (const std::string& v : {std::string("B1"), std::string(20, 'B')})
            t.add(std::string(attr) + " " + v, Declaration::notification().set("dateTransport", attr, v));
    t.add("second trailer", Declaration::notification().set("dateTransport", "nrRemorca2", "CJ01ABC"));
    for (const char* v : {"0803", "080310", "08031010"})
        t.add(std::string("NC code ") + v, Declaration::notification().set("bunuriTransportate", "codTarifar", v));
}

std::vector<Generated> generated()
{
    Table t;
    operations(t);
    routeEnds(t);
    codeLists(t);
    numbers(t);
    texts(t);
    return t.docs_;
}

class BusinessRulesTableTest : public SandboxTest {};

TEST_F(BusinessRulesTableTest, EveryConditionOfEveryRuleIsJudgedAsAnafsCompiledRulesJudgeIt)
{
    // A document the schema refuses is refused at upload and never reaches the rules.
    std::vector<vx::test::XsltDocument> docs;
    for (const Generated& g : generated())
        if (eTransportSchema().validate(g.xml).empty()) docs.push_back({g.name, g.xml});
    ASSERT_GE(docs.size(), 3300u);

    std::string log;
    const auto reports = vx::test::runSaxon(vx::test::anafDataFile("etransport-validation-v2.0.2.xsl"), docs, &log);
    auto api = client(Listener::Api);
    api->set_keep_alive(true);
    const httplib::Headers auth = {{"Authorization", std::string("Bearer ") + kToken}};
    std::map<std::string, int> refusedBy;
    int accepted = 0;
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].name);
        const rules::Outcome sandboxRules = checkETransportRules(docs[i].text);
        if (!reports[i]) {
            EXPECT_FALSE(sandboxRules.error.empty()) << "Saxon gives no verdict\n" << log;
            continue;
        }
        const auto svrl = vx::test::svrlFailures(*reports[i]);
        EXPECT_EQ(flagged(sandboxRules), flagged(svrl)) << docs[i].text;
        std::set<std::string> ids;
        for (const auto& f : svrl)
            if (f.flag == "fatal") ids.insert(f.id);
        for (const std::string& id : ids) ++refusedBy[id];
        accepted += ids.empty() ? 1 : 0;

        // The verdict through the upload and its state: a confirmation of a UIT the sandbox never issued is
        // answered on the UIT too, so only first notifications are sent.
        if (docs[i].text.find("<notificare") == std::string::npos) continue;
        auto up = api->Post(("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/" + std::string(kCif) + "/2").c_str(), auth,
                            docs[i].text, "application/xml");
        ASSERT_TRUE(up && up->status == 200);
        const json taken = json::parse(up->body);
        ASSERT_EQ(taken["ExecutionStatus"], 0) << taken.dump();
        auto st = api->Get(("/prod/ETRANSPORT/ws/v1/stareMesaj/" + indexOf(taken)).c_str(), auth);
        ASSERT_TRUE(st && st->status == 200);
        const json state = json::parse(st->body);
        const std::vector<std::string> fatal = sorted(vx::test::fatalTexts(svrl));
        EXPECT_EQ(state["stare"], fatal.empty() ? "ok" : "nok") << state.dump();
        EXPECT_EQ(sorted(errorTexts(state)), fatal);
    }
    // Both sides of the rules are met: ANAF takes some documents and refuses others by each fatal rule that a
    // document the schema takes can break (the schema already refuses a quantity or weight of zero, BR-027..029).
    EXPECT_GE(accepted, 1000);
    for (const char* id :
         {"BR-004",    "BR-005",    "BR-006",    "BR-007",    "BR-020",    "BR-025",    "BR-026",    "BR-035",
          "BR-036",    "BR-037",    "BR-038",    "BR-039",    "BR-040",    "BR-041",    "BR-042",    "BR-043",
          "BR-046",    "BR-068",    "BR-069",    "BR-070",    "BR-205",    "BR-206",    "BR-207",    "BR-208",
          "BR-210",    "BR-211",    "BR-212",    "BR-213",    "BR-214",    "BR-215",    "BR-CL-001", "BR-CL-002",
          "BR-CL-003", "BR-CL-004", "BR-CL-005", "BR-CL-006", "BR-CL-007", "BR-CL-008", "BR-CL-009", "BR-CL-010"})
        EXPECT_GE(refusedBy[id], 1) << id << " refuses none of the generated documents";
}

}  // namespace
}  // namespace vx::sandbox::test
