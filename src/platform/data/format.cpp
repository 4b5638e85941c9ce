// Display texts of field values with the format masks the forms declare:
// number masks ("#,##0.00", "0.00", "#,##0") and date masks ("dd.mm.yyyy",
// "dd.mm.yyyy hh:nn"). Numbers use ',' to group thousands and '.' as the
// decimal point.
#include <QLocale>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string>

#include "platform/data/convert_p.h"
#include "platform/data/dataset.h"

namespace vx::data {
namespace {

bool hasNonZeroDigit(const QString& s)
{
    for (QChar c : s)
        if (c >= '1' && c <= '9')
            return true;
    return false;
}


// Splits a mask on ';' outside quoted literals.
QStringList sections(const QString& fmt)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// The decimal digits of a >= 0 rounded half up at maxDec decimals, taken from
// its 15 significant digits (so 2.675 rounds to 2.68, as written).
void roundDecimal(double a, int maxDec, QString& intPart, QString& frac)
{
    QString digits;
    int point = 0;  // digits before the decimal point
    if (a != 0) {
        const QString e = QString::number(a, 'e', 14);
        const int ePos = int(e.indexOf('e'));
        digits = e.left(1) + e.mid(2, ePos - 2);
        point = e.mid(ePos + 1).toInt() + 1;
        if (point < 0) {
            digits.prepend(QString(-point, '0'));
            point = 0;
        }
    }
    const int keep = point + maxDec;
    if (digits.size() < keep)
        digits += QString(keep - digits.size(), '0');
    const bool up = digits.size() > keep && digits[keep] >= '5';
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.prepend('1');
            ++point;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
        }
    }
    intPart = digits.left(point);
    frac = digits.mid(point);
    int lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    intPart = intPart.mid(lead);
}

// Whether a section writes '-' before a negative value itself (the first
// section does; a section of its own for negatives or zero does not).
enum class MinusSign { Written, Omitted };

QString formatNumberSection(double value, MinusSign minus, const QString& sec)
{
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool thousands = false, seenPoint = false, seenDigit = false;
    QChar quote;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        QString& lit = seenDigit ? suffix : prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                lit += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (!suffix.isEmpty())  // literal between placeholders: keep it in place at the end
                suffix.clear();
            seenDigit = true;
            if (seenPoint)
                (c == '0' ? decZeros : decHashes)++;
            else if (c == '0')
                ++intZeros;
        } else if (c == '.' && !seenPoint && (seenDigit || (i + 1 < sec.size() && (sec[i + 1] == '0' || sec[i + 1] == '#')))) {
            seenPoint = true;
            seenDigit = true;
        } else if (c == ',' && !seenPoint && (seenDigit || (i + 1 < sec.size() && (sec[i + 1] == '0' || sec[i + 1] == '#')))) {
            thousands = true;
            seenDigit = true;
        } else {
            lit += c;
        }
    }
    if (!seenDigit)
        return prefix;
    QString ip, frac;
    roundDecimal(std::fabs(value), decZeros + decHashes, ip, frac);
    while (frac.size() > decZeros && frac.endsWith('0'))
        frac.chop(1);
    if (ip.size() < intZeros)
        ip.prepend(QString(intZeros - ip.size(), '0'));
    if (thousands)
        for (int pos = int(ip.size()) - 3; pos > 0; pos -= 3)
            ip.insert(pos, ',');
    const bool zero = !hasNonZeroDigit(ip) && !hasNonZeroDigit(frac);
    QString out = ip;
    if (!frac.isEmpty())
        out += '.' + frac;
    if (minus == MinusSign::Written && value < 0 && !zero)
        return '-' + prefix + out + suffix;
    return prefix + out + suffix;
}

bool roundsToZero(double value, const QString& sec)
{
    const QString s = formatNumberSection(value, MinusSign::Omitted, sec);
    return !hasNonZeroDigit(s);
}

// A mask of placeholders, thousands comma and decimal point only ("#,##0.00",
// "0.000", "#"), which most columns use: read once, and applied with the same
// rounding as formatNumberSection but without building intermediate strings,
// so that a grid can format a whole column quickly (its filter searches the
// texts shown).
struct PlainMask {
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool thousands = false;
    bool plain = false;  // false: another kind of mask
};

// The room writePlain has: the callers' buffers hold 96 characters.
constexpr int kPlainRoom = 96;

// The most characters writePlain writes for a mask: a minus, the integer
// digits (the mask's zeros, or the 16 of a number under 1e15 rounded up),
// their thousands commas, the point and the decimals. A mask that could
// write more is formatted the long way, which has no fixed room.
int plainWidth(const PlainMask& m)
{
    const int digits = std::max(m.intZeros, 16);
    const int commas = m.thousands ? (digits - 1) / 3 : 0;
    const int decimals = m.decZeros + m.decHashes;
    return 1 + digits + commas + (decimals > 0 ? 1 + decimals : 0);
}

PlainMask readPlainMask(const QString& fmt)
{
    PlainMask m;
    bool seenPoint = false, seenDigit = false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        const bool digitNext = i + 1 < fmt.size() && (fmt[i + 1] == '0' || fmt[i + 1] == '#');
        if (c == '0' || c == '#') {
            seenDigit = true;
            if (seenPoint)
                (c == '0' ? m.decZeros : m.decHashes)++;
            else if (c == '0')
                ++m.intZeros;
        } else if (c == '.' && !seenPoint && (seenDigit || digitNext)) {
            seenPoint = seenDigit = true;
        } else if (c == ',' && !seenPoint && (seenDigit || digitNext)) {
            m.thousands = seenDigit = true;
        } else {
            return m;  // literals, quotes, sections
        }
    }
    m.plain = seenDigit && m.decZeros + m.decHashes <= 20 && plainWidth(m) <= kPlainRoom;
    return m;
}

// A number's decimal digits as a plain mask rounds them: digits[0, n) with
// the decimal point after the first `point` of them (zeros before the first
// significant digit of a number under 1 included).
struct Digits {
    char d[64];
    int n = 0;
    int point = 0;
};

// The 15 significant digits of a > 0 rounded half up, like the number's own
// text: from 18 digits, and from all of them when those end in a tie.
bool significantDigits(double a, Digits& x)
{
    char e[160];
    auto r = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, 17);
    const char* at = static_cast<const char*>(std::memchr(e, 'e', size_t(r.ptr - e)));
    if (r.ec != std::errc() || !at || at - e != 19)
        return false;
    int exp = 0;
    std::from_chars(at + (at[1] == '+' ? 2 : 1), r.ptr, exp);
    char sig[18];
    sig[0] = e[0];
    std::memcpy(sig + 1, e + 2, 17);
    bool up15 = std::memcmp(sig + 15, "500", 3) > 0;
    if (std::memcmp(sig + 15, "500", 3) == 0) {
        char all[160];
        const auto r2 = std::to_chars(all, all + sizeof all, a, std::chars_format::scientific, 120);
        if (r2.ec != std::errc())
            return false;
        up15 = all[16] >= '5';  // the exact 16th digit ("d." and 14 decimals before it)
    }
    if (up15) {
        int i = 14;
        while (i >= 0 && sig[i] == '9')
            sig[i--] = '0';
        if (i < 0) {
            sig[0] = '1';
            ++exp;
        } else {
            ++sig[i];
        }
    }
    x.point = exp + 1;
    x.n = 0;
    if (x.point < 0) {
        for (; x.n < -x.point; ++x.n)
            x.d[x.n] = '0';
        x.point = 0;
    }
    std::memcpy(x.d + x.n, sig, 15);
    x.n += 15;
    return true;
}

// The digits of a decimal text as the server writes numbers ("-12947.52",
// "0.0050", "7"), when they are exactly the digits significantDigits takes
// from the text's value: at most 15 significant digits, in the range that
// formatPlain handles. False for any other text (exponents, NaN, Infinity).
bool decimalTextDigits(const char* p, int len, Digits& x, bool& negative)
{
    negative = len > 0 && p[0] == '-';
    int i = negative ? 1 : 0;
    const int intStart = i;
    while (i < len && p[i] >= '0' && p[i] <= '9')
        ++i;
    const int intEnd = i;
    int fracStart = i, fracEnd = i;
    if (i < len && p[i] == '.') {
        fracStart = ++i;
        while (i < len && p[i] >= '0' && p[i] <= '9')
            ++i;
        fracEnd = i;
    }
    if (i != len || (intEnd == intStart && fracEnd == fracStart))
        return false;
    int a = intStart;
    while (a < intEnd && p[a] == '0')
        ++a;
    while (fracEnd > fracStart && p[fracEnd - 1] == '0')
        --fracEnd;
    const int intDigits = intEnd - a;
    int firstSig = 0;  // leading zeros of the fraction when there is no integer part
    if (intDigits == 0) {
        while (fracStart + firstSig < fracEnd && p[fracStart + firstSig] == '0')
            ++firstSig;
        if (fracStart + firstSig == fracEnd) {  // zero
            x.n = x.point = 0;
            return true;
        }
        if (firstSig >= 6)  // under 1e-6
            return false;
    }
    const int fracDigits = fracEnd - fracStart;
    if (intDigits > 15 || (intDigits > 0 ? intDigits + fracDigits : fracDigits - firstSig) > 15)
        return false;
    std::memcpy(x.d, p + a, size_t(intDigits));
    std::memcpy(x.d + intDigits, p + fracStart, size_t(fracDigits));
    x.n = intDigits + fracDigits;
    x.point = intDigits;
    return true;
}

// Writes digits rounded half up at the mask's decimals, as formatNumberSection
// writes them for the mask (value < 0: negative), into buf: its length.
int writePlain(Digits& x, bool negative, const PlainMask& m, char* buf)
{
    char* digits = x.d;
    int n = x.n;
    const int point = x.point, maxDec = m.decZeros + m.decHashes;
    const int keep = point + maxDec;
    while (n < keep)
        digits[n++] = '0';
    const bool up = n > keep && digits[keep] >= '5';
    n = keep;
    int lead = 0;  // a carry out of the first digit
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            lead = 1;
        else
            ++digits[i];
    }
    // integer part: [lead] digits[0, point); fraction: digits[point, keep)
    char ip[40];
    int len = 0;
    if (lead)
        ip[len++] = '1';
    for (int i = 0; i < point; ++i)
        if (len > 0 || digits[i] != '0')
            ip[len++] = digits[i];
    int fracLen = maxDec;
    while (fracLen > m.decZeros && digits[point + fracLen - 1] == '0')
        --fracLen;
    bool zero = len == 0;
    for (int i = 0; i < fracLen; ++i)
        zero = zero && digits[point + i] == '0';
    const int pad = std::max(m.intZeros - len, 0);
    int o = 0;
    if (negative && !zero)
        buf[o++] = '-';
    const int total = pad + len;
    for (int i = 0; i < total; ++i) {
        if (m.thousands && i > 0 && (total - i) % 3 == 0)
            buf[o++] = ',';
        buf[o++] = i < pad ? '0' : ip[i - pad];
    }
    if (fracLen > 0) {
        buf[o++] = '.';
        for (int i = 0; i < fracLen; ++i)
            buf[o++] = digits[point + i];
    }
    return o;
}

// formatNumberSection(value, MinusSign::Written, mask) for a plain mask; false when the
// value is out of the range handled here.
bool formatPlain(double value, const PlainMask& m, QString& out)
{
    const double a = std::fabs(value);
    if (!(a == 0 || (a >= 1e-6 && a < 1e15)))
        return false;
    Digits x;
    if (a != 0 && !significantDigits(a, x))
        return false;
    char buf[96];
    out = QString::fromLatin1(buf, writePlain(x, value < 0, m, buf));
    return true;
}

// The plain mask of a format, read once per thread for the last format seen.
const PlainMask& plainMask(const QString& fmt)
{
    thread_local QString lastFmt;
    thread_local PlainMask lastMask;
    thread_local bool haveMask = false;
    if (!haveMask || fmt != lastFmt) {
        lastFmt = fmt;
        lastMask = readPlainMask(fmt);
        haveMask = true;
    }
    return lastMask;
}

QString formatNumber(double value, const QString& fmt)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const PlainMask& mask = plainMask(fmt);
    if (QString out; mask.plain && formatPlain(value, mask, out))
        return out;
    const QStringList secs = sections(fmt);
    if (secs.size() >= 3 && !secs[2].isEmpty() && roundsToZero(value, secs[0]))
        return formatNumberSection(0, MinusSign::Omitted, secs[2]);
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatNumberSection(-value, MinusSign::Omitted, secs[1]);
    return formatNumberSection(value, MinusSign::Written, secs[0]);
}

QString two(int v) { return QString::number(v).rightJustified(2, '0'); }

// Date masks: d dd ddd dddd, m mm mmm mmmm (m after an hour: minutes), yy
// yyyy, h hh, n nn, s ss, z zzz, am/pm a/p, t tt, c, quoted literals.
QString formatDateTime(const QString& fmt, const QDate& d, qint64 usOfDay)
{
    const QLocale loc;
    const int msOfDay = int(usOfDay / 1000);
    const int hour = msOfDay / 3600000, minute = msOfDay / 60000 % 60, second = msOfDay / 1000 % 60,
              ms = msOfDay % 1000;
    const QString lower = fmt.toLower();
    const bool twelve = lower.contains("am/pm") || lower.contains("a/p") || lower.contains("ampm");
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    const int shownHour = twelve ? h12 : hour;
    QString out;
    bool lastWasHour = false;
    int i = 0;
    const int n = int(fmt.size());
    while (i < n) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && fmt[i + run].toLower() == lc)
            ++run;
        if (c == '"' || c == '\'') {
            const int end = int(fmt.indexOf(c, i + 1));
            out += fmt.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lower.mid(i, 5) == "am/pm") {
            out += hour < 12 ? fmt.mid(i, 2) : fmt.mid(i + 3, 2);
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == "a/p") {
            out += hour < 12 ? fmt.mid(i, 1) : fmt.mid(i + 2, 1);
            i += 3;
            continue;
        }
        if (lower.mid(i, 4) == "ampm") {
            out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        bool token = true;
        if (lc == 'd') {
            switch (qMin(run, 6)) {
            case 1: out += QString::number(d.day()); break;
            case 2: out += two(d.day()); break;
            case 3: out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
            case 5: out += d.toString(QStringLiteral("dd.MM.yyyy")); break;
            default: out += loc.toString(d, QLocale::LongFormat); break;
            }
        } else if (lc == 'm') {
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(minute) : two(minute);
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += two(d.month());
            else if (run == 3)
                out += loc.monthName(d.month(), QLocale::ShortFormat);
            else
                out += loc.monthName(d.month(), QLocale::LongFormat);
        } else if (lc == 'y') {
            out += run <= 2 ? two(d.year() % 100) : QString::number(d.year()).rightJustified(4, '0');
        } else if (lc == 'h') {
            out += run == 1 ? QString::number(shownHour) : two(shownHour);
        } else if (lc == 'n') {
            out += run == 1 ? QString::number(minute) : two(minute);
        } else if (lc == 's') {
            out += run == 1 ? QString::number(second) : two(second);
        } else if (lc == 'z') {
            out += run >= 3 ? QString::number(ms).rightJustified(3, '0') : QString::number(ms);
        } else if (lc == 't') {
            out += two(hour) + ':' + two(minute);
            if (run >= 2)
                out += ':' + two(second);
        } else if (lc == 'c' && run == 1) {
            out += d.toString(QStringLiteral("dd.MM.yyyy"));
            if (usOfDay != 0)
                out += ' ' + two(hour) + ':' + two(minute) + ':' + two(second);
        } else {
            token = false;
            out += fmt.mid(i, run);
        }
        if (token)
            lastWasHour = lc == 'h';
        i += run;
    }
    return out;
}

}  // namespace

int formatDecimalText(QByteArrayView text, const QString& format, char* out)
{
    const PlainMask& mask = plainMask(format);
    Digits x;
    bool negative = false;
    if (!mask.plain || !decimalTextDigits(text.data(), int(text.size()), x, negative))
        return -1;
    return writePlain(x, negative, mask, out);
}

QString formatValue(FieldType type, const QVariant& value, const QString& format)
{
    QVariant v;
    try {
        v = convertTo(type, value);
    } catch (const std::exception&) {
        return value.toString();
    }
    if (!v.isValid())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Boolean: {
        const QStringList words = format.split(';');
        if (words.size() >= 2)
            return v.toBool() ? words[0] : words[1];
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (format.isEmpty())
            return QString::number(v.toLongLong());
        return formatNumber(double(v.toLongLong()), format);
    case FieldType::Float:
    case FieldType::Numeric:
        if (format.isEmpty()) {
            const double d = v.toDouble();
            if (std::isnan(d) || std::isinf(d))
                return formatNumber(d, QStringLiteral("0"));
            return QString::number(d, 'g', 15);
        }
        return formatNumber(v.toDouble(), format);
    case FieldType::Date:
        return formatDateTime(format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format, v.toDate(), 0);
    case FieldType::DateTime: {
        const Timestamp ts = v.value<Timestamp>();
        const QDate d = ts.date();
        const qint64 usOfDay = ts.microseconds() - Timestamp::fromParts(d, QTime(0, 0)).microseconds();
        QString fmt = format;
        if (fmt.isEmpty())
            fmt = usOfDay == 0 ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("dd.mm.yyyy hh:nn:ss");
        return formatDateTime(fmt, d, usOfDay);
    }
    case FieldType::Bytes:
        return QStringLiteral("(BLOB)");
    }
    return v.toString();
}

}  // namespace vx::data
