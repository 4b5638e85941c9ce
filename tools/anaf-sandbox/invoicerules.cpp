/*
 * Judges an uploaded document in stages that grow in cost: a well-formedness parse, a check of the
 * root element's namespace and local name, and then the CIUS-RO stylesheet run through XsltRunner,
 * whose SVRL report is read back for fatal findings. checkInvoice turns the failure of each stage
 * into Romanian fault texts and stops at the first stage that fails, so the stylesheet only ever
 * sees a UBL Invoice or CreditNote root. replyMessageFaults makes the same first two checks for a
 * reply message and then looks at two attributes of its root.
 */
#include "anaf-sandbox/invoicerules.h"

#include <cstring>
#include <iostream>
#include <pugixml.hpp>
#include <regex>
#include <stdexcept>

#include "anaf-sandbox/ruleengine.h"
#include "anaf-sandbox/xmlnames.h"
#include "anaf-sandbox/xsltrunner.h"

namespace vx::sandbox {

extern const char* const kCiusRoXsltText;  // generated from the CIUS-RO file at build time

std::vector<std::string> ciusRoFatalTexts(const std::string& xml)
{
    // Function-local static: it is built on the first call, and the language makes that
    // initialization thread-safe; every later call shares this one runner.
    static XsltRunner ciusRo(kCiusRoXsltText, "the CIUS-RO rules");
    const std::string svrl = ciusRo.transform(xml);
    pugi::xml_document report;
    if (!report.load_string(svrl.c_str())) throw std::runtime_error("the CIUS-RO rules did not answer in SVRL");
    std::vector<std::string> texts;
    // Both a failed assert and a successful report count as findings when flagged fatal;
    // local-name() keeps the match independent of whatever prefix the SVRL uses.
    for (pugi::xpath_node n :
         report.select_nodes("//*[local-name()='failed-assert' or local-name()='successful-report'][@flag='fatal']")) {
        std::string text;
        // Joins the text of each child element whose local name is "text", so a finding with
        // several such children yields one string.
        for (pugi::xml_node c : n.node().children())
            if (c.type() == pugi::node_element && localName(c.name()) == "text") text += c.text().get();
        // Collapses the report's line breaks and indentation into single blanks, so "\n  a\n  b "
        // becomes "a b".
        texts.push_back(rules::normalizeSpace(text));
    }
    return texts;
}

InvoiceCheck checkInvoice(const std::string& xml)
{
    InvoiceCheck check;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    // A parse failure and a wrong root each give one fault with isInvoice left false, which tells
    // a non-invoice apart from an invoice that fails rules.
    if (!parsed) {
        check.faults.push_back(std::string("Fisierul nu este un XML valid: ") + parsed.description());
        return check;
    }
    pugi::xml_node root = doc.document_element();
    if (!isElement(root, kUblInvoiceNamespace, "Invoice") && !isElement(root, kUblCreditNoteNamespace, "CreditNote")) {
        check.faults.push_back("Documentul nu este o factura UBL: elementul radacina trebuie sa fie Invoice (" +
                               std::string(kUblInvoiceNamespace) + ") sau CreditNote (" + kUblCreditNoteNamespace +
                               ")");
        return check;
    }
    check.isInvoice = true;
    try {
        // When the rules cannot be run, faults stays empty and error holds the reason, so the
        // result is "no verdict" rather than a pass.
        check.faults = ciusRoFatalTexts(xml);
    } catch (const std::runtime_error& e) {
        std::cerr << "anaf-sandbox: " << e.what() << "\n";
        check.error = e.what();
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
    // regex_match needs the whole value to be digits: a missing attribute reads as empty and
    // fails, and so do "12a" and "-3".
    if (!std::regex_match(std::string(root.attribute("index_incarcare").value()), digits))
        faults.push_back("header: atributul index_incarcare lipseste sau nu este un numar");
    if (std::string(root.attribute("message").value()).empty())
        faults.push_back("header: atributul message lipseste sau este gol");
    return faults;
}

}  // namespace vx::sandbox
