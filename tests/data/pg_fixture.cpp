#include "pg_fixture.h"

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "platform/core/error.h"

namespace vxtest {
namespace {

PgServer g_server;
QString g_clusterDir;  // set when this run started the cluster

QString runScript(const QStringList& args, int& exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VX_SOURCE_DIR "/scripts/pgcluster"), args);
    p.waitForFinished(180000);
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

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
        const QString host = qEnvironmentVariable("VX_PGHOST");
        const QString port = qEnvironmentVariable("VX_PGPORT");
        if (!host.isEmpty() && !port.isEmpty()) {
            g_server.host = host;
            g_server.port = port.toInt();
        } else {
            QByteArray tmpl = QDir::tempPath().toUtf8() + "/vx-data-pg-XXXXXX";
            if (!mkdtemp(tmpl.data())) {
                g_server.problem = "cannot create a temporary folder";
                return;
            }
            g_clusterDir = QString::fromUtf8(tmpl);
            int rc = 0;
            const QString out = runScript({"start", g_clusterDir}, rc);
            const auto m = QRegularExpression("VX_PGPORT=(\\d+)").match(out);
            if (m.hasMatch()) {
                g_server.port = m.captured(1).toInt();
            } else {
                // the schema load may fail while the server itself runs
                QFile f(g_clusterDir + "/port");
                if (f.open(QIODevice::ReadOnly))
                    g_server.port = QString::fromUtf8(f.readAll()).trimmed().toInt();
            }
            g_server.host = "127.0.0.1";
            if (g_server.port == 0) {
                g_server.problem = "scripts/pgcluster start failed: " + out;
                return;
            }
        }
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
                admin->exec("drop database if exists " + g_server.database + " with (force)");
            } catch (const vx::Error&) {
            }
        }
        if (!g_clusterDir.isEmpty()) {
            int rc = 0;
            runScript({"stop", g_clusterDir}, rc);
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
    if (!g_server.available)
        GTEST_SKIP() << "no PostgreSQL server: " << g_server.problem.toStdString();
    con = scratchConnection();
}

::testing::Environment* makePgEnvironment() { return new PgEnvironment; }

}  // namespace vxtest
