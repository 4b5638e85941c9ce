#pragma once

// The checks the sandbox makes on RO e-Factura documents: a UBL 2.1 invoice or credit note, judged by ANAF's CIUS-RO
// 1.0.9 rules (data/anaf/cius-ro-1.0.9-validation.xslt, with the EN 16931 rules, built into the sandbox and run with
// Saxon-HE as ANAF publishes them), and a reply message about an uploaded invoice.

#include <string>
#include <vector>

namespace vx::sandbox {

inline constexpr const char* kUblInvoiceNamespace = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr const char* kUblCreditNoteNamespace = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
inline constexpr const char* kReplyMessageNamespace = "mfp:anaf:dgti:spv:reqMesaj:v1";

struct InvoiceCheck {
    bool isInvoice = false;           // well-formed XML whose root is a UBL Invoice or CreditNote
    std::vector<std::string> faults;  // the structural fault, or the text of each failed fatal CIUS-RO rule
    std::string error;                // not empty: the rules could not be run (Java or Saxon missing), no verdict
};

InvoiceCheck checkInvoice(const std::string& xml);

// The texts ("[BR-..]-...", blanks normalized) of the CIUS-RO rules flagged fatal that the document fails, in the
// rules' order. Throws std::runtime_error when the rules cannot be run.
std::vector<std::string> ciusRoFatalTexts(const std::string& xml);

// How ANAF's validation names a failed rule in its "Messages".
inline constexpr const char* kSchematronMessagePrefix = "E: validari globale  SCHEMATRON   eroare: ";

// Faults of a reply message: a "header" element in the reply-message namespace with a numeric "index_incarcare"
// and a non-empty "message".
std::vector<std::string> replyMessageFaults(const std::string& xml);

}  // namespace vx::sandbox
