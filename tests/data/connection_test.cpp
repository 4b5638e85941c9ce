#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// Ends the server session of a connection and waits until it is gone.
void terminate(Connection& victim)
{
    const QString pid = QString(victim.exec("select pg_backend_pid()").rawAt(0, 0));
    auto other = vxtest::scratchConnection("conOther");
    other->exec("select pg_terminate_backend(" + pid + ", 10000)");
}

struct DroppedCase {
    const char* name;
    std::function<QString(Connection&)> request;  // gives the session that served it
};

TEST_F(ConnectionTest, AConnectionTheServerDroppedIsOpenedAgainBeforeTheNextRequest)
{
    for (const char* sql : {"drop table if exists jurnal", "create table jurnal (n int)"})
        vxtest::runSql(sql);
    const DroppedCase cases[] = {
        {"read", [](Connection& c) { return QString(c.exec("select pg_backend_pid()", {}, Access::Read).rawAt(0, 0)); }},
        {"write",
         [](Connection& c) {
             c.exec("insert into jurnal values (1)");
             return QString(c.exec("select pg_backend_pid()").rawAt(0, 0));
         }},
        {"dataset",
         [](Connection& c) {
             Dataset ds("dsPid");
             ds.setConnection(&c);
             ds.setSql("select pg_backend_pid()::text as pid");
             ds.open();
             return ds.fieldByName("pid").asString();
         }},
        {"ensureAlive",
         [](Connection& c) {
             c.ensureAlive();
             EXPECT_TRUE(c.isConnected());
             return QString(c.exec("select pg_backend_pid()").rawAt(0, 0));
         }},
    };
    for (const DroppedCase& k : cases) {
        SCOPED_TRACE(k.name);
        int connects = 0;
        con->beforeConnect = [&](Connection&) { ++connects; };
        const QString before = QString(con->exec("select pg_backend_pid()").rawAt(0, 0));
        connects = 0;
        terminate(*con);
        QString after;
        EXPECT_NO_THROW(after = k.request(*con));
        EXPECT_NE(after, before);
        EXPECT_EQ(connects, 1);
    }
    EXPECT_EQ(QString(con->exec("select count(*) from jurnal").rawAt(0, 0)), "1");
}

struct LostCase {
    const char* name;
    Access access;
    bool succeeds;     // on the second run
    const char* runs;  // times the statement reached the server
};

TEST_F(ConnectionTest, ALostReadRunsOnceMoreAndALostWriteIsNeverRepeated)
{
    // The statement ends its own session the first time it runs.
    const LostCase cases[] = {{"read", Access::Read, true, "2"}, {"write", Access::Write, false, "1"}};
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sql : {"drop sequence if exists rulari", "create sequence rulari"})
            vxtest::runSql(sql);
        const QString sql = "select nextval('rulari') as n, case when currval('rulari') = 1 then "
                            "pg_terminate_backend(pg_backend_pid()) else true end as ok";
        try {
            const Result r = con->exec(sql, {}, c.access);
            EXPECT_TRUE(c.succeeds);
            EXPECT_EQ(QString(r.rawAt(0, 0)), "2");
        } catch (const ConnectionLost& e) {
            EXPECT_FALSE(c.succeeds) << e.what();
            EXPECT_TRUE(e.message().startsWith("Connection to the database lost while writing; the change may or may "
                                               "not have been saved: "))
                << e.what();
        }
        EXPECT_EQ(QString(con->exec("select last_value from rulari").rawAt(0, 0)), c.runs);
    }
}

struct EnvironmentCase {
    const char* variable;
    const char* value;
    const char* setting;  // shown by the server: must keep its default
};

TEST_F(ConnectionTest, LibpqsEnvironmentNeverSteersTheConnection)
{
    // Each variable, if libpq took it, would send the connection elsewhere,
    // make it fail, or change the session.
    const EnvironmentCase cases[] = {
        {"PGHOSTADDR", "127.0.0.2", nullptr},
        {"PGSERVICE", "niciun_serviciu", nullptr},
        {"PGOPTIONS", "-c search_path=altundeva", "search_path"},
        {"PGTZ", "Pacific/Kiritimati", "TimeZone"},
    };
    std::map<QString, QString> defaults;
    for (const EnvironmentCase& c : cases)
        if (c.setting)
            defaults[c.setting] = QString(con->exec(QString("show ") + c.setting).rawAt(0, 0));
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.variable);
        qputenv(c.variable, c.value);
        auto fresh = vxtest::scratchConnection("conFresh");
        fresh->setConnectTimeout(5);
        EXPECT_NO_THROW(fresh->connect());
        if (c.setting && fresh->isConnected())
            EXPECT_EQ(QString(fresh->exec(QString("show ") + c.setting).rawAt(0, 0)), defaults[c.setting]);
        qunsetenv(c.variable);
    }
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
