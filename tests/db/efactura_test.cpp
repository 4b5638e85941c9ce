// e-Factura functions: the UBL invoice of a document, reading a received
// invoice and storing a downloaded message.
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <regex>

#include "anaf-sandbox/invoicerules.h"
#include "db_fixture.h"
#include "saxon.h"

namespace {

using vx::test::kNull;
using vx::test::sql;
using vx::test::sqlValue;

// Adds nothing to DbTest; every test reaches the company database through dbs->company(), which
// the sql and sqlValue helpers take as the database to query.
class EfacturaTest : public DbTest {};

TEST_F(EfacturaTest, InvoiceOfADocumentIsUblWithItsTotals)
{
    // A document is named by date, type and number, so the date given here must be the one
    // FCI-2001 carries in the demo data for the lookup to find it.
    const std::string xml =
        sqlValue(dbs->company(), "select o_gen_xml_efactura(current_date - 3, 'FactCI', 'FCI-2001')");
    pugi::xml_document doc;
    // load_string gives a parse result that converts to false on malformed input; the generated
    // text is then printed so the failing XML can be read.
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const auto inv = doc.document_element();
    EXPECT_STREQ(inv.name(), "Invoice");
    // pugixml does not resolve namespaces, so the default namespace is read as a plain attribute
    // and every element is matched by its literal prefixed name; the generator must therefore
    // write exactly the prefixes cbc and cac.
    EXPECT_STREQ(inv.attribute("xmlns").value(), "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
    EXPECT_STREQ(inv.child_value("cbc:ID"), "FCI-2001");
    // 499 x 20 + 150 = 10130 at 19 % (1924.70), 19.99 at 9 % (1.80)
    const auto totals = inv.child("cac:LegalMonetaryTotal");
    // The two taxable bases add up: 10130.00 + 19.99 = 10149.99.
    EXPECT_STREQ(totals.child_value("cbc:TaxExclusiveAmount"), "10149.99");
    // The tax of the two rates adds up: 1924.70 (10130 x 0.19) + 1.80 (19.99 x 0.09 = 1.7991,
    // rounded) = 1926.50.
    EXPECT_STREQ(inv.child("cac:TaxTotal").child_value("cbc:TaxAmount"), "1926.50");
    // Payable is base plus tax: 10149.99 + 1926.50 = 12076.49.
    EXPECT_STREQ(totals.child_value("cbc:PayableAmount"), "12076.49");
    // Walks party, postal address and region; a missing element anywhere on the path yields a null
    // node, whose child_value is the empty string, so a missing region fails the comparison
    // instead of crashing.
    const auto subentity = [&](const char* party) {
        return std::string(inv.child(party).child("cac:Party").child("cac:PostalAddress").child_value(
            "cbc:CountrySubentity"));
    };
    // The supplier and the buyer are compared by ISO 3166-2 region code, not by county name.
    EXPECT_EQ(subentity("cac:AccountingSupplierParty"), "RO-CJ");
    EXPECT_EQ(subentity("cac:AccountingCustomerParty"), "RO-B");
    // pugixml offers no count of children, so the matching InvoiceLine elements are counted by
    // walking the range.
    int lines = 0;
    for ([[maybe_unused]] auto l : inv.children("cac:InvoiceLine"))
        ++lines;
    EXPECT_EQ(lines, 3);
    // An unknown document number raises a database error, which the sql helper surfaces as
    // std::runtime_error.
    EXPECT_THROW(sql(dbs->company(), "select o_gen_xml_efactura(current_date, 'FactCI', 'NU-EXISTA')"),
                 std::runtime_error);
}

// The CIUS-RO validation stylesheet is read from the source tree, so the test depends on that data
// file being present.
std::string ciusRo() { return vx::test::sourceDir() + "/data/anaf/cius-ro-1.0.9-validation.xslt"; }

// Every demo invoice passes ANAF's CIUS-RO rules (run as ANAF runs them) and
// the sandbox's checks: a due date, whole addresses, the sector code as the
// city of a Bucharest address, and for an intra-community delivery the buyer's
// VAT number, the delivery date and the partner's whole address as the place
// of delivery. The one partner without an address is refused by name.
TEST_F(EfacturaTest, DemoInvoicesPassTheRomanianRules)
{
    // One row per invoice: date and due date as text, type, number and the partner's country,
    // which the left join and coalesce make 'RO' when the partner row or its country is missing.
    const auto docs = sql(dbs->company(),
                          "select data_doc::text, tip_doc, nr_doc, data_scadenta::text, "
                          "coalesce(p.adr_cod_iso_tara, 'RO') from doc d "
                          "left join partener p on p.partener = d.partener "
                          "where tip_doc like 'Fact%' order by nr_doc");
    // The count ties the test to the demo data; adding or removing a demo invoice must update this
    // number and the 29 below.
    ASSERT_EQ(docs.size(), 28u);
    // Each built invoice is kept under its number so that all of them go to the CIUS-RO stylesheet
    // in one pass at the end.
    std::map<std::string, std::string> invoices;
    // Counted so that the test fails if the demo data stops exercising the intra-community or the
    // Bucharest branch.
    int intraCommunity = 0;
    int bucharest = 0;
    for (const auto& d : docs) {
        // Tags every failure in this iteration with the invoice number.
        SCOPED_TRACE(d[2]);
        // The key values are pasted into the SQL text as they come from the previous query.
        const std::string call = "select o_gen_xml_efactura('" + d[0] + "', '" + d[1] + "', '" + d[2] + "')";
        // FCI-2011 is the demo invoice whose partner has no address; building it must fail, and
        // the message must name the partner and list every missing part.
        if (d[2] == "FCI-2011") {
            try {
                sqlValue(dbs->company(), call);
                // Reached only when the build succeeds, which is the wrong outcome here.
                ADD_FAILURE() << "an invoice for a partner without an address";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("Partenerul \"CLIENT FARA TARA SRL\": adresa incompleta, "
                                                     "lipseste strada, localitatea, judetul"),
                          std::string::npos)
                    << e.what();
            }
            // The refused invoice is left out of the map, so the CIUS-RO pass sees 27 demo
            // invoices.
            continue;
        }
        const std::string xml = sqlValue(dbs->company(), call);
        invoices[d[2]] = xml;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
        const auto inv = doc.document_element();
        // the checks the ANAF sandbox makes on an upload
        const auto check = vx::sandbox::checkInvoice(xml);
        EXPECT_TRUE(check.isInvoice);
        EXPECT_EQ(check.faults, std::vector<std::string>{}) << xml;
        // The ::text cast of a date gives the YYYY-MM-DD form, which is also the form UBL uses for
        // cbc:DueDate, so the strings compare directly.
        EXPECT_STREQ(inv.child_value("cbc:DueDate"), d[3].c_str());
        const auto buyer = inv.child("cac:AccountingCustomerParty").child("cac:Party");
        const auto address = buyer.child("cac:PostalAddress");
        // For a buyer in Bucharest (RO-B) the city must be SECTOR1 to SECTOR6; regex_match
        // requires the whole name to match, so "SECTOR 3" or "Sector3" would fail.
        if (std::string(address.child_value("cbc:CountrySubentity")) == "RO-B") {
            ++bucharest;
            EXPECT_TRUE(std::regex_match(address.child_value("cbc:CityName"), std::regex("SECTOR[1-6]")))
                << address.child_value("cbc:CityName");
        }
        // Only the first tax subtotal is read, since pugixml's child returns the first match;
        // category K marks an intra-community delivery.
        const auto category = inv.child("cac:TaxTotal").child("cac:TaxSubtotal").child("cac:TaxCategory");
        if (std::string(category.child_value("cbc:ID")) == "K") {
            ++intraCommunity;
            // The buyer's VAT number must begin with the two-letter country code the query
            // returned for the partner.
            EXPECT_EQ(std::string(buyer.child("cac:PartyTaxScheme").child_value("cbc:CompanyID")).substr(0, 2),
                      d[4]);
            const auto delivery = inv.child("cac:Delivery");
            // The delivery date is expected to equal the document date.
            EXPECT_STREQ(delivery.child_value("cbc:ActualDeliveryDate"), d[0].c_str());
            // The place of delivery must repeat the buyer's postal address part by part and carry
            // the partner's country code.
            const auto place = delivery.first_element_by_path("cac:DeliveryLocation/cac:Address");
            EXPECT_STREQ(place.first_element_by_path("cac:Country").child_value("cbc:IdentificationCode"),
                         d[4].c_str());
            for (const char* part : {"cbc:StreetName", "cbc:CityName", "cbc:CountrySubentity"})
                EXPECT_STREQ(place.child_value(part), address.child_value(part)) << part;
        } else {
            // A null pugixml node converts to false, so these assert that non-K invoices carry
            // neither a buyer tax scheme nor a delivery element.
            EXPECT_FALSE(buyer.child("cac:PartyTaxScheme"));
            EXPECT_FALSE(inv.child("cac:Delivery"));
        }
    }
    // Lower bounds rather than exact counts, so that extra demo data does not break the test while
    // the branches still run.
    EXPECT_GE(intraCommunity, 8);
    EXPECT_GE(bucharest, 1);

    // addresses that need no more than they have (changes rolled back with the connection)
    const std::pair<const char*, const char*> variants[] = {
        {"FCE-3007 buyer outside the EU without a region",
         "update partener set judet = null where partener = 'MOLDOVA IMPEX SRL'"},
        {"FCI-2003 county in capitals without diacritics",
         "update partener set judet = 'IASI' where partener = 'AGRO FRUCT SRL'"},
    };
    // Each change runs in the same call as the build, after "begin;", so the build sees the
    // changed partner. std::string(name, 8) takes the first eight characters of the label, for
    // example "FCE-3007" from "FCE-3007 buyer outside the EU without a region"; the map key stays
    // the whole label, so it does not overwrite the invoice kept under the plain number.
    for (const auto& [name, change] : variants)
        invoices[name] = sqlValue(dbs->company(), std::string("begin; ") + change +
                                                      "; select o_gen_xml_efactura(data_doc, tip_doc, nr_doc) "
                                                      "from doc where nr_doc = '" +
                                                      std::string(name, 8) + "'");

    // ANAF's own rules, one Java process for every invoice
    const auto refusals = vx::test::fatalRuleFailures(ciusRo(), invoices);
    // 27 demo invoices built in the loop plus the 2 address variants give 29.
    ASSERT_EQ(refusals.size(), 29u);
    for (const auto& [nr, failed] : refusals)
        EXPECT_EQ(failed, std::vector<std::string>{}) << nr << "\n" << invoices[nr];
    // Puts the number of validated invoices into the test report.
    RecordProperty("invoices_validated", int(refusals.size()));

    // no due date: an error rather than an invoice ANAF refuses
    sql(dbs->company(), "update doc set data_scadenta = null where nr_doc = 'FCI-2001'");
    EXPECT_THROW(sql(dbs->company(), "select o_gen_xml_efactura(current_date - 3, 'FactCI', 'FCI-2001')"),
                 std::runtime_error);
}

// A partner in Greece, whether the ERP holds ISO's "GR" or e-Transport's "EL":
// the invoice names the country by ISO 3166 ("GR"), its VAT number by "EL",
// and the delivery is intra-community (category K); CIUS-RO takes it.
TEST_F(EfacturaTest, GreekPartnerIsInvoicedByIsoCountryCodeAsIntraCommunity)
{
    // Keyed by the stored spelling, so each CIUS-RO refusal can be traced back to its spelling.
    std::map<std::string, std::string> invoices;
    // The lower-case "el" checks that the stored code is taken regardless of case; all three
    // spellings must give the same invoice.
    for (const char* stored : {"GR", "EL", "el"}) {
        SCOPED_TRACE(stored);
        // The partner of FCE-3002 is moved to a Greek address inside the same call that builds the
        // invoice, so every spelling is built from the same data.
        const std::string xml =
            sqlValue(dbs->company(),
                     std::string("begin; update partener set adr_cod_iso_tara = '") + stored +
                         "', cod_fiscal = '094019245', judet = 'Attiki', localitate = 'Athina', "
                         "adresa = 'Ermou 10' where partener = 'BERLIN HANDEL GMBH'; "
                         "select o_gen_xml_efactura(data_doc, tip_doc, nr_doc) from doc where nr_doc = 'FCE-3002'");
        invoices[stored] = xml;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
        const auto inv = doc.document_element();
        const auto buyer = inv.child("cac:AccountingCustomerParty").child("cac:Party");
        // Both the postal address and the place of delivery must give the country as "GR",
        // whatever was stored.
        EXPECT_STREQ(buyer.first_element_by_path("cac:PostalAddress/cac:Country").child_value("cbc:IdentificationCode"),
                     "GR");
        EXPECT_STREQ(inv.first_element_by_path("cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country")
                         .child_value("cbc:IdentificationCode"),
                     "GR");
        // The VAT number takes the "EL" prefix before the stored fiscal code, giving EL094019245.
        EXPECT_STREQ(buyer.child("cac:PartyTaxScheme").child_value("cbc:CompanyID"), "EL094019245");
        EXPECT_STREQ(inv.first_element_by_path("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory").child_value("cbc:ID"),
                     "K");
        // The sandbox checks run on every spelling; the CIUS-RO rules run once on all three after
        // the loop.
        EXPECT_EQ(vx::sandbox::checkInvoice(xml).faults, std::vector<std::string>{}) << xml;
    }
    for (const auto& [stored, failed] : vx::test::fatalRuleFailures(ciusRo(), invoices))
        EXPECT_EQ(failed, std::vector<std::string>{}) << stored << "\n" << invoices[stored];
}

// An address ANAF would refuse raises an error that names whose it is and
// what it lacks.
TEST_F(EfacturaTest, IncompleteAddressesAreRefusedByName)
{
    // One address the generator must refuse, built by a change and the invoice it breaks.
    struct Case {
        const char* name;
        std::string change;  // rolled back with the connection
        const char* nrDoc;
        // Text the error message must contain; it is matched as a substring, so the message may
        // carry more.
        const char* refused;
    };
    // Shared prefix; each case appends the column it blanks or alters and the partner it touches.
    const std::string partner = "update partener set ";
    // A single blank counts as missing, as the region and street cases show, and a county is
    // checked against Romania's list. The last case changes the company's own data in table eu,
    // and the message then names the company ("Firma") rather than a partner.
    const Case cases[] = {
        {"intra-community partner without a region", partner + "judet = ' ' where partener = 'BERLIN HANDEL GMBH'",
         "FCE-3002", "Partenerul \"BERLIN HANDEL GMBH\" (locul livrarii): adresa incompleta, lipseste regiunea"},
        {"partner without a street", partner + "adresa = ' ' where partener = 'AGRO FRUCT SRL'", "FCI-2003",
         "Partenerul \"AGRO FRUCT SRL\": adresa incompleta, lipseste strada"},
        {"county that is not Romania's", partner + "judet = 'Pesta' where partener = 'AGRO FRUCT SRL'", "FCI-2003",
         "Partenerul \"AGRO FRUCT SRL\": adresa incompleta, lipseste judetul (\"Pesta\" nu este un judet al Romaniei)"},
        {"Bucharest without a sector", partner + "localitate = 'Bucuresti' where partener = 'MAGAZIN CENTRAL SRL'",
         "FCI-2001",
         "Partenerul \"MAGAZIN CENTRAL SRL\": adresa incompleta, lipseste sectorul localitatii \"Bucuresti\""},
        {"company without a city", "update eu set localit = null", "FCI-2001",
         "Firma \"DEMO TRANS SRL\": adresa incompleta, lipseste localitatea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change and the build go in one call after "begin;", so the build sees the change.
        const std::string call = "begin; " + c.change + "; select o_gen_xml_efactura(data_doc, tip_doc, nr_doc) " +
                                 "from doc where nr_doc = '" + c.nrDoc + "'";
        try {
            sqlValue(dbs->company(), call);
            // Reached only when the build does not raise an error.
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& e) {
            // Both the owner and what is missing must appear in the message.
            EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
        }
    }
}

// Each pair is an SQL expression and the text it must yield: a Bucharest city becomes SECTORn only
// for region RO-B, county names map to ISO region codes regardless of case, and a VAT number is
// stripped of blanks, upper-cased and prefixed by its country, with "EL" used for Greece and no
// second prefix added when one is already there.
TEST_F(EfacturaTest, AddressAndVatHelpers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"o_efact_localitate('Bucuresti Sector 3', 'RO-B')", "SECTOR3"},
        {"o_efact_localitate('sector1', 'RO-B')", "SECTOR1"},
        {"o_efact_localitate('Sector 3', 'RO-IF')", "Sector 3"},
        {"o_efact_subentitate('BUCURESTI')", "RO-B"},
        {"o_efact_subentitate('Iasi')", "RO-IS"},
        {"o_efact_cod_tva('HU12345678', 'HU')", "HU12345678"},
        {"o_efact_cod_tva('123456789', 'GR')", "EL123456789"},
        {"o_efact_cod_tva(' de 123 456 789', 'DE')", "DE123456789"},
    };
    // Every expression is evaluated in the company database, and its result is compared as text.
    for (const auto& [expr, v] : cases)
        EXPECT_EQ(sqlValue(dbs->company(), "select " + expr), v) << expr;
}

TEST_F(EfacturaTest, ReplyMessageHasAnafsFormat)
{
    pugi::xml_document doc;
    // The text given to the function holds <, &, and double quotes, so the test shows how they are
    // escaped in an attribute.
    const std::string xml =
        sqlValue(dbs->company(), "select o_gen_xml_efact_trimite_mesaj('5001', 'Factura <nu> & \"accept\"')");
    // Parsing succeeds only if the function escaped those characters.
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const auto h = doc.document_element();
    EXPECT_STREQ(h.name(), "header");
    EXPECT_STREQ(h.attribute("xmlns").value(), "mfp:anaf:dgti:spv:reqMesaj:v1");
    EXPECT_STREQ(h.attribute("index_incarcare").value(), "5001");
    // pugixml unescapes attribute values, so getting the original text back shows the markup
    // characters were written as entities and not as raw markup.
    EXPECT_STREQ(h.attribute("message").value(), "Factura <nu> & \"accept\"");
    // The header carries everything in its attributes and has no child nodes.
    EXPECT_TRUE(h.first_child().empty());
    // The sandbox must find no fault in the reply message.
    EXPECT_EQ(vx::sandbox::replyMessageFaults(xml), std::vector<std::string>{});
}

TEST_F(EfacturaTest, ReadingAnInvoiceGivesItsKeyOrTheError)
{
    struct Case {
        const char* name;
        std::string xml;
        // Expected values follow the order of the select list below, with kNull where the column
        // is SQL null.
        std::vector<std::string> expected;  // err_xml is null?, data_doc_xml, tip_doc_xml, nr_doc_xml, partener_xml
    };
    // A minimal UBL invoice from an Italian supplier; cbc and cac are bound to short namespace
    // URIs rather than UBL's, and the ID and the name hold escaped markup that must come back
    // decoded.
    const std::string ubl = "<?xml version=\"1.0\"?><Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:"
                            "Invoice-2\" xmlns:cbc=\"c\" xmlns:cac=\"a\"><cbc:ID>F &amp; 1</cbc:ID><cbc:IssueDate>"
                            "2026-02-03</cbc:IssueDate><cac:AccountingSupplierParty><cac:Party><cac:PostalAddress>"
                            "<cac:Country><cbc:IdentificationCode>IT</cbc:IdentificationCode></cac:Country>"
                            "</cac:PostalAddress><cac:PartyLegalEntity><cbc:RegistrationName>VINI &lt;SPA&gt;"
                            "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
                            "</Invoice>";
    // A foreign supplier gives type FactFE. Text that is not XML, or empty text, gives a non-null
    // err_xml and null in every key field instead of an exception.
    const std::vector<Case> cases = {
        {"foreign supplier", ubl, {"t", "2026-02-03", "FactFE", "F & 1", "VINI <SPA>"}},
        {"not XML", "nu este xml <", {"f", kNull, kNull, kNull, kNull}},
        {"empty", "", {"f", kNull, kNull, kNull, kNull}},
    };
    for (const auto& c : cases) {
        // Doubling every apostrophe turns the XML into an SQL string literal; for example, it's
        // becomes 'it''s'.
        std::string lit = "'";
        for (char ch : c.xml)
            lit += ch == '\'' ? std::string("''") : std::string(1, ch);
        lit += "'";
        // The function is called once in a subquery, and the outer query selects fields of its
        // composite result through (r).
        const auto rows = sql(dbs->company(), "select (r).err_xml is null, (r).data_doc_xml, (r).tip_doc_xml, "
                                              "(r).nr_doc_xml, (r).partener_xml from (select o_e_fact_read_xml(" +
                                                  lit + ") r) s");
        // The read yields exactly one row for each input, even a broken one.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.expected) << c.name;
    }
    // the demo's supplier message reads back through the same function
    EXPECT_EQ(sqlValue(dbs->company(), "select (o_e_fact_read_xml(msg_xml)).partener_xml from anaf_e_fact_furn_msg"),
              "FURNIZOR OUA SRL");
}

TEST_F(EfacturaTest, DownloadedMessageIsStoredOncePerId)
{
    // The same message id 'M1' is inserted twice, with different details each time.
    for (const char* detalii : {"prima", "a doua"})
        sql(dbs->company(), std::string("select * from o_anaf_e_fact_msg_ins('M1', '41', '<Invoice/>', '") + detalii +
                                "', 'FACTURA PRIMITA', '<Sig/>', '202602031015', '\\x504b0304'::bytea)");
    // Exactly one row remains, and it holds the second call's details, so inserting an id that
    // already exists replaces the stored message instead of adding a second one; the length of the
    // stored bytes is 4.
    EXPECT_EQ(sql(dbs->company(), "select mesaj_detalii, length(mesaj_zip)::text from anaf_e_fact_msg"),
              (vx::test::Rows{{"a doua", "4"}}));
    // In the raw reply, the markup characters of the text appear as &lt;, &gt; and &amp;.
    EXPECT_NE(sqlValue(dbs->company(), "select o_gen_xml_efact_trimite_mesaj('41', 'Factura <nu> & accept')")
                  .find("Factura &lt;nu&gt; &amp; accept"),
              std::string::npos);
}

}  // namespace
