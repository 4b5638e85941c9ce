// Feeds arbitrary bytes to the reader of the journal of requests to ANAF. It
// refuses what it cannot read with a message, and what it reads is written
// and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/anafjournalformat.h"
#include "onlyvxerrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<vx::anaf::JournalEntry> read;
    // A damaged journal is always named with a reason.
    if (vx::fuzz::expectOnlyVxErrors([&] { read = vx::anaf::journal::parse(bytes); })) return 0;
    const QByteArray written = vx::anaf::journal::serialize(read);
    const QList<vx::anaf::JournalEntry> again = vx::anaf::journal::parse(written);
    if (again != read || vx::anaf::journal::serialize(again) != written) std::abort();
    return 0;
}
