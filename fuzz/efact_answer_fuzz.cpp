// Feeds arbitrary bodies to the reader of RO e-Factura's XML answers (upload
// and state), reading the attributes the client reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/efactanswer.h"
#include "onlyvxerrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    vx::fuzz::expectOnlyVxErrors([&] {
        const vx::anaf::XmlAnswer answer(body);
        for (const char* attr : {"ExecutionStatus", "index_incarcare", "stare", "id_descarcare", "dateResponse", ""})
            answer.root(attr);
        answer.errors("errorMessage");
    });
    return 0;
}
