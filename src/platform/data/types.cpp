/*
 * Timestamp is a count of microseconds since 1970-01-01 00:00 on the wall clock, with no time
 * zone. Text is parsed at fixed positions into that count. Date and time are recovered with floor
 * division, so values before 1970 come out right. QVariant converters to QDateTime, QString and
 * QDate are registered when the program starts.
 */
#include "platform/data/types.h"

#include "platform/data/convert_p.h"

namespace vx::data {
namespace {

constexpr qint64 kUsPerDay = 86400LL * 1000000LL;
const QDate kEpoch(1970, 1, 1);

// Rounds toward minus infinity: floorDiv(-1, kUsPerDay) is 0 - 1 = -1, so one microsecond before
// the epoch falls on the day before.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// YYYY-MM-DD[( |T)HH:MM[:SS[.f{1,6}]]][zone]; a zone (Z, +02, -05:30) is
// dropped: the wall-clock part is what the program works with.
template <class Ch>
Timestamp parseImpl(const Ch* s, int n)
{
    // The number held by count digits at pos, or -1 if they run past n or any is not a digit.
    auto dig = [&](int pos, int count) {
        if (pos + count > n)
            return -1;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const auto c = s[pos + i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + int(c - '0');
        }
        return v;
    };
    // The year is at 0-3, the month at 5-6 and the day at 8-9. Once dig(8, 2) succeeds, n is at
    // least 10, so s[4] and s[7] are within the text.
    const int y = dig(0, 4), mo = dig(5, 2), d = dig(8, 2);
    if (y < 0 || mo < 0 || d < 0 || s[4] != '-' || s[7] != '-')
        return {};
    // QDate rejects impossible dates such as month 13 or day 30 of February.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    int pos = 10;
    int h = 0, mi = 0, sec = 0, frac = 0;
    // Only a space or "T" may follow the date, and then HH:MM must follow. A successful dig(pos +
    // 4, 2) keeps s[pos + 3] in range.
    if (pos < n) {
        if (s[pos] != ' ' && s[pos] != 'T')
            return {};
        h = dig(pos + 1, 2);
        mi = dig(pos + 4, 2);
        if (h < 0 || mi < 0 || s[pos + 3] != ':')
            return {};
        pos += 6;
        if (pos < n && s[pos] == ':') {
            sec = dig(pos + 1, 2);
            if (sec < 0)
                return {};
            pos += 3;
            if (pos < n && s[pos] == '.') {
                ++pos;
                int count = 0;
                // Digits beyond the sixth are consumed but dropped, which truncates rather than
                // rounds.
                while (pos < n && s[pos] >= '0' && s[pos] <= '9') {
                    if (count < 6) {
                        frac = frac * 10 + int(s[pos] - '0');
                        ++count;
                    }
                    ++pos;
                }
                if (count == 0)
                    return {};
                // Pads to microseconds: ".5" gives 500000.
                for (; count < 6; ++count)
                    frac *= 10;
            }
        }
        if (pos < n) {
            if (s[pos] == 'Z') {
                // "Z" must be the last character.
                if (pos + 1 != n)
                    return {};
            } else if (s[pos] == '+' || s[pos] == '-') {
                if (pos + 1 == n)
                    return {};
                // The offset may hold only digits and colons; its value is never applied.
                for (int i = pos + 1; i < n; ++i)
                    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ':'))
                        return {};
            } else {
                return {};
            }
        }
        // Hours, minutes and seconds are range-checked only when a time was given; a second of 60
        // is rejected.
        if (h > 23 || mi > 59 || sec > 59)
            return {};
    }
    // For a time of 12:34:56.5 the part within the day is ((12*60+34)*60+56)*1000000 + 500000 =
    // 45296500000.
    const qint64 us = kEpoch.daysTo(date) * kUsPerDay + ((qint64(h) * 60 + mi) * 60 + sec) * 1000000LL + frac;
    return Timestamp::fromMicroseconds(us);
}

}  // namespace

namespace detail {
Timestamp parseTimestamp(const QChar* s, int n)
{
    // A QChar is one UTF-16 unit, so the same template reads it as char16_t.
    return parseImpl(reinterpret_cast<const char16_t*>(s), n);
}
Timestamp parseTimestamp(const char* s, int n)
{
    return parseImpl(s, n);
}
}  // namespace detail

Timestamp Timestamp::fromDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    return fromParts(dt.date(), dt.time());
}

Timestamp Timestamp::fromParts(const QDate& d, const QTime& t, int microsecondsOfMillisecond)
{
    // Milliseconds from t are scaled to microseconds, and microsecondsOfMillisecond (0 to 999) is
    // added to them.
    if (!d.isValid() || !t.isValid() || microsecondsOfMillisecond < 0 || microsecondsOfMillisecond > 999)
        return {};
    Timestamp ts;
    ts.us_ = kEpoch.daysTo(d) * kUsPerDay + qint64(t.msecsSinceStartOfDay()) * 1000 + microsecondsOfMillisecond;
    ts.valid_ = true;
    return ts;
}

Timestamp Timestamp::fromMicroseconds(qint64 usSinceEpoch)
{
    Timestamp ts;
    ts.us_ = usSinceEpoch;
    ts.valid_ = true;
    return ts;
}

Timestamp Timestamp::parse(const QString& text)
{
    // Surrounding whitespace is allowed.
    const QString s = text.trimmed();
    return detail::parseTimestamp(s.constData(), int(s.size()));
}

QDate Timestamp::date() const
{
    if (!valid_)
        return {};
    return kEpoch.addDays(floorDiv(us_, kUsPerDay));
}

QDateTime Timestamp::toDateTime() const
{
    if (!valid_)
        return {};
    // Lies in 0 to kUsPerDay - 1 even before the epoch. Dividing by 1000 drops the microseconds.
    const qint64 inDay = us_ - floorDiv(us_, kUsPerDay) * kUsPerDay;
    return QDateTime(date(), QTime::fromMSecsSinceStartOfDay(int(inDay / 1000)), Qt::UTC);
}

QString Timestamp::toString() const
{
    if (!valid_)
        return {};
    // The same split of the day, but all six fraction digits are printed.
    const qint64 inDay = us_ - floorDiv(us_, kUsPerDay) * kUsPerDay;
    const qint64 secs = inDay / 1000000;
    const QDate d = date();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%06d", d.year(), d.month(), d.day(), int(secs / 3600),
                             int(secs / 60 % 60), int(secs % 60), int(inDay % 1000000));
}

namespace {
// QVariant::toDateTime() and toString() also work on a held Timestamp.
const bool kConvertersRegistered = [] {
    // Runs during static initialisation of this file, before main.
    QMetaType::registerConverter<Timestamp, QDateTime>(&Timestamp::toDateTime);
    QMetaType::registerConverter<Timestamp, QString>(&Timestamp::toString);
    QMetaType::registerConverter<Timestamp, QDate>(&Timestamp::date);
    return true;
}();
}  // namespace

QDateTime naiveNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Copies the local date and time fields into a UTC container without converting them.
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

}  // namespace vx::data
