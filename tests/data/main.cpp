/*
 * Starts Google Test, registers the PostgreSQL environment built by the test fixture, and then
 * runs all registered tests.
 */
#include <gtest/gtest.h>

#include "pg_fixture.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(vxtest::makePgEnvironment());
    return RUN_ALL_TESTS();
}
