#pragma once
// Value types of the data layer.
//
// Field values travel as QVariant; a null value is an invalid QVariant.
//   String, Memo -> QString      Integer -> int        LargeInt -> qint64
//   Float, Numeric -> double      Boolean -> bool       Date -> QDate
//   DateTime -> vx::data::Timestamp (microsecond precision; QVariant's
//               toDateTime(), toDate() and toString() convert it)   Bytes -> QByteArray
//
// Date-times of the databases are wall-clock values without a time zone; they
// are never converted. A QDateTime that stands for one uses Qt::UTC as a
// neutral container (no daylight-saving gaps), so its fields read as stored.
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace vx::data {

enum class FieldType { String, Memo, Integer, LargeInt, Float, Numeric, Boolean, Date, DateTime, Bytes };

// A type whose values are numbers: Integer, LargeInt, Float, Numeric.
inline bool isNumber(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Numeric;
}

// A wall-clock date-time with microseconds, as PostgreSQL keeps it. QDateTime
// keeps only milliseconds; a row found again by equality on a timestamp needs
// all six digits, so the data layer carries this type end to end.
class Timestamp {
public:
    Timestamp() = default;
    static Timestamp fromDateTime(const QDateTime& dt);  // milliseconds kept, time zone ignored
    static Timestamp fromParts(const QDate& d, const QTime& t, int microsecondsOfMillisecond = 0);
    static Timestamp fromMicroseconds(qint64 usSinceEpoch);
    // "YYYY-MM-DD HH:MM:SS[.ffffff]" as PostgreSQL writes a timestamp; invalid on anything else.
    static Timestamp parse(const QString& text);

    bool isValid() const { return valid_; }
    qint64 microseconds() const { return us_; }  // since 1970-01-01 00:00, wall clock
    QDateTime toDateTime() const;                // Qt::UTC container, milliseconds
    QDate date() const;
    QString toString() const;                    // "YYYY-MM-DD HH:MM:SS.ffffff"

    friend bool operator==(const Timestamp& a, const Timestamp& b)
    {
        return a.valid_ == b.valid_ && a.us_ == b.us_;
    }
    friend bool operator<(const Timestamp& a, const Timestamp& b) { return a.us_ < b.us_; }

private:
    qint64 us_ = 0;
    bool valid_ = false;
};

// The current wall-clock date-time of this machine as a naive value.
QDateTime naiveNow();

}  // namespace vx::data

Q_DECLARE_METATYPE(vx::data::Timestamp)
