#include "anaf-sandbox/anafdate.h"

#include <gtest/gtest.h>

#include "anaf-sandbox/testca.h"

namespace vx::sandbox {
namespace {

struct DateCase {
    const char* utc;
    const char* bucharest;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.utc; }

class AnafDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(AnafDateTest, WritesBucharestWallClock) { EXPECT_EQ(anafDate(parseUtc(GetParam().utc)), GetParam().bucharest); }

INSTANTIATE_TEST_SUITE_P(
    Instants, AnafDateTest,
    ::testing::Values(DateCase{"2024-01-15T22:30:59", "202401160030"},  // winter, +2, crosses midnight
                      DateCase{"2024-07-01T10:00:00", "202407011300"},  // summer, +3
                      DateCase{"2024-03-31T00:59:59", "202403310259"},  // last minute of winter time
                      DateCase{"2024-03-31T01:00:00", "202403310400"},  // summer time begins
                      DateCase{"2024-10-27T00:59:00", "202410270359"},  // last minute of summer time
                      DateCase{"2024-10-27T01:00:00", "202410270300"},  // the repeated hour
                      DateCase{"2023-12-31T22:00:00", "202401010000"},  // new year in Bucharest first
                      DateCase{"2024-02-29T12:00:00", "202402291400"}));

}  // namespace
}  // namespace vx::sandbox
