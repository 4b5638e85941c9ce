/*
 * Gives each test databases from vx::test::freshDatabases, named by suite and test, held in dbs
 * until TearDown releases them.
 */
#pragma once
// A fresh copy of both databases per test.
#include "pg_env.h"

#include <gtest/gtest.h>
#include <optional>

class DbTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dbs.emplace(vx::test::freshDatabases(std::string(info->test_suite_name()) + "_" + info->name()));
    }
    void TearDown() override { dbs.reset(); }

    std::optional<vx::test::Databases> dbs;
};
