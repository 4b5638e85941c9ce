#pragma once
// The ANAF sandbox as the client tests use it: one server for the test
// program, its CA file, and the user's certificate folder holding one client
// certificate issued by the sandbox's CA.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "anaf-sandbox/sandbox.h"

namespace vx::test {

struct SandboxEnv {
    std::unique_ptr<vx::sandbox::AnafSandbox> sandbox;
    std::unique_ptr<QTemporaryDir> dir;  // ca.crt and certs/
    QString caFile;

    // Starts the sandbox accepting `token` and issues the client certificate
    // with `serialHex` into dir/certs.
    void start(const char* token, const char* serialHex);

    // Points the program's ANAF addresses, CA file and certificate folder at
    // a sandbox (after the settings file of the test was written).
    static void applySettings(const vx::sandbox::AnafSandbox& sandbox, const QTemporaryDir& dir,
                              const QString& caFile);
};

}  // namespace vx::test
