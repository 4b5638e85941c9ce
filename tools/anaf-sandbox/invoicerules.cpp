#include "anaf-sandbox/invoicerules.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <pugixml.hpp>
#include <regex>

#include "anaf-sandbox/xmlnames.h"

namespace vx::sandbox {

namespace {

const std::string kCac = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
const std::string kCbc = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

pugi::xml_node child(pugi::xml_node parent, const std::string& ns, const std::string& name)
{
    for (pugi::xml_node c : parent.children())
        if (isElement(c, ns, name)) return c;
    return {};
}

// Follows a path of "cac:Name" / "cbc:Name" steps from n; an empty node when a step is missing.
pugi::xml_node path(pugi::xml_node n, std::initializer_list<const char*> steps)
{
    for (const char* step : steps) {
        if (!n) break;
        const bool basic = std::strncmp(step, "cbc:", 4) == 0;
        n = child(n, basic ? kCbc : kCac, step + 4);
    }
    return n;
}

std::string text(pugi::xml_node n)
{
    std::string s = n.child_value();
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool validDate(const std::string& s)
{
    static const std::regex pattern("\\d{4}-(\\d{2})-(\\d{2})");
    std::smatch m;
    if (!std::regex_match(s, m, pattern)) return false;
    const int month = std::stoi(m[1]), day = std::stoi(m[2]);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// True when some VAT category of the document (totals or lines) has the code `code`.
bool hasVatCategory(pugi::xml_node root, const std::string& code)
{
    bool found = false;
    struct Walker : pugi::xml_tree_walker {
        const std::string& code;
        bool& found;
        Walker(const std::string& c, bool& f) : code(c), found(f) {}
        bool for_each(pugi::xml_node& n) override
        {
            if (isElement(n, kCac, "TaxCategory") || isElement(n, kCac, "ClassifiedTaxCategory"))
                if (text(child(n, kCbc, "ID")) == code) found = true;
            return !found;
        }
    } walker(code, found);
    root.traverse(walker);
    return found;
}

void checkParty(pugi::xml_node party, const char* who, const char* nameRule, const char* addressRule,
                const char* countryRule, std::vector<std::string>& faults)
{
    if (text(path(party, {"cac:PartyLegalEntity", "cbc:RegistrationName"})).empty())
        faults.push_back(std::string("[") + nameRule + "]-Lipseste denumirea " + who + " (RegistrationName)");
    pugi::xml_node address = path(party, {"cac:PostalAddress"});
    if (!address) {
        faults.push_back(std::string("[") + addressRule + "]-Lipseste adresa " + who + " (PostalAddress)");
        return;
    }
    if (text(path(address, {"cac:Country", "cbc:IdentificationCode"})).empty())
        faults.push_back(std::string("[") + countryRule + "]-Lipseste codul tarii " + who + " (Country)");
    // A Bucharest address names its sector as the city: SECTOR1 ... SECTOR6.
    if (text(path(address, {"cbc:CountrySubentity"})) == "RO-B") {
        static const std::regex sector("SECTOR[1-6]");
        const std::string city = text(path(address, {"cbc:CityName"}));
        if (!std::regex_match(city, sector))
            faults.push_back(std::string("Adresa ") + who + " din Municipiul Bucuresti (RO-B) trebuie sa aiba ca " +
                             "localitate codul sectorului (SECTOR1 ... SECTOR6), nu '" + city + "'");
    }
}

}  // namespace

InvoiceCheck checkInvoice(const std::string& xml)
{
    InvoiceCheck check;
    std::vector<std::string>& faults = check.faults;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        faults.push_back(std::string("Fisierul nu este un XML valid: ") + parsed.description());
        return check;
    }
    pugi::xml_node root = doc.document_element();
    const bool invoice = isElement(root, kUblInvoiceNamespace, "Invoice");
    const bool creditNote = isElement(root, kUblCreditNoteNamespace, "CreditNote");
    if (!invoice && !creditNote) {
        faults.push_back("Documentul nu este o factura UBL: elementul radacina trebuie sa fie Invoice (" +
                         std::string(kUblInvoiceNamespace) + ") sau CreditNote (" + kUblCreditNoteNamespace + ")");
        return check;
    }
    check.isInvoice = true;
    const char* lineName = invoice ? "InvoiceLine" : "CreditNoteLine";

    auto required = [&](pugi::xml_node n, const char* rule, const std::string& what) {
        if (text(n).empty()) faults.push_back(std::string("[") + rule + "]-Lipseste " + what);
    };
    required(path(root, {"cbc:CustomizationID"}), "BR-01", "identificatorul specificatiei (CustomizationID)");
    required(path(root, {"cbc:ID"}), "BR-02", "numarul facturii (ID)");
    const std::string issued = text(path(root, {"cbc:IssueDate"}));
    if (!validDate(issued))
        faults.push_back("[BR-03]-Data emiterii (IssueDate) lipseste sau nu este o data AAAA-LL-ZZ: '" + issued + "'");
    required(path(root, {invoice ? "cbc:InvoiceTypeCode" : "cbc:CreditNoteTypeCode"}), "BR-04",
             "codul tipului facturii");
    required(path(root, {"cbc:DocumentCurrencyCode"}), "BR-05", "codul monedei facturii (DocumentCurrencyCode)");

    pugi::xml_node seller = path(root, {"cac:AccountingSupplierParty", "cac:Party"});
    pugi::xml_node buyer = path(root, {"cac:AccountingCustomerParty", "cac:Party"});
    if (seller)
        checkParty(seller, "vanzatorului", "BR-06", "BR-08", "BR-09", faults);
    else
        faults.push_back("[BR-06]-Lipseste vanzatorul (AccountingSupplierParty)");
    if (buyer)
        checkParty(buyer, "cumparatorului", "BR-07", "BR-10", "BR-11", faults);
    else
        faults.push_back("[BR-07]-Lipseste cumparatorul (AccountingCustomerParty)");

    pugi::xml_node totals = path(root, {"cac:LegalMonetaryTotal"});
    const std::string payable = text(path(totals, {"cbc:PayableAmount"}));
    if (payable.empty()) faults.push_back("[BR-15]-Lipseste suma de plata (LegalMonetaryTotal/PayableAmount)");
    if (!path(root, {"cac:TaxTotal"})) faults.push_back("[BR-CO-14]-Lipseste totalul TVA (TaxTotal)");
    if (!child(root, kCac, lineName))
        faults.push_back(std::string("[BR-16]-Factura nu are nicio linie (") + lineName + ")");

    // An amount to pay needs a due date or payment terms.
    const bool dueDate = !text(path(root, {"cbc:DueDate"})).empty() ||
                         !text(path(root, {"cac:PaymentMeans", "cbc:PaymentDueDate"})).empty();
    const bool terms = !text(path(root, {"cac:PaymentTerms", "cbc:Note"})).empty();
    if (!payable.empty() && std::strtod(payable.c_str(), nullptr) > 0 && !dueDate && !terms)
        faults.push_back(
            "[BR-CO-25]-Cand suma de plata este pozitiva, factura trebuie sa aiba data scadentei "
            "(DueDate) sau termenii de plata (PaymentTerms/Note)");

    // An intra-community supply (VAT category K) names the buyer's VAT number, the delivery date and country.
    if (hasVatCategory(root, "K")) {
        if (text(path(buyer, {"cac:PartyTaxScheme", "cbc:CompanyID"})).empty())
            faults.push_back(
                "[BR-IC-02]-O livrare intracomunitara (categoria TVA K) trebuie sa aiba codul de TVA al "
                "cumparatorului (PartyTaxScheme/CompanyID)");
        const bool delivered =
            !text(path(root, {"cac:Delivery", "cbc:ActualDeliveryDate"})).empty() || path(root, {"cac:InvoicePeriod"});
        if (!delivered)
            faults.push_back(
                "[BR-IC-11]-O livrare intracomunitara trebuie sa aiba data livrarii "
                "(Delivery/ActualDeliveryDate) sau perioada de facturare (InvoicePeriod)");
        if (text(path(root,
                      {"cac:Delivery", "cac:DeliveryLocation", "cac:Address", "cac:Country", "cbc:IdentificationCode"}))
                .empty())
            faults.push_back(
                "[BR-IC-12]-O livrare intracomunitara trebuie sa aiba tara de livrare "
                "(Delivery/DeliveryLocation/Address/Country)");
    }
    return check;
}

std::vector<std::string> replyMessageFaults(const std::string& xml)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) return {std::string("Fisierul transmis nu este un XML valid: ") + parsed.description()};
    pugi::xml_node root = doc.document_element();
    if (!isElement(root, kReplyMessageNamespace, "header"))
        return {std::string("Elementul radacina trebuie sa fie header din spatiul de nume ") + kReplyMessageNamespace};
    std::vector<std::string> faults;
    static const std::regex digits("[0-9]+");
    if (!std::regex_match(std::string(root.attribute("index_incarcare").value()), digits))
        faults.push_back("header: atributul index_incarcare lipseste sau nu este un numar");
    if (std::string(root.attribute("message").value()).empty())
        faults.push_back("header: atributul message lipseste sau este gol");
    return faults;
}

}  // namespace vx::sandbox
