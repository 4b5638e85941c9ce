/*
 * Provides the PostgreSQL cluster and databases the tests use. PgEnv::get takes the address from
 * VX_PGHOST and VX_PGPORT, or otherwise starts a private cluster with scripts/pgcluster once per
 * process and stops it at exit. freshDatabases copies two template databases under unique names
 * and repoints the company copy at the general copy; the returned Databases drops both on
 * destruction. sql opens a new connection per statement. writeSettings points the application's
 * settings at a generated file. StoppedServerProcess freezes a server process for at most 30
 * seconds.
 */
#include "pg_env.h"

#include "platform/core/settings.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace vx::test {
namespace {

// An empty variable counts as unset, so VX_PGHOST= falls back just like a missing one.
std::string envOr(const char* name, const std::string& fallback = {})
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Runs a shell command and returns its standard output; throws on failure.
std::string run(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run: " + cmd);
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // pclose yields the wait status, so an exit code of 1 shows as 256 in the message.
    const int rc = pclose(p);
    if (rc != 0)
        throw std::runtime_error("command failed (" + std::to_string(rc) + "): " + cmd + "\n" + out);
    return out;
}

std::string shellQuote(const std::string& s)
{
    // Each quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}

std::string valueOf(const std::string& text, const std::string& key)
{
    const std::string k = key + "=";
    size_t pos = 0;
    while ((pos = text.find(k, pos)) != std::string::npos) {
        // Only a key at a line start matches. In "XVX_PGPORT=1\nVX_PGPORT=5433\n" the key
        // VX_PGPORT yields 5433, the rest of its line; no match gives "".
        if (pos == 0 || text[pos - 1] == '\n') {
            const size_t end = text.find('\n', pos);
            return text.substr(pos + k.size(), end == std::string::npos ? std::string::npos : end - pos - k.size());
        }
        pos += k.size();
    }
    return {};
}

// Set only when this process started the cluster; cleared once stopped, so a second stop does
// nothing.
std::string privateClusterDir;

void stopPrivateCluster()
{
    if (privateClusterDir.empty())
        return;
    const std::string cmd =
        shellQuote(sourceDir() + "/scripts/pgcluster") + " stop " + shellQuote(privateClusterDir) + " >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(cmd.c_str());
    privateClusterDir.clear();
}

struct Conn {
    PGconn* c = nullptr;
    // A failed connection is freed before the throw, so Conn never holds a broken handle.
    explicit Conn(const std::string& info) : c(PQconnectdb(info.c_str()))
    {
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string msg = PQerrorMessage(c);
            PQfinish(c);
            c = nullptr;
            throw std::runtime_error("connection failed: " + msg);
        }
    }
    ~Conn()
    {
        if (c)
            PQfinish(c);
    }
};

// Executes a statement; returns the SQLSTATE of a failure (empty on success)
// and fills `error` with the message.
std::string execState(PGconn* c, const std::string& statement, std::string* error)
{
    PGresult* r = PQexec(c, statement.c_str());
    const auto st = PQresultStatus(r);
    std::string state;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        // A failure without a SQLSTATE field is reported as XX000, so an empty result means
        // success only.
        state = s ? s : "XX000";
        if (error)
            *error = PQresultErrorMessage(r);
    }
    PQclear(r);
    return state;
}

std::string quoteIdent(const std::string& s)
{
    // Doubles embedded quotes: a"b becomes "a""b". quoteLiteral below does the same with ', so o'k
    // becomes 'o''k'.
    std::string r = "\"";
    for (char c : s) {
        if (c == '"')
            r += "\"\"";
        else
            r += c;
    }
    return r + "\"";
}

std::string quoteLiteral(const std::string& s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += "''";
        else
            r += c;
    }
    return r + "'";
}

// CREATE DATABASE from a template fails while another session is connected
// to the template; such a session is short-lived, so wait and retry.
void createFromTemplate(PGconn* c, const std::string& name, const std::string& tpl)
{
    const std::string stmt = "create database " + quoteIdent(name) + " template " + quoteIdent(tpl) + " owner quv";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int attempt = 0;; ++attempt) {
        std::string err;
        const std::string state = execState(c, stmt, &err);
        if (state.empty())
            return;
        // Only 55006, PostgreSQL's object-in-use state, is retried, and only until 120 s have
        // passed.
        if (state != "55006" || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("cannot create database " + name + ": " + err);
        // The pause grows by 25 ms per attempt, from 50 ms up to 550 ms from the 20th attempt on.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 25 * std::min(attempt, 20)));
    }
}

void dropDatabase(const std::string& name)
{
    if (name.empty())
        return;
    // Connects to the postgres database because a database cannot be dropped over a connection to
    // itself; with (force) ends other sessions first. Errors are swallowed because this runs from
    // a destructor.
    try {
        Conn c(PgEnv::get().conninfo("postgres"));
        execState(c.c, "drop database if exists " + quoteIdent(name) + " with (force)", nullptr);
    } catch (...) {
        // the cluster is going away anyway
    }
}

// Lowercases the tag, keeps ASCII letters and digits, turns runs of anything else into one
// underscore (never leading) and stops at 24 characters. An empty or digit-led result gets a t
// prefix: "My Test-1" gives my_test_1, "9x" gives t9x.
std::string sanitize(const std::string& tag)
{
    std::string r;
    for (char ch : tag) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            r += c;
        else if (!r.empty() && r.back() != '_')
            r += '_';
        if (r.size() >= 24)
            break;
    }
    if (r.empty() || (r[0] >= '0' && r[0] <= '9'))
        r = "t" + r;
    return r;
}

}  // namespace

std::string sourceDir()
{
    return envOr("VX_SOURCE_DIR", VX_SOURCE_DIR);
}

const PgEnv& PgEnv::get()
{
    // Initialized once, safely across threads; if the lambda throws, the next call tries again.
    static const PgEnv env = [] {
        PgEnv e;
        if (!envOr("VX_PGHOST").empty() && !envOr("VX_PGPORT").empty()) {
            e.host = envOr("VX_PGHOST");
            e.port = std::stoi(envOr("VX_PGPORT"));
            e.socketDir = envOr("VX_PGSOCK");
            return e;
        }
        std::string templ = (std::filesystem::temp_directory_path() / "vx-pg-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            throw std::runtime_error("cannot create a folder for the test cluster");
        const std::string out =
            run(shellQuote(sourceDir() + "/scripts/pgcluster") + " start " + shellQuote(templ) + " 2>&1");
        // Recorded and registered before the output is checked, so a cluster whose address cannot
        // be parsed is still stopped at exit.
        privateClusterDir = templ;
        std::atexit(stopPrivateCluster);
        e.host = valueOf(out, "VX_PGHOST");
        const std::string port = valueOf(out, "VX_PGPORT");
        e.socketDir = valueOf(out, "VX_PGSOCK");
        if (e.host.empty() || port.empty())
            throw std::runtime_error("scripts/pgcluster start printed no address:\n" + out);
        e.port = std::stoi(port);
        return e;
    }();
    return env;
}

std::string PgEnv::conninfo(const std::string& db) const
{
    return "host=" + host + " port=" + std::to_string(port) + " dbname=" + quoteLiteral(db) +
           " user=quv password=quv application_name=vx_tests connect_timeout=10";
}

Databases::Databases(std::string company, std::string general)
    : company_(std::move(company)), general_(std::move(general))
{
}

// The moved-from object forgets its names, and dropDatabase skips empty names, so only one
// destructor drops the databases.
Databases::Databases(Databases&& o) noexcept : company_(std::move(o.company_)), general_(std::move(o.general_))
{
    o.company_.clear();
    o.general_.clear();
}

Databases::~Databases()
{
    dropDatabase(company_);
    dropDatabase(general_);
}

Databases freshDatabases(const std::string& tag)
{
    // The pid and a per-process counter keep names apart across processes and calls. The tag
    // "Orders" in process 4242 first gives orders_4242_0_quv1 and orders_4242_0_quv_gen.
    static std::atomic<int> counter{0};
    const std::string base =
        sanitize(tag) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    const PgEnv& env = PgEnv::get();
    Databases dbs(base + "_quv1", base + "_quv_gen");
    {
        Conn c(env.conninfo("postgres"));
        createFromTemplate(c.c, dbs.general(), "quv_gen_tpl");
        createFromTemplate(c.c, dbs.company(), "quv1_tpl");
    }
    // Point the copy's dblink at the copied general database.
    const std::string dblinkHost = env.socketDir.empty() ? env.host : env.socketDir;
    // dblinkHost is the socket directory when one is known; libpq treats a host starting with / as
    // a Unix-socket directory. The port is stored as text.
    sql(dbs.company(), "update conexiune_quv_gen set host = " + quoteLiteral(dblinkHost) +
                           ", port = " + quoteLiteral(std::to_string(env.port)) +
                           ", dbname = " + quoteLiteral(dbs.general()) + " where id = 1");
    sql(dbs.company(), "update config_quv set ip_quv_gen = " + quoteLiteral(dblinkHost) +
                           ", port_quv_gen = " + quoteLiteral(std::to_string(env.port)));
    return dbs;
}

Rows sql(const std::string& db, const std::string& statement)
{
    // Each call opens and closes its own connection, so statements share no transaction or session
    // state.
    Conn c(PgEnv::get().conninfo(db));
    PGresult* r = PQexec(c.c, statement.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(msg);
    }
    Rows rows;
    const int n = PQntuples(r), m = PQnfields(r);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        Row row;
        row.reserve(m);
        for (int j = 0; j < m; ++j)
            row.push_back(PQgetisnull(r, i, j) ? kNull : std::string(PQgetvalue(r, i, j)));
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

std::string sqlValue(const std::string& db, const std::string& statement)
{
    const Rows rows = sql(db, statement);
    // No rows or no columns give ""; a NULL first cell gives kNull.
    if (rows.empty() || rows.front().empty())
        return {};
    return rows.front().front();
}

std::string writeSettings(const std::string& generalDb, const std::string& databaseLines)
{
    // The lock serializes the file counter, the environment variable and the reload across
    // threads.
    static std::mutex m;
    std::lock_guard lock(m);
    // One folder per process, made on first use; each call writes a new numbered file instead of
    // rewriting an old one.
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "vx-settings-XXXXXX").string();
        if (!mkdtemp(t.data()))
            throw std::runtime_error("cannot create a folder for the settings");
        return t;
    }();
    static int n = 0;
    const std::string path = dir + "/vorbalix-" + std::to_string(++n) + ".ini";
    const PgEnv& env = PgEnv::get();
    {
        std::ofstream f(path, std::ios::trunc);
        // databaseLines is appended verbatim, so its lines land in the [database] section after
        // the fixed keys.
        f << "[database]\n"
          << "companyServer=127.0.0.1\n"
          << "generalHost=127.0.0.1\n"
          << "generalPort=" << env.port << "\n"
          << "generalDatabase=" << generalDb << "\n"
          << "user=quv\n"
          << "password=quv\n"
          << databaseLines;
        if (!f)
            throw std::runtime_error("cannot write " + path);
    }
    // The new path is published in VORBALIX_CONFIG before Settings::reload runs.
    qputenv("VORBALIX_CONFIG", QByteArray::fromStdString(path));
    vx::Settings::reload();
    return path;
}

StoppedServerProcess::StoppedServerProcess(int pid) : pid_(pid)
{
    // On failure the reason goes to problem_ and no watchdog starts, so the destructor has nothing
    // to undo.
    if (::kill(pid_, SIGSTOP) != 0) {
        problem_ = std::string("cannot stop server process ") + std::to_string(pid_) + ": " + std::strerror(errno);
        return;
    }
    stopped_ = true;
    // The watchdog resumes the process after 30 s even if the object is never destroyed, so a hung
    // test cannot leave the server frozen. The predicate also covers a notify sent before the wait
    // begins.
    watchdog_ = std::thread([this] {
        std::unique_lock lock(m_);
        over_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; });
        ::kill(pid_, SIGCONT);
    });
}

StoppedServerProcess::~StoppedServerProcess()
{
    if (!stopped_)
        return;
    {
        // done_ is set under the lock so the watchdog cannot miss it; join returns only after
        // SIGCONT has been sent.
        std::lock_guard lock(m_);
        done_ = true;
    }
    over_.notify_all();
    watchdog_.join();
}

}  // namespace vx::test
