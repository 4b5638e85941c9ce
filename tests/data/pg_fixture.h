#pragma once
// The data-layer tests work in a scratch database of their own, made once per
// run on the shared test cluster (vx::test::PgEnv) and dropped at the end.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/connection.h"

namespace vxtest {

struct PgServer {
    QString host;
    int port = 0;
    QString database;  // the scratch database of this run
    bool available = false;
    QString problem;   // why it is not available
};

const PgServer& pgServer();

// A connection to the scratch database (not yet connected).
std::unique_ptr<vx::data::Connection> scratchConnection(const QString& name = "conTest");

// Runs statements on the scratch database through a connection of its own.
void runSql(const QString& sql);

// Base of the cases that need the server: fails when there is none.
class PgTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::unique_ptr<vx::data::Connection> con;
};

::testing::Environment* makePgEnvironment();

}  // namespace vxtest
