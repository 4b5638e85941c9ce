/*
 * Runs the database connection against a live server and checks how it behaves. It connects only
 * on demand, through a beforeConnect hook, and reconnects once after the server drops a session. A
 * lost statement runs again only when it is a read, and libpq's environment variables have no
 * effect. The tests also cover server error messages, parameter binding, StoredFunc output,
 * answers read whole or not at all, the per-statement time limit, and TCP keepalive settings. Each
 * test works through the fixture's con, and a separate scratch connection acts from outside when
 * con's own server process must be ended or inspected.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <functional>
#include <map>

#include "pg_env.h"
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
    // The hook runs before every connect, and the counter gives each session a distinct
    // application name, so the test can tell which connect served a query.
    con->beforeConnect = [&](Connection& c) {
        ++connects;
        c.setApplicationName(QString("Vorbalix%1").arg(connects));
    };
    // Creating the connection does not connect; the first exec does.
    EXPECT_FALSE(con->isConnected());
    Result r = con->exec("select current_setting('application_name')");
    EXPECT_TRUE(con->isConnected());
    EXPECT_EQ(QString(r.rawAt(0, 0)), "Vorbalix1");
    con->exec("select 1");
    // The second statement reuses the open session, so the hook has still run only once.
    EXPECT_EQ(connects, 1);
    con->disconnect();
    // After an explicit disconnect, the next exec connects again and the hook runs a second time.
    r = con->exec("select current_setting('application_name')");
    EXPECT_EQ(QString(r.rawAt(0, 0)), "Vorbalix2");
}

// Ends the server session of a connection and waits until it is gone.
void terminate(Connection& victim)
{
    // Reads con's server process id; this also makes con connect if it was not connected yet.
    const QString pid = QString(victim.exec("select pg_backend_pid()").rawAt(0, 0));
    auto other = vxtest::scratchConnection("conOther");
    // With a timeout of 10000 ms, pg_terminate_backend waits for the process to exit, so con's
    // next request meets a session that is already dead.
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
        // Reading the pid first ensures con is connected. The counter is then reset, so only the
        // reconnect caused by the request is counted.
        const QString before = QString(con->exec("select pg_backend_pid()").rawAt(0, 0));
        connects = 0;
        terminate(*con);
        QString after;
        // The request must succeed on a new server process after exactly one reconnect.
        EXPECT_NO_THROW(after = k.request(*con));
        EXPECT_NE(after, before);
        EXPECT_EQ(connects, 1);
    }
    // The write case inserted once, so a count of 1 shows the insert was not repeated after the
    // reconnect.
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
        // The statement ends its own session only when currval is 1, on its first run. A second
        // run goes through and returns 2, and the sequence counts how many times the statement
        // reached the server.
        const QString sql = "select nextval('rulari') as n, case when currval('rulari') = 1 then "
                            "pg_terminate_backend(pg_backend_pid()) else true end as ok";
        try {
            const Result r = con->exec(sql, {}, c.access);
            EXPECT_TRUE(c.succeeds);
            EXPECT_EQ(QString(r.rawAt(0, 0)), "2");
        } catch (const ConnectionLost& e) {
            EXPECT_FALSE(c.succeeds) << e.what();
            EXPECT_TRUE(e.message().startsWith("Legatura cu baza de date s-a pierdut in timpul scrierii; nu se stie "
                                               "daca modificarea a fost salvata: "))
                << e.what();
        }
        // A retried read leaves last_value at 2. A lost write is not repeated, so it stays at 1,
        // and the caller is told the outcome is unknown.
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
    // The server's defaults are read through con before any variable is set, to compare against
    // later.
    std::map<QString, QString> defaults;
    for (const EnvironmentCase& c : cases)
        if (c.setting)
            defaults[c.setting] = QString(con->exec(QString("show ") + c.setting).rawAt(0, 0));
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.variable);
        qputenv(c.variable, c.value);
        // A new connection is made while each variable is set. Its 5 s connect timeout makes a
        // connection sent elsewhere fail quickly instead of hanging.
        auto fresh = vxtest::scratchConnection("conFresh");
        fresh->setConnectTimeout(5);
        EXPECT_NO_THROW(fresh->connect());
        if (c.setting && fresh->isConnected())
            EXPECT_EQ(QString(fresh->exec(QString("show ") + c.setting).rawAt(0, 0)), defaults[c.setting]);
        // Unsetting here keeps the variable from reaching later cases and tests.
        qunsetenv(c.variable);
    }
}

TEST_F(ConnectionTest, ReportsTheServersMessageWithoutThePassword)
{
    try {
        con->exec("select * from no_such_table");
        FAIL();
    } catch (const vx::Error& e) {
        // The message starts with the server's own text. Comparing it with its trimmed form shows
        // no trailing newline or spaces were kept.
        EXPECT_TRUE(e.message().startsWith("ERROR:  relation \"no_such_table\" does not exist")) << e.what();
        EXPECT_EQ(e.message(), e.message().trimmed());
    }
    EXPECT_TRUE(con->isConnected());  // a failed statement keeps the connection

    // A connection to a database that does not exist: the error must name the database but not
    // contain the password.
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
    // Parameter names match without regard to case: :ID is set through "id" and :Txt through
    // "TXT".
    ins.setSql("insert into inj (id, txt) values (:ID, :Txt)");
    const QString evil = "x'); drop table inj; --";
    ins.paramByName("id").setInteger(1);
    ins.paramByName("TXT").setString(evil);
    EXPECT_EQ(ins.execute(), 1);

    Statement upd("upd");
    upd.setConnection(con.get());
    // The quoted ':p -- not a parameter' is literal text, so only the bare :p is bound. The update
    // matches one row because the stored text equals the bound value exactly.
    upd.setSql("update inj set txt = txt where txt = :p or txt = ':p -- not a parameter'");
    upd.paramByName("P").setString(evil);
    EXPECT_EQ(upd.execute(), 1);
    // The text reads back unchanged, which shows the table still exists and the value was stored
    // as data.
    EXPECT_EQ(QString::fromUtf8(con->exec("select txt from inj").rawAt(0, 0)), evil);
}

TEST_F(ConnectionTest, StoredFuncPutsColumnZeroOfRowZeroIntoItsOutput)
{
    StoredFunc f("o_gen_xml");
    f.setConnection(con.get());
    // The second argument names "result" as the output column. The query gives two rows, or none
    // when the input is "none". Only row 0, column 0 is taken, and both a NULL result and no rows
    // give empty text. :pX and :px are the same parameter.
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
        // The output can also be read as a parameter named after the column, again without regard
        // to case.
        EXPECT_EQ(f.paramByName("RESULT").asString(), QString::fromUtf8(c.out));
    }
    // Asking for a parameter the SQL does not have throws instead of returning an empty one.
    EXPECT_THROW(f.paramByName("nope"), vx::Error);
}

// Answers are read row by row into the result: every row and cell as the
// server sent it (null apart from empty text), the columns of an answer
// without rows, the rows a command changed, and an error after many rows
// have arrived, which leaves none of them and a connection that works.
TEST_F(ConnectionTest, AnAnswerArrivesWholeOrNotAtAll)
{
    // Row r holds i = r + 1. Its t is NULL when i % 3 == 0, empty text when i % 3 == 1, and
    // otherwise "ș" followed by i; for example r = 1 gives i = 2 and "ș2".
    const Result many = con->exec("select i, case when i % 3 = 0 then null when i % 3 = 1 then '' else 'ș' || i end "
                                  "as t from generate_series(1, 200000) i",
                                  {}, Access::Read);
    ASSERT_EQ(many.rowCount(), 200000);
    ASSERT_EQ(many.columnCount(), 2);
    EXPECT_EQ(many.columnIndex("T"), 1);
    for (int r : {0, 1, 2, 99999, 199999}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(QByteArray(many.rawAt(r, 0)), QByteArray::number(r + 1));
        const int kind = (r + 1) % 3;
        EXPECT_EQ(many.isNullAt(r, 1), kind == 0);
        // Both NULL and empty text read back as an empty string, so isNullAt is what tells them
        // apart.
        EXPECT_EQ(QString::fromUtf8(many.rawAt(r, 1), many.rawLength(r, 1)),
                  kind == 2 ? QString::fromUtf8("ș%1").arg(r + 1) : QString());
    }
    const Result none = con->exec("select 1 as a, 'x'::text as b where false");
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnName(1), "b");
    EXPECT_EQ(none.columnType(1), 25u);  // text
    vxtest::runSql("create table if not exists randuri (n int)");
    vxtest::runSql("truncate randuri");
    EXPECT_EQ(con->exec("insert into randuri select generate_series(1, 5)").affectedRows(), 5);
    try {
        // The division fails at i = 50000, after many rows have already arrived. The whole answer
        // is dropped and an error is raised instead.
        con->exec("select 100000 / (50000 - i) from generate_series(1, 100000) i", {}, Access::Read);
        FAIL();
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("division by zero")) << e.what();
    }
    // The connection still works after that error, and the earlier insert of five rows remains.
    EXPECT_EQ(QString(con->exec("select count(*) from randuri").rawAt(0, 0)), "5");
}

// A request whose answer does not come within the statement limit is
// stopped: the error names the limit, the statement is cancelled on the
// server, it never runs a second time, and the next request connects afresh.
TEST_F(ConnectionTest, ARequestPastTheStatementLimitIsStoppedAndNeverRunAgain)
{
    for (const char* sql : {"drop sequence if exists lente", "create sequence lente"})
        vxtest::runSql(sql);
    // The limit is one second. A 0.2 s sleep finishes within it, showing the limit does not cut
    // off ordinary requests.
    con->setStatementTimeout(1);
    EXPECT_EQ(QString(con->exec("select pg_sleep(0.2)::text || 'gata'").rawAt(0, 0)), "gata");
    for (const Access access : {Access::Read, Access::Write}) {
        SCOPED_TRACE(access == Access::Read ? "read" : "write");
        QElapsedTimer clock;
        clock.start();
        try {
            // nextval records each time the statement reached the server, and the 30 s sleep is
            // far past the limit.
            con->exec("select nextval('lente'), pg_sleep(30)", {}, access);
            FAIL();
        } catch (const StatementTimedOut& e) {
            EXPECT_EQ(e.message(), access == Access::Write
                                       ? "Serverul bazei de date nu a raspuns in 1 s (limita unei cereri, "
                                         "database/statementTimeout in fisierul de setari); cererea a fost oprita; "
                                         "nu se stie daca modificarea a fost salvata."
                                       : "Serverul bazei de date nu a raspuns in 1 s (limita unei cereri, "
                                         "database/statementTimeout in fisierul de setari); cererea a fost oprita.")
                << e.what();
        }
        // The request is stopped well before its 30 s sleep ends, and con is left disconnected.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(con->isConnected());
    }
    auto other = vxtest::scratchConnection("conOther");
    QString sleeping;
    // Polls for up to about ten seconds (100 × 100 ms) until no other session still runs the
    // sleep, which shows the statement was cancelled on the server. The pid filter excludes this
    // query, whose own text matches the pattern.
    for (int i = 0; i < 100; ++i) {
        sleeping = other->exec("select count(*) from pg_stat_activity where query like '%pg_sleep(30)%' "
                               "and pid <> pg_backend_pid()")
                       .rawAt(0, 0);
        if (sleeping == "0")
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(sleeping, "0");
    // The value 2 means one run for the read and one for the write: neither was run a second time.
    EXPECT_EQ(QString(other->exec("select last_value from lente").rawAt(0, 0)), "2");
    EXPECT_EQ(QString(con->exec("select 'din nou'").rawAt(0, 0)), "din nou");

    // A server process that stopped reads nothing of a request larger than
    // the network holds: sending it is bound by the limit too.
    Params big;
    // 32 << 20 is 33554432 characters, more than the socket buffers hold. Sending it blocks when
    // the server process reads nothing.
    big.add("t").setString(QString(32 << 20, QLatin1Char('x')));
    {
        // The object is given con's server process id; stopped() must be true before the timing is
        // measured.
        vx::test::StoppedServerProcess stalled(QByteArray(con->exec("select pg_backend_pid()").rawAt(0, 0)).toInt());
        ASSERT_TRUE(stalled.stopped()) << stalled.problem();
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(con->exec("select length(:t)", big), StatementTimedOut);
        EXPECT_LT(clock.elapsed(), 5000);
    }
    EXPECT_EQ(QString(con->exec("select 'si acum'").rawAt(0, 0)), "si acum");
}

// Over TCP a connection probes a silent peer and gives up on one that stops
// acknowledging, whatever the system's defaults (two hours of silence).
TEST_F(ConnectionTest, TcpConnectionsGiveUpOnAPeerThatStopsAnswering)
{
    // inet_client_port is con's local port as the server sees it, and the loop below uses it to
    // find con's socket among this process's descriptors.
    const int local = QByteArray(con->exec("select inet_client_port()").rawAt(0, 0)).toInt();
    ASSERT_GT(local, 0);
    int found = 0;
    // Each entry in /proc/self/fd is named by its descriptor number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in self{};
        socklen_t len = sizeof self;
        // Skips descriptors that are not sockets (getsockname fails), are not IPv4, or are bound
        // to another local port.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0 || self.sin_family != AF_INET ||
            ntohs(self.sin_port) != local)
            continue;
        ++found;
        auto option = [fd](int level, int name) {
            int v = -1;
            socklen_t l = sizeof v;
            getsockopt(fd, level, name, &v, &l);
            return v;
        };
        // Probes start after 15 s of silence and repeat every 5 s, and three unanswered probes end
        // the connection. Data left unacknowledged for 30000 ms also ends it.
        EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 15);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 5);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);
    }
    // Exactly one socket matched, so the checks above ran, and ran once.
    EXPECT_EQ(found, 1);
}

}  // namespace
