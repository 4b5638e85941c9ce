// Feeds arbitrary bytes to the ZIP reader as an archive that came over the
// network. Every refusal must be a vx::Error that says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/error.h"
#include "platform/zip/zipreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const vx::zip::ZipReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (int i = 0; i < reader.count() && i < 16; ++i) {
            try {
                const QByteArray bytes = reader.read(reader.nameAt(i));
                if (bytes.size() > vx::zip::kMaxMemberBytes)
                    std::abort();
            } catch (const vx::Error& e) {
                if (e.message().isEmpty())
                    std::abort();
            }
        }
    } catch (const vx::Error& e) {
        if (e.message().isEmpty())
            std::abort();
    }
    return 0;
}
