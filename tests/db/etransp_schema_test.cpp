// Every e-Transport request the company database builds passes ANAF's
// published schema (data/anaf/schema_ETR_v2.xsd) and ANAF's business rules,
// run as ANAF publishes them (etransport-validation-v2.0.2.xsl with Saxon) and
// as the sandbox applies them: the demo's declarations for every operation and
// the awkward values a user types.
#include <functional>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>
#include <pugixml.hpp>
#include <regex>
#include <set>

#include "anaf-sandbox/etransportbusinessrules.h"
#include "anaf-sandbox/etransportrules.h"
#include "anaf-sandbox/schemavalidator.h"
#include "db_fixture.h"
#include "saxon.h"

namespace {

using vx::test::sql;
using vx::test::sqlValue;

// The ANAF e-Transport schema is read from the source tree.
std::string schemaPath() { return vx::test::sourceDir() + "/data/anaf/schema_ETR_v2.xsd"; }

// The codes a simple type of ANAF's schema enumerates.
std::set<std::string> schemaEnumeration(const std::string& type)
{
    // Collects the enumeration values of the named simple type from the XSD; the set removes
    // duplicates and keeps them sorted for comparison with database code lists.
    std::set<std::string> codes;
    // XML_PARSE_NONET stops libxml2 from fetching anything over the network while parsing; the
    // unique_ptr deleters free the document, the XPath context and the result on every return
    // path.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlReadFile(schemaPath().c_str(), nullptr, XML_PARSE_NONET),
                                                       xmlFreeDoc);
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xp(xmlXPathNewContext(doc.get()),
                                                                        xmlXPathFreeContext);
    // The schema's elements are in the XML Schema namespace, so the xs prefix must be registered
    // before the XPath can match them.
    xmlXPathRegisterNs(xp.get(), BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    // The descendant step takes enumerations at any depth under the named type, for example inside
    // an xs:restriction.
    const std::string path = "//xs:simpleType[@name='" + type + "']//xs:enumeration/@value";
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
        xmlXPathEvalExpression(BAD_CAST path.c_str(), xp.get()), xmlXPathFreeObject);
    // A failed evaluation or a node set with no matches leaves r or nodesetval null, and the loop
    // then returns an empty set.
    for (int i = 0; r && r->nodesetval && i < r->nodesetval->nodeNr; ++i) {
        // The content of an attribute node is its value; libxml2 returns a copy that must be
        // released with xmlFree after it has been inserted.
        xmlChar* v = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
        codes.insert(reinterpret_cast<const char*>(v));
        xmlFree(v);
    }
    return codes;
}

// A UIT as ANAF issues it: 14 characters without look-alike letters, then the
// last two digits of the sum of their character codes.
bool isAnafUit(const std::string& uit)
{
    // Sixteen characters: fourteen from the digits and the letter set, then two digits. The regex
    // only checks the shape, and the check digits are tested separately. For 4C7D9E2F5H8J3K69 the
    // codes of the first fourteen characters add up to 869, which gives 69. The static regex is
    // compiled once.
    static const std::regex pattern("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
    return std::regex_match(uit, pattern) && vx::sandbox::hasValidCheckDigits(uit);
}

// Tests share the company database through db() and collect every document they validate in
// documents_, so ANAF's XSLT rules run in one batch at the end.
class EtranspSchemaTest : public DbTest {
protected:
    std::string db() const { return dbs->company(); }

    // Fails the test, naming the document, when ANAF's schema refuses it or
    // when the sandbox's business rules do; keeps it for expectAnafRulesPass.
    void expectValid(const std::string& what, const std::string& xml)
    {
        // Schema errors come back as a list of texts; an empty list means the schema accepts the
        // document.
        const std::vector<std::string> errors = vx::sandbox::eTransportSchema().validate(xml);
        EXPECT_EQ(errors, std::vector<std::string>{}) << what << "\n" << xml;
        // The business rules and the declaration reader run only on documents the schema accepts,
        // so a refused document fails with its schema errors alone.
        if (errors.empty()) {
            EXPECT_EQ(vx::sandbox::checkETransportRules(xml).fatalTexts(), std::vector<std::string>{}) << what << "\n"
                                                                                                       << xml;
            EXPECT_EQ(vx::sandbox::readDeclaration(xml, "12345678").faults, std::vector<std::string>{}) << what << "\n"
                                                                                                        << xml;
        }
        // The document is kept even when it failed here, so the ANAF rules also report on it.
        documents_.push_back({what, xml});
    }

    // Runs ANAF's compiled rules over every document kept so far, in one Java
    // process; fails naming each document they refuse.
    void expectAnafRulesPass()
    {
        std::string log;
        // runSaxon returns one optional report for each document, in the order of documents_; an
        // empty entry means no SVRL came back, and the Java output collected in log is then
        // printed.
        const auto reports =
            vx::test::runSaxon(vx::test::anafDataFile("etransport-validation-v2.0.2.xsl"), documents_, &log);
        for (size_t i = 0; i < documents_.size(); ++i) {
            const auto& d = documents_[i];
            if (!reports[i]) {
                ADD_FAILURE() << d.name << ": ANAF's rules give no verdict\n" << log << "\n" << d.text;
                continue;
            }
            // Only the fatal failures of the SVRL report count; warnings do not fail the test.
            EXPECT_EQ(vx::test::fatalTexts(vx::test::svrlFailures(*reports[i])), std::vector<std::string>{})
                << d.name << "\n"
                << d.text;
        }
        RecordProperty("documents_validated", static_cast<int>(documents_.size()));
        std::cout << "[ schema   ] " << documents_.size() << " documents validated\n";
        // Clearing the list means a later call judges only the documents added after this one.
        documents_.clear();
    }

    // Name and text of each document awaiting the ANAF rules.
    std::vector<vx::test::XsltDocument> documents_;
};

TEST_F(EtranspSchemaTest, DemoDeclarationsPassTheSchemaForEveryOperation)
{
    // what the demo's history already sent
    for (const auto& r : sql(db(),
                             "select actiune || ' ' || nr_doc, xml_e_transp from anaf_e_transp_actiuni "
                             "where xml_e_transp is not null order by cand"))
        expectValid("stored " + r[0], r[1]);

    // Every declaration row, keyed by date, type, number and scv, in a fixed order so that
    // failures come up in the same order on every run.
    const auto decls =
        sql(db(), "select data_doc::text, tip_doc, nr_doc, scv::text from anaf_e_transp order by 1, 2, 3, 4");
    ASSERT_GE(decls.size(), 15u);
    // The test stops before any build if this UIT did not pass isAnafUit.
    const std::string uit = "4C7D9E2F5H8J3K69";  // a UIT in force for the other operations
    ASSERT_TRUE(isAnafUit(uit));
    for (const auto& d : decls) {
        // The date, type and number are quoted and scv is left unquoted; for example,
        // '2026-03-10', 'FactCI', 'T-1', 1.
        const std::string key = "'" + d[0] + "', '" + d[1] + "', '" + d[2] + "', " + d[3];
        // Row comparison, so that the update below touches only this declaration.
        const std::string where = " where (data_doc, tip_doc, nr_doc, scv) = (" + key + ")";
        const std::string name = d[2] + "/" + d[3];
        expectValid(name + " as it stands", sqlValue(db(), "select o_gen_xml_etransp(" + key + ")"));

        // A recorded notification carrying the UIT makes the next build of the same key a
        // correction of that UIT; clock_timestamp gives the wall-clock time even inside a
        // transaction.
        sql(db(),
            "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, uit, stare) "
            "values (" +
                key + ", clock_timestamp(), 'notificare', '" + uit + "', 'ok')");
        const std::string correction = sqlValue(db(), "select o_gen_xml_etransp(" + key + ")");
        // The correction must reference the UIT it corrects.
        EXPECT_NE(correction.find("<corectie uit=\"" + uit + "\"/>"), std::string::npos) << name;
        expectValid(name + " correction", correction);
        expectValid(name + " deletion", sqlValue(db(), "select o_gen_xml_etransp_sterge(" + key + ")"));
        // A confirmation needs a confirmation type; coalesce keeps one that is already set and
        // fills in '10' only where it is missing.
        sql(db(), "update anaf_e_transp set tip_confirmare = coalesce(tip_confirmare, '10')" + where);
        expectValid(name + " confirmation", sqlValue(db(), "select o_gen_xml_etransp_confirm(" + key + ")"));
        // The vehicle change takes the UIT, the transport's start date at 10:30, the declaration's
        // vehicle and trailers, a remark and its after-breakdown flag.
        expectValid(name + " vehicle change",
                    sqlValue(db(), "select o_gen_xml_etransp_modif_vehicul('" + uit +
                                       "', data_incep_transp + "
                                       "time '10:30', nr_auto, nr_remorca_1, nr_remorca_2, 'schimbare', "
                                       "decl_post_avarie) from anaf_e_transp" +
                                       where));
    }
    // Every document collected above goes through ANAF's rules in one Java process.
    expectAnafRulesPass();
}

TEST_F(EtranspSchemaTest, DemoUitsAreUitsAnafWouldIssue)
{
    // Each UIT counts once, however many actions carry it; the demo must hold at least ten.
    const auto rows = sql(db(), "select distinct uit from anaf_e_transp_actiuni where uit is not null");
    ASSERT_GE(rows.size(), 10u);
    for (const auto& r : rows) EXPECT_TRUE(isAnafUit(r[0])) << r[0];
}

TEST_F(EtranspSchemaTest, NomenclaturesAreAnafsCodeLists)
{
    // Reads the first column of the query from the given database into a set, so it compares equal
    // to the schema's enumeration regardless of order or duplicates.
    const auto codes = [&](const std::string& dbName, const std::string& q) {
        std::set<std::string> s;
        for (const auto& r : sql(dbName, q)) s.insert(r[0]);
        return s;
    };
    // Border points and customs offices live in the general database, while counties live in the
    // company database.
    EXPECT_EQ(codes(dbs->general(), "select cod_ptf from e_transp_ptf"), schemaEnumeration("CodPtfType"));
    EXPECT_EQ(codes(dbs->general(), "select cod_birou_vamal from e_transp_birou_vamal"),
              schemaEnumeration("CodBirouVamalType"));
    // ltrim removes leading zeros before the comparison, so a stored '01' compares as '1'.
    EXPECT_EQ(codes(db(), "select ltrim(cod_numeric_judet, '0') from judet"), schemaEnumeration("CodJudetType"));
    // the names are ANAF's too: a user who picks a crossing declares that crossing
    const std::vector<std::pair<std::string, std::string>> names = {
        {"select den_ptf from e_transp_ptf where cod_ptf = '16'", "Carei (HU)"},
        {"select den_ptf from e_transp_ptf where cod_ptf = '32'", "Albița (MD)"},
        {"select den_birou_vamal from e_transp_birou_vamal where cod_birou_vamal = '132901'",
         "BVF Constanţa Sud Agigea (ROCT1900)"},
    };
    for (const auto& [q, v] : names) EXPECT_EQ(sqlValue(dbs->general(), q), v) << q;
    // County 40 carries the name spelled as in ANAF's list.
    EXPECT_EQ(sqlValue(db(), "select judet from judet where cod_numeric_judet = '40'"), "Municipiul Bucureşti");
    EXPECT_EQ(codes(dbs->general(), "select cod_op from e_transp_tip_op"), schemaEnumeration("CodTipOperatiuneType"));
    EXPECT_EQ(codes(dbs->general(), "select cod_tip_confirm from e_transp_tip_confirm"),
              schemaEnumeration("TipConfirmareType"));
    // the schema's countries but those ANAF's rules refuse
    std::set<std::string> countries = schemaEnumeration("CodTaraType");
    for (const char* refused : {"AN", "XC", "XL"}) EXPECT_EQ(countries.erase(refused), 1u) << refused;
    EXPECT_EQ(codes(dbs->general(), "select cod_tara from e_transp_tara"), countries);
    // the European Union of the list is the one the functions apply
    const std::set<std::string> eu = codes(dbs->general(), "select cod_tara from e_transp_tara where da_nu_ue");
    EXPECT_EQ(eu.size(), 28u);
    std::string all;
    // Builds the body of an SQL array literal, for example 'AT', 'BE' from {"AT", "BE"}, so that
    // o_tara_ue can be asked about every listed country at once.
    for (const auto& c : countries) all += (all.empty() ? "'" : ", '") + c + "'";
    // The countries o_tara_ue accepts must be exactly the flagged ones.
    EXPECT_EQ(codes(db(), "select c from unnest(array[" + all + "]) c where o_tara_ue(c)"), eu);
}

// A national transport of 2026-03-10 for a Romanian client, with one
// high-risk article, before each case's changes.
class TypedValuesTest : public EtranspSchemaTest {
protected:
    // The base SetUp comes first, then the partner, the document, its single line and a
    // declaration of operation 30 with a start and an end address; every case alters this data.
    void SetUp() override
    {
        EtranspSchemaTest::SetUp();
        // The fiscal code is stored as 'RO 11110000', with a blank, and cases below expect it
        // written as 11110000.
        sql(db(),
            "insert into partener (partener, cod_fiscal, adr_cod_iso_tara) values "
            "('CLIENT TEST SRL', 'RO 11110000', 'RO')");
        sql(db(),
            "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) values "
            "('2026-03-10', 'FactCI', 'T-1', 'CLIENT TEST SRL', 'RON', 1)");
        sql(db(),
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values "
            "('2026-03-10', 'FactCI', 'T-1', 1, 'Cartofi albi', 1000, 1.5)");
        sql(db(),
            "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, nr_auto, "
            "tr_cod_tara, tr_cod, tr_den, data_incep_transp, li_judet, li_localit, li_strada, ld_judet, "
            "ld_localit, ld_strada, tip_confirmare) values ('2026-03-10', 'FactCI', 'T-1', 1, '30', "
            "'CJ10ABC', 'RO', '11223344', 'TRANS TEST SRL', '2026-03-11', 'Cluj', 'Dej', 'Str. 1 Mai 2', "
            "'Cluj', 'Turda', 'Str. Lunga 3', '10')");
    }

    // The request after `change`, which is rolled back with the connection.
    std::string build(const std::string& function, const std::string& change = "")
    {
        // The change, the "begin;" and the build run in one call, so the function sees the change;
        // the key is always the document set up above.
        return sqlValue(db(), "begin; " + change + "; select " + function + "('2026-03-10', 'FactCI', 'T-1', 1)");
    }
};

struct TypedCase {
    const char* name;
    std::string change;   // SQL run before building
    // The path is resolved with first_element_by_path under the operation's element; the empty
    // path returns that element itself.
    const char* element;  // child of the operation's element, "" for the element itself
    const char* attribute;
    const char* expected;  // nullptr: the attribute is left out
};

TEST_F(TypedValuesTest, TypedValuesGoOutInAnafsFormat)
{
    // Prefixes that the cases extend with columns; foreign and swiss also change the partner's
    // country, because many operations require a partner from outside Romania or outside the EU.
    const std::string decl = "update anaf_e_transp set ";
    const std::string art = "update articol set ";
    const std::string foreign = "update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789'; ";
    const std::string swiss = "update partener set adr_cod_iso_tara = 'CH', cod_fiscal = 'CHE123456789'; ";
    // 150 + 5 + 150 = 305 characters, with a newline, a tab and blanks between the two halves.
    const std::string longName = std::string(150, 'A') + "\n\t  " + std::string(150, 'B');
    // The expected name: the whitespace run collapses to one blank and the result is cut to 150 +
    // 1 + 49 = 200 characters.
    const std::string cutName = std::string(150, 'A') + " " + std::string(49, 'B');
    // Plates lose blanks, dashes and dots and are upper-cased; a blank-only trailer is left out.
    // Quantities round to two decimals (499.125 gives 499.13), and the gross weight is quantity
    // times unit weight (0.5 x 0.333 = 0.1665 gives 0.17). A TARIC code keeps its first eight
    // digits. A Romanian organiser drops "RO" outside a national transport. The value is quantity
    // times price (500000000000 x 1.5). An unused border point raises no error.
    const std::vector<TypedCase> cases = {
        {"plate with blanks and dashes", decl + "nr_auto = ' cj 10-abc '", "dateTransport", "nrVehicul", "CJ10ABC"},
        {"trailer with dots", decl + "nr_remorca_1 = 'b.123.xyz'", "dateTransport", "nrRemorca1", "B123XYZ"},
        {"trailer of blanks only", decl + "nr_remorca_2 = ' - '", "dateTransport", "nrRemorca2", nullptr},
        {"quantity with three decimals", "update doc_poz set cant = 499.125", "bunuriTransportate", "cantitate",
         "499.13"},
        {"gross weight rounded",
         "update doc_poz set cant = 0.5; " + art + "greutate_bruta = 0.333, greutate_neta = 0.3", "bunuriTransportate",
         "greutateBruta", "0.17"},
        // the operations 60 and 70 may leave out the tariff code, the net weight and the value
        {"net weight missing on an operation 60",
         foreign + decl + "cod_tip_op_transp = '60'; " + art + "greutate_neta = null", "bunuriTransportate",
         "greutateNeta", nullptr},
        {"NC code missing on an operation 70", foreign + decl + "cod_tip_op_transp = '70'; " + art + "cod_nc = null",
         "bunuriTransportate", "codTarifar", nullptr},
        {"foreign currency without a rate on an operation 60",
         foreign + decl + "cod_tip_op_transp = '60'; " + "update doc set moneda = 'EUR', curs = null",
         "bunuriTransportate", "valoareLeiFaraTva", nullptr},
        {"TARIC code gives its first eight digits", art + "cod_nc = '0701 90 50 00'", "bunuriTransportate",
         "codTarifar", "07019050"},
        {"heading of four digits", art + "cod_nc = '0701'", "bunuriTransportate", "codTarifar", "0701"},
        {"Greek organiser", decl + "tr_cod_tara = 'gr', tr_cod = 'EL123456789'", "dateTransport", "codTaraOrgTransport",
         "EL"},
        {"Greek partner",
         "update partener set adr_cod_iso_tara = 'GR', cod_fiscal = 'EL123'; " + decl + "cod_tip_op_transp = '20'",
         "partenerComercial", "codTara", "EL"},
        {"Romanian organiser with RO outside a national transport",
         foreign + decl + "cod_tip_op_transp = '20', tr_cod = 'RO 11223344'", "dateTransport", "codOrgTransport",
         "11223344"},
        {"Romanian organiser in small letters", swiss + decl + "cod_tip_op_transp = '50', tr_cod = 'ro11223344'",
         "dateTransport", "codOrgTransport", "11223344"},
        {"national transport keeps the code", decl + "tr_cod = 'RO11223344'", "dateTransport", "codOrgTransport",
         "RO11223344"},
        {"private person on a national transport", decl + "tr_cod = 'PF'", "dateTransport", "codOrgTransport", "PF"},
        {"foreign organiser",
         foreign + decl + "cod_tip_op_transp = '20', tr_cod_tara = 'HU', tr_cod = ' HU 8765  4321 '", "dateTransport",
         "codOrgTransport", "HU 8765 4321"},
        {"long organiser name", decl + "tr_den = '" + longName + "'", "dateTransport", "denumireOrgTransport",
         cutName.c_str()},
        {"Bucharest by ANAF's name", decl + "li_judet = 'Municipiul Bucureşti'", "locStartTraseuRutier/locatie",
         "codJudet", "40"},
        {"Bucharest as typed", decl + "li_judet = 'BUCURESTI'", "locStartTraseuRutier/locatie", "codJudet", "40"},
        {"county without diacritics", decl + "li_judet = 'iasi'", "locStartTraseuRutier/locatie", "codJudet", "22"},
        {"street over lines", decl + "li_strada = E'Str. Lunga\\n\\tnr. 3'", "locStartTraseuRutier/locatie",
         "denumireStrada", "Str. Lunga nr. 3"},
        {"markup characters", decl + "li_alte = '<rampa> & \"poarta\"'", "locStartTraseuRutier/locatie", "alteInfo",
         "<rampa> & \"poarta\""},
        {"private person partner", "update partener set cod_fiscal = ' pf '", "partenerComercial", "cod", "PF"},
        {"partner country in small letters", "update partener set adr_cod_iso_tara = 'ro'", "partenerComercial", "cod",
         "11110000"},
        // the edges of ANAF's lists and sizes
        {"organiser from Kosovo", foreign + decl + "cod_tip_op_transp = '20', tr_cod_tara = 'XK', tr_cod = 'XK1'",
         "dateTransport", "codTaraOrgTransport", "XK"},
        {"partner from Kosovo on an export",
         "update partener set adr_cod_iso_tara = 'xk', cod_fiscal = 'XK1'; " + decl + "cod_tip_op_transp = '50'",
         "partenerComercial", "codTara", "XK"},
        {"quantity of twelve digits", "update doc_poz set cant = 500000000000", "bunuriTransportate", "cantitate",
         "500000000000"},
        {"value of twelve digits", "update doc_poz set cant = 500000000000", "bunuriTransportate", "valoareLeiFaraTva",
         "750000000000.00"},
        {"last border crossing point of the list",
         foreign + decl + "cod_tip_op_transp = '10', li_localit = null, cod_ptf = '38'", "locStartTraseuRutier",
         "codPtf", "38"},
        {"last customs office of the list",
         swiss + decl + "cod_tip_op_transp = '50', ld_localit = null, cod_birou_vamal_final = '522901'",
         "locFinalTraseuRutier", "codBirouVamal", "522901"},
        {"unused border point outside the list", decl + "cod_ptf = '99', cod_birou_vamal_final = '1'",
         "locStartTraseuRutier/locatie", "codJudet", "12"},
    };
    // Each case is built, validated against the schema and the rules, and kept for the ANAF batch,
    // and then the one attribute is checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = build("o_gen_xml_etransp", c.change);
        expectValid(c.name, xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        // Every case is read under the notificare element of the document.
        const auto node = doc.document_element().child("notificare").first_element_by_path(c.element);
        // An ASSERT ends this case and its trace when the element is missing.
        ASSERT_TRUE(node) << xml;
        const auto a = node.attribute(c.attribute);
        // A missing attribute converts to false, which is how nullptr expectations are checked.
        if (c.expected)
            EXPECT_STREQ(a.value(), c.expected) << xml;
        else
            EXPECT_FALSE(a) << xml;
    }

    // the other operations take typed remarks and plates the same way
    sql(db(), "update anaf_e_transp set obs_confirmare = E'lipsa\\n\\t 2 baxuri & <1> palet', tip_confirmare = '30'");
    // A recorded notification with a UIT lets the confirmation below be built; now() stamps it.
    sql(db(),
        "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, uit) values "
        "('2026-03-10', 'FactCI', 'T-1', 1, now(), 'notificare', '4C7D9E2F5H8J3K69')");
    // The remark spans lines and holds markup, and it must still pass the schema and the rules.
    expectValid("confirmation remark over lines", build("o_gen_xml_etransp_confirm"));
    // Called directly, with a plate in lower case with blanks, a trailer with dashes, a blank
    // third trailer and the long name as remark.
    const std::string change = sqlValue(
        db(),
        "select o_gen_xml_etransp_modif_vehicul('4C7D9E2F5H8J3K69', timestamp '2026-03-11 14:05', 'cj 22 trr', "
        "'CJ-92-REM', ' ', '" +
            longName + "', 'D')");
    expectValid("vehicle change as typed", change);
    // The plates are normalised the same way as in the notification and are written in this
    // attribute order.
    EXPECT_NE(change.find("nrVehicul=\"CJ22TRR\" nrRemorca1=\"CJ92REM\""), std::string::npos) << change;
    // The notification cases, the confirmation and the vehicle change go through ANAF's rules
    // together.
    expectAnafRulesPass();
}

TEST_F(TypedValuesTest, ValuesAnafCannotTakeRaiseAnErrorNamingThem)
{
    // Each change must make the build fail with a message containing the paired text. A quantity
    // of 0.004 rounds to 0.00 and is refused. With quantity 1000, a net weight of 1.03 gives
    // 1030.00 against a gross of 1020.00, and a price of -1 gives -1000.00. The trailer plate here
    // is refused because of its length, and the ' L ' locality is quoted trimmed, as "L".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"update articol set greutate_bruta = null where articol = 'Cartofi albi'", "Cartofi albi"},
        {"update articol set greutate_bruta = 0 where articol = 'Cartofi albi'", "Cartofi albi"},
        {"update doc_poz set cant = 0.004", "Cartofi albi\": cantitatea 0.004"},
        {"update articol set cod_nc = '07019' where articol = 'Cartofi albi'", "07019"},
        {"update articol set cod_nc = null where articol = 'Cartofi albi'", "Cartofi albi\" nu are cod NC"},
        {"update articol set cod_nc = ' - ' where articol = 'Cartofi albi'", "Cartofi albi\" nu are cod NC"},
        {"update articol set greutate_neta = null where articol = 'Cartofi albi'",
         "Cartofi albi\" nu are greutate neta"},
        {"update articol set greutate_neta = 0 where articol = 'Cartofi albi'", "Cartofi albi\" nu are greutate neta"},
        {"update articol set greutate_neta = 1.03 where articol = 'Cartofi albi'",
         "Cartofi albi\": greutatea neta 1030.00 este mai mare decat greutatea bruta 1020.00"},
        {"update doc set moneda = 'EUR', curs = null", "FactCI nr. T-1 din 2026-03-10: completati cursul monedei EUR"},
        {"update doc set moneda = 'EUR', curs = 0", "FactCI nr. T-1 din 2026-03-10: completati cursul monedei EUR"},
        {"update doc_poz set pret = -1", "Cartofi albi\": valoarea -1000.00 lei este negativa"},
        {"update anaf_e_transp set nr_auto = 'X'", "\"X\""},
        // A Romanian organiser of a transport that is not national needs a Romanian fiscal code.
        {"update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789'; "
         "update anaf_e_transp set cod_tip_op_transp = '20', tr_cod = 'PF'",
         "Organizatorul transportului: codul \"PF\" nu este un cod fiscal romanesc valid (CUI sau CNP), cerut pentru "
         "operatiunea 20"},
        {"update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789'; "
         "update anaf_e_transp set cod_tip_op_transp = '20', tr_cod = 'RO 0123'",
         "codul \"RO 0123\""},
        {"update anaf_e_transp set nr_remorca_1 = 'CJ 10 ABC 1234567890 XYZW'", "CJ 10 ABC 1234567890 XYZW"},
        // The partner's country must be the operation's.
        {"update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789'; "
         "update anaf_e_transp set cod_tip_op_transp = '50', cod_birou_vamal_final = '132901'",
         "Partenerul \"CLIENT TEST SRL\" este din tara DE, dar operatiunea 50 cere un partener din afara Uniunii "
         "Europene"},
        {"update anaf_e_transp set cod_tip_op_transp = '40', li_localit = null, cod_birou_vamal = '402801'",
         "Partenerul \"CLIENT TEST SRL\" este din tara RO, dar operatiunea 40 cere"},
        {"update anaf_e_transp set cod_tip_op_transp = '20'",
         "Partenerul \"CLIENT TEST SRL\" este din tara RO, dar operatiunea 20 cere un partener dintr-o alta tara a "
         "Uniunii Europene"},
        {"update partener set adr_cod_iso_tara = 'CH', cod_fiscal = 'CHE123'; "
         "update anaf_e_transp set cod_tip_op_transp = '10'",
         "este din tara CH, dar operatiunea 10 cere"},
        {"update partener set adr_cod_iso_tara = 'HU', cod_fiscal = 'HU12345678'",
         "este din tara HU, dar operatiunea 30 cere un partener din Romania"},
        {"update partener set adr_cod_iso_tara = null", "Partenerul \"CLIENT TEST SRL\" nu are tara"},
        // A Romanian partner's code is a valid fiscal code, or "PF".
        {"update partener set cod_fiscal = 'RO 0123'",
         "Partenerul \"CLIENT TEST SRL\": codul \"RO 0123\" nu este un cod fiscal romanesc valid (CUI sau CNP), "
         "cerut pentru operatiunea 30 (pentru o persoana fizica fara cod: \"PF\")"},
        {"update partener set cod_fiscal = ' '",
         "Partenerul \"CLIENT TEST SRL\": codul \" \" nu este un cod fiscal romanesc valid"},
        // Each end of the route is one place, an address of at least two letters.
        {"update anaf_e_transp set ld_localit = null", "Sfarsitul traseului: completati adresa (localitatea)"},
        {"update anaf_e_transp set ld_localit = null, cod_ptf_final = '16'",
         "Sfarsitul traseului: completati adresa (localitatea), pentru operatiunea 30"},
        {"update partener set adr_cod_iso_tara = 'TR', cod_fiscal = 'TR1'; "
         "update anaf_e_transp set cod_tip_op_transp = '40', li_localit = null",
         "Inceputul traseului: completati adresa (localitatea) sau punctul de trecere a frontierei sau biroul vamal"},
        {"update anaf_e_transp set li_localit = ' L '", "Inceputul traseului: localitatea \"L\" trebuie sa aiba"},
        {"update anaf_e_transp set ld_strada = 'X'", "Sfarsitul traseului: strada \"X\" trebuie sa aiba"},
        {"update anaf_e_transp set li_strada = null", "Inceputul traseului: strada \"\" trebuie sa aiba"},
        {"update anaf_e_transp set li_judet = 'Atlantida'",
         "Inceputul traseului: judetul \"Atlantida\" nu este un judet al Romaniei"},
    };
    // SCOPED_TRACE names the change in every failure of its iteration.
    for (const auto& [change, named] : cases) {
        SCOPED_TRACE(change);
        try {
            build("o_gen_xml_etransp", change);
            // Reached only when the build succeeds.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

// What ANAF's schema or rules would refuse: the function refuses it, naming
// the declaration, the field and the value.
struct RefusalCase {
    const char* name;
    std::string change;  // SQL run before building
    std::string field;
    // A value of "" is the quoted empty text, which messages show for a missing value.
    const char* value;  // nullptr: the message quotes no value
};

TEST_F(TypedValuesTest, RefusalsNameTheDocumentTheFieldAndTheValue)
{
    const std::string decl = "update anaf_e_transp set ";
    const std::string german = "update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789'; ";
    const std::string turkish = "update partener set adr_cod_iso_tara = 'TR', cod_fiscal = 'TR1'; ";
    // Appended to the field names of the article's amounts.
    const std::string article = " articolului \"Cartofi albi\"";
    // Countries and codes are checked against ANAF's lists, and required fields must be present.
    // Amounts may have at most twelve digits before the decimals: 1000 x 10000000000 =
    // 10000000000000.00 for the value, 999999999999 x 1.02 = 1019999999998.98 for the gross
    // weight, and 1000000000 x 1000 for the net weight. Control characters are quoted as <U+xxxx>.
    const std::vector<RefusalCase> cases = {
        // countries the schema lists but ANAF's rules refuse
        {"partner from the Netherlands Antilles on an import",
         "update partener set adr_cod_iso_tara = 'AN', cod_fiscal = 'AN1'; " + decl +
             "cod_tip_op_transp = '40', li_localit = null, cod_birou_vamal = '402801'",
         "tara partenerului \"CLIENT TEST SRL\"", "AN"},
        {"partner from Melilla on an export",
         "update partener set adr_cod_iso_tara = 'xl', cod_fiscal = 'XL1'; " + decl + "cod_tip_op_transp = '50'",
         "tara partenerului \"CLIENT TEST SRL\"", "XL"},
        {"organiser from Spain's North African territories", decl + "tr_cod_tara = 'XC'",
         "tara organizatorului transportului", "XC"},
        {"organiser country that is no country", decl + "tr_cod_tara = 'QQ'", "tara organizatorului transportului",
         "QQ"},
        // what the schema requires
        {"no vehicle", decl + "nr_auto = null", "numarul vehiculului", ""},
        {"vehicle of dashes only", decl + "nr_auto = ' - '", "numarul vehiculului", " - "},
        {"no transport date", decl + "data_incep_transp = null", "data transportului", ""},
        {"no organiser country", decl + "tr_cod_tara = ' '", "tara organizatorului transportului", ""},
        {"no organiser name", decl + "tr_den = null", "numele organizatorului transportului", ""},
        {"no operation", decl + "cod_tip_op_transp = null", "tipul operatiunii", ""},
        // nothing to declare
        {"Romanian partner without high-risk goods",
         "update articol set risc_evaziune_fiscala_etransport = false where articol = 'Cartofi albi'",
         "nu are bunuri de declarat", nullptr},
        {"only negative quantities", "update doc_poz set cant = -5", "nu are bunuri de declarat", nullptr},
        // more than twelve digits before the decimals
        {"quantity", "update doc_poz set cant = 1000000000000", "cantitatea" + article, "1000000000000.00"},
        {"gross weight", "update doc_poz set cant = 999999999999", "greutatea bruta a" + article, "1019999999998.98"},
        {"net weight",
         "update articol set greutate_neta = 1000000000, greutate_bruta = 2000000000 where articol = 'Cartofi albi'",
         "greutatea neta a" + article, "1000000000000.00"},
        {"value", "update doc_poz set pret = 10000000000", "valoarea in lei a" + article, "10000000000000.00"},
        // codes outside ANAF's lists
        {"operation", decl + "cod_tip_op_transp = '31'", "tipul operatiunii", "31"},
        {"border crossing point", german + decl + "cod_tip_op_transp = '10', li_localit = null, cod_ptf = '39'",
         "inceputul traseului: punctul de trecere a frontierei", "39"},
        {"customs office at the start",
         turkish + decl + "cod_tip_op_transp = '40', li_localit = null, cod_birou_vamal = '999999'",
         "inceputul traseului: biroul vamal", "999999"},
        {"customs office at the end",
         "update partener set adr_cod_iso_tara = 'CH', cod_fiscal = 'CHE1'; " + decl +
             "cod_tip_op_transp = '50', ld_localit = null, cod_birou_vamal_final = '12345'",
         "sfarsitul traseului: biroul vamal", "12345"},
        // control characters XML cannot carry
        {"organiser name with a vertical tab", decl + "tr_den = E'TRANS\\x0bTEST'",
         "numele organizatorului transportului", "TRANS<U+000B>TEST"},
        {"street with a form feed", decl + "li_strada = E'Str. Lunga\\x0c 3'", "strada de la inceputul traseului",
         "Str. Lunga<U+000C> 3"},
        {"remark with U+0001", decl + "ld_alte = E'poarta\\x01'", "alte informatii de la sfarsitul traseului",
         "poarta<U+0001>"},
        {"partner name with U+0001",
         "insert into partener (partener, cod_fiscal, adr_cod_iso_tara) values (E'CLIENT\\x01SRL', '11110000', 'RO'); "
         "update doc set partener = E'CLIENT\\x01SRL'",
         "numele partenerului", "CLIENT<U+0001>SRL"},
    };
    // Every refusal of this declaration must begin by naming it.
    const std::string document = "Declaratia e-Transport FactCI nr. T-1 din 2026-03-10 scv 1: ";
    // build() is evaluated while the failure message is streamed, and gtest records the failure
    // only after the whole message has been evaluated; a throw therefore skips ADD_FAILURE, and a
    // build that succeeds prints its document.
    const auto expectRefused = [](const std::string& what, const std::function<std::string()>& build,
                                  const std::string& document, const std::string& named) {
        SCOPED_TRACE(what);
        try {
            ADD_FAILURE() << "built\n" << build();
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(document), std::string::npos) << m;
            EXPECT_NE(m.find(named), std::string::npos) << m;
        }
    };
    // The expected text is the field followed by the quoted value, for example tipul operatiunii
    // "31", or the field alone when there is no value.
    for (const auto& c : cases)
        expectRefused(
            c.name, [&] { return build("o_gen_xml_etransp", c.change); }, document,
            c.value ? c.field + " \"" + c.value + "\"" : c.field);

    // the confirmation and the vehicle change
    sql(db(),
        "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, uit) values "
        "('2026-03-10', 'FactCI', 'T-1', 1, now(), 'notificare', '4C7D9E2F5H8J3K69')");
    // A confirmation type outside ANAF's list is refused, and its code is quoted.
    expectRefused(
        "confirmation type",
        [&] { return build("o_gen_xml_etransp_confirm", "update anaf_e_transp set tip_confirmare = '40'"); }, document,
        "tipul confirmarii \"40\"");
    // A vertical tab in the confirmation remark is quoted as <U+000B>.
    expectRefused(
        "confirmation remark",
        [&] { return build("o_gen_xml_etransp_confirm", "update anaf_e_transp set obs_confirmare = E'lipsa\\x0b2'"); },
        document, "observatiile confirmarii \"lipsa<U+000B>2\"");
    // Vehicle changes are named by their UIT, not by a document.
    const std::string change = "Modificare vehicul UIT 4C7D9E2F5H8J3K69: ";
    // The closure captures this and a copy of args, so it stays valid after modif returns; args
    // supplies every argument after the UIT.
    const auto modif = [&](const std::string& args) {
        return [this, args] {
            return sqlValue(db(), "select o_gen_xml_etransp_modif_vehicul('4C7D9E2F5H8J3K69', " + args + ")");
        };
    };
    // A blank plate is refused and quoted as it stands.
    expectRefused("vehicle change without a plate", modif("timestamp '2026-03-11 14:05', ' ', '', '', '', ''"), change,
                  "numarul vehiculului \" \"");
    // A null date is quoted as empty.
    expectRefused("vehicle change without a date", modif("null, 'CJ22TRR', '', '', '', ''"), change,
                  "data modificarii \"\"");
    // A form feed in the remark is refused and quoted as <U+000C>.
    expectRefused("vehicle change remark with U+000C",
                  modif("timestamp '2026-03-11 14:05', 'CJ22TRR', '', '', E'motor\\x0c', ''"), change,
                  "observatiile \"motor<U+000C>\"");
}

}  // namespace
