// Feeds display masks and numbers to the number formatting: the short way
// from the server's decimal text and the way from a value. The first line of
// the input is the mask, the rest the number's text. The short way writes
// into exactly the 96 characters its callers have (a heap buffer, so that
// AddressSanitizer sees any byte past them) and, when it takes the text,
// gives the text of the number's value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "onlyvxerrors.h"
#include "platform/data/dataset.h"

using vx::data::FieldType;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    size_t line = 0;
    while (line < size && bytes[line] != '\n') ++line;
    if (line == size) return 0;
    const QString mask = QString::fromUtf8(bytes, qsizetype(line));
    const QByteArray text(bytes + line + 1, qsizetype(size - line - 1));

    const std::unique_ptr<char[]> out(new char[96]);
    const int n = vx::data::formatDecimalText(text, mask, out.get());
    if (n > 96) std::abort();
    QVariant value;
    vx::fuzz::expectOnlyVxErrors([&] { value = vx::data::convertTo(FieldType::Float, QString::fromLatin1(text)); });
    const QString shown = vx::data::formatValue(FieldType::Float, value, mask);
    if (n >= 0 && QString::fromLatin1(out.get(), n) != shown) std::abort();
    for (FieldType type : {FieldType::Integer, FieldType::LargeInt, FieldType::Numeric})
        vx::fuzz::expectOnlyVxErrors([&] { vx::data::formatValue(type, value, mask); });
    return 0;
}
