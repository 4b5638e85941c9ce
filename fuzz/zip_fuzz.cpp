// Feeds arbitrary bytes to the ZIP reader as an archive that came over the
// network. Every refusal must be a vx::Error that says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "onlyvxerrors.h"
#include "platform/zip/zipreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vx::fuzz::expectOnlyVxErrors([&] {
        const vx::zip::ZipReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (int i = 0; i < reader.count() && i < 16; ++i) {
            vx::fuzz::expectOnlyVxErrors([&] {
                const QByteArray bytes = reader.read(reader.nameAt(i));
                if (bytes.size() > vx::zip::kMaxMemberBytes)
                    std::abort();
            });
        }
    });
    return 0;
}
