#include <gtest/gtest.h>

#include "pg_fixture.h"
#include "platform/core/error.h"
#include "platform/data/dataset.h"

using namespace vx::data;
using vxtest::PgTest;

namespace {

class ConnectionTest : public PgTest {};

TEST_F(ConnectionTest, ConnectsOnDemandAndRunsBeforeConnectEachTime)
{
    int connects = 0;
    con->beforeConnect = [&](Connection& c) {
        ++connects;
        c.setApplicationName(QString("Vorbalix%1").arg(connects));
    };
    EXPECT_FALSE(con->isConnected());
    Result r = con->exec("select current_setting('application_name')");
    EXPECT_TRUE(con->isConnected());
    EXPECT_EQ(QString(r.rawAt(0, 0)), "Vorbalix1");
    con->exec("select 1");
    EXPECT_EQ(connects, 1);
    con->disconnect();
    r = con->exec("select current_setting('application_name')");
    EXPECT_EQ(QString(r.rawAt(0, 0)), "Vorbalix2");
}

TEST_F(ConnectionTest, DropsALostConnectionAndReconnectsOnTheNextRequest)
{
    int connects = 0;
    con->beforeConnect = [&](Connection&) { ++connects; };
    const QString pid = QString(con->exec("select pg_backend_pid()").rawAt(0, 0));
    auto other = vxtest::scratchConnection("conOther");
    other->exec("select pg_terminate_backend(" + pid + ")");

    // The request that meets the dead connection fails; it is not retried.
    EXPECT_THROW(con->exec("select 1"), vx::Error);
    EXPECT_FALSE(con->isConnected());
    const Result r = con->exec("select pg_backend_pid()");
    EXPECT_NE(QString(r.rawAt(0, 0)), pid);
    EXPECT_EQ(connects, 2);
}

TEST_F(ConnectionTest, ReportsTheServersMessageWithoutThePassword)
{
    try {
        con->exec("select * from no_such_table");
        FAIL();
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().startsWith("ERROR:  relation \"no_such_table\" does not exist")) << e.what();
        EXPECT_EQ(e.message(), e.message().trimmed());
    }
    EXPECT_TRUE(con->isConnected());  // a failed statement keeps the connection

    Connection bad("conBad");
    bad.setServer(vxtest::pgServer().host);
    bad.setPort(vxtest::pgServer().port);
    bad.setDatabase("no_such_db");
    bad.setUsername("quv");
    bad.setPassword("Secret#Pw123");
    bad.setSslMode("disable");
    try {
        bad.exec("select 1");
        FAIL();
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("no_such_db")) << e.what();
        EXPECT_FALSE(e.message().contains("Secret#Pw123"));
    }
    EXPECT_FALSE(bad.isConnected());
}

TEST_F(ConnectionTest, BindsParametersAsValuesNeverAsSqlText)
{
    vxtest::runSql("create table if not exists inj (id int primary key, txt text)");
    vxtest::runSql("truncate inj");
    Statement ins("ins");
    ins.setConnection(con.get());
    ins.setSql("insert into inj (id, txt) values (:ID, :Txt)");
    const QString evil = "x'); drop table inj; --";
    ins.paramByName("id").setInteger(1);
    ins.paramByName("TXT").setString(evil);
    EXPECT_EQ(ins.execute(), 1);

    Statement upd("upd");
    upd.setConnection(con.get());
    upd.setSql("update inj set txt = txt where txt = :p or txt = ':p -- not a parameter'");
    upd.paramByName("P").setString(evil);
    EXPECT_EQ(upd.execute(), 1);
    EXPECT_EQ(QString::fromUtf8(con->exec("select txt from inj").rawAt(0, 0)), evil);
}

TEST_F(ConnectionTest, StoredFuncPutsColumnZeroOfRowZeroIntoItsOutput)
{
    StoredFunc f("o_gen_xml");
    f.setConnection(con.get());
    f.setSql("select case when :pX = 'null' then null else 'echo:' || :px end as result "
             "from generate_series(1, case when :pX = 'none' then 0 else 2 end)",
             "result");
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"abc", "echo:abc"}, {"null", ""}, {"none", ""}, {"ăîșț", "echo:ăîșț"}};
    for (const auto& c : cases) {
        f.paramByName("px").setString(QString::fromUtf8(c.in));
        f.execute();
        EXPECT_EQ(f.outValue(), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(f.paramByName("RESULT").asString(), QString::fromUtf8(c.out));
    }
    EXPECT_THROW(f.paramByName("nope"), vx::Error);
}

}  // namespace
