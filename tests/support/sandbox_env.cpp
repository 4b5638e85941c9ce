/*
 * Brings up a sandbox server for client tests and lays out its files in one temporary folder: the
 * CA certificate at the top, and the client certificate and key under certs. start fills the
 * fields that applySettings later reads, and applySettings expects the test's settings file to be
 * written already.
 */
#include "sandbox_env.h"

#include <QDir>

#include "platform/core/settings.h"

namespace vx::test {

void SandboxEnv::start(const char* token, const char* serialHex)
{
    vx::sandbox::SandboxOptions o;
    o.acceptedTokens = {token};
    sandbox = std::make_unique<vx::sandbox::AnafSandbox>(o);
    sandbox->start();

    dir = std::make_unique<QTemporaryDir>();
    // certs is made first; it is also the folder applySettings gives the program as its
    // certificate folder.
    QDir(dir->path()).mkpath("certs");
    caFile = dir->filePath("ca.crt");
    sandbox->writeCaCertificate(caFile.toStdString());
    vx::sandbox::ClientCertOptions c;
    c.serialHex = serialHex;
    c.commonName = "DEMO TRANS SRL";
    sandbox->issueClientCertificate(c).writePem(dir->filePath("certs/firma.crt").toStdString(),
                                                dir->filePath("certs/firma.key").toStdString());
}

void SandboxEnv::applySettings(const vx::sandbox::AnafSandbox& sandbox, const QTemporaryDir& dir,
                               const QString& caFile)
{
    vx::Settings::setValue("anaf/apiBaseUrl", QString::fromStdString(sandbox.apiBaseUrl()));
    vx::Settings::setValue("anaf/certBaseUrl", QString::fromStdString(sandbox.certBaseUrl()));
    vx::Settings::setValue("anaf/publicBaseUrl", QString::fromStdString(sandbox.publicBaseUrl()));
    vx::Settings::setValue("anaf/caFile", caFile);
    vx::Settings::setValue("certificates/folder", dir.filePath("certs"));
}

}  // namespace vx::test
