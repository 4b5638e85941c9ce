// The anaf-sandbox program as scripts use it.

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Each test gets its own fresh directory under /tmp, which is deleted afterwards; run serves
// commands that exit, and spawn serves the long-running server.
class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the template must be a writable array; it
        // returns the path of the directory it created.
        char tmpl[] = "/tmp/vx-sandbox-exe-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program to its end; returns its exit status and standard output.
    std::pair<int, std::string> run(const std::vector<std::string>& args)
    {
        std::string cmd = std::string(VX_ANAF_SANDBOX_EXE);
        // Each argument is wrapped in single quotes so the shell passes one containing spaces,
        // such as "Operator QUV", as a single word.
        for (const std::string& a : args) cmd += " '" + a + "'";
        // Standard error is merged into the captured output so failure messages show in the
        // assertion text.
        cmd += " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int status = pclose(p);
        // A child ended by a signal yields -1, which no real exit code in 0–255 can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }

    // Starts the server in the background with stdout sent to /dev/null and returns its pid; the
    // caller must signal it and reap it with waitpid.
    pid_t spawn(const std::vector<std::string>& args)
    {
        // Everything the child needs is prepared before fork: other threads may hold the allocator's locks.
        std::string exe = VX_ANAF_SANDBOX_EXE;
        // execv needs non-const char*, so the pointers point into a mutable copy that lives until
        // the exec.
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        argv.push_back(exe.data());
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            execv(exe.c_str(), argv.data());
            // Reached only if execv fails; _exit leaves without running atexit handlers or
            // flushing the stdio buffers the child copied from the parent.
            _exit(127);
        }
        return pid;
    }

    // Splits each line at its first '=', so values may contain '='; lines without '=' are skipped,
    // and a repeated key keeps its last value.
    static std::map<std::string, std::string> readEnvFile(const fs::path& f)
    {
        std::map<std::string, std::string> out;
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(ExecutableTest, IssuesClientCertificatesSignedByTheCaOfTheDirectory)
{
    fs::path certs = dir_ / "certs";
    auto [rc, out] = run({"issue-client", "--cert-dir", certs.string(), "--out", (dir_ / "op").string(), "--serial",
                          "1a2b3c4d", "--not-before", "2024-01-01", "--not-after", "2034-01-01T12:00:00", "--password",
                          "pw", "--cn", "Operator QUV"});
    ASSERT_EQ(rc, 0) << out;
    // The serial given in lowercase hex is printed back in uppercase.
    EXPECT_EQ(out, "1A2B3C4D\n");
    for (const char* f : {"op.p12", "op.crt", "op.key"}) EXPECT_TRUE(fs::exists(dir_ / f)) << f;

    CertificateAuthority ca = CertificateAuthority::load(certs);
    FILE* cf = fopen((dir_ / "op.crt").c_str(), "r");
    X509Ptr cert(PEM_read_X509(cf, nullptr, nullptr, nullptr));
    fclose(cf);
    ASSERT_TRUE(cert);
    // X509_verify returns 1 only when the certificate's signature checks against the CA's public
    // key.
    EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(ca.cert())), 1);
    // The number is the Unix time of midnight UTC on the --not-before day, which shows that a date
    // given without a time starts at 00:00:00 UTC.
    EXPECT_EQ(ASN1_TIME_cmp_time_t(X509_get0_notBefore(cert.get()), 1704067200), 0);

    auto bad = run({"issue-client", "--cert-dir", certs.string(), "--out", (dir_ / "x").string(), "--serial", "xyz"});
    EXPECT_NE(bad.first, 0);
    EXPECT_NE(run({"issue-client", "--cert-dir", certs.string()}).first, 0) << "--out is required";
    EXPECT_NE(run({"--api-port", "seventy"}).first, 0);
}

TEST_F(ExecutableTest, ServesUntilTerminatedAndPublishesItsPorts)
{
    fs::path certs = dir_ / "certs";
    fs::path ports = dir_ / "ports.env";
    pid_t pid = spawn({"--cert-dir", certs.string(), "--ports-file", ports.string(), "--token", "script-token"});
    ASSERT_GT(pid, 0);
    // Polls every 10 ms, for up to 1000 tries (about 10 seconds), until the server writes its
    // ports file.
    for (int i = 0; i < 1000 && !fs::exists(ports); ++i) std::this_thread::sleep_for(10ms);
    auto env = readEnvFile(ports);
    // Exactly four keys: the CA file path and the API, cert and public ports.
    ASSERT_EQ(env.size(), 4u);
    EXPECT_EQ(env["VX_ANAF_CA_FILE"], fs::absolute(certs / "ca.crt").string());

    httplib::SSLClient c("127.0.0.1", std::stoi(env["VX_ANAF_PUBLIC_PORT"]));
    c.set_ca_cert_path(env["VX_ANAF_CA_FILE"].c_str());
    c.enable_server_certificate_verification(true);
    auto r = c.Get("/__control/ports");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    json p = json::parse(r->body);
    EXPECT_EQ(p["api"].get<int>(), std::stoi(env["VX_ANAF_API_PORT"]));
    EXPECT_EQ(p["cert"].get<int>(), std::stoi(env["VX_ANAF_CERT_PORT"]));
    // The token list holds "demo-token" as well as the --token value given on the command line.
    EXPECT_EQ(json::parse(c.Get("/__control/tokens")->body)["tokens"], json::array({"demo-token", "script-token"}));

    // SIGTERM must make the server exit normally with status 0, and waitpid reaps it.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vx::sandbox::test
