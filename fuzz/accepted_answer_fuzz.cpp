// Feeds arbitrary bodies to the reader of answers that accept an action, the
// one that records what the journal of requests to ANAF keeps. It never
// raises, and wherever the strict reader of an action's answer reads an
// answer, the two agree on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/anafanswer.h"
#include "onlyvxerrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<vx::anaf::ActionAnswer> lenient;
    try {
        lenient = vx::anaf::readAcceptedAnswer(body);
    } catch (...) {
        std::abort();
    }
    if (lenient && !lenient->accepted) std::abort();
    // The strict reader may refuse it, with any text; the lenient one may still find an acceptance.
    vx::fuzz::expectOnlyVxErrors(
        [&] {
            const vx::anaf::ActionAnswer strict =
                vx::anaf::readActionAnswer(body, QStringLiteral("(Fuzz) Eroare la parsare Json"), true);
            if (strict.accepted != lenient.has_value()) std::abort();
            if (lenient && (lenient->indexIncarcare != strict.indexIncarcare || lenient->uit != strict.uit ||
                            lenient->dataIncarcare != strict.dataIncarcare))
                std::abort();
        },
        vx::fuzz::ErrorText::MayBeEmpty);
    return 0;
}
