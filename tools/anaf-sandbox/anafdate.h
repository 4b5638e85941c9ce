#pragma once

// ANAF writes its times as Bucharest wall-clock time: twelve digits (YYYYMMDDhhmm) in answers, fourteen
// (YYYYMMDDhhmmss) in the message list, "DD-MM-YYYY hh:mm:ss" in e-Factura's refusals of a request; its 404
// answers carry UTC with milliseconds.

#include <chrono>
#include <string>

namespace vx::sandbox {

// Offset of Europe/Bucharest from UTC at the instant t: two hours, three while EU summer time is in force
// (from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October).
std::chrono::minutes bucharestOffset(std::chrono::system_clock::time_point t);

// "YYYYMMDDhhmm" of the Bucharest wall clock at t.
std::string anafDate(std::chrono::system_clock::time_point t);

// "YYYYMMDDhhmmss" of the Bucharest wall clock at t, as the message list writes its times.
std::string anafDateTime(std::chrono::system_clock::time_point t);

// "DD-MM-YYYY hh:mm:ss" of the Bucharest wall clock at t.
std::string anafTimestamp(std::chrono::system_clock::time_point t);

// "YYYY-MM-DDThh:mm:ss.mmm+00:00": UTC at t, as the 404 answers write it.
std::string utcTimestamp(std::chrono::system_clock::time_point t);

}  // namespace vx::sandbox
