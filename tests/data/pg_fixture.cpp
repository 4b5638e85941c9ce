/*
 * Sets up, once per run, a scratch PostgreSQL database on the server named by vx::test::PgEnv, and
 * hands out connections to it. PgEnvironment::SetUp fills the shared g_server that pgServer,
 * scratchConnection, runSql and PgTest::SetUp read, so the environment from makePgEnvironment must
 * be registered before tests run. A failure is recorded in g_server.problem rather than thrown,
 * and each PgTest then fails with that reason.
 */
#include "pg_fixture.h"

#include <unistd.h>

#include "pg_env.h"
#include "platform/core/error.h"

namespace vxtest {
namespace {

PgServer g_server;

// Every connection gets the same user, application name and disabled SSL, and differs only in its
// database.
std::unique_ptr<vx::data::Connection> connectionTo(const QString& db)
{
    auto c = std::make_unique<vx::data::Connection>("conTest");
    c->setServer(g_server.host);
    c->setPort(g_server.port);
    c->setDatabase(db);
    c->setUsername("quv");
    c->setApplicationName("vx_data_tests");
    c->setSslMode("disable");
    return c;
}

class PgEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        try {
            const vx::test::PgEnv& env = vx::test::PgEnv::get();
            g_server.host = QString::fromStdString(env.host);
            g_server.port = env.port;
        } catch (const std::exception& e) {
            g_server.problem = QString::fromUtf8(e.what());
            // Without a server address there is nothing to create, so available stays false.
            return;
        }
        // The process id keeps concurrent runs apart, and the prior drop clears a leftover
        // database with the same name.
        g_server.database = QString("vx_data_test_%1").arg(getpid());
        try {
            auto admin = connectionTo("postgres");
            admin->exec("drop database if exists " + g_server.database);
            admin->exec("create database " + g_server.database + " encoding 'UTF8' template template0");
            g_server.available = true;
        } catch (const vx::Error& e) {
            g_server.problem = e.message();
        }
    }

    void TearDown() override
    {
        if (g_server.available) {
            try {
                auto admin = connectionTo("postgres");
                // With force, the drop succeeds even if a test left a connection open; a failed
                // drop is swallowed and does not fail the run.
                admin->exec("drop database if exists " + g_server.database + " with (force)");
            } catch (const vx::Error&) {
            }
        }
    }
};

}  // namespace

const PgServer& pgServer() { return g_server; }

std::unique_ptr<vx::data::Connection> scratchConnection(const QString& name)
{
    auto c = connectionTo(g_server.database);
    c->setObjectName(name);
    return c;
}

void runSql(const QString& sql)
{
    auto c = scratchConnection("conSetup");
    c->exec(sql);
}

void PgTest::SetUp()
{
    // GTEST_FAIL returns from SetUp, so con stays null and the test body does not run.
    if (!g_server.available)
        GTEST_FAIL() << "no PostgreSQL server: " << g_server.problem.toStdString();
    con = scratchConnection();
}

::testing::Environment* makePgEnvironment() { return new PgEnvironment; }

}  // namespace vxtest
