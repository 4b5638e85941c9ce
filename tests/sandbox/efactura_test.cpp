// The sandbox's OAuth2 server, e-Factura resources, taxpayer and time services.
#include <pugixml.hpp>
#include <set>

#include "anaf-sandbox/invoicerules.h"
#include "anaf-sandbox/testca.h"
#include "sandboxfixture.h"
#include "saxon.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

// A UBL invoice that meets the checks: due date, a Bucharest buyer named by its sector, VAT category S.
const std::string kInvoice = R"(<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1</cbc:CustomizationID>
  <cbc:ID>F100</cbc:ID>
  <cbc:IssueDate>2024-10-28</cbc:IssueDate>
  <cbc:DueDate>2024-11-27</cbc:DueDate>
  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
  <cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>
  <cac:AccountingSupplierParty><cac:Party>
    <cac:PostalAddress><cbc:StreetName>Str. Fabricii 10</cbc:StreetName><cbc:CityName>Cluj-Napoca</cbc:CityName>
      <cbc:CountrySubentity>RO-CJ</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>RO12345678</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>DEMO TRANS SRL</cbc:RegistrationName></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty><cac:Party>
    <cac:PostalAddress><cbc:StreetName>Bd. Unirii 20</cbc:StreetName><cbc:CityName>SECTOR3</cbc:CityName>
      <cbc:CountrySubentity>RO-B</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyLegalEntity><cbc:RegistrationName>MAGAZIN CENTRAL SRL</cbc:RegistrationName><cbc:CompanyID>45678901</cbc:CompanyID></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingCustomerParty>
  <cac:TaxTotal><cbc:TaxAmount currencyID="RON">19.00</cbc:TaxAmount>
    <cac:TaxSubtotal><cbc:TaxableAmount currencyID="RON">100.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="RON">19.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID="RON">100.00</cbc:LineExtensionAmount>
    <cbc:TaxExclusiveAmount currencyID="RON">100.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID="RON">119.00</cbc:TaxInclusiveAmount>
    <cbc:PayableAmount currencyID="RON">119.00</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">1</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="RON">100.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Transport</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="RON">100</cbc:PriceAmount></cac:Price></cac:InvoiceLine>
</Invoice>
)";

// kInvoice with each (from, to) replaced everywhere.
std::string invoice(std::initializer_list<std::pair<std::string, std::string>> edits)
{
    // Each edit needs its from text to appear at least once, else logic_error, so a change to
    // kInvoice that breaks an edit fails the test instead of testing an unedited invoice. Edits
    // apply in order, each to the result of the previous one.
    std::string x = kInvoice;
    for (const auto& [from, to] : edits) {
        size_t at = x.find(from);
        if (at == std::string::npos) throw std::logic_error("no '" + from + "' in the test invoice");
        // The search resumes after the inserted text, so text put in by a replacement is never
        // scanned again, even when to contains from.
        for (; at != std::string::npos; at = x.find(from, at + to.size())) x.replace(at, from.size(), to);
    }
    return x;
}

// Removing the due date leaves the invoice without one unless payment terms are added too.
const std::pair<std::string, std::string> kNoDueDate{"<cbc:DueDate>2024-11-27</cbc:DueDate>", ""};
// Inserts payment terms just before the tax total by replacing its opening tag with the terms
// followed by the same tag.
const std::pair<std::string, std::string> kPaymentTerms{
    "<cac:TaxTotal>", "<cac:PaymentTerms><cbc:Note>30 zile</cbc:Note></cac:PaymentTerms><cac:TaxTotal>"};
// An intra-community supply (VAT category K, no VAT, the exemption named) to a German buyer, without the data it
// needs.
const std::pair<std::string, std::string> kCategoryKBreakdown{
    "<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>",
    "<cac:TaxCategory><cbc:ID>K</cbc:ID><cbc:Percent>0</cbc:Percent>"
    "<cbc:TaxExemptionReasonCode>VATEX-EU-IC</cbc:TaxExemptionReasonCode>"};
// Applied after kCategoryKBreakdown, this only finds the line's classified category, since the
// breakdown no longer holds S with 19.
const std::pair<std::string, std::string> kCategoryKLine{"<cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>",
                                                         "<cbc:ID>K</cbc:ID><cbc:Percent>0</cbc:Percent>"};
// Matches both TaxAmount elements, the total and the subtotal, setting both to zero.
const std::pair<std::string, std::string> kNoVat{"19.00</cbc:TaxAmount>", "0.00</cbc:TaxAmount>"};
// Matches TaxInclusiveAmount and PayableAmount, both 119.00 in kInvoice, so both become 100.00.
const std::pair<std::string, std::string> kTotalWithoutVat{">119.00<", ">100.00<"};
// The from text includes the newline and six spaces of kInvoice's layout, so it depends on that
// indentation. The replacement moves the buyer to Berlin, DE, and drops its CountrySubentity.
const std::pair<std::string, std::string> kGermanBuyer{
    "<cbc:CityName>SECTOR3</cbc:CityName>\n      "
    "<cbc:CountrySubentity>RO-B</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO</cbc:IdentificationCode>",
    "<cbc:CityName>Berlin</cbc:CityName><cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode>"};
// Inserts a buyer VAT identifier before the buyer's legal entity, the only RegistrationName
// starting with MAGAZIN.
const std::pair<std::string, std::string> kBuyerVat{
    "<cac:PartyLegalEntity><cbc:RegistrationName>MAGAZIN",
    "<cac:PartyTaxScheme><cbc:CompanyID>DE123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></"
    "cac:TaxScheme></cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>MAGAZIN"};
// Inserts an actual delivery date and a delivery address in Germany just before the tax total.
const std::pair<std::string, std::string> kDelivery{
    "<cac:TaxTotal>",
    "<cac:Delivery><cbc:ActualDeliveryDate>2024-10-27</"
    "cbc:ActualDeliveryDate><cac:DeliveryLocation><cac:Address><cbc:StreetName>Hauptstrasse 1</cbc:StreetName>"
    "<cbc:CityName>Berlin</cbc:CityName><cbc:CountrySubentity>DE-BE</cbc:CountrySubentity>"
    "<cac:Country><cbc:IdentificationCode>DE</"
    "cbc:IdentificationCode></cac:Country></cac:Address></cac:DeliveryLocation></cac:Delivery><cac:TaxTotal>"};

std::string creditNote()
{
    // Turns kInvoice into a credit note: namespace, root tags, type code 381, line elements and
    // quantity. The edit carrying 380 comes first and changes the opening tag, so the plain
    // InvoiceTypeCode> edit after it only meets the closing tag.
    return invoice({{"Invoice-2", "CreditNote-2"},
                    {"<Invoice ", "<CreditNote "},
                    {"</Invoice>", "</CreditNote>"},
                    {"InvoiceTypeCode>380", "CreditNoteTypeCode>381"},
                    {"InvoiceTypeCode>", "CreditNoteTypeCode>"},
                    {"InvoiceLine>", "CreditNoteLine>"},
                    {"InvoicedQuantity", "CreditedQuantity"}});
}

// Registers client cid1 with secret cs1 before each test, as the OAuth grants below use; form
// posts URL-encoded bodies to the public listener.
class EFacturaSandbox : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        sandbox().eFactura().setClient("cid1", "cs1");
    }
    httplib::Result form(const std::string& path, const std::string& body) const
    {
        return client(Listener::Public)->Post(path, body, "application/x-www-form-urlencoded");
    }
};

TEST_F(EFacturaSandbox, AuthorizationCodeAndRefreshGrants)
{
    const std::string cbu = sandbox().publicBaseUrl() + "/AnafApi/v1/CallBack";
    auto pub = client(Listener::Public);
    EXPECT_EQ(pub->Get("/AnafApi/v1/CallBack")->status, 200);
    // An unknown client_id is refused with 400 before any code is issued.
    EXPECT_EQ(pub->Get("/anaf-oauth2/v1/authorize?response_type=code&client_id=alt&redirect_uri=" + cbu)->status, 400);

    auto a = pub->Get("/anaf-oauth2/v1/authorize?response_type=code&client_id=cid1&redirect_uri=" + cbu);
    ASSERT_EQ(a->status, 302);
    const std::string location = a->get_header_value("Location");
    ASSERT_EQ(location.rfind(cbu + "?code=", 0), 0u) << location;
    // The code is everything after '?code=', that is after cbu plus six characters.
    const std::string code = location.substr(cbu.size() + 6);
    auto shown = pub->Get("/AnafApi/v1/CallBack?code=" + code);
    EXPECT_EQ(shown->body, "code=" + code);

    const std::string grant = "client_id=cid1&client_secret=cs1&grant_type=authorization_code&code=" + code;
    // A wrong client secret is refused with 400, and the code stays usable, as the grant that
    // follows shows.
    EXPECT_EQ(
        form("/anaf-oauth2/v1/token", "client_id=cid1&client_secret=rau&grant_type=authorization_code&code=" + code)
            ->status,
        400);
    auto t = form("/anaf-oauth2/v1/token", grant);
    ASSERT_EQ(t->status, 200);
    const json tok = json::parse(t->body);
    // The access token is accepted as a bearer token on the API listener.
    EXPECT_EQ(get(Listener::Api, "/TestOauth/jaxrs/hello?name=x", tok["access_token"])->status, 200);
    EXPECT_EQ(form("/anaf-oauth2/v1/token", grant)->status, 400);  // a code serves once

    auto r = form("/anaf-oauth2/v1/token", "client_id=cid1&client_secret=cs1&grant_type=refresh_token&refresh_token=" +
                                               tok["refresh_token"].get<std::string>());
    ASSERT_EQ(r->status, 200);
    // A refresh grant issues an access token different from the first.
    EXPECT_NE(json::parse(r->body)["access_token"], tok["access_token"]);
}

TEST_F(EFacturaSandbox, UploadStateValidationAndPdf)
{
    auto up = post(Listener::Api, "/prod/FCTEL/rest/upload?standard=UBL&cif=123", kInvoice);
    ASSERT_EQ(up->status, 200);
    // nextIndex is the index still to be handed out, so the upload just made received nextIndex
    // minus 1.
    const std::string index = std::to_string(sandbox().eFactura().nextIndex() - 1);
    EXPECT_NE(up->body.find("index_incarcare=\"" + index + "\""), std::string::npos);
    // Without the standard parameter the upload is refused with 400.
    EXPECT_EQ(post(Listener::Api, "/prod/FCTEL/rest/upload?cif=123", "<Invoice/>")->status, 400);

    EXPECT_NE(get(Listener::Api, "/prod/FCTEL/rest/stareMesaj?id_incarcare=" + index)->body.find("stare=\"ok\""),
              std::string::npos);
    // Index 1 was never issued, so its state answer carries an error message.
    EXPECT_NE(get(Listener::Api, "/prod/FCTEL/rest/stareMesaj?id_incarcare=1")->body.find("errorMessage"),
              std::string::npos);

    auto v = client(Listener::Public)->Post("/prod/FCTEL/rest/validare/FACT1", kInvoice, "text/plain");
    EXPECT_EQ(v->body.substr(0, 13), R"({"stare":"ok")");
    v = client(Listener::Public)->Post("/prod/FCTEL/rest/validare/FACT1", "text", "text/plain");
    EXPECT_NE(v->body.find("nok"), std::string::npos);

    // Conversion with FCN and DA answers a PDF, even for a bare CreditNote element.
    auto pdf = client(Listener::Public)->Post("/prod/FCTEL/rest/transformare/FCN/DA", "<CreditNote/>", "text/plain");
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
}

// A validation and a conversion answer as ANAF's pages show: "nok" with the one message for a standard other than
// FACT1 and FCN or a body over 5 MB; a conversion without its standard is no resource (404).
TEST_F(EFacturaSandbox, ValidationAndConversionRefuseWhatAnafsPagesRefuse)
{
    // kInvoice padded with spaces: big is one byte over kMaxValidationBytes and atLimit exactly at
    // it, so the limit itself is still taken.
    const std::string big = kInvoice + std::string(kMaxValidationBytes - kInvoice.size() + 1, ' ');
    const std::string atLimit = kInvoice + std::string(kMaxValidationBytes - kInvoice.size(), ' ');
    struct Case {
        const char* path;
        // A reference to the body strings, which outlive the loop.
        const std::string& body;
        const char* message;  // nullptr: taken
    };
    const char* const standard = "Valorile acceptate pentru parametrul standard sunt FACT1 si FCN";
    const char* const size = "Marime fisier transmis mai mare de 5 MB.";
    for (const Case& c :
         {Case{"/prod/FCTEL/rest/validare/FACT1", big, size}, Case{"/prod/FCTEL/rest/validare/FACT1", atLimit, nullptr},
          Case{"/prod/FCTEL/rest/validare/UBL", kInvoice, standard},
          Case{"/prod/FCTEL/rest/transformare/FACT1", big, size},
          Case{"/prod/FCTEL/rest/transformare/FCN/DA", big, size},
          Case{"/prod/FCTEL/rest/transformare/FACT1", atLimit, nullptr},
          Case{"/prod/FCTEL/rest/transformare/UBL", kInvoice, standard},
          Case{"/prod/FCTEL/rest/transformare/fact1/DA", kInvoice, standard}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.body.size()));
        auto r = client(Listener::Public)->Post(c.path, c.body, "text/plain");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
        if (!c.message) {
            // Taken bodies: validation answers JSON with stare ok, and conversion answers a PDF.
            if (std::string(c.path).find("validare") != std::string::npos)
                EXPECT_EQ(json::parse(r->body)["stare"], "ok") << r->body;
            else
                EXPECT_EQ(r->get_header_value("Content-Type"), "application/pdf") << r->body;
            continue;
        }
        const json a = json::parse(r->body);
        EXPECT_EQ(a["stare"], "nok");
        // A refused request carries exactly one message, with this text.
        EXPECT_EQ(a["Messages"], json::array({{{"message", c.message}}})) << r->body;
    }
    // An empty standard, at the end of the path or between two slashes, makes the conversion path
    // no resource: 404 with a JSON body naming the path.
    for (const char* path : {"/prod/FCTEL/rest/transformare/", "/prod/FCTEL/rest/transformare//DA"}) {
        SCOPED_TRACE(path);
        auto r = post(Listener::Api, path, kInvoice);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(json::parse(r->body)["path"], path);
    }
}

struct InvoiceCase {
    const char* name;
    std::string xml;
    std::vector<std::string> rules;  // each names one message of the "nok" answer, in order; empty: "ok"
};

void PrintTo(const InvoiceCase& c, std::ostream* os) { *os << c.name; }

// Each case posts its XML to FACT1 validation on the public listener.
class InvoiceValidation : public EFacturaSandbox, public ::testing::WithParamInterface<InvoiceCase> {};

TEST_P(InvoiceValidation, AnswersAsAnafDoes)
{
    auto r = client(Listener::Public)->Post("/prod/FCTEL/rest/validare/FACT1", GetParam().xml, "text/plain");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const json a = json::parse(r->body);
    // Every answer, ok or nok, carries a string trace_id.
    EXPECT_TRUE(a["trace_id"].is_string());
    const auto& rules = GetParam().rules;
    if (rules.empty()) {
        // The raw text must begin with the stare field; this is checked on the text because the
        // parsed object does not keep key order.
        EXPECT_EQ(r->body.substr(0, 13), R"({"stare":"ok")") << r->body;
        EXPECT_FALSE(a.contains("Messages"));
        return;
    }
    EXPECT_EQ(a["stare"], "nok") << r->body;
    ASSERT_EQ(a["Messages"].size(), rules.size()) << r->body;
    // Messages are compared in order, each by substring, so a case names only a distinctive part
    // such as a rule code.
    for (size_t i = 0; i < rules.size(); ++i)
        EXPECT_NE(a["Messages"][i]["message"].get<std::string>().find(rules[i]), std::string::npos)
            << rules[i] << " in " << r->body;
}

// Cases that remove a whole element turn its opening and closing tags into an XML comment. A
// Bucharest buyer is taken only with its city written as SECTOR3, so both 'Bucuresti' and 'Sector
// 3' draw the sector message.
INSTANTIATE_TEST_SUITE_P(
    Invoices, InvoiceValidation,
    ::testing::Values(
        InvoiceCase{"Complete", kInvoice, {}},
        InvoiceCase{"PaymentTermsInsteadOfDueDate", invoice({kNoDueDate, kPaymentTerms}), {}},
        InvoiceCase{"CreditNote", creditNote(), {}},
        InvoiceCase{"NeitherDueDateNorPaymentTerms", invoice({kNoDueDate}), {"[BR-CO-25]"}},
        InvoiceCase{"NothingToPayNeedsNoDueDate",
                    invoice({kNoDueDate,
                             {"<cbc:PayableAmount currencyID=\"RON\">119.00</cbc:PayableAmount>",
                              "<cbc:PrepaidAmount currencyID=\"RON\">119.00</cbc:PrepaidAmount>"
                              "<cbc:PayableAmount currencyID=\"RON\">0.00</cbc:PayableAmount>"}}),
                    {}},
        InvoiceCase{"AmountToPayThatIsNotTheTotal",
                    invoice({{">119.00</cbc:PayableAmount>", ">0.00</cbc:PayableAmount>"}}),
                    {"[BR-CO-16]"}},
        InvoiceCase{"BucharestBuyerWithoutSector",
                    invoice({{"<cbc:CityName>SECTOR3</cbc:CityName>", "<cbc:CityName>Bucuresti</cbc:CityName>"}}),
                    {"SECTOR1"}},
        InvoiceCase{"BucharestBuyerWithSpacedSector",
                    invoice({{"<cbc:CityName>SECTOR3</cbc:CityName>", "<cbc:CityName>Sector 3</cbc:CityName>"}}),
                    {"SECTOR1"}},
        InvoiceCase{"BucharestSeller",
                    invoice({{"<cbc:CountrySubentity>RO-CJ</cbc:CountrySubentity>",
                              "<cbc:CountrySubentity>RO-B</cbc:CountrySubentity>"}}),
                    {"[BR-RO-100]"}},
        InvoiceCase{"IntraCommunityWithoutItsData",
                    invoice({kCategoryKBreakdown, kCategoryKLine, kNoVat, kTotalWithoutVat, kGermanBuyer}),
                    {"[BR-IC-02]", "[BR-IC-11]", "[BR-IC-12]"}},
        InvoiceCase{"IntraCommunityComplete",
                    invoice({kCategoryKBreakdown, kCategoryKLine, kNoVat, kTotalWithoutVat, kGermanBuyer, kBuyerVat,
                             kDelivery}),
                    {}},
        InvoiceCase{"IssueDateMissing", invoice({{"<cbc:IssueDate>2024-10-28</cbc:IssueDate>", ""}}), {"[BR-03]"}},
        InvoiceCase{"NoLines",
                    invoice({{"<cac:InvoiceLine>", "<!--"}, {"</cac:InvoiceLine>", "-->"}}),
                    {"[BR-16]", "[BR-S-01]", "[BR-S-08]", "[BR-CO-10]"}},
        InvoiceCase{"NoBuyer",
                    invoice({{"<cac:AccountingCustomerParty>", "<!--"}, {"</cac:AccountingCustomerParty>", "-->"}}),
                    {"[BR-07]", "[BR-10]", "[BR-RO-080]", "[BR-RO-090]", "[BR-RO-120]"}},
        InvoiceCase{"InvoiceWithoutNamespace", "<Invoice><cbc:ID>1</cbc:ID></Invoice>", {"factura UBL"}},
        InvoiceCase{"NotXml", "Invoice", {"XML"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EFacturaSandbox, UploadChecksTheDocumentOfItsStandard)
{
    // Posts to upload with the given standard and cif=123, requiring status 200 and a body that
    // parses as XML.
    auto upload = [&](const std::string& standard, const std::string& body) {
        auto r = post(Listener::Api, "/prod/FCTEL/rest/upload?standard=" + standard + "&cif=123", body);
        EXPECT_EQ(r->status, 200);
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(r->body.c_str())) << r->body;
        return r->body;
    };
    // Reads index_incarcare from an upload answer and returns the stare attribute of that index's
    // state answer.
    auto state = [&](const std::string& answer) {
        pugi::xml_document doc;
        doc.load_string(answer.c_str());
        const std::string index = doc.document_element().attribute("index_incarcare").value();
        pugi::xml_document st;
        st.load_string(get(Listener::Api, "/prod/FCTEL/rest/stareMesaj?id_incarcare=" + index)->body.c_str());
        return std::string(st.document_element().attribute("stare").value());
    };
    // An invoice that breaks a rule is taken and answered "nok" later; one that is no invoice is refused at once.
    EXPECT_EQ(state(upload("UBL", kInvoice)), "ok");
    EXPECT_EQ(state(upload("UBL", invoice({kNoDueDate}))), "nok");
    // A root element that is no invoice gets ExecutionStatus 1, an Errors element and no index.
    std::string refused = upload("UBL", "<Factura/>");
    EXPECT_NE(refused.find(R"(ExecutionStatus="1")"), std::string::npos) << refused;
    EXPECT_NE(refused.find("<Errors errorMessage="), std::string::npos);
    EXPECT_EQ(refused.find(R"( index_incarcare=")"), std::string::npos);

    // The reply message: header in mfp:anaf:dgti:spv:reqMesaj:v1 with index_incarcare and message.
    const std::string reply = R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:reqMesaj:v1" )"
                              R"(index_incarcare="4000001" message="Factura a fost primita"/>)";
    // A RASP upload takes a reply header that has its namespace, a numeric index and a message.
    EXPECT_EQ(state(upload("RASP", reply)), "ok");
    struct Bad {
        const char* name;
        std::string xml;
    };
    for (
        const Bad& b :
        {Bad{"other format",
             R"(<MesajFactura xmlns="mfp:anaf:dgti:efactura:mesajFactura:v1" cif="1" index_incarcare="4"><mesaj>x</mesaj></MesajFactura>)"},
         Bad{"no namespace", R"(<header index_incarcare="4000001" message="x"/>)"},
         Bad{"no message", R"(<header xmlns="mfp:anaf:dgti:spv:reqMesaj:v1" index_incarcare="4000001"/>)"},
         Bad{"index not a number",
             R"(<header xmlns="mfp:anaf:dgti:spv:reqMesaj:v1" index_incarcare="x" message="m"/>)"},
         Bad{"not XML", "mesaj"}}) {
        // Each malformed reply is refused at once, without an index.
        std::string a = upload("RASP", b.xml);
        EXPECT_NE(a.find(R"(ExecutionStatus="1")"), std::string::npos) << b.name << ": " << a;
        EXPECT_EQ(a.find(R"( index_incarcare=")"), std::string::npos) << b.name;
    }
}

// The upload checks its parameters as ANAF's page shows: 400 with a JSON body when standard, cif or the body is
// missing; otherwise status 200 and the XML header, dated at the answer, with the one error or the new index.
TEST_F(EFacturaSandbox, UploadChecksItsParametersAsAnafDoes)
{
    // The clock is fixed at 10:15 UTC, and both answers show 13:15, three hours later: the JSON
    // timestamp and the XML dateResponse.
    sandbox().setClock([] { return parseUtc("2024-07-01T10:15:00"); });
    struct Case {
        const char* name;
        std::string query, body;
        int status;
        const char* error;  // nullptr: taken
    };
    // Padding by the whole limit puts big over kMaxInvoiceBytes whatever kInvoice's size.
    const std::string big = kInvoice + std::string(kMaxInvoiceBytes, ' ');
    for (const Case& c :
         {Case{"no standard", "cif=123", kInvoice, 400, "Parametrii standard si cif sunt obligatorii"},
          Case{"no cif", "standard=UBL", kInvoice, 400, "Parametrii standard si cif sunt obligatorii"},
          Case{"empty body", "standard=UBL&cif=123", "", 400,
               "Trebuie sa aveti atasat in request un fisier de tip xml"},
          Case{"unknown standard", "standard=FACT1&cif=123", kInvoice, 200,
               "Valorile acceptate pentru parametrul standard sunt UBL, CN, CII sau RASP"},
          Case{"cif with letters", "standard=UBL&cif=123a", kInvoice, 200, "CIF introdus= 123a nu este un numar"},
          Case{"extern other than DA", "standard=UBL&cif=123&extern=NU", kInvoice, 200,
               "Daca parametrul extern trebuie completat, valoarea acceptata este DA"},
          Case{"autofactura other than DA", "standard=UBL&cif=123&autofactura=da", kInvoice, 200,
               "Daca parametrul autofacturare trebuie completat, valoarea acceptata este DA"},
          Case{"executare other than DA", "standard=UBL&cif=123&executare=", kInvoice, 200,
               "Daca parametrul executare trebuie completat, valoarea acceptata este DA"},
          Case{"over 10 MB", "standard=UBL&cif=123", big, 200, "Marime fisier transmis mai mare de 10 MB."},
          Case{"extern DA", "standard=UBL&cif=123&extern=DA", kInvoice, 200, nullptr},
          Case{"credit note standard", "standard=CN&cif=123", kInvoice, 200, nullptr}}) {
        SCOPED_TRACE(c.name);
        auto r = post(Listener::Api, "/prod/FCTEL/rest/upload?" + c.query, c.body);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, c.status) << r->body;
        // Only a missing standard or cif, or an empty body, gives 400 with a JSON error. Every
        // other refusal comes as status 200 with ExecutionStatus 1 in the XML header.
        if (c.status == 400) {
            EXPECT_EQ(json::parse(r->body), (json{{"timestamp", "01-07-2024 13:15:00"},
                                                  {"status", 400},
                                                  {"error", "Bad Request"},
                                                  {"message", c.error}}));
            continue;
        }
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(r->body.c_str())) << r->body;
        const pugi::xml_node header = doc.document_element();
        EXPECT_STREQ(header.attribute("dateResponse").value(), "202407011315");
        EXPECT_STREQ(header.attribute("ExecutionStatus").value(), c.error ? "1" : "0") << r->body;
        EXPECT_STREQ(header.child("Errors").attribute("errorMessage").value(), c.error ? c.error : "");
        // At most one Errors element is present.
        EXPECT_EQ(bool(header.child("Errors").next_sibling("Errors")), false);
        // The index is present only when the upload is taken.
        EXPECT_EQ(bool(header.attribute("index_incarcare")), !c.error);
    }
}

// A buyer in Greece: ISO 3166-1 writes it GR; EL is only the prefix of its VAT numbers.
std::pair<std::string, std::string> greekBuyer(const std::string& country)
{
    // Reuses the German-buyer from text and puts the buyer in Athens with the given country code.
    return {kGermanBuyer.first, "<cbc:CityName>Atena</cbc:CityName><cac:Country><cbc:IdentificationCode>" + country +
                                    "</cbc:IdentificationCode>"};
}

// Each invoice is judged by ANAF's CIUS-RO rules run with Saxon over the same text. The sandbox's validation answers
// "nok" with one message for each failed fatal rule, its text as ANAF's page shows it, and its upload takes the
// invoice and answers its state "nok"; an invoice the rules take is "ok" in both.
TEST_F(EFacturaSandbox, InvoicesAreJudgedAsAnafsCiusRoRules)
{
    // A mix of documents the rules take and refuse. The seller-country edit depends on the newline
    // and four spaces between the seller's postal address and its tax scheme in kInvoice.
    const std::vector<std::pair<std::string, std::string>> invoices = {
        {"complete", kInvoice},
        {"credit note", creditNote()},
        {"buyer in Greece written EL", invoice({greekBuyer("EL")})},
        {"buyer in Greece written GR", invoice({greekBuyer("GR")})},
        {"seller country unknown", invoice({{">RO</cbc:IdentificationCode></cac:Country></cac:PostalAddress>\n    "
                                             "<cac:PartyTaxScheme><cbc:CompanyID>RO12345678",
                                             ">XX</cbc:IdentificationCode></cac:Country></cac:PostalAddress>\n    "
                                             "<cac:PartyTaxScheme><cbc:CompanyID>RO12345678"}})},
        {"neither due date nor payment terms", invoice({kNoDueDate})},
        {"payment terms instead of a due date", invoice({kNoDueDate, kPaymentTerms})},
        {"Bucharest buyer without its sector",
         invoice({{"<cbc:CityName>SECTOR3</cbc:CityName>", "<cbc:CityName>Bucuresti</cbc:CityName>"}})},
        {"intra-community supply without its data",
         invoice({kCategoryKBreakdown, kCategoryKLine, kNoVat, kTotalWithoutVat, kGermanBuyer})},
        {"intra-community supply",
         invoice({kCategoryKBreakdown, kCategoryKLine, kNoVat, kTotalWithoutVat, kGermanBuyer, kBuyerVat, kDelivery})},
        {"no lines", invoice({{"<cac:InvoiceLine>", "<!--"}, {"</cac:InvoiceLine>", "-->"}})},
    };
    std::vector<vx::test::XsltDocument> docs;
    for (const auto& [name, xml] : invoices) docs.push_back({name, xml});
    std::string log;
    // Runs the CIUS-RO XSLT over every document in one Saxon call. reports holds one optional
    // result per document, in the same order, and log gathers Saxon's output for failure messages.
    const auto reports = vx::test::runSaxon(vx::test::anafDataFile("cius-ro-1.0.9-validation.xslt"), docs, &log);
    auto pub = client(Listener::Public);
    std::set<std::string> refused;
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].name);
        // An empty report means Saxon failed for this document, and its log is printed.
        ASSERT_TRUE(reports[i]) << log;
        // Keeps the texts of failed fatal assertions; an empty list means the rules take the
        // document.
        const std::vector<std::string> fatal = vx::test::fatalTexts(vx::test::svrlFailures(*reports[i]));
        if (!fatal.empty()) refused.insert(docs[i].name);

        // Credit notes go to FCN validation and the CN upload standard, invoices to FACT1 and UBL.
        const bool note = docs[i].text.find("<CreditNote") != std::string::npos;
        auto r = pub->Post(note ? "/prod/FCTEL/rest/validare/FCN" : "/prod/FCTEL/rest/validare/FACT1", docs[i].text,
                           "text/plain");
        ASSERT_TRUE(r);
        const json a = json::parse(r->body);
        std::vector<std::string> messages;
        for (const json& m : a.value("Messages", json::array())) messages.push_back(m["message"]);
        std::vector<std::string> expected;
        // The sandbox's messages must equal each fatal text with kSchematronMessagePrefix in
        // front, in the order Saxon reports them.
        for (const std::string& text : fatal) expected.push_back(kSchematronMessagePrefix + text);
        EXPECT_EQ(a["stare"], fatal.empty() ? "ok" : "nok") << r->body;
        EXPECT_EQ(messages, expected);

        auto up = post(Listener::Api,
                       std::string("/prod/FCTEL/rest/upload?standard=") + (note ? "CN" : "UBL") + "&cif=12345678",
                       docs[i].text);
        pugi::xml_document taken;
        ASSERT_TRUE(taken.load_string(up->body.c_str())) << up->body;
        // Uploads are taken even when the rules fail; the refusal shows only in the later state.
        EXPECT_STREQ(taken.document_element().attribute("ExecutionStatus").value(), "0") << up->body;
        pugi::xml_document st;
        st.load_string(get(Listener::Api, std::string("/prod/FCTEL/rest/stareMesaj?id_incarcare=") +
                                              taken.document_element().attribute("index_incarcare").value())
                           ->body.c_str());
        EXPECT_STREQ(st.document_element().attribute("stare").value(), fatal.empty() ? "ok" : "nok");
    }
    // ANAF refuses the country written EL by [BR-CL-14] and takes GR.
    EXPECT_TRUE(refused.count("buyer in Greece written EL"));
    EXPECT_FALSE(refused.count("buyer in Greece written GR"));
    EXPECT_FALSE(refused.count("complete"));
    // At least four documents must fail, so agreement with Saxon cannot come from both sides
    // refusing nothing.
    EXPECT_GE(refused.size(), 4u);
}

TEST_F(EFacturaSandbox, TaxpayerAndTime)
{
    auto pub = client(Listener::Public);
    // A numeric cui is echoed back in the found entry. The body on the next line is not valid
    // JSON, since RO1 is neither a number nor a string, and it gets 400.
    auto t = pub->Post("/api/PlatitorTvaRest/v9/tva", R"([{"cui":123, "data":"2024-10-28"}])", "application/json");
    const json a = json::parse(t->body);
    EXPECT_EQ(a["found"][0]["date_generale"]["cui"], 123);
    EXPECT_EQ(pub->Post("/api/PlatitorTvaRest/v9/tva", "[{\"cui\":RO1}]", "application/json")->status, 400);
    // The two time routes answer with the keys dateTime and datetime respectively.
    EXPECT_TRUE(json::parse(pub->Get("/api/Time/current/zone?timeZone=Europe/Bucharest")->body).contains("dateTime"));
    EXPECT_TRUE(json::parse(pub->Get("/api/timezone/Europe/Bucharest")->body).contains("datetime"));
}

}  // namespace
}  // namespace vx::sandbox::test
