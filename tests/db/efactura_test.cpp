// e-Factura functions: the UBL invoice of a document, reading a received
// invoice and storing a downloaded message.
#include "db_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <regex>

#include "anaf-sandbox/invoicerules.h"

namespace {

using vx::test::kNull;
using vx::test::sql;
using vx::test::sqlValue;

class EfacturaTest : public DbTest {};

TEST_F(EfacturaTest, InvoiceOfADocumentIsUblWithItsTotals)
{
    const std::string xml =
        sqlValue(dbs->company(), "select o_gen_xml_efactura(current_date - 3, 'FactCI', 'FCI-2001')");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const auto inv = doc.document_element();
    EXPECT_STREQ(inv.name(), "Invoice");
    EXPECT_STREQ(inv.attribute("xmlns").value(), "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
    EXPECT_STREQ(inv.child_value("cbc:ID"), "FCI-2001");
    // 499 x 20 + 150 = 10130 at 19 % (1924.70), 19.99 at 9 % (1.80)
    const auto totals = inv.child("cac:LegalMonetaryTotal");
    EXPECT_STREQ(totals.child_value("cbc:TaxExclusiveAmount"), "10149.99");
    EXPECT_STREQ(inv.child("cac:TaxTotal").child_value("cbc:TaxAmount"), "1926.50");
    EXPECT_STREQ(totals.child_value("cbc:PayableAmount"), "12076.49");
    const auto subentity = [&](const char* party) {
        return std::string(inv.child(party).child("cac:Party").child("cac:PostalAddress").child_value(
            "cbc:CountrySubentity"));
    };
    EXPECT_EQ(subentity("cac:AccountingSupplierParty"), "RO-CJ");
    EXPECT_EQ(subentity("cac:AccountingCustomerParty"), "RO-B");
    int lines = 0;
    for ([[maybe_unused]] auto l : inv.children("cac:InvoiceLine"))
        ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_THROW(sql(dbs->company(), "select o_gen_xml_efactura(current_date, 'FactCI', 'NU-EXISTA')"),
                 std::runtime_error);
}

// The Romanian rules every issued invoice meets: a due date, the sector code
// as the city of a Bucharest address, and for an intra-community delivery the
// buyer's VAT number, the delivery date and the country of delivery.
TEST_F(EfacturaTest, DemoInvoicesMeetTheRomanianRules)
{
    const auto docs = sql(dbs->company(), "select data_doc::text, tip_doc, nr_doc, data_scadenta::text, "
                                          "coalesce(p.adr_cod_iso_tara, 'RO') from doc d "
                                          "left join partener p on p.partener = d.partener "
                                          "where tip_doc in ('FactCI', 'FactCE') order by nr_doc");
    ASSERT_GE(docs.size(), 15u);
    int intraCommunity = 0;
    int bucharest = 0;
    for (const auto& d : docs) {
        SCOPED_TRACE(d[2]);
        const std::string xml = sqlValue(dbs->company(), "select o_gen_xml_efactura('" + d[0] + "', '" + d[1] +
                                                             "', '" + d[2] + "')");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
        const auto inv = doc.document_element();
        // the checks the ANAF sandbox makes on an upload
        const auto check = vx::sandbox::checkInvoice(xml);
        EXPECT_TRUE(check.isInvoice);
        EXPECT_EQ(check.faults, std::vector<std::string>{}) << xml;
        EXPECT_STREQ(inv.child_value("cbc:DueDate"), d[3].c_str());
        const auto buyer = inv.child("cac:AccountingCustomerParty").child("cac:Party");
        const auto address = buyer.child("cac:PostalAddress");
        if (std::string(address.child_value("cbc:CountrySubentity")) == "RO-B") {
            ++bucharest;
            EXPECT_TRUE(std::regex_match(address.child_value("cbc:CityName"), std::regex("SECTOR[1-6]")))
                << address.child_value("cbc:CityName");
        }
        const auto category = inv.child("cac:TaxTotal").child("cac:TaxSubtotal").child("cac:TaxCategory");
        if (std::string(category.child_value("cbc:ID")) == "K") {
            ++intraCommunity;
            EXPECT_EQ(std::string(buyer.child("cac:PartyTaxScheme").child_value("cbc:CompanyID")).substr(0, 2),
                      d[4]);
            const auto delivery = inv.child("cac:Delivery");
            EXPECT_STREQ(delivery.child_value("cbc:ActualDeliveryDate"), d[0].c_str());
            EXPECT_STREQ(delivery.first_element_by_path("cac:DeliveryLocation/cac:Address/cac:Country")
                             .child_value("cbc:IdentificationCode"),
                         d[4].c_str());
        } else {
            EXPECT_FALSE(buyer.child("cac:PartyTaxScheme"));
        }
    }
    EXPECT_GE(intraCommunity, 3);
    EXPECT_GE(bucharest, 1);

    // no due date: an error rather than an invoice ANAF refuses
    sql(dbs->company(), "update doc set data_scadenta = null where nr_doc = 'FCI-2001'");
    EXPECT_THROW(sql(dbs->company(), "select o_gen_xml_efactura(current_date - 3, 'FactCI', 'FCI-2001')"),
                 std::runtime_error);
}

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
    for (const auto& [expr, v] : cases)
        EXPECT_EQ(sqlValue(dbs->company(), "select " + expr), v) << expr;
}

TEST_F(EfacturaTest, ReplyMessageHasAnafsFormat)
{
    pugi::xml_document doc;
    const std::string xml =
        sqlValue(dbs->company(), "select o_gen_xml_efact_trimite_mesaj('5001', 'Factura <nu> & \"accept\"')");
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const auto h = doc.document_element();
    EXPECT_STREQ(h.name(), "header");
    EXPECT_STREQ(h.attribute("xmlns").value(), "mfp:anaf:dgti:spv:reqMesaj:v1");
    EXPECT_STREQ(h.attribute("index_incarcare").value(), "5001");
    EXPECT_STREQ(h.attribute("message").value(), "Factura <nu> & \"accept\"");
    EXPECT_TRUE(h.first_child().empty());
    EXPECT_EQ(vx::sandbox::replyMessageFaults(xml), std::vector<std::string>{});
}

TEST_F(EfacturaTest, ReadingAnInvoiceGivesItsKeyOrTheError)
{
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> expected;  // err_xml is null?, data_doc_xml, tip_doc_xml, nr_doc_xml, partener_xml
    };
    const std::string ubl = "<?xml version=\"1.0\"?><Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:"
                            "Invoice-2\" xmlns:cbc=\"c\" xmlns:cac=\"a\"><cbc:ID>F &amp; 1</cbc:ID><cbc:IssueDate>"
                            "2026-02-03</cbc:IssueDate><cac:AccountingSupplierParty><cac:Party><cac:PostalAddress>"
                            "<cac:Country><cbc:IdentificationCode>IT</cbc:IdentificationCode></cac:Country>"
                            "</cac:PostalAddress><cac:PartyLegalEntity><cbc:RegistrationName>VINI &lt;SPA&gt;"
                            "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
                            "</Invoice>";
    const std::vector<Case> cases = {
        {"foreign supplier", ubl, {"t", "2026-02-03", "FactFE", "F & 1", "VINI <SPA>"}},
        {"not XML", "nu este xml <", {"f", kNull, kNull, kNull, kNull}},
        {"empty", "", {"f", kNull, kNull, kNull, kNull}},
    };
    for (const auto& c : cases) {
        std::string lit = "'";
        for (char ch : c.xml)
            lit += ch == '\'' ? std::string("''") : std::string(1, ch);
        lit += "'";
        const auto rows = sql(dbs->company(), "select (r).err_xml is null, (r).data_doc_xml, (r).tip_doc_xml, "
                                              "(r).nr_doc_xml, (r).partener_xml from (select o_e_fact_read_xml(" +
                                                  lit + ") r) s");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.expected) << c.name;
    }
    // the demo's supplier message reads back through the same function
    EXPECT_EQ(sqlValue(dbs->company(), "select (o_e_fact_read_xml(msg_xml)).partener_xml from anaf_e_fact_furn_msg"),
              "FURNIZOR OUA SRL");
}

TEST_F(EfacturaTest, DownloadedMessageIsStoredOncePerId)
{
    for (const char* detalii : {"prima", "a doua"})
        sql(dbs->company(), std::string("select * from o_anaf_e_fact_msg_ins('M1', '41', '<Invoice/>', '") + detalii +
                                "', 'FACTURA PRIMITA', '<Sig/>', '202602031015', '\\x504b0304'::bytea)");
    EXPECT_EQ(sql(dbs->company(), "select mesaj_detalii, length(mesaj_zip)::text from anaf_e_fact_msg"),
              (vx::test::Rows{{"a doua", "4"}}));
    EXPECT_NE(sqlValue(dbs->company(), "select o_gen_xml_efact_trimite_mesaj('41', 'Factura <nu> & accept')")
                  .find("Factura &lt;nu&gt; &amp; accept"),
              std::string::npos);
}

}  // namespace
