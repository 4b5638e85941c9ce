#pragma once
// Database support for tests: one PostgreSQL cluster per test process, fresh
// copies of the two databases per test, plain libpq queries for assertions and
// a settings file pointing the program at the cluster.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// The cluster the tests use. With VX_PGHOST and VX_PGPORT set (scripts/test)
// that cluster is shared; otherwise the first call starts a private one with
// scripts/pgcluster and stops it when the process exits.
struct PgEnv {
    std::string host;       // TCP host, 127.0.0.1
    int port = 0;
    std::string socketDir;  // the server's socket folder, may be empty

    static const PgEnv& get();

    // libpq connection string for a database as user "quv".
    std::string conninfo(const std::string& db) const;
};

// Two databases copied from the loaded templates (quv1_tpl, quv_gen_tpl) for
// one test; dropped when the object goes. The company copy's dblink target is
// the general copy.
class Databases {
public:
    Databases(std::string company, std::string general);
    ~Databases();
    Databases(Databases&& o) noexcept;
    Databases& operator=(Databases&&) = delete;
    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

    const std::string& company() const { return company_; }
    const std::string& general() const { return general_; }

private:
    std::string company_;
    std::string general_;
};

// Creates "<tag>_..._quv1" and "<tag>_..._quv_gen", unique per call.
Databases freshDatabases(const std::string& tag);

// Marker that sql() puts in place of a null value.
inline const std::string kNull = "<null>";

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Runs one statement on a database of the cluster and returns its rows as
// text (nulls as kNull). Throws std::runtime_error with the server's message.
Rows sql(const std::string& db, const std::string& statement);

// First column of the first row, kNull when null, empty when no row.
std::string sqlValue(const std::string& db, const std::string& statement);

// Writes a settings file for the program pointing both connections at the
// cluster (general database `generalDb`), with further lines of its
// [database] section if given, sets VORBALIX_CONFIG to it and reloads
// vx::Settings. Returns the file's path.
std::string writeSettings(const std::string& generalDb = "quv_gen", const std::string& databaseLines = {});

// Repository root (for scripts and data files).
std::string sourceDir();

// Stops a process of the server (SIGSTOP: its connections stay open and it
// answers nothing, as on a stalled host) while the object lives, and for 30 s
// at most whatever the test does meanwhile; then resumes it. stopped() is
// false when this process may not signal it.
class StoppedServerProcess {
public:
    explicit StoppedServerProcess(int pid);
    ~StoppedServerProcess();
    StoppedServerProcess(const StoppedServerProcess&) = delete;
    StoppedServerProcess& operator=(const StoppedServerProcess&) = delete;

    bool stopped() const { return stopped_; }
    std::string problem() const { return problem_; }

private:
    int pid_;
    bool stopped_ = false;
    std::string problem_;
    std::mutex m_;
    std::condition_variable over_;
    bool done_ = false;
    std::thread watchdog_;
};

}  // namespace vx::test
