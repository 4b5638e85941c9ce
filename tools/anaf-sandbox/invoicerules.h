#pragma once

// The checks the sandbox makes on RO e-Factura documents: a UBL 2.1 invoice or credit note (its basic elements
// and the Romanian rules on payment, intra-community supplies and Bucharest addresses) and a reply message about
// an uploaded invoice.

#include <string>
#include <vector>

namespace vx::sandbox {

inline constexpr const char* kUblInvoiceNamespace = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr const char* kUblCreditNoteNamespace = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
inline constexpr const char* kReplyMessageNamespace = "mfp:anaf:dgti:spv:reqMesaj:v1";

struct InvoiceCheck {
    bool isInvoice = false;           // well-formed XML whose root is a UBL Invoice or CreditNote
    std::vector<std::string> faults;  // every fault found, the structural ones included
};

InvoiceCheck checkInvoice(const std::string& xml);

// Faults of a reply message: a "header" element in the reply-message namespace with a numeric "index_incarcare"
// and a non-empty "message".
std::vector<std::string> replyMessageFaults(const std::string& xml);

}  // namespace vx::sandbox
