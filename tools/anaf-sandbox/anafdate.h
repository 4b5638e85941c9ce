#pragma once

// ANAF writes its answer times as Bucharest wall-clock time, twelve digits: YYYYMMDDhhmm.

#include <chrono>
#include <string>

namespace vx::sandbox {

// Offset of Europe/Bucharest from UTC at the instant t: two hours, three while EU summer time is in force
// (from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October).
std::chrono::minutes bucharestOffset(std::chrono::system_clock::time_point t);

// "YYYYMMDDhhmm" of the Bucharest wall clock at t.
std::string anafDate(std::chrono::system_clock::time_point t);

}  // namespace vx::sandbox
