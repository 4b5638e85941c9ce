#pragma once
// Reading the answers of the public time services, apart from the network so
// that it can be tested and fuzzed on its own.
#include <optional>

#include <QDateTime>
#include <QString>

namespace vx::anaf {

// The text of the string member `member` of a JSON object answer; nullopt
// when the answer is no JSON object or the member is missing, not a string or
// empty.
std::optional<QString> timeAnswerText(const QString& content, const char* member);

// An ISO 8601 date-time ("2024-10-28T16:05:12.345+02:00"; seconds and zone
// optional, a blank allowed for the T) brought to UTC (a wall-clock value in a
// Qt::UTC container; a text without zone is taken as it stands); nullopt when
// the text is not one.
std::optional<QDateTime> isoToUtc(const QString& text);

}  // namespace vx::anaf
