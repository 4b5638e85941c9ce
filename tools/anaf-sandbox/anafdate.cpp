/*
 * Converts instants to the Bucharest wall clock by adding a two- or three-hour offset and formats
 * them as digit strings or timestamps. bucharestOffset compares the instant with 01:00 UTC on the
 * last Sundays of March and October of its UTC year. The local formats add that offset to a UTC
 * instant, truncated to minutes or seconds, and hand it to calendar, which splits it into fields
 * for snprintf. utcTimestamp skips the offset and keeps milliseconds.
 */
#include "anaf-sandbox/anafdate.h"

#include <cstdio>

namespace vx::sandbox {

using namespace std::chrono;

namespace {

sys_seconds lastSundayAt0100Utc(year y, month m)
{
    // year_month_weekday_last picks the month's last Sunday, whichever day of the month that is.
    sys_days day{year_month_weekday_last{y, m, weekday_last{Sunday}}};
    return day + hours(1);
}

// The fields of t (year, month, day, hours, minutes, seconds, milliseconds) written by `format`, which takes them
// in that order and may leave out the last ones.
std::string calendar(sys_time<milliseconds> t, const char* format)
{
    // Flooring to days splits t into a calendar date and the time elapsed since midnight; hh_mm_ss
    // then breaks that remainder into hours, minutes, seconds and milliseconds.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[48];
    // All seven fields are always passed; a format with fewer conversions ignores the trailing
    // ones.
    std::snprintf(buf, sizeof buf, format, static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<long>(hms.hours().count()),
                  static_cast<long>(hms.minutes().count()), static_cast<long>(hms.seconds().count()),
                  static_cast<long>(hms.subseconds().count()));
    return buf;
}

}  // namespace

minutes bucharestOffset(system_clock::time_point t)
{
    year y = year_month_day{floor<days>(t)}.year();
    sys_seconds s = floor<seconds>(t);
    // The end is exclusive: 00:59 UTC on the last Sunday of March gives two hours, 01:00 gives
    // three.
    bool summer = s >= lastSundayAt0100Utc(y, March) && s < lastSundayAt0100Utc(y, October);
    return summer ? hours(3) : hours(2);
}

std::string anafDate(system_clock::time_point t)
{
    // The offset is added before the date is formatted, so 22:30 UTC in winter becomes 00:30 of
    // the next day.
    return calendar(floor<minutes>(t) + bucharestOffset(t), "%04d%02u%02u%02ld%02ld");
}

std::string anafDateTime(system_clock::time_point t)
{
    return calendar(floor<seconds>(t) + bucharestOffset(t), "%04d%02u%02u%02ld%02ld%02ld");
}

std::string anafTimestamp(system_clock::time_point t)
{
    // The ANAF date-time string is sliced by position, with day at 6, month at 4, year at 0 and
    // the time from 8, so both formats always agree.
    const std::string d = anafDateTime(t);  // YYYYMMDDhhmmss
    return d.substr(6, 2) + "-" + d.substr(4, 2) + "-" + d.substr(0, 4) + " " + d.substr(8, 2) + ":" + d.substr(10, 2) +
           ":" + d.substr(12, 2);
}

std::string utcTimestamp(system_clock::time_point t)
{
    return calendar(floor<milliseconds>(t), "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld+00:00");
}

}  // namespace vx::sandbox
