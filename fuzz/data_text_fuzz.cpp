// Feeds arbitrary cells, in the server's text form, to the data layer's
// decoders: every field type under the oids it meets (its own, text and a
// few others), the timestamp reader on bytes and on UTF-16, and the
// conversion of a typed text to each field type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "onlyvxerrors.h"
#include "platform/data/convert_p.h"
#include "platform/data/dataset.h"

namespace {

using namespace vx::data;
using namespace vx::data::detail;

const FieldType kTypes[] = {FieldType::String,   FieldType::Memo,    FieldType::Integer, FieldType::LargeInt,
                            FieldType::Float,    FieldType::Numeric, FieldType::Boolean, FieldType::Date,
                            FieldType::DateTime, FieldType::Bytes};
const unsigned kOids[] = {BoolOid, ByteaOid,     Int8Oid,        Int2Oid,    Int4Oid,    TextOid,
                          OidOid,  Float4Oid,    Float8Oid,      BpcharOid,  VarcharOid, DateOid,
                          TimeOid, TimestampOid, TimestampTzOid, NumericOid, 0};

// A decoded cell is null or holds the type its field keeps.
void checkType(FieldType type, const QVariant& v)
{
    if (!v.isValid()) return;
    const int id = v.metaType().id();
    bool ok = false;
    switch (type) {
        case FieldType::String:
        case FieldType::Memo:
            ok = id == QMetaType::QString;
            break;
        case FieldType::Integer:
            ok = id == QMetaType::Int || id == QMetaType::LongLong;
            break;
        case FieldType::LargeInt:
            ok = id == QMetaType::LongLong;
            break;
        case FieldType::Float:
        case FieldType::Numeric:
            ok = id == QMetaType::Double;
            break;
        case FieldType::Boolean:
            ok = id == QMetaType::Bool;
            break;
        case FieldType::Date:
            ok = id == QMetaType::QDate && v.toDate().isValid();
            break;
        case FieldType::DateTime:
            ok = v.metaType() == QMetaType::fromType<Timestamp>() && v.value<Timestamp>().isValid();
            break;
        case FieldType::Bytes:
            ok = id == QMetaType::QByteArray;
            break;
    }
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* p = reinterpret_cast<const char*>(data);
    const int len = int(size);
    for (const FieldType type : kTypes)
        for (const unsigned oid : kOids) checkType(type, decodeText(type, oid, p, len));
    (void)decodeText(typeForOid(TimeOid), TimeOid, p, len);
    // Text and bytes that need no reading come back as the server wrote them.
    if (decodeText(FieldType::Memo, TextOid, p, len).toString() != QString::fromUtf8(p, len) ||
        decodeText(FieldType::Bytes, TextOid, p, len).toByteArray() != QByteArray(p, len))
        std::abort();

    const Timestamp raw = parseTimestamp(p, len);
    const QString text = QString::fromUtf8(p, len);
    const Timestamp wide = parseTimestamp(text.constData(), int(text.size()));
    if (raw.isValid()) {
        // What the server wrote reads back from the text the layer writes.
        if (Timestamp::parse(raw.toString()) != raw || !raw.date().isValid() || !raw.toDateTime().isValid())
            std::abort();
        // Plain ASCII reads the same as bytes and as UTF-16.
        if (!(wide == raw)) std::abort();
    }

    // A typed or stored text converted to each field type: a value or a refusal that says why.
    for (const FieldType type : kTypes) vx::fuzz::expectOnlyVxErrors([&] { checkType(type, convertTo(type, text)); });
    return 0;
}
