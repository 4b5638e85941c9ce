// Feeds arbitrary answers to the readers of the message lists into memory
// tables as the windows declare them: e-Transport's one "mesaje" field, and
// e-Factura's six text fields, narrow (as a caller may make them) and wide,
// for each choice of messages. The only failures allowed are vx::Error with
// a message (ANAF's own error text may be empty); no row is left in edit and
// none holds a text wider than its field. e-Transport's table holds the whole
// list as read or what it held before; e-Factura's only grows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/anafanswer.h"
#include "anaf/messagetables.h"
#include "onlyvxerrors.h"

namespace {

using vx::data::FieldType;
using vx::data::MemTable;
using vx::fuzz::ErrorText;
using vx::fuzz::expectOnlyVxErrors;

// No row is left in edit, and no stored text is wider than its field.
void checkTable(const MemTable& ds)
{
    if (ds.isEditing()) std::abort();
    if (!ds.isActive()) return;
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const int width = ds.fieldAt(f).def().size;
            if (width > 0 && ds.valueAt(r, f).toString().size() > width) std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // e-Transport: the list whole, each message's text as read, or the table as it was.
    QStringList messages;
    const bool listRead =
        !expectOnlyVxErrors([&] { messages = vx::anaf::readMessageList(body); }, ErrorText::MayBeEmpty);
    for (const int width : {0, 64}) {
        MemTable ds;
        ds.addField("mesaje", FieldType::Memo, {.size = width});
        ds.open();
        ds.append();
        ds.fieldByName("mesaje").setString("earlier");
        ds.post();
        // ANAF's own "eroare" text may be empty.
        const bool raised =
            expectOnlyVxErrors([&] { vx::anaf::etransportListToTable(body, ds); }, ErrorText::MayBeEmpty);
        checkTable(ds);
        if (raised || messages.isEmpty()) {
            if (raised == listRead && !(raised && width > 0)) std::abort();
            if (ds.recordCount() != 1 || ds.valueAt(0, 0).toString() != QLatin1String("earlier")) std::abort();
            continue;
        }
        if (ds.recordCount() != messages.size()) std::abort();
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, 0).toString() != messages.at(r)) std::abort();
    }

    // e-Factura: rows are only appended; a refusal keeps those posted before it.
    static const char* const kFields[] = {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"};
    for (const int width : {0, 12}) {
        MemTable ds;
        for (const char* name : kFields) ds.addField(name, FieldType::String, {.size = width});
        int before = 0;
        for (const char* kind : {"Furn", "Client", "Toate", "toate"}) {
            const bool raised = expectOnlyVxErrors(
                [&] { vx::anaf::efacturaListToTable(body, QString::fromLatin1(kind), ds); }, ErrorText::MayBeEmpty);
            checkTable(ds);
            const int after = ds.isActive() ? ds.recordCount() : 0;
            if (after < before || (kind == QLatin1String("toate") && !raised && after != before)) std::abort();
            before = after;
        }
    }
    return 0;
}
