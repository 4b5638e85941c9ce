/*
 * Converts values between three forms: the QVariant a field holds, the text or bytes sent to the
 * server (bindValue), and the server's text form of a result cell (decodeText). The anonymous
 * helpers parse numbers, booleans, bytea and dates straight from raw character spans without
 * copying them. convertTo does the conversions on the field side and throws vx::Error on text it
 * cannot read, while decodeText returns a null QVariant for a cell it cannot read.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/error.h"
#include "platform/data/convert_p.h"
#include "platform/data/dataset.h"

namespace vx::data {
namespace detail {
namespace {

// A number in text with optional blanks around it and a leading "+".
template <typename T>
bool parseNumber(const char* p, int len, T& out)
{
    // std::from_chars skips no blanks and reads no leading '+', so both are stripped here first; "
    // +42 " is read as "42".
    while (len > 0 && *p == ' ') {
        ++p;
        --len;
    }
    while (len > 0 && p[len - 1] == ' ')
        --len;
    if (len > 0 && *p == '+') {
        ++p;
        --len;
    }
    const auto r = std::from_chars(p, p + len, out);
    // The whole span must be consumed: "12abc" stops early and is refused, and a span that was
    // only blanks is refused too.
    return len > 0 && r.ec == std::errc() && r.ptr == p + len;
}

bool parseLong(const char* p, int len, qint64& out) { return parseNumber(p, len, out); }
bool parseDouble(const char* p, int len, double& out) { return parseNumber(p, len, out); }

// Whole number in text, also "12.00" or "1e3" when the value is integral.
bool parseIntegral(const char* p, int len, qint64& out)
{
    // Plain integers are tried first so that large int8 values keep every digit; only text
    // from_chars cannot read as an integer falls back to double.
    if (parseLong(p, len, out))
        return true;
    double d;
    // 9.2e18 stays below 2^63 (about 9.223e18), so llround cannot overflow qint64.
    if (!parseDouble(p, len, d) || !std::isfinite(d) || std::fabs(d) > 9.2e18)
        return false;
    out = std::llround(d);
    return true;
}

int boolWord(const QString& text)  // 1 true, 0 false, -1 neither
{
    // Each list is compared with a case-insensitive match against the trimmed text, so " YES "
    // gives 1; text in neither list gives -1.
    static const char* const yes[] = {"t", "true", "1", "y", "yes", "on", "da"};
    static const char* const no[] = {"f", "false", "0", "n", "no", "off", "nu"};
    const QString s = text.trimmed();
    for (const char* w : yes)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return 1;
    for (const char* w : no)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return 0;
    return -1;
}

QByteArray decodeBytea(const char* p, int len)
{
    // Hex output ("\x" followed by two hex digits per byte) is decoded in one step; anything else
    // is taken as the escape format.
    if (len >= 2 && p[0] == '\\' && p[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, len - 2));
    // escape format: \\ for a backslash, \ooo for other bytes
    QByteArray out;
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        // A doubled backslash is one backslash byte, so "\\\\" (two characters) gives one byte.
        if (p[i] == '\\' && i + 1 < len && p[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (p[i] == '\\' && i + 3 < len) {
            out += char(((p[i + 1] - '0') << 6) | ((p[i + 2] - '0') << 3) | (p[i + 3] - '0'));
            i += 3;
        } else {
            out += p[i];
        }
    }
    return out;
}

QDate parseDate(const char* p, int len)
{
    // Needs at least "yyyy-MM-dd" with dashes at positions 4 and 7.
    if (len < 10 || p[4] != '-' || p[7] != '-')
        return {};
    auto num = [&](int pos, int n) {
        int v = 0;
        for (int i = pos; i < pos + n; ++i) {
            // A non-digit makes num return -1, which QDate rejects, so the result is an invalid
            // date.
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    // A time part may follow, after a blank or a 'T'; only the first ten characters are used, so
    // "yyyy-MM-dd 10:00" gives just its date.
    if (len > 10 && p[10] != ' ' && p[10] != 'T')
        return {};
    return QDate(num(0, 4), num(5, 2), num(8, 2));
}

}  // namespace

QString numberText(double d)
{
    // NaN and the infinities get the spellings PostgreSQL accepts for float input.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Plain notation where it stays short, so an integral value also suits an integer column.
    if (std::fabs(d) < 1e16)
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    // From 1e16 up, 'g' gives exponent notation, so 1e20 gives "1e+20" rather than 21 digits.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

Bound bindValue(const QVariant& v)
{
    Bound b;
    // A default Bound is null, so an invalid or null QVariant is sent as SQL NULL.
    if (!v.isValid() || v.isNull())
        return b;
    b.null = false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        b.data = v.toBool() ? "t" : "f";
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        // Signed and unsigned types are formatted separately so that a ULongLong above the qint64
        // range keeps its exact digits.
        b.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        b.data = QByteArray::number(v.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.data = numberText(v.toDouble()).toLatin1();
        break;
    case QMetaType::QByteArray:
        b.data = v.toByteArray();
        // Only bytes are marked binary; every other value goes as text and the server picks its
        // type.
        b.binary = true;
        break;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // An invalid date is sent as NULL, not as empty text.
        if (!d.isValid())
            return Bound{};
        b.data = d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    }
    case QMetaType::QTime:
        b.data = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDateTime: {
        const Timestamp ts = Timestamp::fromDateTime(v.toDateTime());
        if (!ts.isValid())
            return Bound{};
        b.data = ts.toString().toLatin1();
        break;
    }
    default:
        // Timestamp is a custom type with no fixed id, so it is matched by meta type here; any
        // other type (QString included) is sent as its UTF-8 text.
        if (v.metaType() == QMetaType::fromType<Timestamp>()) {
            const Timestamp ts = v.value<Timestamp>();
            if (!ts.isValid())
                return Bound{};
            b.data = ts.toString().toLatin1();
        } else {
            b.data = v.toString().toUtf8();
        }
    }
    return b;
}

QString valueText(const QVariant& v)
{
    const Bound b = bindValue(v);
    // A null value gives a null QString, so callers can tell it apart only through isNull.
    return b.null ? QString() : QString::fromUtf8(b.data);
}

QVariant decodeText(FieldType type, unsigned oid, const char* p, int len)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        // char(n) columns come padded with blanks to their width; the padding is dropped, so 'ab'
        // in char(5) reads as "ab".
        if (oid == BpcharOid)
            while (len > 0 && p[len - 1] == ' ')
                --len;
        return QString::fromUtf8(p, len);
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 v = 0;
        if (oid == BoolOid)
            v = (len > 0 && p[0] == 't') ? 1 : 0;
        else if (!parseIntegral(p, len, v))
            return {};
        if (type == FieldType::LargeInt)
            return QVariant(v);
        // An Integer field gets a qint64 rather than a truncated int when the value does not fit,
        // so 3000000000 stays intact.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return QVariant(v);
        return QVariant(int(v));
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        double d = 0;
        if (oid == BoolOid)
            return QVariant(len > 0 && p[0] == 't' ? 1.0 : 0.0);
        if (!parseDouble(p, len, d))
            return {};
        return QVariant(d);
    }
    case FieldType::Boolean:
        if (oid == BoolOid)
            return QVariant(len > 0 && p[0] == 't');
        {
            // Text in a non-boolean column is first matched against the word lists, then read as a
            // number where any nonzero value is true: "2.5" is true, "0.0" false.
            const int w = boolWord(QString::fromUtf8(p, len));
            if (w >= 0)
                return QVariant(w == 1);
            double d;
            if (parseDouble(p, len, d))
                return QVariant(d != 0);
            return {};
        }
    case FieldType::Date: {
        const QDate d = parseDate(p, len);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        const Timestamp ts = parseTimestamp(p, len);
        return ts.isValid() ? QVariant::fromValue(ts) : QVariant();
    }
    case FieldType::Bytes:
        if (oid == ByteaOid)
            return decodeBytea(p, len);
        // Only a bytea column is decoded; any other column gives its text bytes unchanged.
        return QByteArray(p, len);
    }
    return {};
}

FieldType typeForOid(unsigned oid)
{
    switch (oid) {
    case BoolOid: return FieldType::Boolean;
    case ByteaOid: return FieldType::Bytes;
    case Int2Oid:
    case Int4Oid:
    case OidOid: return FieldType::Integer;
    case Int8Oid: return FieldType::LargeInt;
    case Float4Oid:
    case Float8Oid: return FieldType::Float;
    case NumericOid: return FieldType::Numeric;
    case DateOid: return FieldType::Date;
    case TimestampOid:
    case TimestampTzOid: return FieldType::DateTime;
    // Every oid not listed here (text, varchar, time, ...) reads as a String field.
    default: return FieldType::String;
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    // Null and invalid count as one "null", equal only to each other.
    if (an || bn)
        return an == bn;
    const QMetaType ts = QMetaType::fromType<Timestamp>();
    if (a.metaType() == ts || b.metaType() == ts) {
        // A Timestamp never equals a value of another type, even a QDateTime for the same instant.
        if (a.metaType() != b.metaType())
            return false;
        return a.value<Timestamp>() == b.value<Timestamp>();
    }
    return a == b;
}

}  // namespace detail

namespace {

[[noreturn]] void invalid(const QString& text, const char* what)
{
    // Throws vx::Error quoting the rejected text, followed by `what`.
    throw vx::Error(QString("\"%1\" nu este %2.").arg(text, QLatin1String(what)));
}

bool isNumeric(const QVariant& v)
{
    // Bool is not counted as numeric; callers check it on its own.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Reads a number typed by a user or found in text: '.' or a single ',' as the
// decimal point.
bool textToDouble(const QString& text, double& out)
{
    QString s = text.trimmed();
    // A comma counts as the decimal point only when it is the sole comma and no '.' is present:
    // "1,5" reads as 1.5, while "1,234.5" is refused.
    if (s.count(',') == 1 && !s.contains('.'))
        s.replace(',', '.');
    // Characters outside Latin-1 do not survive toLatin1, so text holding them fails to parse
    // rather than being misread.
    const QByteArray b = s.toLatin1();
    return detail::parseDouble(b.constData(), int(b.size()), out);
}

QDate textToDate(const QString& text)
{
    const QString s = text.trimmed();
    // ISO first, then day-first forms with and without leading zeros; the first valid reading
    // wins.
    for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // Failing all three, falls back to the date part of what Timestamp::parse reads, so text that
    // includes a time also gives its date.
    const Timestamp ts = Timestamp::parse(s);
    return ts.date();
}

Timestamp textToTimestamp(const QString& text)
{
    const QString s = text.trimmed();
    const Timestamp ts = Timestamp::parse(s);
    if (ts.isValid())
        return ts;
    // Timestamp::parse gets the first try; the day-first forms with optional times come after it,
    // longest first.
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy H:mm", "d.M.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return Timestamp::fromDateTime(dt);
    }
    return {};
}

}  // namespace

QVariant convertTo(FieldType type, const QVariant& v)
{
    // Null in, null out for every type, before any conversion is tried.
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    const bool isText = id == QMetaType::QString;
    const bool isTs = v.metaType() == QMetaType::fromType<Timestamp>();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (isText)
            return v;
        if (id == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return detail::valueText(v);
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (id == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                invalid(detail::numberText(d), "un numar intreg valid");
            // A double is rounded to the nearest integer: 2.6 gives 3.
            n = std::llround(d);
        } else if (isNumeric(v)) {
            n = v.toLongLong();
        } else {
            // Text is read strictly as an integer, so "12.5" and "1e3" throw here even though
            // decodeText accepts them from the server; blank text means null.
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            const QByteArray b = s.toLatin1();
            if (!detail::parseLong(b.constData(), int(b.size()), n))
                invalid(v.toString(), "un numar intreg valid");
        }
        if (type == FieldType::LargeInt)
            return QVariant(qint64(n));
        // For Integer the qint64 must fit an int, else it throws: 3000000000 is refused, while
        // LargeInt keeps it.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            invalid(QString::number(n), "un numar intreg valid");
        return QVariant(int(n));
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        if (id == QMetaType::Bool)
            return QVariant(v.toBool() ? 1.0 : 0.0);
        if (isNumeric(v))
            return QVariant(v.toDouble());
        const QString s = v.toString();
        if (s.trimmed().isEmpty())
            return {};
        double d = 0;
        // Text goes through textToDouble, so a single decimal comma is accepted.
        if (!textToDouble(s, d))
            invalid(s, "un numar valid");
        return QVariant(d);
    }
    case FieldType::Boolean: {
        if (id == QMetaType::Bool)
            return v;
        // A number converts to true when nonzero, so 0.5 gives true.
        if (isNumeric(v))
            return QVariant(v.toDouble() != 0);
        const QString s = v.toString();
        if (s.trimmed().isEmpty())
            return {};
        const int w = detail::boolWord(s);
        if (w < 0)
            invalid(s, "o valoare logica valida");
        return QVariant(w == 1);
    }
    case FieldType::Date: {
        QDate d;
        if (id == QMetaType::QDate)
            d = v.toDate();
        else if (id == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (isTs)
            d = v.value<Timestamp>().date();
        else if (v.toString().trimmed().isEmpty())
            return {};
        else if (!(d = textToDate(v.toString())).isValid())
            invalid(v.toString(), "o data valida");
        // Reached with an invalid QDate also when the input was a QDate, a QDateTime or a
        // Timestamp that held no valid date; that gives null, not an error.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        Timestamp ts;
        if (isTs)
            ts = v.value<Timestamp>();
        else if (id == QMetaType::QDateTime)
            ts = Timestamp::fromDateTime(v.toDateTime());
        else if (id == QMetaType::QDate)
            ts = Timestamp::fromParts(v.toDate(), QTime(0, 0));
        else if (v.toString().trimmed().isEmpty())
            return {};
        else if (!(ts = textToTimestamp(v.toString())).isValid())
            invalid(v.toString(), "o data si ora valida");
        return ts.isValid() ? QVariant::fromValue(ts) : QVariant();
    }
    case FieldType::Bytes:
        if (id == QMetaType::QByteArray)
            return v;
        if (isText)
            return v.toString().toUtf8();
        // Any other type converts to the bytes of its bound text; a number becomes its digits.
        return detail::bindValue(v).data;
    }
    return {};
}

}  // namespace vx::data
