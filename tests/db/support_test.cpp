// The test databases themselves: copies are independent and go away.
#include "db_fixture.h"

#include "platform/core/settings.h"

#include <gtest/gtest.h>

namespace {

using vx::test::sql;
using vx::test::sqlValue;

TEST(TestDatabases, CopiesAreIndependentAndDroppedAtTheEnd)
{
    std::string company;
    {
        auto a = vx::test::freshDatabases("support a");
        auto b = vx::test::freshDatabases("support b");
        EXPECT_NE(a.company(), b.company());
        sql(a.company(), "delete from doc_poz");
        EXPECT_EQ(sqlValue(a.company(), "select count(*) from doc_poz"), "0");
        // b still has rows after a's were deleted, so the two copies do not share data.
        EXPECT_NE(sqlValue(b.company(), "select count(*) from doc_poz"), "0");
        // Each copy's company database records the name of its own general database in
        // conexiune_quv_gen.
        EXPECT_EQ(sqlValue(b.company(), "select dbname from conexiune_quv_gen"), b.general());
        company = a.company();
    }
    // A count of zero from the postgres maintenance database shows that destroying a dropped its
    // company database.
    EXPECT_EQ(sqlValue("postgres", "select count(*) from pg_database where datname = '" + company + "'"), "0");
}

TEST(TestDatabases, SettingsPointTheProgramAtTheCluster)
{
    // writeSettings returns the path of the settings file it wrote, with x_quv_gen as the general
    // database name.
    const auto path = vx::test::writeSettings("x_quv_gen");
    EXPECT_EQ(vx::Settings::filePath().toStdString(), path);
    EXPECT_EQ(vx::Settings::generalPort(), vx::test::PgEnv::get().port);
    EXPECT_EQ(vx::Settings::generalHost(), "127.0.0.1");
    EXPECT_EQ(vx::Settings::value("database/generalDatabase"), "x_quv_gen");
    EXPECT_EQ(vx::Settings::dbPassword(), "quv");
}

}  // namespace
