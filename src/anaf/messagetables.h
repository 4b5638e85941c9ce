#pragma once
// The message lists of RO e-Transport and RO e-Factura read into the caller's
// memory table, apart from the network so that they can be tested and fuzzed
// on their own.
#include <QString>

#include "platform/data/dataset.h"

namespace vx::anaf {

// Fills ds (one field "mesaje") with one row per message of an e-Transport
// list answer, each the message's JSON text. Raises ANAF's "eroare" or first
// "errorMessage" text; an answer without messages leaves ds as it was, and so
// does one with a message wider than the field.
void etransportListToTable(const QString& strListaMesaje, vx::data::MemTable& ds);

// Appends to ds (text fields data_creare, cif, id_solicitare, detalii, tip,
// id) the messages of an e-Factura list answer chosen by pClientFurn: "Furn"
// the received invoices, "Client" the others, "Toate" all. A value wider than
// its field is refused, never cut; the rows posted before it stay.
void efacturaListToTable(const QString& strListaMesaje, const QString& pClientFurn, vx::data::MemTable& ds);

}  // namespace vx::anaf
