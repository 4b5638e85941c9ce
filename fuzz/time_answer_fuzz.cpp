// Feeds arbitrary answers to the reader of the public time services'
// answers, for both services' members, and each text to the ISO 8601 reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/timeanswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* member : {"dateTime", "datetime"}) {
        const std::optional<QString> text = vx::anaf::timeAnswerText(body, member);
        if (text && text->isEmpty()) std::abort();
        if (text) {
            const std::optional<QDateTime> v = vx::anaf::isoToUtc(*text);
            if (v && (!v->isValid() || v->timeSpec() != Qt::UTC)) std::abort();
        }
    }
    // The body itself as a date-time text.
    const std::optional<QDateTime> v = vx::anaf::isoToUtc(body);
    if (v && (!v->isValid() || v->timeSpec() != Qt::UTC)) std::abort();
    return 0;
}
