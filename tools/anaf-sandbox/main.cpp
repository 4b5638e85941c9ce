// anaf-sandbox: runs the ANAF stand-in until it is killed, or issues a client certificate signed by its test CA.
//
//   anaf-sandbox [serve] [--host H] [--api-port N] [--cert-port N] [--public-port N] [--cert-dir DIR]
//                [--ports-file FILE] [--token T]... [--no-default-token] [--processing-delay-ms N]
//   anaf-sandbox issue-client --cert-dir DIR --out PREFIX [--serial HEX] [--cn NAME]
//                [--not-before DATE] [--not-after DATE] [--password PW] [--legacy] [--ec]
//
// serve prints VX_ANAF_API_PORT=..., VX_ANAF_CERT_PORT=..., VX_ANAF_PUBLIC_PORT=..., VX_ANAF_CA_FILE=... (also
// written to the ports file, ready for `source`). issue-client writes PREFIX.p12 (with the CA in its chain),
// PREFIX.crt and PREFIX.key and prints the certificate's serial number.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "anaf-sandbox/sandbox.h"

using namespace vx::sandbox;

namespace {

// Prints the error and the whole usage text to stderr and exits with status 2, apart from the 1
// that main returns on an exception; -h and --help also come here, with "help" as the error line.
[[noreturn]] void usage(const std::string& error)
{
    std::cerr << "anaf-sandbox: " << error << "\n"
              << "usage: anaf-sandbox [serve] [--host H] [--api-port N] [--cert-port N] [--public-port N]\n"
              << "                    [--cert-dir DIR] [--ports-file FILE] [--token T]... [--no-default-token]\n"
              << "                    [--processing-delay-ms N]\n"
              << "       anaf-sandbox issue-client --cert-dir DIR --out PREFIX [--serial HEX] [--cn NAME]\n"
              << "                    [--not-before DATE] [--not-after DATE] [--password PW] [--legacy] [--ec]\n";
    std::exit(2);
}

struct Args {
    // A multimap, because --token may be given several times; serve reads all of its values with
    // equal_range.
    std::multimap<std::string, std::string> values;
    std::vector<std::string> flags;

    std::string get(const std::string& k, const std::string& def = {}) const
    {
        auto it = values.find(k);
        return it == values.end() ? def : it->second;
    }
    bool flag(const std::string& k) const { return std::find(flags.begin(), flags.end(), k) != flags.end(); }
};

// Scans from argv[first]: an option listed in withValue consumes the next argument whatever it
// looks like (so "--out --ec" takes "--ec" as the prefix), a known flag is recorded, and anything
// else, a positional word included, ends the program through usage.
Args parse(int argc, char** argv, int first, const std::vector<std::string>& withValue,
           const std::vector<std::string>& flags)
{
    Args a;
    for (int i = first; i < argc; ++i) {
        std::string k = argv[i];
        if (std::find(withValue.begin(), withValue.end(), k) != withValue.end()) {
            if (i + 1 >= argc) usage(k + " needs a value");
            a.values.emplace(k, argv[++i]);
        } else if (std::find(flags.begin(), flags.end(), k) != flags.end()) {
            a.flags.push_back(k);
        } else {
            usage("unknown argument " + k);
        }
    }
    return a;
}

// Accepts only a decimal string that stoi consumes completely and that lies within 0..65535;
// stoi's exceptions and trailing text ("80x" leaves used at 2 of 3) both fall through to usage,
// which never returns.
int toPort(const std::string& s)
{
    try {
        size_t used = 0;
        int p = std::stoi(s, &used);
        if (used == s.size() && p >= 0 && p <= 65535) return p;
    } catch (...) {
    }
    usage("not a port number: " + s);
}

int serve(int argc, char** argv, int first)
{
    Args a = parse(argc, argv, first,
                   {"--host", "--api-port", "--cert-port", "--public-port", "--cert-dir", "--ports-file", "--token",
                    "--processing-delay-ms"},
                   {"--no-default-token"});
    SandboxOptions o;
    o.host = a.get("--host", "127.0.0.1");
    // Port 0 lets each listener take an ephemeral port; the ports actually bound are read back
    // from the sandbox after start.
    o.apiPort = toPort(a.get("--api-port", "0"));
    o.certPort = toPort(a.get("--cert-port", "0"));
    o.publicPort = toPort(a.get("--public-port", "0"));
    o.certDir = a.get("--cert-dir", ".anaf-sandbox");
    // The defaults are cleared before any --token value is added, so with both options given only
    // the listed tokens are accepted, in whatever order they appear.
    if (a.flag("--no-default-token")) o.acceptedTokens.clear();
    for (auto [it, end] = a.values.equal_range("--token"); it != end; ++it) o.acceptedTokens.insert(it->second);
    // A value that is not a number makes stoll throw, which ends in main's handler with status 1
    // rather than in usage.
    o.processingDelay = std::chrono::milliseconds(std::stoll(a.get("--processing-delay-ms", "0")));

    // Block the stop signals before any thread starts, then wait for one of them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // New threads inherit the creating thread's signal mask, so blocking here, before the sandbox
    // starts any thread, leaves these signals pending for the sigwait below instead of letting the
    // default action end the process from some server thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    AnafSandbox sandbox(o);
    sandbox.start();
    // Made absolute so that the path in the printed text stays valid for a reader working in
    // another directory.
    std::filesystem::path caFile = std::filesystem::absolute(o.certDir / "ca.crt");
    std::string text = "VX_ANAF_API_PORT=" + std::to_string(sandbox.apiPort()) + "\n" +
                       "VX_ANAF_CERT_PORT=" + std::to_string(sandbox.certPort()) + "\n" +
                       "VX_ANAF_PUBLIC_PORT=" + std::to_string(sandbox.publicPort()) + "\n" +
                       "VX_ANAF_CA_FILE=" + caFile.string() + "\n";
    std::string portsFile = a.get("--ports-file");
    if (!portsFile.empty()) {
        std::string tmp = portsFile + ".tmp";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // rename.
        std::ofstream(tmp) << text;
        std::filesystem::rename(tmp, portsFile);  // readers never see half a file
    }
    std::cout << text << std::flush;

    int sig = 0;
    // Returns once SIGINT, SIGTERM or SIGHUP is pending; which one arrived makes no difference,
    // and sandbox.stop runs before serve returns 0.
    sigwait(&stopSignals, &sig);
    sandbox.stop();
    return 0;
}

int issueClient(int argc, char** argv, int first)
{
    Args a = parse(argc, argv, first,
                   {"--cert-dir", "--out", "--serial", "--cn", "--not-before", "--not-after", "--password"},
                   {"--legacy", "--ec"});
    // --out is checked first, before any work on the CA.
    if (a.get("--out").empty()) usage("issue-client needs --out PREFIX");
    CertificateAuthority ca = CertificateAuthority::loadOrCreate(a.get("--cert-dir", ".anaf-sandbox"));
    ClientCertOptions o;
    o.serialHex = a.get("--serial");
    // Passing the current value as the fallback keeps ClientCertOptions' common name when --cn is
    // absent; the same value is handed to writePkcs12 below.
    o.commonName = a.get("--cn", o.commonName);
    if (!a.get("--not-before").empty()) o.notBefore = parseUtc(a.get("--not-before"));
    if (!a.get("--not-after").empty()) o.notAfter = parseUtc(a.get("--not-after"));
    if (a.flag("--ec")) o.keyType = KeyType::EcP256;
    IssuedCertificate cert = ca.issueClient(o);
    std::string prefix = a.get("--out");
    cert.writePem(prefix + ".crt", prefix + ".key");
    cert.writePkcs12(prefix + ".p12", a.get("--password"), o.commonName, ca.cert(), a.flag("--legacy"));
    std::cout << cert.serialHex() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        // The first argument chooses the command; with no argument, or with one that is not a
        // command, serving starts from argv[1], so "anaf-sandbox --api-port 8443" works without
        // "serve".
        std::string cmd = argc > 1 ? argv[1] : "";
        if (cmd == "issue-client") return issueClient(argc, argv, 2);
        if (cmd == "serve") return serve(argc, argv, 2);
        if (cmd == "-h" || cmd == "--help") usage("help");
        return serve(argc, argv, 1);
    } catch (const std::exception& e) {
        std::cerr << "anaf-sandbox: " << e.what() << "\n";
        return 1;
    }
}
