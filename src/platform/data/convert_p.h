#pragma once
// Conversions shared by the parameters, the connection and the datasets:
// how a value is sent to the server and how the server's text is read back.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/data/types.h"

namespace vx::data::detail {

// PostgreSQL type oids the layer knows by name.
enum Oid : unsigned {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// A value as it goes to the server: text (type left to the server) or, for
// bytes, binary typed bytea.
struct Bound {
    QByteArray data;
    bool null = true;
    bool binary = false;
};
Bound bindValue(const QVariant& v);

// The text form of a value as bound (empty for null; bytes as UTF-8 text).
QString valueText(const QVariant& v);

// Shortest text that reads back as the same double ("0.1", "1e+20", "NaN").
QString numberText(double d);

// A result cell (server text form) read as a field type; oid guides parsing.
QVariant decodeText(FieldType type, unsigned oid, const char* p, int len);

// The field type a column of this oid gets when no field is declared.
FieldType typeForOid(unsigned oid);

// Equality of two field values (null equals only null).
bool sameValue(const QVariant& a, const QVariant& b);

}  // namespace vx::data::detail

namespace vx::data::detail {
// Timestamp::parse on raw characters (no copy), for reading results.
Timestamp parseTimestamp(const char* s, int n);
Timestamp parseTimestamp(const QChar* s, int n);
}  // namespace vx::data::detail
