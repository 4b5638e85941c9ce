// Feeds arbitrary answers to the readers of the message lists into memory
// tables as the windows declare them: e-Transport's one "mesaje" field, and
// e-Factura's six text fields, narrow (as a caller may make them) and wide,
// for each choice of messages. The only failures allowed are vx::Error with
// a message (ANAF's own error text may be empty); no row is left in edit and
// none holds a text wider than its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/messagetables.h"
#include "platform/core/error.h"

namespace {

using vx::data::FieldType;
using vx::data::MemTable;

template <typename F>
void expectOnlyVxErrors(F&& f, bool mayBeEmpty)
{
    try {
        f();
    } catch (const vx::Error& e) {
        if (e.message().isEmpty() && !mayBeEmpty) std::abort();
    }
}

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

    for (const int width : {0, 64}) {
        MemTable ds;
        ds.addField("mesaje", FieldType::Memo, {.size = width});
        // ANAF's own "eroare" text may be empty.
        expectOnlyVxErrors([&] { vx::anaf::etransportListToTable(body, ds); }, true);
        checkTable(ds);
    }

    static const char* const kFields[] = {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"};
    for (const int width : {0, 12}) {
        MemTable ds;
        for (const char* name : kFields) ds.addField(name, FieldType::String, {.size = width});
        for (const char* kind : {"Furn", "Client", "Toate", "toate"}) {
            expectOnlyVxErrors([&] { vx::anaf::efacturaListToTable(body, QString::fromLatin1(kind), ds); }, true);
            checkTable(ds);
        }
    }
    return 0;
}
